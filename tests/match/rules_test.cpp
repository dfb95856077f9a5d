#include "headless_match.h"

#include "league/league_data.h"
#include "match/ball.h"
#include "match/ball_contacts.h"
#include "match/game_maths.h"
#include "match/match_setup.h"
#include "match/proposals.h"
#include "match/set_kicks.h"
#include "match/set_play_director.h"
#include "players/behaviour_handlers.h"
#include "players/contest_groups.h"
#include "players/man_queries.h"
#include "players/movement.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

int sirens;
std::vector<int32_t> banner_kinds;

void listen()
{
    sirens = 0;
    banner_kinds.clear();
    match_hooks.sound.play_effect = [](MatchEffectId e, int32_t, int32_t) { sirens += e == EFFECT_SIREN; };
    match_hooks.hud.open_message_banner = [](int32_t kind) {
        banner_kinds.push_back(kind);
        return 1;
    };
}

} // namespace

struct TimeUpCase {
    const char* name;
    uint16_t flags;
    int32_t stopped;
    int16_t first_points, second_points;
    uint8_t draw_not_allowed;
    uint8_t state_after;
    uint16_t flags_set, flags_clear;
    int sirens;
};

class TimeUp : public HeadlessMatch, public ::testing::WithParamInterface<TimeUpCase> {};

