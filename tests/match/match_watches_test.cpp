#include "match/ball.h"
#include "match/game_maths.h"
#include "match/match_hooks.h"
#include "match/match_watches.h"
#include "match/officials.h"
#include "match/formation.h"
#include "match/set_play_director.h"
#include "platform/controllers.h"
#include "platform/input.h"
#include "players/movement.h"
#include "two_teams.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Said {
    int32_t event, priority;
};
std::vector<Said> said;
std::vector<int32_t> scheduled;

class Watches : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_up_two_teams(22);
        list_active_men(18);
        clear_match_hooks();
        said.clear();
        scheduled.clear();
        match_hooks.commentary.commentate = [](CommentaryGroup e, int32_t, int32_t, int32_t, int32_t, int32_t p) {
            said.push_back({e, p});
        };
        match_hooks.sound.schedule_effect = [](MatchEffectId id, int32_t, int32_t, int32_t) {
            scheduled.push_back(id);
        };
        for (int i = 0; i < OFFICIAL_COUNT; ++i)
            official_slots[i].number = static_cast<uint8_t>(64 + i);
        official_slots[BOUNDARY_UMPIRE_1].y = 16000;
        official_slots[BOUNDARY_UMPIRE_2].y = -16000;
        for (int i = 0; i < match_globals.active_men_count; ++i)
            match_globals.active_men[i]->x = static_cast<int16_t>(-20000 + 100 * i);
        match_globals.match_state = PLAY_ON;
        match_globals.period_clock = 5000;
        match_globals.interchange_gate_x = 0;
        match_globals.interchange_gate_y = 16896;
        match_globals.random_state_a = 0x2468ace;
        key_state[KEY_ESCAPE] = 0;
    }
    void TearDown() override
    {
        clear_match_hooks();
        key_state[KEY_ESCAPE] = 0;
    }
    // A ball out of the ground at (x, y) with the flight flags given.
    static void ball_out(int16_t x, int16_t y, uint16_t flight, uint8_t bounces)
    {
        place_ball(x, y);
        ball_state.flight_flags = flight;
        ball_state.bounce_count = bounces;
        ball_state.flags = BALL_FREE | BALL_WIDE_MARKS;
    }
};

TEST_F(Watches, ThrowInFromWhereTheBallWentOut)
{
    ball_out(3000, 16500, FLIGHT_MOVING, 2);
    out_of_bounds_watch();
    EXPECT_EQ(match_globals.match_state, OUT_OF_BOUNDS);
    EXPECT_EQ(match_globals.restart_pending, 1);
    EXPECT_EQ(match_globals.mark_x, 3000);
    EXPECT_LE(match_globals.mark_y, 16384); // on the ground
    EXPECT_EQ(official_slots[BOUNDARY_UMPIRE_1].official_job, JOB_SIGNAL_OUT_OF_BOUNDS);
    ASSERT_FALSE(said.empty());
    EXPECT_TRUE(said[0].event == 41 || said[0].event == 42);
}

// Out in a pocket with the other boundary umpire nearer: the umpire of the
// ball's half still fetches it, the one the rules then wait for.
TEST_F(Watches, ThrowInFetchedByTheUmpireOfTheBallsHalf)
{
    official_slots[BOUNDARY_UMPIRE_1].x = 27300, official_slots[BOUNDARY_UMPIRE_1].y = 300;
    official_slots[BOUNDARY_UMPIRE_2].x = 25400, official_slots[BOUNDARY_UMPIRE_2].y = -300;
    ball_out(25400, 5200, FLIGHT_MOVING, 2);
    out_of_bounds_watch();
    ASSERT_EQ(match_globals.match_state, OUT_OF_BOUNDS);
    EXPECT_EQ(official_slots[BOUNDARY_UMPIRE_1].official_job, JOB_SIGNAL_OUT_OF_BOUNDS);
    EXPECT_NE(official_slots[BOUNDARY_UMPIRE_2].official_job, JOB_SIGNAL_OUT_OF_BOUNDS);
}

TEST_F(Watches, ThrowInSpotsKeepOffTheCentreLineAndTheGoalSquare)
{
    struct Case {
        int16_t x, y;
        uint16_t flight;
        int16_t mark_x, mark_y;
    };
    const Case cases[] = {
        {24700, 300, FLIGHT_MOVING, 24576 - 73, 2816},          // pushed off the centre line
        {-24700, -300, FLIGHT_MOVING, -24576 + 73, -2816},
        {24300, 2400, FLIGHT_MOVING | FLIGHT_BEHIND_POST, 0, 2816}, // behind post: from its side
    };
    for (const Case& c : cases) {
        match_globals.match_state = PLAY_ON;
        ball_out(c.x, c.y, c.flight, 1);
        out_of_bounds_watch();
        EXPECT_EQ(match_globals.mark_y, c.mark_y) << c.x << "," << c.y;
        if (c.flight & FLIGHT_BEHIND_POST) {
            EXPECT_EQ(ball_state.flight_flags & FLIGHT_BEHIND_POST, 0);
            EXPECT_GT(match_globals.mark_x, 20000);
        }
    }
}

