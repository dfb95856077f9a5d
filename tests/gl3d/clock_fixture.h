// A GL context with the host's clock in the test's hand, an empty timer pool
// and the screen wipes idle on a 640 x 480 viewport.
#pragma once

#include "gl_fixture.h"

#include "gl3d/hw_camera.h"
#include "gl3d/timer_pool.h"
#include "gl3d/transitions.h"
#include "host/host_test_hooks.h"

#include <vector>

// The test's clock, in milliseconds.
inline uint32_t clock_fixture_now = 0;

class ClockFixture : public GlFixture {
protected:
    static uint32_t test_clock() { return clock_fixture_now; }

    void SetUp() override
    {
        GlFixture::SetUp();
        clock_fixture_now = 1000;
        host_set_clock(test_clock);
        reset_timer_pool();
        reset_hw_camera();
        init_hw_lens();
        reset_hw_transitions();
        set_viewport(0, 0, 640, 480);
    }
    void TearDown() override
    {
        reset_hw_transitions();
        reset_timer_pool();
        host_set_clock(nullptr);
        GlFixture::TearDown();
    }
    // The viewport last asked for: x, y, width, height.
    static std::vector<int32_t> requested()
    {
        std::vector<int32_t> r(4);
        get_requested_viewport(&r[0], &r[1], &r[2], &r[3]);
        return r;
    }
};