TEST_P(TimeUp, TheRowDecides)
{
    const TimeUpCase& c = GetParam();
    MatchGlobals& m = match_globals;
    m.match_state = PLAY_ON;
    m.flow_flags = c.flags;
    m.stopped_time = c.stopped;
    m.period_clock = 0;
    team_records[0].points = c.first_points;
    team_records[1].points = c.second_points;
    m.draw_not_allowed = c.draw_not_allowed;
    listen();
    handle_time_up();
    EXPECT_EQ(m.match_state, c.state_after);
    EXPECT_EQ(m.flow_flags & c.flags_set, c.flags_set);
    EXPECT_EQ(m.flow_flags & c.flags_clear, 0);
    EXPECT_EQ(sirens, c.sirens);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TimeUp,
    ::testing::Values(
        TimeUpCase{"TimeOnRunOutIsFullTimeWithoutSiren", QUARTER_3 | TIME_ON, 40, 0, 0, 0, FULL_TIME, 0, 0, 0},
        TimeUpCase{"FirstPeriodIsFullTime", QUARTER_1, 0, 0, 0, 0, FULL_TIME, CLOCK_FROZEN, TIME_ON, 1},
        TimeUpCase{"OwedTimeStartsTimeOn", QUARTER_1, 30, 0, 0, 0, PLAY_ON, TIME_ON, 0, 0},
        TimeUpCase{"ExtraTimeFirstPeriodEnds", QUARTER_1 | EXTRA_TIME, 0, 0, 0, 0, END_OF_PERIOD, CLOCK_FROZEN, 0, 1},
        TimeUpCase{"SuddenDeathEndsTheMatch", QUARTER_1 | SUDDEN_DEATH, 0, 7, 1, 0, FULL_TIME, CLOCK_FROZEN, 0, 1},
        TimeUpCase{"ExtraTimeDecided", QUARTER_2 | EXTRA_TIME, 0, 7, 1, 0, FULL_TIME, CLOCK_FROZEN, 0, 1},
        TimeUpCase{"ExtraTimeLevelGoesToSuddenDeath", QUARTER_2 | EXTRA_TIME, 0, 7, 7, 0, BREAK,
                   SUDDEN_DEATH | CLOCK_FROZEN, 0, 1},
        TimeUpCase{"SecondQuarterIsABreak", QUARTER_2, 0, 0, 0, 0, BREAK, CLOCK_FROZEN, 0, 1},
        TimeUpCase{"ThirdQuarterEnds", QUARTER_3, 0, 0, 0, 0, END_OF_PERIOD, CLOCK_FROZEN, 0, 1},
        TimeUpCase{"FourthLevelMustHaveAWinner", QUARTER_4, 0, 9, 9, 1, BREAK, EXTRA_TIME | CLOCK_FROZEN, 0, 1},
        TimeUpCase{"FourthLevelMayBeDrawn", QUARTER_4, 0, 9, 9, 0, FULL_TIME, CLOCK_FROZEN, 0, 1},
        TimeUpCase{"NoQuarterNothing", 0, 0, 0, 0, 0, PLAY_ON, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class Rules : public HeadlessMatch {
protected:
    // The first man of `side` given a free kick at (x, y), not yet where
    // his award sends him, the match ticked on until his kick falls due
    // (MARK_KICK_PENDING); null when it never does.
    PlayerSlot* taker_when_kick_falls_due(int side, int16_t x, int16_t y);
    // The match ticked on until taker k's kick leaves his foot: inside the
    // ground.
    void he_kicks_inside(PlayerSlot* k)
    {
        for (int i = 0; i < 3000 && match_globals.ball_holder == k; ++i)
            tick();
        ASSERT_EQ(match_globals.ball_holder, nullptr) << "still held in state " << int(match_globals.match_state);
        ASSERT_TRUE(ball_state.flight_flags & FLIGHT_KICKED);
        EXPECT_TRUE(in_field(ball_state.launch_x, ball_state.launch_y))
            << "let go at (" << ball_state.launch_x << ", " << ball_state.launch_y << ")";
    }
};

TEST_F(Rules, TimeOnNegatesTheClockMarksAndRestartsTheFirstQuarterCount)
{
    MatchGlobals& m = match_globals;
    m.flow_flags = QUARTER_1;
    m.stopped_time = 30;
    m.ticks_played = 500;
    team_records[0].clock_mark = 930;
    team_records[1].clock_mark = -12;
    handle_time_up();
    EXPECT_EQ(team_records[0].clock_mark, -930);
    EXPECT_EQ(team_records[1].clock_mark, 12);
    EXPECT_EQ(m.ticks_played, 0);
    EXPECT_EQ(m.clock_display_mode, 3);
}

TEST_F(Rules, ThePeriodEndShowsOneEndBanner)
{
    listen();
    match_globals.flow_flags = QUARTER_2;
    handle_time_up();
    EXPECT_EQ(banner_kinds, std::vector<int32_t>{2});
    listen();
    match_globals.flow_flags = QUARTER_1;
    handle_time_up();
    EXPECT_EQ(banner_kinds, (std::vector<int32_t>{2, 2})) << "the first period's end shows it twice";
}

TEST_F(Rules, TheDemonstrationOnlyEndsItself)
{
    MatchGlobals& m = match_globals;
    m.game_type = GAME_DEMO;
    m.match_state = PLAY_ON;
    m.flow_flags = QUARTER_1 | CLOCK_RUNNING;
    m.period_clock = 0;
    check_period_clock();
    EXPECT_EQ(m.flow_flags, MATCH_PLAYED);
    EXPECT_EQ(m.match_state, PLAY_ON);
}

TEST_F(Rules, SuddenDeathEndsAtTheFirstScoreWhateverTheClock)
{
    MatchGlobals& m = match_globals;
    m.match_state = PLAY_ON;
    m.flow_flags = QUARTER_1 | SUDDEN_DEATH;
    m.period_clock = 5000;
    check_period_clock();
    EXPECT_EQ(m.match_state, PLAY_ON);
    team_records[1].points = 1;
    check_period_clock();
    EXPECT_EQ(m.match_state, FULL_TIME);
}

struct ScoreCase {
    const char* name;
    int scorer_side;
    int32_t x;      // the ball's x as it crosses
    int32_t vx;     // sign of its x speed
    uint16_t marks; // flight marks
    uint8_t state_after;
    int16_t launch_x = 0; // where the kick left the boot
    int16_t launch_y = 0;
};

class WatchScore : public HeadlessMatch, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(WatchScore, TheMarksAndTheDirectionDecide)
{
    const ScoreCase& c = GetParam();
    MatchGlobals& m = match_globals;
    set_match_state(PLAY_ON);
    PlayerSlot* kicker = &team_of_side(c.scorer_side)->slots[4];
    m.last_kicker = kicker;
    m.ball_holder = nullptr;
    ball_state.flags = BALL_FREE;
    ball_state.x = c.x * 65536;
    ball_state.vx = c.vx * 65536;
    ball_state.flight_flags = c.marks;
    ball_state.launch_x = c.launch_x;
    ball_state.launch_y = c.launch_y;
    watch_score();
    EXPECT_EQ(m.match_state, c.state_after);
    if (c.state_after == PLAY_ON) {
        EXPECT_EQ(ball_state.flight_flags & FLIGHT_SCORE_MARKS, 0) << "the marks are cleared";
    }
}

constexpr uint16_t KICK_GOAL = FLIGHT_KICKED | FLIGHT_GOAL;

INSTANTIATE_TEST_SUITE_P(
    Cases, WatchScore,
    ::testing::Values(ScoreCase{"SideOneThroughItsGoalOutward", 1, -24600, -1, KICK_GOAL, GOAL},
                      ScoreCase{"SideOneThroughTheGoalItDefends", 1, 24600, 1, KICK_GOAL, BEHIND},
                      ScoreCase{"SideOneInwardScoresNothing", 1, -24600, 1, KICK_GOAL, PLAY_ON},
                      ScoreCase{"SideTwoThroughItsGoalOutward", 2, 24600, 1, KICK_GOAL, GOAL},
                      ScoreCase{"SideTwoThroughTheGoalItDefends", 2, -24600, -1, KICK_GOAL, BEHIND},
                      ScoreCase{"CarriedThroughIsABehind", 2, 24600, 1, FLIGHT_GOAL, BEHIND},
                      // A set kick's run-up carried the ball over the line
                      // from a mark on it before the kick.
                      ScoreCase{"KickedFromBeyondTheLineWasCarriedThrough", 2, 25500, 1, KICK_GOAL, BEHIND, 25388},
                      ScoreCase{"SideOneKickedFromBeyondItsLine", 1, -25500, -1, KICK_GOAL, BEHIND, -25388},
                      ScoreCase{"KickedFromOnTheMarkAtTheLine", 2, 24600, 1, KICK_GOAL, GOAL, 24434},
                      ScoreCase{"KickedFromOverTheBoundaryOnAFlank", 2, 24600, 1, KICK_GOAL, GOAL, 20000, 12000},
                      ScoreCase{"ThePostIsABehindEvenThroughTheGoal", 2, 24600, 1, KICK_GOAL | FLIGHT_POST, BEHIND},
                      ScoreCase{"BetweenGoalAndBehindPost", 2, 24600, 1, FLIGHT_KICKED | FLIGHT_BEHIND, BEHIND}),
    [](const auto& info) { return std::string(info.param.name); });

// A kick of side 2's comes down over the end side 1 defends and a
// defender takes it there. The tick marks the crossing first, then the
// catch, then watches the score: a catch that pays no mark leaves the
// crossing to be scored; a mark paid is the flight's end, and only a ball
// carried over the end again once play goes on scores.
struct CatchAtTheEndCase {
    const char* name;
    int16_t y;            // where the ball crosses: 500 between the goal posts, 1600 beside them
    int16_t caught_from;  // how far the catch is from the kick
    uint8_t bounce_count; // the ball's bounces before the catch
    int16_t plays_on_x;   // where the marker stands when play goes on
    uint8_t at_catch;     // the state after the catch
    uint8_t after;        // the state once play has gone on and the score is watched
};

class CatchAtTheEnd : public HeadlessMatch, public ::testing::WithParamInterface<CatchAtTheEndCase> {};

TEST_P(CatchAtTheEnd, AMarkPaidIsNoScore)
{
    const CatchAtTheEndCase& c = GetParam();
    MatchGlobals& m = match_globals;
    set_match_state(PLAY_ON);
    m.last_kicker = &team_of_side(2)->slots[4];
    m.ball_holder = nullptr;
    // Side 2 attacks the goal at positive x. The ball is past the ground's
    // edge: beside the posts short of the goal line, between them just over.
    const int16_t x = c.y == 500 ? 24570 : 24500;
    BallState& b = ball_state;
    b.x = x * 65536, b.y = c.y * 65536, b.z = 300 * 65536;
    b.vx = 40 * 65536, b.vy = 0, b.vz = -65536;
    b.launch_x = static_cast<int16_t>(x - c.caught_from), b.launch_y = c.y;
    b.bounce_count = c.bounce_count;
    b.flags = BALL_FREE;
    b.flight_flags = FLIGHT_MOVING | FLIGHT_KICKED;
    check_score();
    ASSERT_EQ(b.flight_flags & FLIGHT_SCORE_MARKS, c.y == 500 ? FLIGHT_GOAL : FLIGHT_BEHIND);
    PlayerSlot* taker = &team_of_side(1)->slots[12];
    taker->x = x, taker->y = c.y, taker->z = 0;
    give_ball_to(taker);
    ASSERT_EQ(m.match_state, c.at_catch);
    if (m.match_state == MARK) {
        // He runs on with the ball and plays on.
        taker->x = c.plays_on_x;
        b.x = c.plays_on_x * 65536;
        set_match_state(PLAY_ON);
        check_score();
    }
    const int32_t behinds = team_of_side(1)->behinds + team_of_side(2)->behinds;
    watch_score();
    EXPECT_EQ(m.match_state, c.after);
    EXPECT_EQ(team_of_side(1)->behinds + team_of_side(2)->behinds, behinds + (c.after == BEHIND ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CatchAtTheEnd,
    ::testing::Values(
        CatchAtTheEndCase{"MarkedBesideThePostsThenPlaysOnUpTheGround", 1600, 9000, 0, 23000, MARK, PLAY_ON},
        CatchAtTheEndCase{"MarkedBetweenThePostsThenPlaysOnUpTheGround", 500, 9000, 0, 23000, MARK, PLAY_ON},
        // Play goes on with the ball still over the end: carried over.
        CatchAtTheEndCase{"MarkedThenPlaysOnStillOverTheEnd", 1600, 9000, 0, 24500, MARK, BEHIND},
        CatchAtTheEndCase{"TakenAfterABounceIsOverTheLineFirst", 1600, 9000, 1, 0, PLAY_ON, BEHIND},
        CatchAtTheEndCase{"TakenShortOfAMarkIsOverTheLineFirst", 1600, 2000, 0, 0, PLAY_ON, BEHIND},
        CatchAtTheEndCase{"TakenShortBetweenThePostsIsCarriedThrough", 500, 2000, 0, 0, PLAY_ON, BEHIND}),
    [](const auto& info) { return std::string(info.param.name); });

// The men a cut closed in stay so through the stoppage's set-up and its
// restart; once play goes on the avoidance turns men back again.
TEST_F(Rules, PlayOnForgetsACutsClosingIn)
{
    match_globals.cut_closed_in = 1;
    set_match_state(PLAY_ON);
    EXPECT_EQ(match_globals.cut_closed_in, 0);
}

TEST_F(Rules, AGoalIsCreditedOnlyOnceTheBallIsDown)
{
    MatchGlobals& m = match_globals;
    PlayerSlot* kicker = &team_of_side(2)->slots[4];
    set_match_state(PLAY_ON);
    m.last_kicker = kicker;
    ball_state.x = 24600 * 65536;
    ball_state.vx = 65536;
    ball_state.flags = BALL_FREE;
    ball_state.flight_flags = KICK_GOAL | FLIGHT_MOVING;
    watch_score();
    ASSERT_EQ(m.match_state, GOAL);
    ball_state.z = 300 * 65536;
    finish_goal();
    EXPECT_EQ(kicker->team->points, 0);
    EXPECT_EQ(m.match_state, GOAL);
    ball_state.z = 256 * 65536;
    finish_goal();
    EXPECT_EQ(kicker->team->points, 6);
    EXPECT_EQ(m.match_state, CENTRE_BOUNCE_SETUP);
    EXPECT_EQ(m.awarded_side, 1) << "the other side bounces";
}

TEST_F(Rules, ARushedBehindGoesToTheAttackers)
{
    MatchGlobals& m = match_globals;
    set_match_state(PLAY_ON);
    // A defender of the negative goal (side 2) kicks through it outward.
    PlayerSlot* defender = &team_of_side(2)->slots[12];
    m.last_kicker = defender;
    ball_state.x = -24600 * 65536;
    ball_state.vx = -65536;
    ball_state.flags = BALL_FREE;
    ball_state.flight_flags = KICK_GOAL;
    watch_score();
    ASSERT_EQ(m.match_state, BEHIND);
    EXPECT_EQ(team_of_side(1)->points, 1);
    EXPECT_EQ(team_of_side(1)->behinds, 1);
    EXPECT_EQ(defender->behinds_kicked, 0) << "his own count is for behinds at the end he attacks";
    EXPECT_EQ(m.awarded_side, 2);
    EXPECT_EQ(m.mark_x, -22514);
    ASSERT_NE(m.controlled_man_a, nullptr);
    EXPECT_EQ(m.controlled_man_a->side, 2) << "the defenders kick out";
}

// A behind its own defender put through with no opponent near him: one time
// in two the commentator says the kick went astray, whichever team-mate of
// his stands by; with an opponent within 400, never.
TEST_F(Rules, ARushedBehindWithNoOpponentNearIsRemarkedOn)
{
    MatchGlobals& m = match_globals;
    static int remarks;
    match_hooks.commentary.commentate = [](CommentaryGroup g, int32_t, int32_t, int32_t, int32_t, int32_t) {
        remarks += g == COMMENT_LOOSE_KICK;
    };
    PlayerSlot* defender = &team_of_side(2)->slots[12];
    PlayerSlot* mate = &team_of_side(2)->slots[13];
    PlayerSlot* opponent = &team_of_side(1)->slots[12];
    for (TeamRecord& t : team_records)
        for (PlayerSlot& man : t.slots)
            man.x = 20000, man.y = t.side == 2 ? 9000 : -9000;
    defender->x = -23000, defender->y = 3000;
    mate->x = -23000, mate->y = 3100; // his own side's man beside him
    const struct {
        const char* what;
        int16_t opponent_y;
        bool remarked;
    } cases[] = {{"no opponent near", -9000, true}, {"an opponent 300 away", 3300, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        opponent->x = -23000, opponent->y = c.opponent_y;
        remarks = 0;
        for (int i = 0; i < 16; ++i) {
            m.match_state = BEHIND;
            m.previous_match_state = PLAY_ON;
            m.scorer = defender;
            m.end_side_word = 1; // through the end side 2 defends
            ball_state.flags = BALL_FREE;
            ball_state.flight_flags = 0;
            ball_state.z = 1000 << 16; // still coming down: the award waits
            finish_behind_banner();
        }
        EXPECT_EQ(remarks > 0, c.remarked) << remarks << " of 16";
    }
}

// Every man's confidence rises at a behind; a behind from a shot lifts the
// man who took it again, by 2% of his temperament. Another kick, or a ball
// carried through after a shot, lifts him no more than the rest.
TEST_F(Rules, ABehindFromAShotLiftsTheKickerAgain)
{
    MatchGlobals& m = match_globals;
    static league_player steady{};
    set_player_i16(&steady, 2 * 28, 100); // temperament 100: a lift of 2
    constexpr uint16_t KICK = 49;          // any kick but a shot
    const struct {
        const char* what;
        uint16_t disposal;
        uint16_t marks;
        int32_t rise;
    } cases[] = {
        {"a shot", ACT_SHOOT, FLIGHT_KICKED | FLIGHT_BEHIND, 4},
        {"a kick", KICK, FLIGHT_KICKED | FLIGHT_BEHIND, 2},
        {"carried through after a shot", ACT_SHOOT, FLIGHT_GOAL, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_match_state(PLAY_ON);
        PlayerSlot* kicker = &team_of_side(2)->slots[4];
        kicker->person = &steady;
        kicker->confidence = 50;
        m.last_kicker = m.last_ball_holder = kicker;
        m.ball_holder = nullptr;
        m.last_disposal_kind = c.disposal;
        ball_state.x = 24600 * 65536;
        ball_state.vx = 65536;
        ball_state.flags = BALL_FREE;
        ball_state.flight_flags = c.marks;
        watch_score();
        ASSERT_EQ(m.match_state, BEHIND);
        EXPECT_EQ(m.scorer, kicker);
        EXPECT_EQ(kicker->confidence, 50 + c.rise);
    }
}

TEST_F(Rules, AnAwardAfterTheClockHasRunOutOnlyOwesThePeriodEnd)
{
    MatchGlobals& m = match_globals;
    set_match_state(PLAY_ON);
    m.period_clock = 0;
    m.stopped_time = 0;
    m.awarded_side = 1;
    m.offending_side = 2;
    award_free_kick(nullptr, FREE_KICK_RUNNING_TOO_FAR);
    EXPECT_EQ(m.period_end_pending, 1);
    EXPECT_EQ(m.match_state, PLAY_ON);
    EXPECT_EQ(m.controlled_man_a, nullptr);
    award_ball_up(nullptr, 0);
    EXPECT_EQ(m.match_state, PLAY_ON);
}

TEST_F(Rules, AFreeKickWithNobodyToTakeItIsNotAwarded)
{
    MatchGlobals& m = match_globals;
    set_match_state(PLAY_ON);
    for (int i = 0; i < m.active_men_count; ++i)
        if (m.active_men[i]->side == 1)
            m.active_men[i]->man_flags |= MAN_OUT_OF_PLAY;
    m.awarded_side = 1;
    m.offending_side = 2;
    const uint16_t free_kicks = team_of_side(1)->free_kicks;
    award_free_kick(nullptr, FREE_KICK_RUNNING_TOO_FAR);
    EXPECT_EQ(m.match_state, PLAY_ON);
    EXPECT_EQ(team_of_side(1)->free_kicks, free_kicks);
}

TEST_F(Rules, AFreeKickWithNobodyOnTheMarkStillStands)
{
    MatchGlobals& m = match_globals;
    set_match_state(PLAY_ON);
    for (int i = 0; i < m.active_men_count; ++i)
        if (m.active_men[i]->side == 2)
            m.active_men[i]->man_flags |= MAN_OUT_OF_PLAY;
    m.awarded_side = 1;
    m.offending_side = 2;
    m.mark_x = 1000;
    m.mark_y = 0;
    award_free_kick(nullptr, FREE_KICK_TOO_SLOW);
    EXPECT_EQ(m.match_state, FREE_KICK);
    EXPECT_EQ(m.controlled_man_b, nullptr);
    ASSERT_NE(m.controlled_man_a, nullptr);
    EXPECT_EQ(m.controlled_man_a->side, 1);
    EXPECT_EQ(m.controlled_man_a->free_kicks_won, 1);
    EXPECT_EQ(m.free_kick_kind, FREE_KICK_TOO_SLOW);
    EXPECT_EQ(m.time_off, 0) << "the clock runs in a free kick";
}

TEST_F(Rules, ABallUpAtNobodyCountsNothing)
{
    MatchGlobals& m = match_globals;
    set_match_state(PLAY_ON);
    award_ball_up(nullptr, 0);
    EXPECT_EQ(m.match_state, BALL_UP_SETUP);
    EXPECT_EQ(team_records[0].ball_ups + team_records[1].ball_ups, 0);
    for (int t = 0; t < 2; ++t)
        for (PlayerSlot* man : m.ball_up_men[t]) {
            ASSERT_NE(man, nullptr);
            EXPECT_EQ(man->stoppage_man, 1u);
            EXPECT_NE(man->number, team_records[t].key_men[0]) << "never the ruckman";
        }
}

// The tackle's frame event names the tackled holder as the offender; the
// ball-up is then at his feet (it went to the centre when the event wrote a
// field the rules never read, and the men gathered where nobody bounced).
TEST_F(Rules, AHeldBallBallUpIsWhereTheTackledManStands)
{
    MatchGlobals& m = match_globals;
    set_match_state(PLAY_ON);
    PlayerSlot* held = &team_records[1].slots[5];
    held->x = 3000;
    held->y = -2200;
    m.mark_x = m.mark_y = 0;
    m.pending_decision = DECISION_BALL_UP;
    m.offender = held;
    judge_pending_infringement();
    EXPECT_EQ(m.match_state, BALL_UP_SETUP);
    EXPECT_EQ(m.mark_x, 3000);
    EXPECT_EQ(m.mark_y, -2200);
    EXPECT_EQ(m.offending_side, held->side);
    EXPECT_EQ(m.pending_decision, DECISION_NONE);
}

TEST_F(Rules, AnUnknownPendingDecisionIsDropped)
{
    set_match_state(PLAY_ON);
    match_globals.pending_decision = 7;
    match_globals.offender = &team_records[0].slots[2];
    judge_pending_infringement();
    EXPECT_EQ(match_globals.pending_decision, DECISION_NONE);
    EXPECT_EQ(match_globals.match_state, PLAY_ON);
}

TEST_F(Rules, TheSameStateRunsNoEntryAndTheSettingSkipsThemAll)
{
    MatchGlobals& m = match_globals;
    set_match_state(PLAY_ON);
    m.time_off = 1;
    set_match_state(PLAY_ON);
    EXPECT_EQ(m.time_off, 1) << "no entry for the state already current";
    game_settings.skip_entry_actions = 1;
    set_match_state(GOAL);
    EXPECT_EQ(m.match_state, GOAL);
    EXPECT_EQ(m.scorer, nullptr) << "no entry actions";
    game_settings.skip_entry_actions = 0;
}

TEST_F(Rules, BackFromAFightTheMenWalkBack)
{
    MatchGlobals& m = match_globals;
    set_match_state(FREE_KICK);
    m.return_match_state = FREE_KICK;
    set_match_state(FIGHT);
    team_records[0].slots[3].arrived = 1;
    set_match_state(FREE_KICK);
    EXPECT_EQ(team_records[0].slots[3].arrived, 0u);
}

// The throw-in is set up once its umpire's job has reached the line, and only
// with the ball in his hand: one thrown from the ground never takes flight.
TEST_F(Rules, AThrowInIsSetUpWithTheBallInItsUmpiresHand)
{
    MatchGlobals& m = match_globals;
    PlayerSlot& u = official_slots[BOUNDARY_UMPIRE_1];
    u.x = 3000;
    u.y = 16000;
    give_ball_to(nullptr);
    place_ball(3000, 16000);
    m.mark_x = 3000;
    m.mark_y = 14000;
    set_match_state(OUT_OF_BOUNDS);
    u.job_step = 3;
    update_match_flow();
    EXPECT_EQ(m.match_state, OUT_OF_BOUNDS) << "the ball lies on the line";
    give_ball_to(&u);
    u.job_step = 3;
    update_match_flow();
    EXPECT_EQ(m.match_state, THROW_IN_SETUP);
}

// The fight's camera is a situation camera like every other the rules start:
// preset 7, close in for a near fight and wider once they drift apart.
TEST_F(Rules, AFightPutsTheSituationCameraOnTheFightersMidpoint)
{
    MatchGlobals& m = match_globals;
    static std::vector<std::array<int32_t, 5>> calls;
    calls.clear();
    match_hooks.camera.set_camera_for_situation = [](int32_t x, int32_t h, int32_t y, int32_t a, CameraView b) {
        calls.push_back({x, h, y, a, b});
    };
    PlayerSlot& a = team_records[0].slots[1];
    PlayerSlot& b = team_records[1].slots[1];
    a.x = 0, a.y = 0, b.x = 400, b.y = 200;
    a.fight_opponent = &b, b.fight_opponent = &a;
    a.melee = b.melee = 1;
    m.return_match_state = FREE_KICK;
    set_match_state(FIGHT);
    m.fight_pair[0] = &a, m.fight_pair[1] = &b;
    update_match_flow();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back()[0], 200);
    EXPECT_EQ(calls.back()[2], 100);
    EXPECT_EQ(calls.back()[3], 20);
    EXPECT_EQ(calls.back()[4], 7) << "the situation preset";
    b.x = 3000;
    calls.clear();
    ASSERT_EQ(m.match_state, FIGHT);
    update_match_flow();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back()[3], 30);
    EXPECT_EQ(calls.back()[4], 7);
    // On either path the camera stands at its height and looks at the
    // fighters: the software path's camera stands high, and looking at its
    // own height it would show the stands beyond them.
    static std::vector<std::array<int32_t, 3>> looks;
    match_hooks.camera.set_camera_look_at = [](int32_t x, int32_t h, int32_t y) { looks.push_back({x, h, y}); };
    b.x = 400;
    for (const int path : {1, 0}) {
        match_hooks.screen.use_3d_hardware = path ? [] { return 1; } : [] { return 0; };
        calls.clear();
        looks.clear();
        update_match_flow();
        ASSERT_FALSE(calls.empty());
        ASSERT_FALSE(looks.empty()) << "path " << path;
        EXPECT_EQ(calls.back()[1], path ? 384 : 3968) << "the camera's height";
        const std::array<int32_t, 3> fighters{200, 384, 100};
        EXPECT_EQ(looks.back(), fighters) << "path " << path;
    }
    a.fight_opponent = b.fight_opponent = nullptr;
    a.melee = b.melee = 0;
    m.fight_pair[0] = m.fight_pair[1] = nullptr;
}

// The computer's kick-out taker is given the action his plan ends his
// run-up in, as a person's is; once he is in it the kick-out handlers leave
// him to it.
TEST_F(Rules, AComputerKickOutTakerIsGivenHisPlansBallAction)
{
    MatchGlobals& m = match_globals;
    const uint16_t want[7] = {43, 42, 43, 42, 42, 42, 42};
    for (int plan = 0; plan < 7; ++plan) {
        TeamRecord& kicking = team_records[plan & 1];
        for (TeamRecord& t : team_records) t.human_count = 0;
        PlayerSlot* k = &kicking.slots[4];
        k->set_action = k->run_up_action = ACT_STAND;
        m.awarded_side = kicking.side;
        m.controlled_man_a = k;
        m.controlled_man_b = nullptr;
        give_ball_to(k);
        kicking.setup_choice = static_cast<int8_t>(plan);
        kicking.setup_chosen = 1;
        m.match_state = KICK_OUT_SETUP;
        update_match_flow();
        EXPECT_NE(m.match_state, KICK_OUT_SETUP) << "plan " << plan;
        EXPECT_EQ(k->run_up_action, want[plan]) << "plan " << plan;
        EXPECT_EQ(k->set_action, want[plan]) << "plan " << plan;
    }
}

TEST_F(Rules, KickOutListsServeOnlyTheKickOut)
{
    MatchGlobals& m = match_globals;
    TeamRecord& team = team_records[1]; // side 1: the list turns
    const FormationSpot list[2] = {{-23040, 5120}, {-23040, -5120}};
    set_match_state(KICK_OUT_SETUP);
    // The men who claimed the list's places have them as their spots.
    for (PlayerSlot& man : team.slots) man.stoppage_man = 0;
    team.slots[3].stoppage_man = team.slots[7].stoppage_man = 1;
    team.slots[3].spot_index = 1;
    team.slots[7].spot_index = 0;
    install_kickout_spots(&team, list, 2);
    EXPECT_EQ(team.formation_spots->spot[7].x, 23040);
    EXPECT_EQ(team.formation_spots->spot[7].y, -5120);
    EXPECT_EQ(team.formation_spots->spot[3].y, 5120);
    EXPECT_EQ(team.formation_spots->spot[0].x, formation_tables[1].spot[0].x) << "no place: his own spot";
    set_match_state(KICK_OUT_FORMING_PLAN_0);
    EXPECT_NE(team.formation_spots, &formation_tables[1]);
    set_match_state(FREE_KICK);
    EXPECT_EQ(team.formation_spots, &formation_tables[1]);
    (void)m;
}

TEST_F(Rules, ReadinessCountsTheMenInPlace)
{
    MatchGlobals& m = match_globals;
    for (int i = 0; i < m.active_men_count; ++i)
        m.active_men[i]->arrived = 1;
    EXPECT_TRUE(men_in_place_for_state(PRE_MATCH));
    m.active_men[5]->arrived = 0;
    EXPECT_FALSE(men_in_place_for_state(PRE_MATCH)) << "one man still walking";
    EXPECT_TRUE(men_in_place_for_state(CENTRE_BOUNCE_READY));
    // Stopped short of his place by a man on it and sent on to it again.
    PlayerSlot* held = m.active_men[5];
    held->held_short = 1;
    held->held_short_x = held->target_x;
    held->held_short_y = held->target_y;
    EXPECT_TRUE(men_in_place_for_state(PRE_MATCH)) << "as near as he can come";
    held->held_short = 0;
    m.active_men[5]->man_flags |= MAN_IN_CONTEST;
    EXPECT_TRUE(men_in_place_for_state(PRE_MATCH)) << "a man in a contest is not waited for";
    m.active_men[5]->man_flags &= static_cast<uint16_t>(~MAN_IN_CONTEST);
    m.active_men[5]->arrived = 1;

    // A man escorting another counts once he is beside him; with the bench
    // men still walking the line-up is one short without him, and he is
    // named among the men it waits on.
    m.selected_man = nullptr;
    for (int i = 0; i < m.active_men_count; ++i)
        if (m.active_men[i]->number >= FIRST_BENCH_SLOT)
            m.active_men[i]->arrived = 0;
    PlayerSlot* escort = &team_records[0].slots[4];
    PlayerSlot* escorted = &team_records[1].slots[4];
    escort->action = ACT_ESCORT;
    escort->target_man = escorted;
    escort->arrived = 0;
    escort->x = static_cast<int16_t>(escorted->x + 3000);
    escort->y = escorted->y;
    PlayerSlot* awaited[2 * TEAM_SLOTS];
    EXPECT_FALSE(men_in_place_for_state(PRE_MATCH)) << "the escort not yet beside his man";
    ASSERT_EQ(men_awaited_for_state(PRE_MATCH, awaited, 2 * TEAM_SLOTS), 1);
    EXPECT_EQ(awaited[0], escort);
    escort->x = static_cast<int16_t>(escorted->x + 300);
    EXPECT_TRUE(men_in_place_for_state(PRE_MATCH)) << "beside him";
    EXPECT_EQ(men_awaited_for_state(PRE_MATCH, awaited, 2 * TEAM_SLOTS), 0);
}

TEST_F(Rules, TakingTheBallCountsHandlingAndSortsTheMenByIt)
{
    MatchGlobals& m = match_globals;
    m.match_state = PLAY_ON;
    PlayerSlot* taker = &team_records[1].slots[7];
    taker->x = 3000;
    taker->y = -900;
    taker->man_flags &= static_cast<uint16_t>(~MAN_IN_CONTEST);
    const int32_t rating = player_i16(taker->person, PLAYER_HANDBALL);
    ASSERT_GT(rating, 3);
    give_ball_to(taker);
    EXPECT_EQ(taker->ball_handling, rating - rating / 4);
    EXPECT_EQ(m.possession_team, &team_records[1]);
    // The upkeep ran with the ball in his hands: he heads the list.
    EXPECT_EQ(m.active_men[0], taker);
    EXPECT_EQ(taker->ball_distance, 0);

    // A man in a contest, or with the hands-off setting, keeps his count.
    PlayerSlot* other = &team_records[0].slots[3];
    other->ball_handling = -5;
    other->man_flags |= MAN_IN_CONTEST;
    give_ball_to(other);
    EXPECT_EQ(other->ball_handling, -5);
    EXPECT_EQ(m.possession_team, &team_records[0]);
    other->man_flags &= static_cast<uint16_t>(~MAN_IN_CONTEST);
    m.hands_off = 1;
    give_ball_to(other);
    EXPECT_EQ(other->ball_handling, -5);
}


namespace {

// A free kick against the man holding the ball: he drops it, and the kicker
// goes for it himself (waiting for a return, the award would stall).
TEST_F(Rules, TheKickerFetchesABallDroppedAtTheAward)
{
    MatchGlobals& m = match_globals;
    set_match_state(PLAY_ON);
    m.ball_returned = 0;
    m.awarded_side = 1;
    m.offending_side = 2;
    m.mark_x = 1000;
    m.mark_y = 0;
    PlayerSlot* holder = nullptr;
    for (int i = 0; i < m.active_men_count && !holder; ++i)
        if (m.active_men[i]->side == 2)
            holder = m.active_men[i];
    ASSERT_NE(holder, nullptr);
    give_ball_to(holder);
    award_free_kick(nullptr, FREE_KICK_TOO_SLOW);
    ASSERT_EQ(m.match_state, FREE_KICK);
    EXPECT_EQ(m.ball_holder, nullptr);
    PlayerSlot* kicker = m.controlled_man_a;
    ASSERT_NE(kicker, nullptr);
    for (int i = 0; i < m.active_men_count; ++i)
        m.active_men[i]->proposal_count = 0;
    hold_free_kick_award();
    bool goes = false;
    for (int i = 0; i < kicker->proposal_count; ++i)
        goes |= kicker->proposals[i].action == ACT_GO_FOR_BALL && kicker->proposals[i].priority == 10000;
    EXPECT_TRUE(goes) << "the kicker is sent for the ball";
}

} // namespace

namespace {

// Taking the ball holds a man to his current action for 20 ticks, which
// open play counts down; any other state lets him go at once, or a set-kick
// taker who took the ball would take no action again.
TEST_F(Rules, TheHoldOnANewHolderIsOpenPlaysOnly)
{
    MatchGlobals& m = match_globals;
    struct Case {
        uint8_t state;
        int16_t hold; // after one tick of the director
    } cases[] = {{PLAY_ON, 19}, {FREE_KICK, 0}, {MARK_KICK_PENDING, 0}};
    for (const Case& c : cases) {
        m.match_state = c.state;
        PlayerSlot* taker = &team_records[1].slots[7];
        taker->man_flags &= static_cast<uint16_t>(~MAN_IN_CONTEST);
        give_ball_to(taker);
        EXPECT_EQ(taker->hold_countdown, 20);
        for (int i = 0; i < m.active_men_count; ++i)
            m.active_men[i]->proposal_count = 0;
        setup_play_situation();
        EXPECT_EQ(taker->hold_countdown, c.hold) << "state " << int(c.state);
        EXPECT_EQ(man_is_busy(taker) != 0, c.hold != 0) << "state " << int(c.state);
        give_ball_to(nullptr);
        taker->hold_countdown = 0;
    }
}

} // namespace

namespace {

// The first man of a side in the active list.
PlayerSlot* first_man_of_side(int side)
{
    const MatchGlobals& m = match_globals;
    for (int i = 0; i < m.active_men_count; ++i)
        if (m.active_men[i]->side == side)
            return m.active_men[i];
    return nullptr;
}

// Man k has the ball at (x, y), where his side's kick is paid.
void takes_the_ball_at(PlayerSlot* k, int16_t x, int16_t y)
{
    MatchGlobals& m = match_globals;
    k->x = x, k->y = y;
    k->target_x = k->x, k->target_y = k->y;
    m.awarded_side = k->side;
    m.offending_side = static_cast<int16_t>(3 - k->side);
    m.mark_x = k->x, m.mark_y = k->y;
    m.shot_cooldown = 0;
    give_ball_to(k);
}

// A free kick to man k for the other side's slow kick, paid where he stands
// with the ball at (x, y), his flags clear.
void award_free_kick_at(PlayerSlot* k, int16_t x, int16_t y)
{
    takes_the_ball_at(k, x, y);
    k->man_flags = 0;
    k->man_flags2 = 0;
    award_free_kick(k, FREE_KICK_TOO_SLOW);
}

// A free kick paid to man k of his side, standing `out` in front of the goal
// line he attacks and not yet where his award sends him (his run-up spot).
void free_kick_in_front_of_goal(PlayerSlot* k, int16_t out)
{
    const int goal = k->side == 2 ? 1 : -1;
    k->arrived = 0;
    award_free_kick_at(k, static_cast<int16_t>(goal * (GOAL_LINE_X - out)), 0);
}

bool proposes(const PlayerSlot* man, uint16_t action)
{
    for (int i = 0; i < man->proposal_count; ++i)
        if (man->proposals[i].action == action)
            return true;
    return false;
}

// A computer kicker within reach of goal may shoot straight from a mark
// (he plays on), never from a free kick's award: the award would wait for
// a set kick that never came.
TEST_F(Rules, OnlyAMarksKickerShootsFromTheAward)
{
    MatchGlobals& m = match_globals;
    set_match_state(PLAY_ON);
    PlayerSlot* k = first_man_of_side(2);
    ASSERT_NE(k, nullptr);
    ASSERT_EQ(k->team->human_count, 0);
    takes_the_ball_at(k, 20000, 0); // side 2 shoots at x = GOAL_LINE_X
    award_free_kick(k, FREE_KICK_TOO_SLOW);
    ASSERT_EQ(m.match_state, FREE_KICK);
    ASSERT_EQ(m.controlled_man_a, k);
    k->proposal_count = 0;
    hold_free_kick_award();
    EXPECT_FALSE(proposes(k, ACT_SHOOT)) << "a free kick is taken as a set kick";
    m.match_state = MARK;
    k->proposal_count = 0;
    hold_mark_award();
    EXPECT_TRUE(proposes(k, ACT_SHOOT)) << "after a mark he may play on with a shot";
}

// A mark paid in the ground is kicked from it: a computer marker whose leap
// has landed him on the goal line shoots from where he stands only when his
// kick lets the ball go in the ground. Facing out, his kick's stride carries
// him over the line and the ball leaves his foot there, a behind; he goes back
// for his kick from the mark instead. Moving at a run's pace he kicks on the
// run, and that kick's stride is the one that counts; still in his leap's
// landing, he does not shoot yet: the pace it leaves him at is not known.
TEST_F(Rules, AMarkerOnTheGoalLineShootsOnlyWhereHisKickStaysInTheGround)
{
    MatchGlobals& m = match_globals;
    set_match_state(PLAY_ON);
    PlayerSlot* k = first_man_of_side(2);
    ASSERT_NE(k, nullptr);
    const struct {
        const char* what;
        int16_t x, y;
        uint8_t facing;
        int16_t speed;
        bool landing;
        bool shoots;
    } cases[] = {
        // Side 2 shoots at x = GOAL_LINE_X; the ground's edge at y = 1200 is 24510.
        {"on the line between the posts, facing out", 24490, 1200, 64, 0, false, false},
        {"four metres in, facing the goal", 23500, 1200, 64, 0, false, true},
        {"twenty metres out, facing the goal", 19442, 0, 64, 0, false, true},
        {"four metres in, still in his landing", 23500, 1200, 64, 0, true, false},
        // Running across the goal mouth, the goal 39 round from his facing:
        // standing, his kick lets the ball go two metres inside the line; on
        // the run its stride carries him nearly five metres, over it.
        {"four metres in, running across the goal, standing", 23659, 64, 28, 0, false, true},
        {"four metres in, running across the goal at a run's pace", 23659, 64, 28, 25, false, false},
        {"twenty metres out, at a run's pace", 19442, 0, 64, 25, false, true},
        // Marked a metre and a half in, facing back up the ground: the turn
        // round to the goal carries him on over the line as he kicks.
        {"a metre and a half in, facing up the ground", 24407, 28, 192, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        k->facing = c.facing;
        k->wanted_facing = c.facing;
        takes_the_ball_at(k, c.x, c.y);
        k->speed = c.speed;
        k->man_flags = c.landing ? MAN_BUSY : 0;
        m.match_state = MARK;
        m.controlled_man_a = k;
        k->proposal_count = 0;
        hold_mark_award();
        EXPECT_EQ(proposes(k, ACT_SHOOT), c.shoots);
        k->speed = 0;
        k->man_flags = 0;
        set_match_state(PLAY_ON);
    }
}

// A person's man holding his mark outside the ground (caught over the line
// by the goal end's corner, where the mark's run-up spot lies by the man on
// the mark), or on its edge where a carried catch stopped him, walks in
// towards the middle, as his keys wait till he is in; the computer's goes to
// his run-up spot, and so does a person's inside.
TEST_F(Rules, APersonsManHoldingHisMarkOutsideTheGroundWalksIn)
{
    MatchGlobals& m = match_globals;
    set_match_state(PLAY_ON);
    PlayerSlot* k = first_man_of_side(2);
    ASSERT_NE(k, nullptr);
    const struct {
        const char* what;
        int16_t mark_x, mark_y, x, y;
        bool person, walks_in;
    } cases[] = {
        {"a person's, over the line", 24478, 1634, 24909, 2844, true, true},
        {"a person's, over the flank", -9000, -16300, -9100, -16500, true, true},
        {"the computer's, over the line", 24478, 1634, 24909, 2844, false, false},
        {"a person's, on the edge after a carried catch", 20390, 8136, 20629, 8905, true, true},
        {"a person's, inside", 20000, 1634, 20000, 1634, true, false},
    };
    const uint8_t humans = k->team->human_count;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        takes_the_ball_at(k, c.x, c.y);
        m.mark_x = c.mark_x, m.mark_y = c.mark_y;
        k->team->human_count = c.person ? 1 : 0;
        m.match_state = MARK;
        m.controlled_man_a = k;
        k->proposal_count = 0;
        hold_mark_award();
        k->team->human_count = humans;
        ASSERT_TRUE(proposes(k, ACT_WALK_TO_SPOT));
        const ActionProposal* p = nullptr;
        for (int i = 0; i < k->proposal_count; ++i)
            if (k->proposals[i].action == ACT_WALK_TO_SPOT) p = &k->proposals[i];
        const int32_t in = vector_length(c.x, c.y) - vector_length(p->x, p->y);
        if (c.walks_in) {
            EXPECT_NEAR(in, 512, 2) << "to (" << p->x << ", " << p->y << ")";
        } else {
            int16_t sx, sy;
            kick_in_spot(k, static_cast<int16_t>(attacked_goal_x(k)), 0, &sx, &sy);
            EXPECT_EQ(p->x, sx);
            EXPECT_EQ(p->y, sy);
        }
        set_match_state(PLAY_ON);
    }
}

// A set kick near goal leaves the taker's foot inside the ground, and from
// just out in front it is a goal: where his run-up from 1792 behind the mark
// would carry him over the goal line before he let the ball go (a behind,
// kicked from beyond the line), he starts it farther back; and standing on
// the goal side of his mark as the kick falls due, he goes back before he
// kicks. From 10 m out his run-up starts where it always does.
TEST_F(Rules, ASetKickNearGoalIsKickedFromInsideTheGround)
{
    MatchGlobals& m = match_globals;
    const struct {
        const char* what;
        int side;
        int16_t out;       // the mark, in front of the goal line
        int16_t goal_side; // where he stands as his kick falls due, from the mark toward goal; 0: at his run-up spot
    } cases[] = {
        {"128 out, side 2", 2, 128, 0},
        {"128 out, side 1", 1, 128, 0},
        {"10 m out, side 2", 2, 2560, 0},
        {"10 m out, side 1", 1, 2560, 0},
        {"10 m out, side 2, the taker 650 on the goal side of his mark", 2, 2560, 650},
        {"10 m out, side 1, the taker 650 on the goal side of his mark", 1, 2560, 650},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(tick_until_state(PLAY_ON));
        PlayerSlot* k = first_man_of_side(c.side);
        ASSERT_NE(k, nullptr);
        ASSERT_EQ(k->team->human_count, 0);
        const int goal = c.side == 2 ? 1 : -1;
        const auto mark_x = static_cast<int16_t>(goal * (GOAL_LINE_X - c.out));
        free_kick_in_front_of_goal(k, c.out);
        ASSERT_EQ(m.match_state, FREE_KICK);
        if (c.goal_side) {
            // The kick falls due with him on the goal side of his mark (as
            // he stood when a fight that broke into his free kick ended).
            ASSERT_TRUE(tick_until_state(MARK_KICK_PENDING, 3000));
            k->x = k->target_x = static_cast<int16_t>(mark_x + goal * c.goal_side);
            k->y = k->target_y = 0;
            k->facing = k->wanted_facing = c.side == 2 ? 64 : 192;
        }
        // Ticks until the ball leaves his foot, then until it scores.
        int16_t stood_x = 0;
        for (int i = 0; i < 3000 && m.ball_holder == k; ++i) {
            if (!(k->man_flags & MAN_KICKING))
                stood_x = k->x;
            tick();
        }
        ASSERT_EQ(m.ball_holder, nullptr) << "still held in state " << int(m.match_state);
        ASSERT_TRUE(ball_state.flight_flags & FLIGHT_KICKED);
        EXPECT_TRUE(in_field(ball_state.launch_x, ball_state.launch_y))
            << "let go at (" << ball_state.launch_x << ", " << ball_state.launch_y << ")";
        if (c.out == 2560 && !c.goal_side) {
            EXPECT_NEAR(stood_x, mark_x - goal * 1792, 84) << "his run-up began 1792 behind the mark";
        }
        for (int i = 0; i < 1000 && m.match_state != GOAL && m.match_state != BEHIND; ++i)
            tick();
        EXPECT_EQ(int(m.match_state), int(GOAL));
        ASSERT_TRUE(tick_until_state(PLAY_ON));
    }
}

// A set kick's taker sent back from a mark near goal, found a little short
// of his spot as his kick falls due: standing where his kick lets the ball
// go inside the ground, he kicks from there; still on the move, he goes on
// to his spot and kicks from a stand, since a run-up begun on the move
// carries his pace on through it, past where the standing kick lets the
// ball go.
TEST_F(Rules, ASetKickTakerOnTheMoveNearGoalGoesOnToHisSpot)
{
    for (const int side : {1, 2}) {
        for (const int16_t speed : {0, 4, 7}) {
            SCOPED_TRACE(::testing::Message() << "side " << side << ", pace " << speed);
            ASSERT_TRUE(tick_until_state(PLAY_ON));
            PlayerSlot* k = first_man_of_side(side);
            ASSERT_NE(k, nullptr);
            const int goal = side == 2 ? 1 : -1;
            free_kick_in_front_of_goal(k, 128);
            ASSERT_TRUE(tick_until_state(MARK_KICK_PENDING, 3000));
            const int16_t spot_x = k->x, spot_y = k->y;
            k->x = k->target_x = static_cast<int16_t>(spot_x + goal * 160);
            k->facing = k->wanted_facing = side == 2 ? 64 : 192;
            k->man_flags = 0;
            k->arrived = speed == 0;
            k->action = ACT_SET_SHOT;
            set_man_speed_fixed(k, speed << 16);
            int16_t x = 0, y = 0;
            EXPECT_EQ(send_taker_to_run_up(k, &x, &y), speed != 0);
            EXPECT_EQ(x, spot_x);
            EXPECT_EQ(y, spot_y);
            set_man_speed_fixed(k, 0);
            k->x = spot_x;
            ASSERT_TRUE(tick_until_state(PLAY_ON, 6000));
        }
    }
}

// A set kick's taker on his way to his spot behind a mark by the goal line,
// his kick's line at a sharp angle to it, where a kick from his spot lets the
// ball go inside the ground: found short of it as his kick falls due, where
// a standing kick only just lets the ball go inside, he kicks from there
// standing; on the move, he goes on to his spot, since the pace he carries
// into a run-up takes him on along it and over the goal line before the
// ball left his foot. Either way the ball leaves his foot inside the ground.
TEST_F(Rules, ASetKickTakerOnHisWayToHisSpotByTheGoalLineGoesOnToIt)
{
    MatchGlobals& m = match_globals;
    for (const int side : {1, 2}) {
        for (const int16_t speed : {0, 8}) {
            SCOPED_TRACE(::testing::Message() << "side " << side << ", pace " << speed);
            ASSERT_TRUE(tick_until_state(PLAY_ON));
            PlayerSlot* k = first_man_of_side(side);
            ASSERT_NE(k, nullptr);
            const int goal = side == 2 ? 1 : -1;
            award_free_kick_at(k, static_cast<int16_t>(goal * 24058), static_cast<int16_t>(goal * -1279));
            ASSERT_TRUE(tick_until_state(MARK_KICK_PENDING, 3000));
            // His kick aimed across the goal, and his spot on its line.
            m.kick_target_man = nullptr;
            m.kick_target_x = static_cast<int16_t>(goal * 27886);
            m.kick_target_y = static_cast<int16_t>(goal * 8624);
            int16_t spot_x = 0, spot_y = 0;
            ASSERT_FALSE(kick_in_spot(k, m.kick_target_x, m.kick_target_y, &spot_x, &spot_y))
                << "a kick from his spot goes inside the ground";
            // Short of his spot toward the mark, as near the mark as a
            // standing kick still lets the ball go inside the ground.
            const int32_t dx = m.mark_x - spot_x, dy = m.mark_y - spot_y;
            const auto short_of = [&](int32_t d) {
                k->x = static_cast<int16_t>(spot_x + dx * d / 1792);
                k->y = static_cast<int16_t>(spot_y + dy * d / 1792);
            };
            const auto to_aim = [&] {
                return static_cast<uint8_t>(vector_angle(m.kick_target_x - k->x, m.kick_target_y - k->y));
            };
            int32_t d = 0;
            for (short_of(d + 16); d + 16 < 1792 && !set_kick_lets_go_outside(k, k->x, k->y, to_aim(), 0);
                 short_of(d + 16))
                d += 16;
            short_of(d);
            ASSERT_GT(d, 0);
            ASSERT_FALSE(set_kick_lets_go_outside(k, k->x, k->y, to_aim(), 0));
            k->target_x = spot_x;
            k->target_y = spot_y;
            k->facing = k->wanted_facing = static_cast<uint8_t>(vector_angle(-dx, -dy));
            k->man_flags = 0;
            k->arrived = speed == 0;
            k->action = ACT_WALK_TO_SPOT;
            set_man_speed_fixed(k, speed << 16);
            set_man_motion_fixed(k, fixed_sin(k->facing, speed << 16), fixed_cos(k->facing, speed << 16));
            int16_t x = 0, y = 0;
            EXPECT_EQ(send_taker_to_run_up(k, &x, &y), speed != 0);
            if (speed != 0) {
                EXPECT_EQ(x, spot_x);
                EXPECT_EQ(y, spot_y);
            }
            ASSERT_NO_FATAL_FAILURE(he_kicks_inside(k));
            ASSERT_TRUE(tick_until_state(PLAY_ON, 6000));
        }
    }
}

// A free kick 20 metres out, aimed across the face of goal: its taker,
// walking back to his spot behind the mark, carries pace enough that a
// run-up begun on it would take him over the goal line before the ball left
// his foot, and is sent on to his spot. He walks on, slowing, until he stops
// there: a kick begun at the slower pace picks the pace up again on its
// turn to the kick's line. He kicks from a stand, in time, the ball let go
// inside the ground.
TEST_F(Rules, ATakerSentOnToHisSpotForHisPaceWalksOnTillHeStops)
{
    MatchGlobals& m = match_globals;
    for (const int side : {1, 2}) {
        SCOPED_TRACE(::testing::Message() << "side " << side);
        ASSERT_TRUE(tick_until_state(PLAY_ON));
        PlayerSlot* k = first_man_of_side(side);
        ASSERT_NE(k, nullptr);
        ASSERT_EQ(k->team->human_count, 0);
        const int goal = side == 2 ? 1 : -1;
        award_free_kick_at(k, static_cast<int16_t>(goal * 21886), static_cast<int16_t>(goal * 895));
        ASSERT_TRUE(tick_until_state(MARK_KICK_PENDING, 3000));
        m.kick_target_man = nullptr;
        m.kick_target_x = static_cast<int16_t>(goal * 29478);
        m.kick_target_y = static_cast<int16_t>(goal * -1605);
        int16_t spot_x = 0, spot_y = 0;
        ASSERT_FALSE(kick_in_spot(k, m.kick_target_x, m.kick_target_y, &spot_x, &spot_y));
        const int32_t dx = m.mark_x - spot_x, dy = m.mark_y - spot_y;
        const auto walking_at = [&](int32_t short_by, int16_t pace) {
            k->x = static_cast<int16_t>(spot_x + dx * short_by / 1792);
            k->y = static_cast<int16_t>(spot_y + dy * short_by / 1792);
            k->target_x = spot_x;
            k->target_y = spot_y;
            k->facing = k->wanted_facing = static_cast<uint8_t>(vector_angle(-dx, -dy));
            k->man_flags = 0;
            k->arrived = 0;
            k->action = ACT_WALK_TO_SPOT;
            set_man_speed_fixed(k, pace << 16);
            set_man_motion_fixed(k, fixed_sin(k->facing, pace << 16), fixed_cos(k->facing, pace << 16));
        };
        for (const auto& [short_by, pace] : {std::pair{300, 9}, std::pair{120, 6}, std::pair{40, 2}}) {
            walking_at(short_by, static_cast<int16_t>(pace));
            int16_t x = 0, y = 0;
            EXPECT_TRUE(send_taker_to_run_up(k, &x, &y)) << short_by << " short of his spot at pace " << pace;
            EXPECT_EQ(x, spot_x);
            EXPECT_EQ(y, spot_y);
        }
        walking_at(300, 9);
        ASSERT_NO_FATAL_FAILURE(he_kicks_inside(k));
        ASSERT_TRUE(tick_until_state(PLAY_ON, 6000));
    }
}

// A set kick by a flank, aimed up the ground along the boundary: where the
// taker stands as his kick falls due, its run-up would carry him over the
// boundary before the ball left his foot. Standing there, he goes to his
// run-up spot behind the mark first; on the move, turning into his kick's
// line from another, he goes on to it, since the pace he carries into the
// run-up takes him on, off its line as far as his turn leaves it; standing
// outside the ground on his run-up's line, he goes back to his stand (a
// run-up from there along the line lets the ball go on it). Either way the
// ball leaves his foot inside the ground.
TEST_F(Rules, ASetKickByAFlankIsLetGoInsideTheGround)
{
    MatchGlobals& m = match_globals;
    const struct {
        const char* what;
        int16_t mark_x, mark_y;   // for side 2; mirrored for side 1
        int16_t aim_x, aim_y;     // the point his kick is aimed at
        int16_t stood_x, stood_y; // where the kick falls due with him
        int16_t speed;            // his pace then, heading toward (-1, 0)
        bool both_sides;          // else side 2's alone, as a match played it
    } cases[] = {
        {"standing by his mark, aimed toward the corner", 11920, 12129, 15344, 14672, 10667, 13348, 0, true},
        {"walking across his mark's line", -19299, 6974, -18176, 10221, -19348, 5542, 14, true},
        {"standing outside the ground on his run-up's line, aimed along the boundary", 2647, -16289, -1255, -16185,
         3268, -16720, 0, false},
    };
    for (const auto& c : cases)
        for (const int side : {2, 1}) {
            if (!c.both_sides && side != 2)
                continue;
            SCOPED_TRACE(::testing::Message() << c.what << ", side " << side);
            const int mirror = side == 2 ? 1 : -1;
            const auto at = [&](int16_t v) { return static_cast<int16_t>(mirror * v); };
            ASSERT_TRUE(tick_until_state(PLAY_ON));
            PlayerSlot* k = first_man_of_side(side);
            ASSERT_NE(k, nullptr);
            ASSERT_EQ(k->team->human_count, 0);
            award_free_kick_at(k, at(c.mark_x), at(c.mark_y));
            ASSERT_TRUE(tick_until_state(MARK_KICK_PENDING, 3000));
            m.kick_target_man = nullptr;
            m.kick_target_x = at(c.aim_x);
            m.kick_target_y = at(c.aim_y);
            k->x = k->target_x = at(c.stood_x);
            k->y = k->target_y = at(c.stood_y);
            const auto heading = static_cast<uint8_t>(vector_angle(-mirror, 0));
            k->facing = k->wanted_facing = heading;
            k->man_flags = 0;
            k->arrived = c.speed == 0;
            k->action = c.speed ? ACT_WALK_TO_SPOT : ACT_STAND;
            set_man_speed_fixed(k, c.speed << 16);
            set_man_motion_fixed(k, fixed_sin(heading, c.speed << 16), fixed_cos(heading, c.speed << 16));
            int16_t x = 0, y = 0;
            EXPECT_TRUE(send_taker_to_run_up(k, &x, &y)) << "he kicks from where he stands";
            ASSERT_NO_FATAL_FAILURE(he_kicks_inside(k));
            ASSERT_TRUE(tick_until_state(PLAY_ON, 6000));
        }
}

// A set kick is run up from behind its mark. Its taker found off his mark
// as his kick falls due, outside the ground (where a fight that broke into
// his free kick left him with the ball he had fetched from over the line),
// goes back to his stand behind the mark first (1792 behind it, or at the
// boundary where that is beyond it): his run-up begins there and the ball
// leaves his foot inside the ground, by the side boundary and by either end,
// for either side.
TEST_F(Rules, ASetKickTakerOffHisMarkOutsideTheGroundKicksFromHisStand)
{
    MatchGlobals& m = match_globals;
    const struct {
        const char* what;
        int side;
        int16_t mark_x, mark_y;   // for side 2; mirrored for side 1
        int16_t stood_x, stood_y; // where the kick falls due with him
    } cases[] = {
        {"by the side boundary", 2, -6000, 13500, -6600, 17400},
        {"by the other side boundary", 2, 6000, -13500, 5200, -17400},
        {"beyond the end he attacks", 2, 21500, 6000, 24300, 7000},
        {"beyond the end he defends", 2, -21500, -6000, -23800, -7600},
        {"by the side boundary", 1, -6000, 13500, -6600, 17400},
        {"by the other side boundary", 1, 6000, -13500, 5200, -17400},
        {"beyond the end he attacks", 1, 21500, 6000, 24300, 7000},
        {"beyond the end he defends", 1, -21500, -6000, -23800, -7600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.what << ", side " << c.side);
        const int mirror = c.side == 2 ? 1 : -1;
        const auto mark_x = static_cast<int16_t>(mirror * c.mark_x), mark_y = static_cast<int16_t>(mirror * c.mark_y);
        const auto off_x = static_cast<int16_t>(mirror * c.stood_x), off_y = static_cast<int16_t>(mirror * c.stood_y);
        ASSERT_TRUE(in_field(mark_x, mark_y));
        ASSERT_FALSE(in_field(off_x, off_y));
        ASSERT_TRUE(tick_until_state(PLAY_ON));
        PlayerSlot* k = first_man_of_side(c.side);
        ASSERT_NE(k, nullptr);
        ASSERT_EQ(k->team->human_count, 0);
        k->arrived = 0;
        award_free_kick_at(k, mark_x, mark_y);
        ASSERT_TRUE(tick_until_state(MARK_KICK_PENDING, 3000));
        k->x = k->target_x = off_x;
        k->y = k->target_y = off_y;
        k->facing = k->wanted_facing = c.side == 2 ? 64 : 192;
        k->arrived = 1;
        // Ticks until the ball leaves his foot: where he was sent to stand,
        // and where his run-up began.
        int16_t stand_x = off_x, stand_y = off_y, run_x = 0, run_y = 0;
        for (int i = 0; i < 3000 && m.ball_holder == k; ++i) {
            if (k->action == ACT_WALK_TO_SPOT) {
                stand_x = k->target_x;
                stand_y = k->target_y;
            }
            if (!(k->man_flags & MAN_KICKING)) {
                run_x = k->x;
                run_y = k->y;
            }
            tick();
        }
        ASSERT_EQ(m.ball_holder, nullptr) << "still held in state " << int(m.match_state);
        ASSERT_TRUE(ball_state.flight_flags & FLIGHT_KICKED);
        // His stand is 1792 behind the mark, or nearer where that would be
        // outside the ground.
        int16_t edge_x = stand_x, edge_y = stand_y;
        clamp_to_field(&edge_x, &edge_y);
        EXPECT_TRUE(edge_x == stand_x && edge_y == stand_y) << "sent to (" << stand_x << ", " << stand_y << ")";
        EXPECT_LE(vector_length(stand_x - mark_x, stand_y - mark_y), 1792 + 2);
        EXPECT_LE(vector_length(run_x - stand_x, run_y - stand_y), 84)
            << "his run-up began at (" << run_x << ", " << run_y << ")";
        EXPECT_TRUE(in_field(ball_state.launch_x, ball_state.launch_y))
            << "let go at (" << ball_state.launch_x << ", " << ball_state.launch_y << ")";
        ASSERT_TRUE(tick_until_state(PLAY_ON));
    }
}

// A person's taker, once he aims along his kick's line, runs back to his
// run-up spot 1792 behind the mark. From a mark 128 out his run-up from there
// would carry him over the goal line before the ball left his foot, a kick
// from beyond the line: his spot is farther back on the same line, where the
// ball leaves his foot inside the ground. From 10 m out it is where it was.
TEST_F(Rules, APersonsRunUpSpotIsBackFarEnoughForHisKickToLeaveInsideTheGround)
{
    MatchGlobals& g = match_globals;
    const struct {
        const char* what;
        int side;
        int16_t out; // the mark, in front of the goal line
        bool moved_back;
    } cases[] = {
        {"128 out, side 2", 2, 128, true},
        {"128 out, side 1", 1, 128, true},
        {"10 m out, side 2", 2, 2560, false},
        {"10 m out, side 1", 1, 2560, false},
    };
    ASSERT_TRUE(tick_until_state(PLAY_ON));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int goal = c.side == 2 ? 1 : -1;
        const uint8_t to_goal = c.side == 2 ? 64 : 192;
        PlayerSlot* k = first_man_of_side(c.side);
        ASSERT_NE(k, nullptr);
        g.mark_x = static_cast<int16_t>(goal * (GOAL_LINE_X - c.out));
        g.mark_y = 0;
        g.awarded_side = static_cast<int16_t>(c.side);
        g.offending_side = static_cast<int16_t>(3 - c.side);
        g.controlled_man_a = k;
        g.ball_holder = k;
        g.kick_direction = to_goal;
        k->x = static_cast<int16_t>(g.mark_x - goal * 600);
        k->y = 0;
        k->aim_x = static_cast<int16_t>(goal * GOAL_LINE_X);
        k->aim_y = 0;
        k->contest_group = &contest_group_record(0);
        k->action = ACT_STAND;
        k->set_action = ACT_SET_SHOT;
        set_match_state(MARK_KICK_PENDING);
        k->proposal_count = 0;
        take_set_kick();
        k->contest_group = nullptr;
        ASSERT_EQ(k->action, ACT_RUN_TO_SPOT);
        const auto usual_x = static_cast<int16_t>(g.mark_x - goal * 1792);
        EXPECT_EQ(k->target_y, 0);
        EXPECT_EQ(set_kick_lets_go_outside(k, usual_x, 0, to_goal, 0), c.moved_back);
        EXPECT_FALSE(set_kick_lets_go_outside(k, k->target_x, k->target_y, to_goal, 0))
            << "his run-up from (" << k->target_x << ", " << k->target_y << ")";
        if (c.moved_back) {
            EXPECT_GT(goal * (usual_x - k->target_x), 0) << "back from " << usual_x << " along his kick's line";
            EXPECT_LE(goal * (usual_x - k->target_x), 2048);
        } else {
            EXPECT_EQ(k->target_x, usual_x);
        }
    }
}

} // namespace

PlayerSlot* Rules::taker_when_kick_falls_due(int side, int16_t x, int16_t y)
{
    if (!tick_until_state(PLAY_ON))
        return nullptr;
    PlayerSlot* k = first_man_of_side(side);
    if (!k)
        return nullptr;
    k->arrived = 0;
    award_free_kick_at(k, x, y);
    return tick_until_state(MARK_KICK_PENDING, 3000) ? k : nullptr;
}

// A person's taker is sent where the computer's is. By a mark on the
// boundary line his run-up spot along his aim is kept inside the ground;
// found outside the ground as his kick falls due, off his run-up (where a
// fight left him with the ball he fetched from over the line) or on its line
// (stopped a step over the line on his way to his spot: run up from there
// along the boundary, his kick lets the ball go on the line), he is sent
// back to his stand first, and once he stands there to his run-up spot.
TEST_F(Rules, APersonsTakerIsSentWhereTheComputersIs)
{
    MatchGlobals& g = match_globals;
    const struct {
        const char* what;
        int16_t mark_x, mark_y;   // for side 2; mirrored for side 1
        int16_t aim_x, aim_y;     // where he aims, along the kick's line
        int16_t stood_x, stood_y; // where he stands as his kick falls due
        bool sent_back;
    } cases[] = {
        {"a mark on the boundary line, his spot beyond it", 8635, -15342, 5959, -8842, 8635, -15300, false},
        {"off his run-up outside the ground", -4000, -15500, 2000, -9000, -4641, -17444, true},
        {"on his run-up's line, a step over the line", 6882, -15729, 12000, -9000, 5601, -15972, true},
    };
    ASSERT_TRUE(tick_until_state(PLAY_ON));
    for (const int side : {2, 1}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << ", side " << side);
            const int mirror = side == 2 ? 1 : -1;
            PlayerSlot* k = first_man_of_side(side);
            ASSERT_NE(k, nullptr);
            g.mark_x = static_cast<int16_t>(mirror * c.mark_x);
            g.mark_y = static_cast<int16_t>(mirror * c.mark_y);
            g.awarded_side = static_cast<int16_t>(side);
            g.offending_side = static_cast<int16_t>(3 - side);
            g.controlled_man_a = k;
            g.ball_holder = k;
            k->aim_x = static_cast<int16_t>(mirror * c.aim_x);
            k->aim_y = static_cast<int16_t>(mirror * c.aim_y);
            g.kick_direction = static_cast<uint8_t>(vector_angle(k->aim_x - g.mark_x, k->aim_y - g.mark_y));
            k->x = static_cast<int16_t>(mirror * c.stood_x);
            k->y = static_cast<int16_t>(mirror * c.stood_y);
            k->arrived = 1;
            set_man_speed_fixed(k, 0);
            k->man_flags = 0;
            k->contest_group = &contest_group_record(0);
            k->action = ACT_STAND;
            k->set_action = ACT_SET_SHOT;
            set_match_state(MARK_KICK_PENDING);
            g.taker_to_stand = TAKER_NOT_SENT_BACK; // as each kick falls due
            k->proposal_count = 0;
            take_set_kick();
            ASSERT_EQ(k->action, ACT_RUN_TO_SPOT);
            int16_t spot_x, spot_y, stand_x, stand_y;
            kick_in_spot(k, k->aim_x, k->aim_y, &spot_x, &spot_y);
            kick_in_spot(k, static_cast<int16_t>(side == 2 ? GOAL_LINE_X : -GOAL_LINE_X), 0, &stand_x, &stand_y);
            if (c.sent_back) {
                EXPECT_EQ(g.taker_to_stand, TAKER_SENT_BACK);
                EXPECT_EQ(k->target_x, stand_x);
                EXPECT_EQ(k->target_y, stand_y);
                // There, his walk back is over for this kick.
                k->x = stand_x;
                k->y = stand_y;
                k->action = ACT_STAND;
                take_set_kick();
                EXPECT_EQ(g.taker_to_stand, TAKER_WALKED_BACK);
            } else {
                EXPECT_EQ(g.taker_to_stand, TAKER_NOT_SENT_BACK);
                EXPECT_EQ(k->target_x, spot_x);
                EXPECT_EQ(k->target_y, spot_y);
            }
            int16_t edge_x = spot_x, edge_y = spot_y;
            clamp_to_field(&edge_x, &edge_y);
            EXPECT_TRUE(edge_x == spot_x && edge_y == spot_y) << "his spot (" << spot_x << ", " << spot_y << ")";
            k->contest_group = nullptr;
        }
    }
}

// A computer's taker by the goal end, off his run-up outside the ground as
// his free kick falls due, walked back towards a stand the man on the mark
// stands on: he comes to a place he can kick from and kicks in time, the
// ball leaving his foot inside the ground.
TEST_F(Rules, ATakerSentBackByTheGoalEndKicksInTime)
{
    MatchGlobals& m = match_globals;
    for (const int side : {2, 1}) {
        SCOPED_TRACE(::testing::Message() << "side " << side);
        const int mirror = side == 2 ? 1 : -1;
        PlayerSlot* k = taker_when_kick_falls_due(side, static_cast<int16_t>(mirror * 24185),
                                                  static_cast<int16_t>(mirror * -2916));
        ASSERT_NE(k, nullptr);
        ASSERT_EQ(k->team->human_count, 0);
        k->x = k->target_x = static_cast<int16_t>(mirror * 24754);
        k->y = k->target_y = static_cast<int16_t>(mirror * -4399);
        k->arrived = 1;
        for (int i = 0; i < 3000 && m.ball_holder == k && m.match_state == MARK_KICK_PENDING; ++i)
            tick();
        ASSERT_EQ(m.ball_holder, nullptr) << "still held in state " << int(m.match_state);
        ASSERT_TRUE(ball_state.flight_flags & FLIGHT_KICKED);
        EXPECT_TRUE(in_field(ball_state.launch_x, ball_state.launch_y))
            << "let go at (" << ball_state.launch_x << ", " << ball_state.launch_y << ")";
        ASSERT_TRUE(tick_until_state(PLAY_ON, 6000));
    }
}

// A computer's taker of a free kick on the goal line (a 50-metre penalty
// brought up to it), his run-up spot moved back from the mark onto the ring
// the other men keep clear of it, stopped short of it by a man standing
// there where his kick would still let the ball go over the line: he steps
// back along his line to a place clear of that man and kicks from there,
// not sent on to the spot for as long as the kick waits.
TEST_F(Rules, ATakerHeldOffHisRunUpSpotByAManOnItStepsBackClearOfHim)
{
    MatchGlobals& m = match_globals;
    for (const int side : {2, 1}) {
        SCOPED_TRACE(::testing::Message() << "side " << side);
        const int mirror = side == 2 ? 1 : -1;
        const auto at = [&](int32_t v) { return static_cast<int16_t>(mirror * v); };
        PlayerSlot* k = taker_when_kick_falls_due(side, at(24434), 0);
        PlayerSlot* in_way = first_man_of_side(3 - side);
        ASSERT_NE(k, nullptr);
        ASSERT_NE(in_way, nullptr);
        m.kick_target_man = nullptr;
        m.kick_target_x = at(GOAL_LINE_X);
        m.kick_target_y = 0;
        m.taker_to_stand = TAKER_NOT_SENT_BACK;
        int16_t spot_x = 0, spot_y = 0;
        ASSERT_TRUE(kick_in_spot(k, m.kick_target_x, m.kick_target_y, &spot_x, &spot_y)) << "moved back";
        in_way->x = in_way->target_x = static_cast<int16_t>(spot_x + at(90));
        in_way->y = in_way->target_y = 17;
        in_way->arrived = 1;
        // Stopped 260 short of it, on the goal's side: his walk turned back
        // to where he stands.
        k->x = k->target_x = static_cast<int16_t>(spot_x + at(260));
        k->y = k->target_y = 113;
        k->action = ACT_WALK_TO_SPOT;
        k->arrived = 1;
        k->man_flags = 0;
        set_man_speed_fixed(k, 0);
        set_man_motion_fixed(k, 0, 0);
        const auto to_goal = static_cast<uint8_t>(vector_angle(m.kick_target_x - k->x, -k->y));
        ASSERT_TRUE(set_kick_lets_go_outside(k, k->x, k->y, to_goal, 0)) << "from where he stopped";
        int16_t x = 0, y = 0;
        ASSERT_TRUE(send_taker_to_run_up(k, &x, &y));
        EXPECT_GE(std::max(std::abs(x - in_way->x), std::abs(y - in_way->y)), 384)
            << "sent to (" << x << ", " << y << "), the man at (" << in_way->x << ", " << in_way->y << ")";
        EXPECT_FALSE(set_kick_lets_go_outside(k, x, y, to_goal, 0)) << "from (" << x << ", " << y << ")";
        EXPECT_GT(mirror * (k->x - x), 0) << "back from him along his line";
        ASSERT_TRUE(tick_until_state(PLAY_ON, 6000));
    }
}

// A person's set kick, his meter's last press made, whose run-up from where
// he stands would carry him out of the ground before the ball left his foot
// waits as he pressed it (the meter stands) while he goes where it does not:
// back along its line by a flank boundary he kicks along; in from behind a
// mark in the goal-line pocket, round the man on the mark. There it goes,
// along the line he chose. Ten metres out it goes at once.
TEST_F(Rules, APersonsSetKickWaitsTillItLetsTheBallGoInside)
{
    MatchGlobals& g = match_globals;
    const struct {
        const char* what;
        int16_t x, y;           // where he stands, for side 2; mirrored for side 1
        int16_t aim_x, aim_y;   // along his kick's line
        int16_t mark_x, mark_y; // the man on the mark stands a little in front of it
        int32_t pace;           // his pace along his kick's line as he presses
        bool waits;
    } cases[] = {
        {"walking on by the flank, kicking along the boundary", -10409, -14260, -7375, -15733, -8824, -14901, 10, true},
        {"standing on the line by the flank, kicking along it", -10105, -14983, -7375, -15733, -8824, -14901, 0, true},
        {"behind a mark in the goal-line pocket", -24350, -2841, -18527, -2648, -24210, -2816, 0, true},
        {"ten metres out", -20000, 0, -12000, 0, -21000, 0, 0, false},
        {"walking on ten metres out", -20000, 0, -12000, 0, -21000, 0, 10, false},
    };
    for (const int side : {2, 1}) {
        const int mirror = side == 2 ? 1 : -1;
        const auto at = [&](int32_t v) { return static_cast<int16_t>(mirror * v); };
        PlayerSlot* k = taker_when_kick_falls_due(side, at(cases[0].mark_x), at(cases[0].mark_y));
        ASSERT_NE(k, nullptr);
        PlayerSlot* on_mark = first_man_of_side(3 - side);
        ASSERT_NE(on_mark, nullptr);
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << ", side " << side);
            g.mark_x = at(c.mark_x);
            g.mark_y = at(c.mark_y);
            on_mark->x = on_mark->target_x = static_cast<int16_t>(g.mark_x + at(40));
            on_mark->y = on_mark->target_y = static_cast<int16_t>(g.mark_y - at(25));
            k->x = k->mark_spot_x = at(c.x);
            k->y = k->mark_spot_y = at(c.y);
            k->man_flags = 0;
            k->arrived = 1;
            k->action = ACT_STAND;
            k->set_action = ACT_SET_SHOT;
            const auto heading = static_cast<uint8_t>(vector_angle(at(c.aim_x) - k->x, at(c.aim_y) - k->y));
            k->facing = k->wanted_facing = heading;
            set_man_speed_fixed(k, c.pace << 16);
            set_man_motion_fixed(k, fixed_sin(heading, c.pace << 16), fixed_cos(heading, c.pace << 16));
            g.disposal_target = nullptr;
            g.meter_phase = -2;
            g.meter_max = 12000;
            g.meter_stored = g.meter_value = 3000;
            g.meter_aim_angle = heading;
            g.meter_aim_error = 0;
            g.meter_kick_held = 0;
            if (!c.pace) {
                EXPECT_EQ(set_kick_lets_go_outside(k, k->x, k->y, heading, 0) || !in_field(k->x, k->y), c.waits)
                    << "standing there, his kick lets the ball go outside";
            }
            take_set_kick(k, 36);
            int steps = 0;
            for (; steps < 8 && k->action != ACT_SET_SHOT; ++steps) {
                ASSERT_EQ(k->action, ACT_RUN_TO_SPOT) << "step " << steps;
                EXPECT_EQ(g.meter_kick_held, 36);
                EXPECT_EQ(g.meter_phase, -2) << "the meter stands as he pressed it";
                EXPECT_EQ(g.meter_value, 3000);
                EXPECT_GE(std::max(std::abs(k->target_x - on_mark->x), std::abs(k->target_y - on_mark->y)), 384)
                    << "sent to (" << k->target_x << ", " << k->target_y << ")";
                k->x = k->target_x;
                k->y = k->target_y;
                set_man_speed_fixed(k, 0);
                set_man_motion_fixed(k, 0, 0);
                steer_kick_run_up(k);
            }
            EXPECT_EQ(steps > 0, c.waits);
            ASSERT_EQ(k->action, ACT_SET_SHOT) << "kicked after " << steps << " steps";
            EXPECT_EQ(g.meter_kick_held, 0);
            EXPECT_EQ(g.meter_phase, 0);
            EXPECT_TRUE(in_field(k->x, k->y)) << "from (" << k->x << ", " << k->y << ")";
            EXPECT_FALSE(set_kick_lets_go_outside(k, k->x, k->y, heading, 0))
                << "from (" << k->x << ", " << k->y << ")";
            // At the meter's point along his line, brought onto the boundary.
            int16_t px = clamp16(k->x + fixed_sin(heading, 3000 + 1792)), py = clamp16(k->y + fixed_cos(heading, 3000 + 1792));
            clamp_to_field(&px, &py);
            EXPECT_EQ(k->target_x, px);
            EXPECT_EQ(k->target_y, py);
        }
        k->action = ACT_STAND;
        ASSERT_TRUE(tick_until_state(PLAY_ON, 6000));
    }
}