TEST_F(Watches, OutOnTheFullIsAFreeKickAgainstTheKicker)
{
    PlayerSlot& kicker = team_records[1].slots[3];
    match_globals.last_kicker = &kicker;
    ball_out(8000, -16500, FLIGHT_MOVING | FLIGHT_KICKED, 0);
    out_of_bounds_watch();
    EXPECT_EQ(match_globals.free_kick_kind, FREE_KICK_OUT_ON_THE_FULL);
    EXPECT_EQ(match_globals.offender, &kicker);
    EXPECT_EQ(match_globals.awarded_side, 1);
    EXPECT_EQ(match_globals.offending_side, 2);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said[0].priority, 7);
    // With the kicker no longer known the ball is thrown in.
    match_globals.match_state = PLAY_ON;
    match_globals.free_kick_kind = 0;
    match_globals.last_kicker = nullptr;
    ball_out(8000, -16500, FLIGHT_MOVING | FLIGHT_KICKED, 0);
    out_of_bounds_watch();
    EXPECT_EQ(match_globals.free_kick_kind, 0);
    EXPECT_EQ(match_globals.match_state, OUT_OF_BOUNDS);
}

TEST_F(Watches, CarriedOutAloneIsDeliberate)
{
    PlayerSlot& holder = team_records[0].slots[2];
    ball_out(0, 16600, 0, 0);
    match_globals.ball_holder = &holder;
    match_globals.active_distance[0] = 100; // the first listed man is his
    match_globals.active_men[0] = &holder;
    match_globals.active_men[1] = &team_records[1].slots[0];
    match_globals.active_distance[1] = 3000;
    ball_state.flags = BALL_HELD | BALL_WIDE_MARKS;
    out_of_bounds_watch();
    EXPECT_EQ(match_globals.free_kick_kind, FREE_KICK_OUT_DELIBERATELY);
    EXPECT_EQ(match_globals.offender, &holder);
    EXPECT_EQ(said.at(0).event, 34);
}

TEST_F(Watches, BallUpBounceOutIsABallUp)
{
    ball_out(0, 16600, FLIGHT_MOVING | FLIGHT_DEAD_BOUNCE, 1);
    out_of_bounds_watch();
    EXPECT_LE(match_globals.mark_y, 16384 - 1280 + 2);
    EXPECT_NE(match_globals.match_state, OUT_OF_BOUNDS);
}

TEST_F(Watches, PeriodOverEndsThePeriodInstead)
{
    match_globals.period_clock = 0;
    match_globals.stopped_time = 0;
    ball_out(3000, 16500, FLIGHT_MOVING, 2);
    out_of_bounds_watch();
    EXPECT_EQ(match_globals.period_end_pending, 1);
    EXPECT_EQ(match_globals.match_state, PLAY_ON);
}

TEST_F(Watches, NothingWithoutAWideMarkOrOutOfOpenPlay)
{
    ball_out(3000, 16500, FLIGHT_MOVING, 2);
    ball_state.flags = BALL_FREE;
    out_of_bounds_watch();
    EXPECT_EQ(match_globals.match_state, PLAY_ON);
    match_globals.match_state = KICK_OUT_FORMING_PLAN_2;
    ball_out(3000, 16500, FLIGHT_MOVING, 2);
    out_of_bounds_watch();
    EXPECT_EQ(match_globals.match_state, KICK_OUT_FORMING_PLAN_2);
}

TEST_F(Watches, SetKickTimeLimit)
{
    PlayerSlot& kicker = team_records[0].slots[4];
    PlayerSlot& on_mark = team_records[1].slots[4];
    match_globals.controlled_man_a = &kicker;
    match_globals.controlled_man_b = &on_mark;
    match_globals.awarded_side = 1;
    match_globals.match_state = MARK_KICK_PENDING;
    match_globals.period_clock = 20000;
    set_team_clock_mark_15s();
    EXPECT_EQ(team_records[0].clock_mark, 20000 - 930);
    struct Step {
        int32_t clock;
        size_t whistles;
        bool awarded;
    };
    for (const Step s : {Step{20000 - 619, 0, false}, Step{20000 - 620, 1, false}, Step{20000 - 900, 1, false},
                         Step{20000 - 930, 1, false}, Step{20000 - 931, 1, true}}) {
        match_globals.period_clock = s.clock;
        set_kick_time_limit();
        EXPECT_EQ(scheduled.size(), s.whistles) << s.clock;
        EXPECT_EQ(match_globals.free_kick_kind == FREE_KICK_TOO_SLOW, s.awarded) << s.clock;
    }
    EXPECT_EQ(match_globals.return_match_state, FREE_KICK);
    EXPECT_EQ(team_records[0].time_wasting, 1);
    EXPECT_EQ(match_globals.awarded_side, 2);
    // With time on the clock counts up and so does the mark.
    match_globals.flow_flags = TIME_ON;
    match_globals.awarded_side = 1;
    match_globals.period_clock = 100;
    set_team_clock_mark_20s();
    EXPECT_EQ(team_records[0].clock_mark, 100 + 1240);
}

