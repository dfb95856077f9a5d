// Memory the 3D display is refused ends the game naming what it was for: the
// device's record and its GL context (not a display that could not start),
// a texture put on its device or read back from it. A window that closes
// reads nothing back, so a close never fails for want of memory.
#include "gl3d/gl_fixture.h"
#include "platform/exit_trap.h"

#include "gl3d/d3d.h"
#include "gl3d/texture_cache.h"
#include "gl3d/texture_manager.h"
#include "host/paths.h"
#include "platform/memory.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

namespace {

// The device refuses the memory of a texture: the game's handler for a
// refused request of the standard library runs there.
void refuse_texture_memory() { std::get_new_handler()(); }

const std::vector<uint32_t> k_pixels(16, 0xFF336699);
const TextureImage k_image{0, 4, 4, 16, 1, 32, k_pixels.data()};

// The box of memory refused for what, size bytes (0: not known).
std::string refused(const std::string& what, size_t size = 0)
{
    char sub_code[32];
    std::snprintf(sub_code, sizeof sub_code, "Sub code: 0X%zX\n\n", size);
    return "[Error] insufficient free memory\n" + std::string(sub_code) + what;
}

class TextureMemory : public GlFixture {
protected:
    void SetUp() override
    {
        GlFixture::SetUp();
        reset_texture_cache();
        tex_destroy_all();
        install_memory_refusal_handler();
    }
    void TearDown() override
    {
        std::set_new_handler(nullptr);
        device.on_texture_memory = nullptr;
        reset_texture_cache();
        tex_destroy_all();
        GlFixture::TearDown();
    }
};

TEST_F(TextureMemory, ATextureRefusedMemoryOnOrOffItsDeviceIsNamed)
{
    const int32_t id = create_texture_from_image("badge.tga", &k_image);
    ASSERT_NE(tex_get_surface("badge.tga"), nullptr) << "made on the device";

    // Taken off the device, its texels are read back to be kept.
    device.on_texture_memory = refuse_texture_memory;
    Ending e = run_trapped([&] { release_texture(id, 0); });
    EXPECT_TRUE(e.ended);
    EXPECT_EQ(e.box_text.rfind(refused("the texture badge.tga, read back from its device\n"), 0), 0u) << e.box_text;

    device.on_texture_memory = nullptr;
    release_texture(id, 0);
    ASSERT_EQ(tex_get_surface("badge.tga"), nullptr);
    // Put back, as the controller screen holds a club's caricature page.
    install_memory_refusal_handler(); // a refusal lets go of it
    device.on_texture_memory = refuse_texture_memory;
    e = run_trapped([&] { add_texture_ref(id); });
    EXPECT_TRUE(e.ended);
    EXPECT_EQ(e.box_text.rfind(refused("the texture badge.tga, put on the display device\n"), 0), 0u) << e.box_text;
}

// A device and its window made as the game makes them, over the recording
// provider.
class DeviceMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = host_test_hidden_window();
        ASSERT_NE(window, nullptr) << host_test_last_error();
        provider = RecordingDisplayProvider::standard();
        host_set_display_provider(&provider);
        std::filesystem::remove(host_user_file("devconfig.dat"));
        d3d_forget_error_box();
        d3d_windowed = 1;
        glw_set_reshape_func(nullptr);
        reset_texture_cache();
        tex_destroy_all();
        install_memory_refusal_handler();
    }
    void TearDown() override
    {
        std::set_new_handler(nullptr);
        alloc_refuse_next(0);
        alloc_limit_block_size(0);
        reset_texture_cache();
        tex_destroy_all();
        gl_make_current(nullptr);
        d3d_destroy_framework();
        free_driver_list();
        refresh_display_info();
        host_set_display_provider(nullptr);
        host_set_exit_hook(nullptr);
        host_test_destroy_hidden_window(window);
    }

    HostWindow* window = nullptr;
    RecordingDisplayProvider provider;
};

TEST_F(DeviceMemory, TheDevicesOwnMemoryRefusedIsNamedNotADisplayThatCannotStart)
{
    const struct {
        const char* what;
        void (*refuse)(RecordingDisplayProvider&);
        std::string box;  // empty: none
        std::string said; // on the standard output
    } cases[] = {
        {"the display cannot start", [](RecordingDisplayProvider& p) { p.refuse_create = true; }, "",
         "ERROR ( Direct3d non initialize  ) \n\n "},
        {"the device's record", [](RecordingDisplayProvider&) { alloc_refuse_next(2); },
         refused("gl_create_device: the display device's record\n" + std::to_string(sizeof(gl_device)) + " bytes: ",
                 sizeof(gl_device)),
         ""},
        {"its GL context", [](RecordingDisplayProvider&) { alloc_limit_block_size(sizeof(gl_context) - 1); },
         refused("gl_create_device: the display's GL context\n" + std::to_string(sizeof(gl_context)) + " bytes: ",
                 sizeof(gl_context)),
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        provider = RecordingDisplayProvider::standard();
        install_memory_refusal_handler();
        c.refuse(provider);
        testing::internal::CaptureStdout();
        const Ending e = run_trapped([&] { gl_create_device(window, nullptr, 640, 480, 0); });
        alloc_refuse_next(0);
        alloc_limit_block_size(0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.said);
        EXPECT_TRUE(e.ended && e.code == 1);
        if (c.box.empty()) EXPECT_EQ(e.box_text.find("insufficient free memory"), std::string::npos) << e.box_text;
        else EXPECT_EQ(e.box_text.rfind(c.box, 0), 0u) << e.box_text;
        EXPECT_EQ(gl_current_device, nullptr);
        window = host_test_hidden_window(); // the failed start destroyed it
    }
}

TEST_F(DeviceMemory, AClosingWindowReadsNoTextureBack)
{
    gl_device* device = gl_create_device(window, nullptr, 640, 480, 0);
    gl_make_current(device);
    create_texture_from_image("badge.tga", &k_image);
    ASSERT_NE(tex_get_surface("badge.tga"), nullptr);
    provider.last->on_texture_memory = refuse_texture_memory;
    const Ending e = run_trapped([&] { gl_destroy_device(device); });
    EXPECT_FALSE(e.ended) << e.box_text;
    EXPECT_EQ(tex_get_surface("badge.tga"), nullptr) << "off the device that went";
}

} // namespace