// A computer's taker whose walk back ended outside the ground by the goal
// end, his kick aimed back up the ground and his run-up spot on the boundary
// beyond the man on the mark: walked in over the line and still walking,
// he goes on to where he walks, not to that spot (his way there round the
// man on the mark takes him out over the line again, to be walked in
// again); stopped where his kick lets the ball go inside the ground, he
// kicks.
TEST_F(Rules, ATakerWalkedInKicksWhereHeStops)
{
    MatchGlobals& m = match_globals;
    for (const int side : {2, 1}) {
        SCOPED_TRACE(::testing::Message() << "side " << side);
        const int mirror = side == 2 ? 1 : -1;
        const auto at = [&](int16_t v) { return static_cast<int16_t>(mirror * v); };
        PlayerSlot* k = taker_when_kick_falls_due(side, at(24131), at(-3107));
        ASSERT_NE(k, nullptr);
        m.kick_target_man = nullptr;
        m.kick_target_x = at(15243);
        m.kick_target_y = at(-9061);
        int16_t spot_x = 0, spot_y = 0;
        kick_in_spot(k, m.kick_target_x, m.kick_target_y, &spot_x, &spot_y);
        m.taker_to_stand = TAKER_WALKED_BACK;
        k->x = at(24077);
        k->y = at(-3248);
        ASSERT_TRUE(in_field(k->x, k->y));
        k->man_flags = 0;
        k->action = ACT_WALK_TO_SPOT;
        k->target_x = at(23582);
        k->target_y = at(-3191);
        k->arrived = 0;
        k->facing = k->wanted_facing = static_cast<uint8_t>(vector_angle(-mirror, 0));
        set_man_speed_fixed(k, 11 << 16);
        set_man_motion_fixed(k, fixed_sin(k->facing, 11 << 16), fixed_cos(k->facing, 11 << 16));
        int16_t x = 0, y = 0;
        ASSERT_TRUE(send_taker_to_run_up(k, &x, &y));
        EXPECT_EQ(x, at(23582)) << "sent to (" << x << ", " << y << "), his run-up spot (" << spot_x << ", " << spot_y
                                << ")";
        EXPECT_EQ(y, at(-3191));
        k->x = x;
        k->y = y;
        k->arrived = 1;
        set_man_speed_fixed(k, 0);
        set_man_motion_fixed(k, 0, 0);
        EXPECT_FALSE(send_taker_to_run_up(k, &x, &y)) << "sent on to (" << x << ", " << y << ")";
        ASSERT_TRUE(tick_until_state(PLAY_ON, 6000));
    }
}