TEST_F(Watches, EscapeDuringTheBreaksShortensTheWait)
{
    match_globals.pending_cut_state = -1;
    key_state[KEY_ESCAPE] = 0x80;
    struct Case {
        uint8_t state;
        int32_t countdown, left;
        int32_t quits;
    };
    for (const Case c : {Case{BREAK_EXIT, 200, 93, 0}, Case{BREAK_EXIT, 50, 50, 0}, Case{FULL_TIME_EXIT, 94, 93, 0}, Case{END_OF_PERIOD, 200, 61, 0},
                         Case{PLAY_ON, 200, 200, 1}}) {
        match_globals.match_state = c.state;
        match_globals.restart_countdown = c.countdown;
        EXPECT_EQ(match_quit_requested(), c.quits) << int(c.state);
        EXPECT_EQ(match_globals.restart_countdown, c.left) << int(c.state);
    }
    match_globals.pending_cut_state = 17;
    EXPECT_EQ(match_quit_requested(), 0);
    match_globals.pending_cut_state = -1;
    key_state[KEY_ESCAPE] = 0;
    match_globals.game_type = 0;
    controllers[5].buttons = 4;
    EXPECT_EQ(match_quit_requested(), 1);
    controllers[5].buttons = 0;
    EXPECT_EQ(match_quit_requested(), 0);
}

TEST_F(Watches, EscapeTappedDuringACutIsTakenWhenTheCutIsOver)
{
    match_globals.match_state = PLAY_ON;
    match_globals.quit_key_waiting = 0;
    struct Case {
        const char* during;
        int32_t cut, halted, closing;
        int32_t quits_after;
    };
    for (const Case c : {Case{"a camera cut", 17, 0, 0, 1}, Case{"the leave being under way", -1, 1, 0, 0},
                         Case{"the pause transition", -1, 0, 1, 0}}) {
        match_globals.pending_cut_state = c.cut;
        match_globals.ticks_halted = c.halted;
        match_globals.closing_transition_running = c.closing;
        key_state[KEY_ESCAPE] = 0x80;
        EXPECT_EQ(match_quit_requested(), 0) << c.during;
        key_state[KEY_ESCAPE] = 0;  // the tap is over before the cut
        EXPECT_EQ(match_quit_requested(), 0) << c.during;
        match_globals.pending_cut_state = -1;
        match_globals.ticks_halted = match_globals.closing_transition_running = 0;
        EXPECT_EQ(match_quit_requested(), c.quits_after) << c.during;
        EXPECT_EQ(match_quit_requested(), 0) << c.during << ": once";
    }
    // Kept through a cut into the break, it shortens the wait as a held key would.
    match_globals.pending_cut_state = 17;
    key_state[KEY_ESCAPE] = 0x80;
    match_quit_requested();
    key_state[KEY_ESCAPE] = 0;
    match_globals.pending_cut_state = -1;
    match_globals.match_state = BREAK_EXIT;
    match_globals.restart_countdown = 200;
    EXPECT_EQ(match_quit_requested(), 0);
    EXPECT_EQ(match_globals.restart_countdown, 93);
    match_globals.match_state = PLAY_ON;
    EXPECT_EQ(match_quit_requested(), 0) << "taken by the break";
}

TEST_F(Watches, PlayHasStopped)
{
    struct Case {
        uint8_t state;
        uint16_t flight;
        int32_t stopped;
    };
    for (const Case c : {Case{1, 0, 0}, Case{1, FLIGHT_KICKED | FLIGHT_MOVING, 1}, Case{1, FLIGHT_KICKED, 0},
                         Case{MARK, 0, 1}, Case{KICK_OUT_FORMING_PLAN_4, 0, 1}, Case{BALL_UP_READY, 0, 0}}) {
        match_globals.match_state = c.state;
        ball_state.flight_flags = c.flight;
        EXPECT_EQ(play_has_stopped(), c.stopped) << int(c.state);
    }
    match_globals.period_end_pending = 1;
    match_globals.match_state = MARK;
    EXPECT_EQ(play_has_stopped(), 0);
}

