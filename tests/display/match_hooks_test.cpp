// The match's hook table as the display installs it.
#include "display/match_scene.h"
#include "gl3d/sprite_queue.h"
#include "match/match_hooks.h"
#include "platform/app_state.h"
#include "platform/memory.h"
#include "swrender/sw_resources.h"

#include <gtest/gtest.h>

namespace {

TEST(MatchHooks, TheTeardownFreesTheSoftwareBuffersAndTurnsTheQueuesBackOn)
{
    // The software path frees its match buffers; the 3D path leaves them.
    struct Case {
        uint32_t hardware;
        bool freed;
    } cases[] = {{1, false}, {0, true}};
    const uint32_t saved = use_3d_hardware;
    install_match_hooks();
    for (const Case& c : cases) {
        use_3d_hardware = c.hardware;
        disable_sprite_queue();
        disable_text_sprite_queue();
        sprite_scaling_work = static_cast<uint8_t*>(alloc_mem(64, "Sprite scaling buffer"));
        pitch_texture = static_cast<uint8_t*>(alloc_mem(64, "pitch"));
        presentation::release_match_resources();
        EXPECT_EQ(sprite_scaling_work == nullptr, c.freed);
        EXPECT_EQ(pitch_texture == nullptr, c.freed);
        free_first_match_buffer();
        free_ground_geometry_buffers();
        EXPECT_EQ(sprite_queue_enabled(), 1u) << "the queues are turned on again last";
        EXPECT_EQ(text_sprite_queue_enabled(), 1u);
    }
    use_3d_hardware = saved;
    clear_match_hooks();
}

} // namespace