// A computer's marking man shoots from where he took his mark only where
// the shot lets the ball go inside the ground, however its aim strays: not
// running on at the goal line from 800 inside it (his running kick's stride
// speeds him on over it), but standing 10 m out, or running from 30 m out.
// Nor standing within a metre and a half of the goal line, whichever way he
// faces: facing up the ground, the kick turned round to the goal behind him
// carries him back over the line before the ball leaves his foot.
TEST_F(Rules, AMarkingMansShotOnTheRunIsTakenOnlyWhereItLetsGoInside)
{
    const struct {
        const char* what;
        int16_t x, y; // for side 1; mirrored for side 2
        uint8_t heading;
        int16_t speed;
        bool inside;
    } cases[] = {
        {"running on at the goal line from 800 inside it", -23788, 306, 146, 26, false},
        {"standing 10 m out", -22000, 0, 192, 0, true},
        {"running from 30 m out", -16900, 0, 192, 26, true},
    };
    ASSERT_TRUE(tick_until_state(PLAY_ON));
    for (const int side : {1, 2}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << ", side " << side);
            const int mirror = side == 1 ? 1 : -1;
            PlayerSlot* k = first_man_of_side(side);
            ASSERT_NE(k, nullptr);
            k->x = static_cast<int16_t>(mirror * c.x);
            k->y = static_cast<int16_t>(mirror * c.y);
            const auto heading = static_cast<uint8_t>(side == 1 ? c.heading : c.heading + 128);
            k->facing = k->wanted_facing = heading;
            k->top_speed = 40;
            set_man_speed_fixed(k, c.speed << 16);
            set_man_motion_fixed(k, fixed_sin(heading, c.speed << 16), fixed_cos(heading, c.speed << 16));
            EXPECT_EQ(shot_lets_go_inside(k), c.inside);
            set_man_speed_fixed(k, 0);
            set_man_motion_fixed(k, 0, 0);
        }
        const int mirror = side == 1 ? 1 : -1;
        PlayerSlot* k = first_man_of_side(side);
        for (const int16_t inside : {int16_t(61), int16_t(200), int16_t(360)})
            for (const int16_t y : {int16_t(49), int16_t(-600), int16_t(900)}) {
                k->x = static_cast<int16_t>(mirror * (inside - GOAL_LINE_X));
                k->y = static_cast<int16_t>(mirror * y);
                for (int facing = 0; facing < 256; facing += 4) {
                    k->facing = k->wanted_facing = static_cast<uint8_t>(facing);
                    EXPECT_FALSE(shot_lets_go_inside(k))
                        << "side " << side << ", " << inside << " inside the goal line at y " << y << ", facing "
                        << facing;
                }
            }
    }
}