// A computer's kicker out of range of goal, with nobody standing near his
// mark, plays on into the ground: not in his marking leap, not where it set
// him down past the end of the ground, not as its landing carries him
// toward the edge, and not as he goes back over the edge for his kick: play
// going on there, the ball in his hands, was a behind nobody kicked. The
// marks are those of matches where it came.
TEST_F(Watches, AnUncontestedKickerPlaysOnIntoTheGround)
{
    constexpr uint8_t IN = 192, OUT = 64; // toward -x, +x
    struct Case {
        const char* where;
        int team; // 1: side 2, at the goal at +x it attacks; 0: side 1, at the goal it defends
        int16_t mark_x, mark_y, x, y;
        uint8_t facing;
        uint16_t flags, flags2;
        bool plays_on;
    } cases[] = {
        {"on his mark", 1, 24149, 2374, 24149, 2374, IN, 0, 0, true},
        {"in his leap", 1, 24149, 2374, 24149, 2374, IN, MAN_BUSY, MAN2_IN_AIR, false},
        {"landing toward the edge", 1, 21000, 7000, 21100, 7000, OUT, MAN_BUSY, 0, false},
        {"landing into the ground", 1, 21000, 7000, 20900, 7000, IN, MAN_BUSY, 0, true},
        {"set down past the end", 1, 24149, 2374, 24373, 2370, IN, 0, 0, false},
        {"set down past the boundary", 1, 20000, 9500, 20000, 9800, IN, 0, 0, false},
        {"going back over his goal line", 0, 23424, -1658, 24420, -1767, OUT, 0, 0, false},
        {"turned in at his goal line", 0, 23424, -1658, 24420, -1767, IN, 0, 0, true},
    };
    for (const Case& c : cases) {
        SetUp();
        MatchGlobals& g = match_globals;
        PlayerSlot* kicker = &team_records[c.team].slots[0];
        g.match_state = MARK;
        g.mark_x = c.mark_x;
        g.mark_y = c.mark_y;
        g.controlled_man_a = kicker;
        kicker->x = c.x;
        kicker->y = c.y;
        kicker->facing = c.facing;
        kicker->man_flags = c.flags;
        kicker->man_flags2 = c.flags2;
        EXPECT_EQ(play_on_test(), c.plays_on ? 1 : 0) << c.where;
        EXPECT_EQ(g.match_state, c.plays_on ? PLAY_ON : MARK) << c.where;
    }
}

TEST_F(Watches, FocusChangeStepsOffTheMarkFromTheMirroredFrame)
{
    PlayerSlot& old = team_records[1].slots[1];
    PlayerSlot& next = team_records[1].slots[2];
    match_globals.controlled_man_b = &old;
    struct Case {
        uint32_t playing;
        int32_t frame;
        uint32_t then;
        int32_t start;
    };
    for (const Case c : {Case{355, 4, 357, 25}, Case{355, 60, 357, 0}, Case{200, 9, 357, 0}, Case{357, 3, 357, 3},
                         Case{0, 0, 0, 0}}) {
        old.secondary_animation = c.playing;
        old.secondary_position = c.frame << 16;
        match_globals.controlled_man_b = &old;
        set_focus_player(&next);
        EXPECT_EQ(old.secondary_animation, c.then) << c.playing << " " << c.frame;
        EXPECT_EQ(old.secondary_position >> 16, c.start) << c.playing << " " << c.frame;
        EXPECT_EQ(match_globals.controlled_man_b, &next);
    }
}

TEST_F(Watches, PeriodEndWalks)
{
    match_globals.flow_flags = QUARTER_2;
    PlayerSlot& a = team_records[0].slots[0];
    PlayerSlot& b = team_records[1].slots[0];
    a.x = 300;
    b.x = -9000;
    place_men_for_period_end();
    EXPECT_EQ(a.proposals[0].action, ACT_GO_TO_BREAK);
    EXPECT_EQ(a.proposals[0].x, 256);
    EXPECT_EQ(a.proposals[0].y, PERIOD_END_BREAK_Y);
    EXPECT_EQ(b.proposals[0].x, -256);
    EXPECT_EQ(b.proposals[0].y, 25088);
    a.proposal_count = 0;
    match_globals.flow_flags = QUARTER_3;
    place_men_for_period_end();
    EXPECT_EQ(a.proposals[0].action, ACT_RUN_TO_SPOT);
    EXPECT_EQ(a.ball_coming, 1u);
}

TEST_F(Watches, KeyMenAreCollected)
{
    TeamRecord& t = team_records[0];
    t.key_men[0] = 7;
    t.key_men[1] = 2;
    t.key_men[2] = 11;
    t.key_men[3] = 0;
    t.slots[5].key_man_mark = 1;
    PlayerSlot* out[4] = {};
    collect_key_men(&t.slots[0], out);
    EXPECT_EQ(out[0], &t.slots[7]);
    EXPECT_EQ(out[1], &t.slots[2]);
    EXPECT_EQ(out[3], &t.slots[0]);
    EXPECT_EQ(t.slots[5].key_man_mark, 0u);
    EXPECT_EQ(t.slots[11].key_man_mark, 1u);
}

} // namespace

TEST_F(Watches, NearAnEndTheThrowInGoesToTheUmpireOfTheMarksHalf)
{
    // The second boundary umpire has followed round the bend and stands
    // nearer the mark than the first; the throw-in is still the first's.
    official_slots[BOUNDARY_UMPIRE_1].x = 9000;
    official_slots[BOUNDARY_UMPIRE_1].y = 8000;
    official_slots[BOUNDARY_UMPIRE_2].x = 23500;
    official_slots[BOUNDARY_UMPIRE_2].y = -500;
    ball_out(23000, 3500, FLIGHT_MOVING, 2);
    out_of_bounds_watch();
    ASSERT_EQ(match_globals.match_state, OUT_OF_BOUNDS);
    ASSERT_GT(match_globals.mark_y, 0);
    EXPECT_EQ(official_slots[BOUNDARY_UMPIRE_1].official_job, JOB_SIGNAL_OUT_OF_BOUNDS);
    EXPECT_EQ(official_slots[BOUNDARY_UMPIRE_2].official_job, 0);
}

