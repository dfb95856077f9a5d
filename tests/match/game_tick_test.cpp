/*
 * Runs parts of the match tick without a display and checks what they leave behind. Most tests
 * preset fields in shared globals such as match_globals, key_state or team_records, make one or
 * more calls, then compare those fields. Where a tick should call out to presentation code, the
 * hooks in match_hooks are replaced by small lambdas that log or count the call. The clock step is
 * driven by a table of cases instead, and the speed table is checked through its return values
 * alone.
 */
#include "headless_match.h"

#include "match/ball.h"
#include "match/game_tick.h"

#include <string>
#include <vector>

namespace {

// Log shared by the hook lambdas, which capture nothing and so need a target outside the test
// body. It outlives a single test, so a test that uses it must clear it first.
std::vector<std::string> calls;

} // namespace

using GameTick = HeadlessMatch;

TEST_F(GameTick, PresentationStepsComeInTheirPlaceInTheTick)
{
    calls.clear();
    match_hooks.replay.record_replay_frame = [](uint32_t) { calls.push_back("replay"); };
    match_hooks.replay.enter_replay = [] { calls.push_back("enter_replay"); };
    match_hooks.camera.update_match_camera = [] { calls.push_back("camera"); };
    match_hooks.commentary.commentary_fill_silence = [] { calls.push_back("silence"); };
    match_hooks.sound.service_scheduled_effect = [] { calls.push_back("effect"); };
    // The argument goes into the log text, so the comparison checks which reaction was passed as
    // well as when.
    match_hooks.sound.crowd_react = [](CrowdReaction k) { calls.push_back("crowd " + std::to_string(k)); };
    match_hooks.hud.step_hud_panel_timer = [] { calls.push_back("statistics"); };
    headless_match_tick();
    // The whole vector is compared, so a missing, repeated or extra logged call fails just as a
    // swapped one does.
    const std::vector<std::string> order{"replay",     "enter_replay", "camera", "statistics",
                                         "silence",    "effect",       "crowd -3"};
    EXPECT_EQ(calls, order);
    EXPECT_EQ(match_globals.tick_done, 1);
}

TEST_F(GameTick, ReplayPlaybackIsTheWholeTick)
{
    calls.clear();
    match_hooks.replay.replay_playback_active = [] { return 1; };
    match_hooks.replay.start_replay_playback = [](uint32_t) { calls.push_back("playback"); };
    // Hooked although no call is expected: if recording ran during playback, "replay" would show
    // up in the log.
    match_hooks.replay.record_replay_frame = [](uint32_t) { calls.push_back("replay"); };
    const int32_t counter = match_globals.tick_counter_a;
    headless_match_tick();
    EXPECT_EQ(calls, std::vector<std::string>{"playback"});
    EXPECT_EQ(match_globals.tick_counter_a, counter);
}

TEST_F(GameTick, AHaltedTickDoesNothingButClearTheSpriteCount)
{
    match_globals.ticks_halted = 1;
    match_globals.overlay_sprite_count = 9;
    // A non-zero wait makes a stray countdown step visible, as 50 would become 49.
    match_globals.restart_countdown = 50;
    const int32_t counter = match_globals.tick_counter_a;
    headless_match_tick();
    EXPECT_EQ(match_globals.overlay_sprite_count, 0);
    EXPECT_EQ(match_globals.tick_counter_a, counter);
    EXPECT_EQ(match_globals.restart_countdown, 50);
}

// One clock step: the state before it, then the values expected after it. The name becomes the
// suffix of the generated test name, so it must be unique and alphanumeric.
struct ClockCase {
    const char* name;
    uint16_t flags;
    int32_t enabled, time_off;
    int32_t clock, stopped;
    int32_t clock_after, stopped_after;
    bool played; // ticks_played grows
};

class MatchClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(MatchClock, OneStep)
{
    const ClockCase& c = GetParam();
    // This fixture derives straight from TestWithParam, not from HeadlessMatch, so the state is
    // cleared here. Without it the counters would carry over from case to case and the checks
    // against 1 would fail.
    clear_game_state_block();
    MatchGlobals& m = match_globals;
    m.flow_flags = c.flags;
    m.clock_enabled = c.enabled;
    m.time_off = c.time_off;
    m.period_clock = c.clock;
    m.stopped_time = c.stopped;
    step_match_clock();
    EXPECT_EQ(m.period_clock, c.clock_after);
    EXPECT_EQ(m.stopped_time, c.stopped_after);
    EXPECT_EQ(m.ticks_played, c.played ? 1 : 0);
    EXPECT_EQ(m.tick_counter_a, 1) << "the counters grow whatever the clock does";
    EXPECT_EQ(m.tick_counter_b, 1);
    // The case that enters with TIME_ON set proves the flag is dropped: its clock goes from 5 to
    // 4, where counting up would give 6.
    if (c.flags & SUDDEN_DEATH) {
        EXPECT_FALSE(m.flow_flags & TIME_ON);
    }
}

// While counting down, owed time grows only if it is below the clock as it stood before the step:
// 50 against 51 grows to 51, but 50 against 50 stays. With TIME_ON that limit does not apply, so
// 40 grows to 41 at clock 10. A disabled clock stands yet still adds to ticks_played, while the
// stopped and frozen flags hold back both. Sudden death counts down even when not enabled.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchClock,
    ::testing::Values(ClockCase{"CountsDown", QUARTER_1, 1, 0, 100, 0, 99, 0, true},
                      ClockCase{"StopsAtZero", QUARTER_1, 1, 0, 0, 0, 0, 0, true},
                      ClockCase{"StoppedStands", QUARTER_1 | CLOCK_STOPPED, 1, 1, 100, 0, 100, 0, false},
                      ClockCase{"FrozenStands", QUARTER_1 | CLOCK_FROZEN, 1, 1, 100, 0, 100, 0, false},
                      ClockCase{"NotEnabledStands", QUARTER_1, 0, 1, 100, 0, 100, 0, true},
                      ClockCase{"TimeOffOwes", QUARTER_1, 1, 1, 100, 10, 99, 11, true},
                      // An odd gap: the owed time stops at the clock, never past it.
                      ClockCase{"OwedNeverPassesTheClock", QUARTER_1, 1, 1, 51, 50, 50, 51, true},
                      ClockCase{"OwedAtTheClockStops", QUARTER_1, 1, 1, 50, 50, 49, 50, true},
                      // Past it by that odd tick, it grows no further.
                      ClockCase{"OwedPastTheClockStops", QUARTER_1, 1, 1, 50, 51, 49, 51, true},
                      ClockCase{"TimeOnCountsUp", QUARTER_1 | TIME_ON, 1, 0, 10, 40, 11, 40, true},
                      ClockCase{"TimeOnStoppageHolds", QUARTER_1 | TIME_ON, 1, 1, 10, 40, 11, 41, true},
                      ClockCase{"SuddenDeathCountsDown", QUARTER_1 | SUDDEN_DEATH | TIME_ON, 0, 0, 5, 0, 4, 0, true},
                      ClockCase{"SuddenDeathStaysAtZero", QUARTER_1 | SUDDEN_DEATH, 1, 0, 0, 0, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameTick, TheRestartWaitCountsWholeTicksAlsoWithTheClockStopped)
{
    match_globals.restart_countdown = 3;
    match_globals.flow_flags |= CLOCK_STOPPED;
    match_globals.ticks_last_frame = 5;
    // Five ticks against a wait of 3 also show that the countdown rests at 0 instead of running on
    // to -2.
    for (int i = 0; i < 5; ++i)
        game_tick(0);
    EXPECT_EQ(match_globals.restart_countdown, 0);
}

TEST(GameSpeed, TheTable)
{
    // Rate and period are near reciprocals, their product staying close to 1000: 62 * 16 = 992 and
    // 46 * 22 = 1012. Change them together.
    const struct {
        uint8_t speed;
        int32_t rate, period;
    } rows[] = {{0, 62, 16}, {1, 46, 22}, {2, 41, 24}, {3, 31, 32}};
    for (const auto& r : rows) {
        int32_t rate = 0, period = 0;
        ASSERT_TRUE(game_speed_rate(r.speed, &rate, &period));
        EXPECT_EQ(rate, r.rate);
        EXPECT_EQ(period, r.period);
    }
    // Speed 4 is the first past the table. The 7 is a marker that shows a refused lookup leaves
    // the caller's rate alone.
    int32_t rate = 7, period = 7;
    EXPECT_FALSE(game_speed_rate(4, &rate, &period));
    EXPECT_EQ(rate, 7);
}

TEST_F(GameTick, HoldingCtrlTTogglesTheSpeedOnce)
{
    match_globals.game_speed = 0;
    key_state[KEYCODE_LCTRL] = 0x80;
    key_state[KEYCODE_T] = 0x80;
    // Ten calls with the keys held must count as one press. A toggle on each call would flip an
    // even number of times and end back at 0.
    for (int i = 0; i < 10; ++i)
        tick_keys_and_speed();
    EXPECT_EQ(match_globals.game_speed, 1);
    EXPECT_EQ(match_tick_record.rate, 46);
    EXPECT_EQ(match_tick_record.period, 22);
    // The release has to be seen by a call of its own before the next press counts, hence the tick
    // between the two key changes. Ctrl stays down throughout.
    key_state[KEYCODE_T] = 0;
    tick_keys_and_speed();
    key_state[KEYCODE_T] = 0x80;
    tick_keys_and_speed();
    EXPECT_EQ(match_globals.game_speed, 0) << "a second press toggles back";
    EXPECT_EQ(match_tick_record.rate, 62);
}

TEST_F(GameTick, TheDemonstrationIgnoresCtrlT)
{
    match_globals.game_type = GAME_DEMO;
    key_state[KEYCODE_RCTRL] = 0x80;
    key_state[KEYCODE_T] = 0x80;
    tick_keys_and_speed();
    EXPECT_EQ(match_globals.game_speed, 0);
}

TEST_F(GameTick, CtrlRTogglesTheRadarAndEatsTheKeys)
{
    key_state[KEYCODE_LCTRL] = 0x80;
    key_state[KEYCODE_R] = 0x80;
    tick_keys_and_speed();
    EXPECT_EQ(match_globals.radar_shown, 1);
    // Clearing the entries is what keeps a held Ctrl+R from toggling the radar again on the next
    // call, unlike Ctrl+T, whose keys stay set and need a release.
    EXPECT_EQ(key_state[KEYCODE_R], 0);
    EXPECT_EQ(key_state[KEYCODE_LCTRL], 0);
}

TEST_F(GameTick, TheAspectKeysKeepTheirRange)
{
    // Static so that the lambda can write to it without a capture.
    static float handed;
    match_hooks.camera.update_hw_camera = [](float a) { handed = a; };
    EXPECT_FLOAT_EQ(match_globals.aspect_ratio, 4.0f / 3.0f);
    key_state[KEYCODE_LALT] = 0x80;
    key_state[KEYCODE_LEFT] = 0x80;
    tick_keys_and_speed();
    EXPECT_FLOAT_EQ(match_globals.aspect_ratio, 4.0f / 3.0f) << "never below 4/3";
    key_state[KEYCODE_LEFT] = 0;
    key_state[KEYCODE_RIGHT] = 0x80;
    // Enough steps to run into the upper limit: the way from 4/3 to 5 is about 3.67, so a step
    // must be at least about 0.018 for 200 calls to reach it.
    for (int i = 0; i < 200; ++i)
        tick_keys_and_speed();
    EXPECT_FLOAT_EQ(match_globals.aspect_ratio, 5.0f);
    EXPECT_FLOAT_EQ(handed, 5.0f);
    key_state[KEYCODE_RIGHT] = 0;
    // Alt is still held from above. Down jumps straight from 5 to 16/9, and the check reads the
    // value handed to the camera hook.
    key_state[KEYCODE_DOWN] = 0x80;
    tick_keys_and_speed();
    EXPECT_FLOAT_EQ(handed, 16.0f / 9.0f);
}

TEST_F(GameTick, TheLeaveClosesTheScreenOnceWithExitCodeThree)
{
    static int transitions, mutes;
    // Statics keep their values if the test is repeated in the same process, so they are reset
    // here.
    transitions = mutes = 0;
    match_hooks.screen.start_transition = [](ScreenTransition, int32_t, TransitionDirection) { ++transitions; };
    // Reports 0 until a transition has started and 1 afterwards, so the second call with Escape
    // still held finds one running and must not start another.
    match_hooks.screen.hw_transition_running = [] { return transitions; };
    match_hooks.commentary.mute_commentary = [] { ++mutes; };
    key_state[KEY_ESCAPE] = 0x80;
    tick_keys_and_speed();
    tick_keys_and_speed();
    EXPECT_EQ(transitions, 1);
    EXPECT_EQ(mutes, 1);
    EXPECT_EQ(match_globals.leave_exit_code, 3);
    EXPECT_EQ(match_globals.leave_flags, 0);
    // The replaced hook never finishes a transition, so its end is signalled by hand. The LEAVE
    // flag and init_mode are checked only after this.
    end_closing_transition();
    EXPECT_TRUE(match_globals.flow_flags & LEAVE);
    EXPECT_EQ(match_globals.init_mode, 3);
    EXPECT_EQ(match_globals.closing_transition_running, 0);
}

// A ball position in whole units and the ticks it should credit to the first and second team.
struct TerritoryCase {
    int32_t x;
    int first, second; // ticks credited
};

TEST_F(GameTick, TerritoryAndPossessionCountOnlyWithTheClockRunning)
{
    // The first team on side 2 attacks positive x.
    const TerritoryCase cases[] = {{384, 0, 0}, {-384, 0, 0}, {385, 1, 0}, {-385, 0, 1}, {0, 0, 0}};
    // The limits are strict: 384 and -384 credit nobody, while 385 credits the first team and -385
    // the second.
    for (const TerritoryCase& c : cases) {
        team_records[0].territory_ticks = team_records[1].territory_ticks = 0;
        match_globals.flow_flags = QUARTER_1;
        match_globals.ticks_last_frame = 1;
        match_globals.ball_holder = nullptr;
        // Positions are 16.16 fixed point, so a whole unit is 65536.
        ball_state.x = c.x * 65536;
        update_match_statistics();
        EXPECT_EQ(static_cast<int>(team_records[0].territory_ticks), c.first) << c.x;
        EXPECT_EQ(static_cast<int>(team_records[1].territory_ticks), c.second) << c.x;
    }
    PlayerSlot* holder = &team_records[1].slots[2];
    match_globals.ball_holder = holder;
    // A frame worth 3 ticks shows that possession is credited by elapsed ticks, not by one per
    // call.
    match_globals.ticks_last_frame = 3;
    match_globals.flow_flags = QUARTER_1 | CLOCK_STOPPED;
    team_records[1].possession_ticks = 0;
    update_match_statistics();
    EXPECT_EQ(team_records[1].possession_ticks, 0u);
    // The holder's own time grows even with the clock stopped; only the team's total waits for it.
    // The running call below then adds 3 twice, giving 3 + 6 = 9.
    EXPECT_EQ(holder->possession_time, 3u);
    match_globals.flow_flags = QUARTER_1;
    update_match_statistics();
    EXPECT_EQ(team_records[1].possession_ticks, 3u);
    EXPECT_EQ(holder->possession_time, 9u) << "counted twice with the clock running";
}