// The break and full time wait for the banner and the countdown, then start
// the countdown to leaving the screen: 310 ticks, or 930 at full time
// without speech.
TEST_F(Rules, TheBreakAndFullTimeStartTheCountdownToLeave)
{
    MatchGlobals& m = match_globals;
    struct Case {
        uint8_t state;
        int banner, countdown, speaks;
        uint8_t state_after;
        int countdown_after;
    };
    static int banner, speaks;
    match_hooks.hud.message_banner_busy = [] { return banner; };
    match_hooks.commentary.commentary_speaks = [] { return speaks; };
    for (const Case c : {Case{BREAK, 0, 0, 0, BREAK_EXIT, 310}, Case{FULL_TIME, 0, 0, 0, FULL_TIME_EXIT, 930},
                         Case{FULL_TIME, 0, 0, 1, FULL_TIME_EXIT, 310}, Case{FULL_TIME, 1, 0, 0, FULL_TIME, 0},
                         Case{BREAK, 0, 40, 0, BREAK, 40}}) {
        SCOPED_TRACE(testing::Message() << int(c.state) << " banner " << c.banner << " countdown " << c.countdown);
        m.match_state = c.state;
        banner = c.banner;
        speaks = c.speaks;
        m.restart_countdown = c.countdown;
        c.state == BREAK ? go_to_break() : go_to_full_time();
        EXPECT_EQ(m.match_state, c.state_after);
        EXPECT_EQ(m.restart_countdown, c.countdown_after);
    }
}