TEST_F(Watches, SelectLineUpStandsTheTeamOnTheNearestEntry)
{
    TeamRecord& team = team_records[0];
    ASSERT_EQ(select_line_up(nullptr, 19), -1);
    struct Case {
        int32_t id, entry;
    };
    for (const Case c : {Case{17, 1}, Case{19, 1}, Case{40, 1}, Case{9, 0}, Case{-5, 0}}) {
        for (int side : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "id " << c.id << " side " << side);
            team.side = static_cast<uint8_t>(side);
            for (PlayerSlot& m : team.slots)
                m.side = team.side;
            ASSERT_EQ(select_line_up(&team, c.id), c.entry);
            for (int n : {0, 7, 17}) {
                const PlayerSlot& m = team.slots[n];
                // The line-up is mirrored for side 1; the home formation is
                // read as the formation spots read it.
                const int32_t sign = side == 2 ? 1 : -1;
                const FormationSpot s = c.entry == 1 ? FormationSpot{sign * line_up_spots[m.number].x,
                                                                     sign * line_up_spots[m.number].y}
                                                     : spot_for_man(&m, &default_formation_spots[0], m.number);
                EXPECT_EQ(m.target_x, s.x) << "man " << n;
                EXPECT_EQ(m.target_y, s.y);
                EXPECT_EQ(m.arrived, 0);
            }
        }
    }
}

