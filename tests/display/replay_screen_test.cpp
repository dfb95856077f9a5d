// The replay screen: its buttons, the clock, dragging, cutting and leaving.
#include "display/camera_presets.h"
#include "match/match_flow.h"
#include "display/hud_draw.h"
#include "display/replay_screen.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "platform/input.h"
#include "platform/mouse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Exercises the replay screen on a small buffer of known frames, so that a tick number alone tells
// where playback or a cut has left the list. The tests open the screen, press controls through the
// mouse or directly, let time pass, and read the result from the globals replay_buffer,
// replay_playback and replay_screen. Since that state outlives a test, the fixture resets it on
// both sides of each one. The last test stands outside the fixture and covers the way in from a
// match, so it does its own clearing.
class ReplayPanel : public ::testing::Test {
protected:
    // The old pool is freed before the new one is made because a resize carries recorded frames
    // over, and an earlier test's frames would then join these. There is room for ten frames, so
    // recording six drops none.
    void SetUp() override
    {
        clear_game_state_block();
        clear_match_hooks();
        reset_camera_presets();
        reset_replay_screen();
        reset_hud_draw();
        hud_capture = true;
        std::memset(key_state, 0, sizeof key_state);
        free_replay_node();
        match_globals.men_per_team = 18;
        new_replay_node(10 * (REPLAY_FRAME_SIZE + REPLAY_NODE_SIZE));
        // Frames lie two ticks apart, so a frame step and a tick step give different results.
        // Frame t has match state t and ball x t at tick 2t: the oldest is tick 2 with state 1,
        // the newest tick 12 with state 6.
        for (uint32_t t = 1; t <= 6; ++t) {
            match_globals.match_state = static_cast<uint8_t>(t);
            ball_state.x = static_cast<int32_t>(t) << 16;
            record_replay_frame(t * 2);
        }
    }
    void TearDown() override
    {
        free_replay_node();
        reset_replay_screen();
        reset_hud_draw();
        std::memset(key_state, 0, sizeof key_state);
        clear_game_state_block();
    }
    // Walks the list from oldest to newest, so a comparison checks the order of the frames as well
    // as which ones are left.
    std::vector<uint32_t> ticks() const
    {
        std::vector<uint32_t> out;
        for (const ReplayNode* n = replay_buffer.head; n; n = n->next) out.push_back(frame_tick(n->frame));
        return out;
    }
    // The tick must be in the buffer, as finding it is the only thing that ends the walk. It sets
    // current directly, without applying the frame or touching the playback mode.
    void go_to(uint32_t tick)
    {
        replay_buffer.current = replay_buffer.head;
        while (frame_tick(replay_buffer.current->frame) != tick) replay_buffer.current = replay_buffer.current->next;
    }
    // Aims one pixel inside the control's corner, reading its position at the moment of the call,
    // so it still hits after the panel has moved. The button is passed both as held and as newly
    // pressed, which is what makes it a click and not a drag in progress.
    void click(int32_t control)
    {
        const int32_t x = replay_screen.control_x[control] + 1, y = replay_screen.control_y[control] + 1;
        replay_panel_pass(x, y, MOUSE_LEFT, MOUSE_LEFT);
    }
};

TEST_F(ReplayPanel, SpeedButtonsToggleAndStepsStepOnce)
{
    open_replay_screen();
    click(RC_PLAY_FORWARD);
    EXPECT_EQ(replay_playback.mode, 1);
    EXPECT_TRUE(replay_control_lit(RC_PLAY_FORWARD));
    click(RC_PLAY_FORWARD);
    EXPECT_EQ(replay_playback.mode, 0) << "again pauses";
    // The second tick of each pass shows that a step moves one frame and then stops. From tick 2
    // the three passes reach 4, 6 and 8; had the step kept running, the list would be further on.
    for (int i = 0; i < 3; ++i) {
        click(RC_STEP_FORWARD);
        step_replay(1, 0);
        step_replay(1, 0);
    }
    EXPECT_EQ(frame_tick(replay_buffer.current->frame), 8u) << "three single frames";
    click(RC_STEP_BACKWARD);
    // Four ticks pass here, yet the step goes back a single frame, from 8 to 6.
    step_replay(4, 0);
    EXPECT_EQ(frame_tick(replay_buffer.current->frame), 6u);
    click(RC_FAST_BACKWARD);
    EXPECT_EQ(replay_playback.mode, 8);
    EXPECT_EQ(replay_screen.highlight_x, replay_screen.control_x[RC_FAST_BACKWARD] - 4);
    close_replay_screen();
}