// The kick-out's time limit is on the kicker before he kicks; once the ball
// is on its way it is no longer his to waste, whatever the clock says: also
// when a man has touched it in flight, which takes away its kicked mark.
enum class KickOutBall { held, kicked, touched };

static uint8_t kick_out_past_its_mark(KickOutBall ball)
{
    const bool kicked = ball != KickOutBall::held;
    MatchGlobals& m = match_globals;
    PlayerSlot& kicker = team_records[0].slots[0];
    kicker.x = 23794, kicker.y = 0;
    kicker.man_flags = 0;
    m.controlled_man_a = &kicker;
    m.controlled_man_b = &team_records[1].slots[0];
    team_records[0].clock_mark = 1000;
    m.match_state = KICK_OUT_KICKED_PLAN_3;
    m.flow_flags = QUARTER_1;
    m.period_clock = 920; // past the mark: counting down
    m.ball_holder = kicked ? nullptr : &kicker;
    ball_state.flight_flags = ball == KickOutBall::kicked ? FLIGHT_MOVING | FLIGHT_KICKED
                              : kicked                    ? FLIGHT_MOVING
                                                          : 0;
    ball_state.bounce_count = 0;
    update_match_flow();
    return m.match_state;
}

TEST_F(Rules, AKickOutInTheAirIsNeverTooSlow)
{
    EXPECT_EQ(kick_out_past_its_mark(KickOutBall::kicked), 64) << "no free kick against a kick already made";
    EXPECT_EQ(kick_out_past_its_mark(KickOutBall::touched), 64) << "nor once a man has touched it in flight";
}