namespace {

// A set kick at (0, 0) kicked toward the goal at +x: its kicker and a man of
// the other side.
struct SetKickAtTheCentre {
    PlayerSlot* kicker = &team_records[0].slots[1];
    PlayerSlot* other = &team_records[1].slots[1];
    SetKickAtTheCentre()
    {
        MatchGlobals& g = match_globals;
        kicker->side = 2;
        other->side = 1;
        g.awarded_side = 2;
        g.controlled_man_a = kicker;
        g.mark_x = 0;
        g.mark_y = 0;
    }
};

// A man of the other side who has come in beside the kicker, off the kick's
// line, encroaches only while his group keeps him facing the kicker.
TEST_F(Watches, EncroachingByTheGroupsKeptFacing)
{
    const SetKickAtTheCentre set_kick;
    PlayerSlot* kicker = set_kick.kicker;
    PlayerSlot* other = set_kick.other;
    kicker->x = 0, kicker->y = 0;
    other->x = 0, other->y = 3000;
    note_set_kick_stands();
    other->y = 500; // come in across the line to the goal at +x
    other->ball_distance = 500;
    ContestGroup group{};
    other->contest_group = &group;
    group.men[0] = other;
    struct Case {
        int32_t kept;
        int32_t encroaches;
    };
    // From him the kicker lies at angle 128 (toward -y).
    for (const Case c : {Case{128, 1}, Case{150, 1}, Case{0, 0}, Case{64, 0}}) {
        group.menu_scratch = c.kept;
        EXPECT_EQ(encroaches(other), c.encroaches) << "kept facing " << c.kept;
    }
    other->contest_group = nullptr;
}

// Beside the kicker, off the kick's line and facing him, a man encroaches
// only when his own steps have taken him more than 128 nearer the kicker,
// whatever pause he took on his way, and a step of his own brought him
// within reach: never for where the set kick found him, for the kicker
// coming to him (after a run of his own too, one that stopped just outside
// reach among them, or one followed by a shuffle where the kicker's walk
// left him), for a sway or a step of a few units, nor for a step away; but
// a man who runs on in after the kicker's step has brought him within reach
// is. The rules' check runs each tick: the check, then the stand points
// kept.
TEST_F(Watches, EncroachingIsMovingIn)
{
    const SetKickAtTheCentre set_kick;
    PlayerSlot* kicker = set_kick.kicker;
    PlayerSlot* other = set_kick.other;
    ContestGroup group{};
    struct Place {
        int16_t x, y;
    };
    struct Tick {
        Place kicker, other;
    };
    struct Case {
        const char* what;
        std::vector<Tick> ticks; // the first as the set kick was set
        int32_t encroaches;      // at the last check
    };
    // A unit in every other tick, the kicker standing, from 700 out to the
    // first step that has him more than 128 nearer.
    std::vector<Tick> creeping{{{0, 0}, {0, 700}}};
    for (int16_t y = 699; y >= 571; --y) {
        creeping.push_back({{0, 0}, {0, y}});
        creeping.push_back({{0, 0}, {0, y}});
    }
    creeping.pop_back();
    // A run in, then a stand while the kicker walks up to him from 14 m off.
    std::vector<Tick> ran_in_then_stood{{{0, -2200}, {0, 2500}}, {{0, -2200}, {0, 1800}}, {{0, -2200}, {0, 1300}}};
    for (int16_t k = -1900; k <= 800; k += 300)
        ran_in_then_stood.push_back({{0, k}, {0, 1300}});
    // A run in to 1,100 off the kicker, a stand while his walk of 18 a tick
    // brings him to 470, and a shuffle of 8 and then 9 nearer.
    std::vector<Tick> ran_in_stood_then_shuffled;
    for (int16_t y = 4600; y >= 1100; y -= 500)
        ran_in_stood_then_shuffled.push_back({{0, 0}, {0, y}});
    for (int16_t k = 18; k <= 630; k += 18)
        ran_in_stood_then_shuffled.push_back({{0, k}, {0, 1100}});
    ran_in_stood_then_shuffled.push_back({{0, 630}, {0, 1092}});
    ran_in_stood_then_shuffled.push_back({{0, 630}, {0, 1083}});
    const Case cases[] = {
        {"stood beside the kicker and stands there", {{{0, 0}, {0, 500}}, {{0, 0}, {0, 500}}, {{0, 0}, {0, 500}}}, 0},
        {"stands still as the kicker comes to him",
         {{{0, -1200}, {0, 500}}, {{0, -600}, {0, 500}}, {{0, 0}, {0, 500}}}, 0},
        {"stands still as the kicker comes past the mark to him", {{{0, 0}, {0, 900}}, {{0, 300}, {0, 900}}}, 0},
        {"sways to and fro beside the kicker",
         {{{0, 0}, {0, 500}}, {{0, 0}, {0, 496}}, {{0, 0}, {0, 500}}, {{0, 0}, {0, 494}}, {{0, 0}, {0, 500}},
          {{0, 0}, {0, 492}}},
         0},
        {"steps a few units in as the kicker comes to him",
         {{{0, -600}, {0, 500}}, {{0, -300}, {0, 500}}, {{0, 0}, {0, 500}}, {{0, 0}, {0, 493}}}, 0},
        {"steps back, still within reach", {{{0, 0}, {0, 400}}, {{0, 0}, {0, 600}}}, 0},
        {"walks away as the kicker's run-up comes up behind him",
         {{{0, -1100}, {0, -400}}, {{0, -1000}, {0, -380}}, {{0, -900}, {0, -360}}, {{0, -800}, {0, -340}}}, 0},
        {"circles round the kicker, no nearer him", {{{-500, 0}, {-500, 700}}, {{-500, 0}, {-5, 500}}}, 0},
        {"edges in a step", {{{0, 0}, {0, 600}}, {{0, 0}, {0, 560}}}, 0},
        {"stands while the kicker walks up to him after a run of his own", ran_in_then_stood, 0},
        {"runs in, stands as the kicker's walk brings him well within reach, and shuffles nearer",
         ran_in_stood_then_shuffled, 0},
        {"edges in a step at a time, standing between",
         {{{0, 0}, {0, 700}}, {{0, 0}, {0, 650}}, {{0, 0}, {0, 650}}, {{0, 0}, {0, 600}}, {{0, 0}, {0, 600}},
          {{0, 0}, {0, 550}}},
         1},
        {"creeps in a unit every other tick", creeping, 1},
        {"runs in to just outside reach and stands as the kicker's step brings him within it",
         {{{0, 0}, {0, 2176}}, {{0, 0}, {0, 1676}}, {{0, 0}, {0, 1176}}, {{0, 0}, {0, 800}}, {{0, 100}, {0, 800}},
          {{0, 200}, {0, 800}}},
         0},
        {"runs 1,376 in, stands a tick as the kicker's step brings him within reach, and runs on in",
         {{{0, 0}, {0, 2176}}, {{0, 0}, {0, 1676}}, {{0, 0}, {0, 1176}}, {{0, 0}, {0, 800}}, {{0, 100}, {0, 800}},
          {{0, 100}, {0, 760}}},
         1},
        {"walks in to the kicker", {{{0, 0}, {0, 2500}}, {{0, 0}, {0, 1500}}, {{0, 0}, {0, 500}}}, 1},
        {"edges in a step after another",
         {{{0, 0}, {0, 700}}, {{0, 0}, {0, 650}}, {{0, 0}, {0, 600}}, {{0, 0}, {0, 550}}}, 1},
        {"walks away, then turns and walks in",
         {{{0, 0}, {0, 500}}, {{0, 0}, {0, 700}}, {{0, 0}, {0, 1100}}, {{0, 0}, {0, 800}}, {{0, 0}, {0, 600}}}, 1},
        {"follows the kicker going back for his run-up", {{{0, 0}, {0, 500}}, {{0, -600}, {0, -100}}}, 1},
    };
    for (const Case& c : cases) {
        other->ball_distance = 500;
        other->contest_group = &group;
        group.men[0] = other;
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            const Tick& t = c.ticks[i];
            kicker->x = t.kicker.x, kicker->y = t.kicker.y;
            other->x = t.other.x, other->y = t.other.y;
            // Facing the kicker as the group keeps him.
            group.menu_scratch = vector_angle(kicker->x - other->x, kicker->y - other->y);
            if (i == 0) {
                note_set_kick_stands();
                continue;
            }
            const int32_t paid = encroaches(other);
            if (i + 1 < c.ticks.size()) {
                EXPECT_EQ(paid, 0) << c.what << ": paid early, at tick " << i;
            } else {
                EXPECT_EQ(paid, c.encroaches) << c.what;
            }
            keep_set_kick_stands();
        }
    }
    other->contest_group = nullptr;
}