TEST_F(ReplayPanel, TheClockCountsSecondsOfTicks)
{
    open_replay_screen();
    // The newest tick less the oldest, over the number of frames: (12 - 2) / 6.
    EXPECT_DOUBLE_EQ(replay_screen.frames_per_tick, 10.0 / 6);
    go_to(12);
    update_replay_clock();
    EXPECT_EQ(replay_screen.digits[3], 6) << "10 ticks / (10/6) = 6";
    EXPECT_EQ(replay_screen.digits[2], 0);
    close_replay_screen();
}

TEST_F(ReplayPanel, AFigureOfNoTicksCountsAsOne)
{
    // One frame, or frames of one tick number (an append), give 0: the clock
    // divides by 1 instead.
    for (const std::vector<uint32_t>& recorded : {std::vector<uint32_t>{5}, std::vector<uint32_t>{7, 7, 7}}) {
        // SetUp's six frames must go first, or their ticks would give the figure a span other than
        // 0.
        reset_replay();
        for (uint32_t t : recorded) record_replay_frame(t);
        EXPECT_DOUBLE_EQ(frames_per_tick_figure(), 1.0);
        update_replay_clock();
        EXPECT_EQ(replay_screen.digits[3], 0);
    }
}

// Follows one drag through its three passes: a press between the buttons takes hold, a pass with
// the button held but not newly pressed moves the panel, and a pass with no button lets go. The
// pointer goes from (60, 60) to (70, 65), so every control should shift by 10 across and 5 down,
// which takes panel_y from 50 to 55.
TEST_F(ReplayPanel, DraggingMovesEveryControl)
{
    open_replay_screen();
    const int32_t x = replay_screen.control_x[RC_CUT];
    mouse_state.x = 60, mouse_state.y = 60;
    replay_panel_pass(60, 60, MOUSE_LEFT, MOUSE_LEFT); // the panel, between buttons
    ASSERT_TRUE(replay_screen.dragging);
    replay_panel_pass(70, 65, MOUSE_LEFT, 0);
    EXPECT_EQ(replay_screen.control_x[RC_CUT], x + 10);
    EXPECT_EQ(replay_screen.panel_y, 55);
    replay_panel_pass(70, 65, 0, 0);
    EXPECT_FALSE(replay_screen.dragging);
    // The order must survive the move, since all controls shift by the same amount. A control
    // compared with itself gives 0, as a sort needs.
    EXPECT_LT(compare_controls_yx(RC_PLAY_FORWARD, RC_FAST_FORWARD), 0);
    EXPECT_LT(compare_controls_yx(RC_PLAY_BACKWARD, RC_PLAY_FORWARD), 0);
    EXPECT_EQ(compare_controls_yx(RC_CUT, RC_CUT), 0);
    close_replay_screen();
}

TEST_F(ReplayPanel, CuttingNeedsBothMarksAndAChoice)
{
    open_replay_screen();
    go_to(4);
    set_replay_in_mark();
    // Only the in mark is set, so no frame goes, but the attempt still uses up the mark and flags
    // the replay as edited. That is why the next part sets the in mark again.
    cut_replay();
    EXPECT_EQ(ticks().size(), 6u);
    EXPECT_TRUE(replay_screen.edited);
    EXPECT_FALSE(replay_screen.in_set) << "the marks are cleared";

    go_to(4);
    set_replay_in_mark();
    go_to(10);
    set_replay_out_mark();
    cut_replay();
    EXPECT_EQ(ticks().size(), 6u) << "no cut chosen";

    // The marked frames themselves survive either cut. Between 4 and 10 only 6 and 8 go; outside
    // them 2 and 12 go. The second case sets the marks in reverse, in at 10 and out at 4, and must
    // still keep the same range.
    struct Case {
        int32_t choice;
        uint32_t first, second;
        std::vector<uint32_t> left;
    } cases[] = {
        {RC_CUT_BETWEEN, 4, 10, {2, 4, 10, 12}},
        {RC_CUT_OUTSIDE, 10, 4, {4, 6, 8, 10}},
    };
    for (const Case& c : cases) {
        // Brings back the frames the previous case removed and also clears its marks and its
        // choice of cut, so both cases start alike.
        reset_replay();
        for (uint32_t t = 1; t <= 6; ++t) {
            match_globals.match_state = static_cast<uint8_t>(t);
            record_replay_frame(t * 2);
        }
        go_to(c.first);
        press_replay_control(RC_IN_MARK);
        go_to(c.second);
        press_replay_control(RC_OUT_MARK);
        // Current is placed on the newest frame before the cut. The first case keeps tick 12 and
        // so keeps current there; the second removes it, and current has to move to tick 4 instead
        // of naming a freed node.
        go_to(12);
        press_replay_control(c.choice);
        press_replay_control(RC_CUT);
        EXPECT_EQ(ticks(), c.left) << c.choice;
        ASSERT_NE(replay_buffer.current, nullptr);
        EXPECT_EQ(frame_tick(replay_buffer.current->frame), c.choice == RC_CUT_OUTSIDE ? 4u : 12u)
            << "a removed current frame gives way to the oldest";
    }
}