TEST_F(Rules, AKickOutHeldPastItsMarkIsAFreeKick)
{
    MatchGlobals& m = match_globals;
    // An offender left from an earlier free kick: the man who now has this one.
    m.offender = &team_records[1].slots[0];
    EXPECT_EQ(kick_out_past_its_mark(KickOutBall::held), FREE_KICK);
    EXPECT_EQ(m.free_kick_kind, FREE_KICK_TOO_SLOW);
    EXPECT_EQ(m.controlled_man_a, &team_records[1].slots[0]);
    EXPECT_EQ(m.offender, &team_records[0].slots[0]) << "the slow kicker";
}

// A set kick held past its mark gives one free kick, to the man who stood
// the mark against the kicker, the mark moved on once. Each of these states
// runs the limit more than once a tick: the next run timed the new taker by
// his team's mark left from an earlier kick and gave the free kick straight
// back. A man on the mark of the kicker's own team (left from another kick)
// does not take it: the other side's man nearest the mark does.
struct SlowSetKickCase {
    const char* name;
    uint8_t state;
    int on_mark_team; // -1: the kicker himself
};

class SlowSetKick : public HeadlessMatch, public ::testing::WithParamInterface<SlowSetKickCase> {};

TEST_P(SlowSetKick, OneFreeKickToTheOtherSide)
{
    const SlowSetKickCase& c = GetParam();
    MatchGlobals& m = match_globals;
    PlayerSlot& kicker = team_records[0].slots[0];
    PlayerSlot& on_mark = c.on_mark_team < 0 ? kicker : team_records[c.on_mark_team].slots[1];
    kicker.x = 1000, kicker.y = 0;
    kicker.man_flags = 0;
    m.controlled_man_a = &kicker;
    m.controlled_man_b = &on_mark;
    m.awarded_side = kicker.side;
    m.offending_side = team_records[1].side;
    m.mark_x = m.mark_y = 0;
    m.match_state = c.state;
    m.flow_flags = QUARTER_1;
    m.period_clock = 920; // counting down: past both marks
    team_records[0].clock_mark = 1000;
    team_records[1].clock_mark = 5000;
    give_ball_to(&kicker);
    ball_state.flight_flags = 0;
    ball_state.bounce_count = 0;
    update_match_flow();
    ASSERT_EQ(m.match_state, FREE_KICK);
    EXPECT_EQ(m.free_kick_kind, FREE_KICK_TOO_SLOW);
    EXPECT_EQ(m.awarded_side, team_records[1].side);
    ASSERT_NE(m.controlled_man_a, nullptr);
    EXPECT_EQ(m.controlled_man_a->side, team_records[1].side);
    if (c.on_mark_team == 1) {
        EXPECT_EQ(m.controlled_man_a, &on_mark);
    }
    ASSERT_NE(m.controlled_man_b, nullptr);
    EXPECT_EQ(m.controlled_man_b->side, kicker.side);
    EXPECT_EQ(team_records[0].time_wasting, 1);
    EXPECT_EQ(team_records[1].time_wasting, 0);
    EXPECT_EQ(m.mark_x, team_records[1].side == 2 ? 12800 : -12800) << "moved on once";
}