// The men paid for encroaching in person matches, each set kick's last
// ticks with the men's walks straight between the places they had on its
// first tick and on the last before the award. Those who stood while the
// computer's kicker walked up to them and then took a step of a few units,
// or who walked away from the kicker at a computer kick-out as its run-up
// came up behind them, are not paid, yet each stands where a man come in
// from afar would be; those who ran in at the kicker still are.
TEST_F(Watches, EncroachingIsPaidToTheMenWhoRanInAlone)
{
    struct Place {
        int16_t x, y;
    };
    struct Case {
        const char* what;
        uint8_t state;
        Place mark;
        int16_t awarded_side;
        int32_t ticks;                 // from the first place to the award
        Place kicker_first, man_first; // on the first tick
        Place kicker_last, man_last;   // on the tick before the award
        Place kicker_award, man_award; // on the award's tick
        uint16_t ball_distance;
        bool paid;
    };
    const Case cases[] = {
        {"seed 8532 (--vary --person 300, 5 minutes): stood at a mark, a step of 7", MARK, {1609, 6477}, 2, 15,
         {1582, 7771}, {927, 7693}, {1430, 7672}, {927, 7693}, {1419, 7665}, {934, 7693}, 507, false},
        {"seed 7469 (--vary --person 1000 --person-side away, 10 minutes): walked away at a kick-out",
         KICK_OUT_KICKED_PLAN_3, {18930, 0}, 1, 15, {22180, 35}, {21224, 1}, {21928, 35}, {21166, 1}, {21910, 35},
         {21164, 1}, 781, false},
        {"seed 7504 (the same): walked away at a kick-out", KICK_OUT_KICKED_PLAN_0, {-18930, 0}, 2, 15,
         {-22073, 83}, {-21354, -4}, {-21821, 89}, {-21271, -2}, {-21803, 90}, {-21265, -2}, 602, false},
        {"seed 7513 (the same): stood at a set kick, a step of 3", MARK_KICK_PENDING, {-10388, -1447}, 1, 15,
         {-8957, -2139}, {-9223, -2965}, {-9087, -2355}, {-9223, -2965}, {-9096, -2371}, {-9223, -2962}, 675, false},
        {"seed 7558 (the same): stood at a set kick, a step of 3", MARK_KICK_PENDING, {14327, 3688}, 2, 15,
         {13333, 2079}, {13261, 1642}, {13406, 1837}, {13261, 1642}, {13411, 1820}, {13263, 1644}, 265, false},
        {"seed 7595 (the same): walked away at a kick-out", KICK_OUT_KICKED_PLAN_3, {18930, 0}, 1, 15, {22222, -12},
         {21264, -3}, {21970, -12}, {21197, -2}, {21952, -12}, {21191, -2}, 784, false},
        {"seed 3141002385 (--vary --fights 100 --person 300, 3 minutes): stood at a set kick, a step of 3",
         MARK_KICK_PENDING, {8631, 4225}, 1, 15, {9537, 5139}, {9807, 5621}, {9346, 5304}, {9807, 5621},
         {9332, 5316}, {9805, 5618}, 616, false},
        {"seed 164 (--vary --fights 100 --person 300, 3 minutes): ran in at a set kick and kept by the kicker",
         MARK_KICK_PENDING, {5636, 847}, 2, 30, {5102, -563}, {5779, -686}, {5326, -963}, {5506, -954}, {5338, -977},
         {5502, -963}, 176, true},
        {"seed 717 (--vary --person 1000 --person-side away, 10 minutes): ran in at a mark", MARK, {-9276, 5072}, 1, 30,
         {-9324, 5201}, {-8279, 4105}, {-8569, 5401}, {-8374, 4729}, {-8546, 5406}, {-8371, 4750}, 750, true},
    };
    MatchGlobals& g = match_globals;
    PlayerSlot* kicker = &team_records[0].slots[12];
    PlayerSlot* man = &team_records[1].slots[0];
    ContestGroup group{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.match_state = c.state;
        g.mark_x = c.mark.x, g.mark_y = c.mark.y;
        g.awarded_side = c.awarded_side;
        g.controlled_man_a = kicker;
        kicker->side = static_cast<uint8_t>(c.awarded_side);
        man->side = static_cast<uint8_t>(c.awarded_side == 1 ? 2 : 1);
        man->ball_distance = c.ball_distance;
        man->contest_group = &group;
        group.men[0] = man;
        auto place = [&](Place k, Place m) {
            kicker->x = k.x, kicker->y = k.y;
            man->x = m.x, man->y = m.y;
            group.menu_scratch = vector_angle(kicker->x - man->x, kicker->y - man->y);
        };
        auto between = [&c](int16_t a, int16_t b, int32_t i) {
            return static_cast<int16_t>(a + (b - a) * i / (c.ticks - 1));
        };
        place(c.kicker_first, c.man_first);
        note_set_kick_stands();
        for (int32_t i = 1; i < c.ticks; ++i) {
            place({between(c.kicker_first.x, c.kicker_last.x, i), between(c.kicker_first.y, c.kicker_last.y, i)},
                  {between(c.man_first.x, c.man_last.x, i), between(c.man_first.y, c.man_last.y, i)});
            if (!c.paid) {
                EXPECT_EQ(encroaches(man), 0) << "tick " << i - c.ticks << " of the award";
            }
            keep_set_kick_stands();
        }
        place(c.kicker_award, c.man_award);
        EXPECT_EQ(encroaches(man), c.paid ? 1 : 0) << "at the award";
        if (!c.paid) {
            // Come in from 4 m out along his line to the kicker, he would be.
            const int32_t a = vector_angle(man->x - kicker->x, man->y - kicker->y);
            man->x = static_cast<int16_t>(c.man_award.x + fixed_sin(a, 1024));
            man->y = static_cast<int16_t>(c.man_award.y + fixed_cos(a, 1024));
            note_set_kick_stands();
            place(c.kicker_award, c.man_award);
            EXPECT_EQ(encroaches(man), 1) << "come in from afar";
        }
    }
    man->contest_group = nullptr;
}