TEST_F(ReplayPanel, MarksFromBeforeAResetOrResizeCutNothing)
{
    // The pool is rebuilt by both: a mark kept would name whatever node
    // lands at its old address.
    for (const bool resize : {false, true}) {
        SCOPED_TRACE(resize ? "resize" : "reset");
        // Run again by hand because both passes share one test body, and the first leaves a
        // changed buffer behind.
        SetUp();
        open_replay_screen();
        go_to(4);
        set_replay_in_mark();
        go_to(8);
        set_replay_out_mark();
        replay_screen.cut_outside = 1;
        if (resize)
            new_replay_node(4 * (REPLAY_FRAME_SIZE + REPLAY_NODE_SIZE));
        else
            reset_replay();
        EXPECT_FALSE(replay_screen.in_set || replay_screen.out_set || replay_screen.cut_outside ||
                     replay_screen.cut_between);
        EXPECT_EQ(replay_screen.in_mark, nullptr);
        EXPECT_EQ(replay_screen.out_mark, nullptr);
        const std::vector<uint32_t> before = ticks();
        // New frames reuse the pool, so nodes now lie where the marked ones may have been. After
        // the resize the list is 6, 8, 10, 12 with room for four, and adding three leaves 12, 20,
        // 21, 22. After the reset it is just 20, 21, 22.
        for (uint32_t t = 20; t <= 22; ++t) record_replay_frame(t);
        std::vector<uint32_t> expected = before;
        for (uint32_t t = 20; t <= 22; ++t) expected.push_back(t);
        if (expected.size() > replay_buffer.capacity)
            expected.erase(expected.begin(), expected.end() - replay_buffer.capacity);
        // The choice is made again so that the cleared marks are the only thing left to stop the
        // cut.
        replay_screen.cut_outside = 1;
        cut_replay();
        EXPECT_EQ(ticks(), expected);
    }
}

TEST_F(ReplayPanel, LeavingRestoresTheLiveMatch)
{
    // These values are set after SetUp's recording, so no frame holds them. If they are back after
    // closing, they came from what was put aside on opening.
    match_globals.match_state = HOLD_40;
    match_globals.previous_match_state = THROW_IN_READY;
    PlayerSlot* holder = &team_records[0].slots[4];
    match_globals.ball_holder = holder;
    team_records[1].slots[2].x = 1234;
    ball_state.x = 77 << 16;
    camera_view = VIEW_CLOSE_CHASE;
    open_replay_screen();
    EXPECT_EQ(camera_view, VIEW_REPLAY_ORBIT);
    EXPECT_EQ(match_globals.match_state, PLAY_ON) << "the oldest frame is applied";
    EXPECT_EQ(match_globals.ball_holder, nullptr);
    // Escape makes the frame call return 0, but the live match comes back only with
    // close_replay_screen, so the caller has to make both calls.
    key_state[KEY_ESCAPE] = 128;
    EXPECT_EQ(replay_screen_frame(0), 0);
    close_replay_screen();
    EXPECT_EQ(match_globals.match_state, HOLD_40);
    EXPECT_EQ(match_globals.previous_match_state, THROW_IN_READY);
    EXPECT_EQ(match_globals.ball_holder, holder);
    EXPECT_EQ(team_records[1].slots[2].x, 1234);
    EXPECT_EQ(ball_state.x, 77 << 16);
    EXPECT_EQ(camera_view, VIEW_CLOSE_CHASE);
    EXPECT_EQ(replay_buffer.current, replay_buffer.tail);
}