INSTANTIATE_TEST_SUITE_P(
    States, SlowSetKick,
    ::testing::Values(SlowSetKickCase{"MarkKickPending", MARK_KICK_PENDING, 1},
                      SlowSetKickCase{"KickPending", KICK_PENDING, 1},
                      SlowSetKickCase{"KickOutSetup", KICK_OUT_SETUP, 1},
                      SlowSetKickCase{"KickOutKicked", KICK_OUT_KICKED_PLAN_3, 1},
                      SlowSetKickCase{"ATeamMateLeftOnTheMark", MARK_KICK_PENDING, 0},
                      SlowSetKickCase{"TheKickerLeftOnTheMark", KICK_OUT_KICKED_PLAN_3, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Every state has a name of its own, which the state-change trace prints;
// the table follows the numbers, so a name out of place shows here.
TEST(MatchStateNames, EachStateItsOwnName)
{
    std::vector<std::string> seen;
    for (int32_t s = PLAY_ON; s <= LAST_MATCH_STATE; ++s) {
        const std::string name = match_state_name(s);
        EXPECT_NE(name, "?") << s;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), name), 0) << name;
        seen.push_back(name);
    }
    for (const auto& [state, name] : std::array<std::pair<int32_t, const char*>, 7>{{
             {PLAY_ON, "PLAY_ON"},
             {GOAL_B, "GOAL_B"},
             {BEHIND, "BEHIND"},
             {KICK_OUT_SETUP, "KICK_OUT_SETUP"},
             {KICK_OUT_FORMING_PLAN_1, "KICK_OUT_FORMING_PLAN_1"},
             {KICK_OUT_KICKED_PLAN_0, "KICK_OUT_KICKED_PLAN_0"},
             {KICK_OUT_FORMING_PLAN_7, "KICK_OUT_FORMING_PLAN_7"},
         }})
        EXPECT_STREQ(match_state_name(state), name);
    for (int32_t outside : {-1, 0, LAST_MATCH_STATE + 1, static_cast<int32_t>(FOLLOW_FIRST_MAN)})
        EXPECT_STREQ(match_state_name(outside), "?") << outside;
}

// A set kick waits for its kicker (and the man on the mark) in place, as
// every restart waits for its men: arrived, or stopped short of his spot by
// a man standing on it and sent on to it again. A man held short so arrives
// only every other tick, between his stop and the next run into the man.
struct HeldShortCase {
    const char* name;
    uint8_t state;
    bool on_mark_held; // the man on the mark held short, else the kicker
    uint8_t next;
};

class HeldShort : public HeadlessMatch, public ::testing::WithParamInterface<HeldShortCase> {};

TEST_P(HeldShort, TheSetKickGoesOn)
{
    const HeldShortCase& c = GetParam();
    MatchGlobals& m = match_globals;
    PlayerSlot& kicker = team_records[0].slots[10];
    PlayerSlot& on_mark = team_records[1].slots[10];
    set_match_state(c.state);
    m.controlled_man_a = &kicker;
    m.controlled_man_b = &on_mark;
    give_ball_to(&kicker);
    kicker.action = 0;
    PlayerSlot& held = c.on_mark_held ? on_mark : kicker;
    kicker.arrived = on_mark.arrived = 1;
    held.arrived = 0;
    update_match_flow();
    ASSERT_EQ(m.match_state, c.state) << "on his way, he is waited for";
    held.target_x = static_cast<int16_t>(held.x + 100);
    held.target_y = held.y;
    held.held_short = 1;
    held.held_short_x = held.target_x;
    held.held_short_y = held.target_y;
    update_match_flow();
    EXPECT_EQ(m.match_state, c.next);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, HeldShort,
    ::testing::Values(HeldShortCase{"FreeKickKicker", FREE_KICK, false, MARK_KICK_PENDING},
                      HeldShortCase{"FreeKickManOnTheMark", FREE_KICK, true, MARK_KICK_PENDING}),
    [](const auto& info) { return std::string(info.param.name); });