// Once the kick has left the kicker's foot a man's steps are measured to
// the place it left from, not to the kicker running on after it. At a
// computer kick-out from the goal at -x (seed 3,715,000,128, --vary --person
// 300 --person-side away, 20 minutes), the person's man runs in from the
// centre and stops 2,340 short of the kicker's stand; the kicker runs up and
// kicks beside him, and as he runs on the man moves off with the kick: he
// was paid 50 metres 1.9 s after the kick, though he never came at the
// kicker. One who stands as the kicker runs past is not paid either; one
// who runs in at the place the kick left from, within the kicker's reach,
// is. Each phase walks both men straight from its first places to its last.
TEST_F(Watches, EncroachingAfterTheKickIsMeasuredToWhereItLeftTheFoot)
{
    struct Place {
        int16_t x, y;
    };
    struct Phase {
        int32_t ticks;
        Place kicker_to, man_to;
        bool kicked; // the ball has left the kicker's foot at his place as the phase began
    };
    struct Case {
        const char* what;
        Place kicker_first, man_first;
        std::vector<Phase> phases;
        bool paid; // at the last tick
    };
    const Place stand{-23800, 41}, kick{-21117, 41};
    const Phase run_in{60, stand, {-21460, 13}, false}, run_up{40, kick, {-21051, -1}, false};
    const Case cases[] = {
        {"moves off with the kick as the kicker runs on past him",
         stand,
         {-14792, 600},
         {run_in, run_up, {118, {-20011, 44}, {-20245, -205}, true}},
         false},
        {"stands as the kicker runs on past him", stand, {-14792, 600},
         {run_in, run_up, {118, {-20011, 44}, {-21051, -1}, true}}, false},
        {"runs in at the place the kick left from", stand, {-14792, 600},
         {run_in, {40, kick, {-19900, -700}, false}, {30, {-20900, 41}, {-20700, -200}, true}}, true},
    };
    MatchGlobals& g = match_globals;
    PlayerSlot* kicker = &team_records[1].slots[12];
    PlayerSlot* man = &team_records[0].slots[0];
    ContestGroup group{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.match_state = KICK_OUT_KICKED_PLAN_3;
        g.mark_x = -18930, g.mark_y = 0;
        g.awarded_side = 2;
        g.controlled_man_a = kicker;
        g.ball_holder = kicker;
        g.last_kicker = nullptr;
        ball_state = BallState{};
        man->ball_distance = 800;
        man->contest_group = &group;
        group.men[0] = man;
        auto place = [&](Place k, Place m) {
            kicker->x = k.x, kicker->y = k.y;
            man->x = m.x, man->y = m.y;
            group.menu_scratch = vector_angle(kicker->x - man->x, kicker->y - man->y);
        };
        place(c.kicker_first, c.man_first);
        note_set_kick_stands();
        for (size_t p = 0; p < c.phases.size(); ++p) {
            const Phase& ph = c.phases[p];
            const Place k0{kicker->x, kicker->y}, m0{man->x, man->y};
            if (ph.kicked) {
                g.ball_holder = nullptr;
                g.last_kicker = kicker;
                ball_state.launch_x = kicker->x;
                ball_state.launch_y = kicker->y;
                ball_state.flight_flags = FLIGHT_MOVING | FLIGHT_KICKED;
            }
            for (int32_t i = 1; i <= ph.ticks; ++i) {
                place({static_cast<int16_t>(k0.x + (ph.kicker_to.x - k0.x) * i / ph.ticks),
                       static_cast<int16_t>(k0.y + (ph.kicker_to.y - k0.y) * i / ph.ticks)},
                      {static_cast<int16_t>(m0.x + (ph.man_to.x - m0.x) * i / ph.ticks),
                       static_cast<int16_t>(m0.y + (ph.man_to.y - m0.y) * i / ph.ticks)});
                const bool last = p + 1 == c.phases.size() && i == ph.ticks;
                const int32_t paid = encroaches(man);
                if (!last) {
                    if (!c.paid) {
                        EXPECT_EQ(paid, 0) << "phase " << p << " tick " << i;
                    }
                } else {
                    EXPECT_EQ(paid, c.paid ? 1 : 0);
                }
                keep_set_kick_stands();
            }
        }
    }
    man->contest_group = nullptr;
    ball_state = BallState{};
}

} // namespace