TEST_F(ReplayPanel, AFrameStepsByTheWallClock)
{
    open_replay_screen();
    replay_playback.mode = 1;
    replay_screen.stamp_a = 1000;
    // Two ticks take about 32.3 ms of the 33, leaving less than one millisecond, so carried_ms
    // reads 0. Mode 1 plays one tick number per tick: from tick 2 it reaches tick 4, which is one
    // frame here.
    replay_screen_frame(1000 + 33); // two ticks of 16.1 ms
    EXPECT_EQ(frame_tick(replay_buffer.current->frame), 4u);
    EXPECT_EQ(replay_screen.carried_ms, 0);
    close_replay_screen();
}

// The replay camera stands back from the ball and keeps watching it as the
// replay plays, instead of sitting on the ball and seeing only grass.
TEST_F(ReplayPanel, TheCameraWatchesTheBallFromItsDistance)
{
    // Freeing first throws SetUp's frames away; a resize would have kept them at the front. The
    // new frames have consecutive ticks, so one tick of playback is one frame.
    free_replay_node();
    new_replay_node(10 * (REPLAY_FRAME_SIZE + REPLAY_NODE_SIZE));
    for (int32_t t = 1; t <= 6; ++t) {
        match_globals.match_state = HOLD_40;
        ball_state.x = (1000 * t) << 16; // ground units; camera units are 0.390625 of them
        ball_state.y = -2000 << 16;
        ball_state.z = 128 << 16;
        record_replay_frame(static_cast<uint32_t>(t));
    }
    init_camera_system();
    camera_view = VIEW_CLOSE_CHASE;
    open_replay_screen();
    const CameraPreset& c = camera_presets[VIEW_REPLAY_ORBIT];
    // Measures along the ground only: the ball's x and y are the camera's x and z, and height is
    // left out. Both the ball and the preset are read anew at each call.
    const auto from_ball = [&] {
        const double bx = (ball_state.x >> 16) * 0.390625, bz = (ball_state.y >> 16) * 0.390625;
        return std::hypot(c.position[0] - bx, c.position[2] - bz);
    };
    // Each frame the ball moves 390 camera units; the camera keeps about its
    // distance (exactly 2693 only when it already faced the new point).
    replay_playback.mode = 1;
    uint32_t now = 1000;
    replay_screen.stamp_a = now;
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        // 17 ms is just over one tick of 16.1 ms, and the remainders of four frames add up to less
        // than another tick. The replay therefore goes from tick 1 to tick 5, where the ball's x
        // is 5000.
        replay_screen_frame(now += 17); // one tick
        camera_select_by_keys();        // then the frame draw
        EXPECT_NEAR(from_ball(), 2693, 250);
        EXPECT_GE(c.position[1], 300) << "above the ground";
        EXPECT_EQ(current_camera, &c);
    }
    EXPECT_GE(ball_state.x >> 16, 4000) << "the replay moved on";
    replay_playback.mode = 0;
    key_state[48] = 128; // B
    // Time stands still and the mode is a pause, so only the key can move the camera. It is placed
    // outright, hence a tolerance of 2 where following the ball needed 250.
    replay_screen_frame(now);
    EXPECT_NEAR(from_ball(), 2693, 2) << "B places the camera on the ball again";
    close_replay_screen();
}

} // namespace

TEST(ReplayEntry, RefusedInTheDemonstrationAndWithNothingRecorded)
{
    constexpr uint8_t KEY_R = 19;
    clear_game_state_block();
    clear_match_hooks();
    reset_replay_screen();
    free_replay_node();
    new_replay_node(4 * (REPLAY_FRAME_SIZE + REPLAY_NODE_SIZE));
    struct Case {
        uint8_t game_type;
        bool key_kept;
    };
    // The self-running demonstration leaves R alone; a match with an empty
    // buffer takes the key and opens nothing.
    for (const Case c : {Case{GAME_DEMO, true}, Case{GAME_EXHIBITION, false}}) {
        match_globals.game_type = c.game_type;
        match_globals.pending_cut_state = -1;
        // Pressed anew for each case, so the result does not depend on what the previous case did
        // with the key.
        key_state[KEY_R] = 128;
        enter_replay();
        EXPECT_EQ(key_state[KEY_R] != 0, c.key_kept) << int(c.game_type);
        EXPECT_EQ(replay_screen.in_replay, 0);
        EXPECT_EQ(replay_screen.playback, 0);
    }
    std::memset(key_state, 0, sizeof key_state);
    free_replay_node();
    clear_game_state_block();
}
