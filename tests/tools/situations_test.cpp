// matchrun's situations, found by the match records as a scripted match goes:
// each comes when its records say so, whatever the tick, and not when they
// only come near it.
#include "matchrun/situations.h"

#include "match/ball.h"
#include "match/ground.h"
#include "match/match_flow.h"
#include "match/match_records.h"
#include "match/two_teams.h"
#include "players/anim_names.h"
#include "players/man_queries.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// A match scripted by hand, the situations' lines kept.
class Script {
public:
    Script()
    {
        set_up_two_teams(22);
        ball_state = BallState{};
        match_globals.pending_cut_state = -1;
        out = open_memstream(&text, &size);
        situations_start(out, 9);
    }
    ~Script()
    {
        std::fclose(out);
        std::free(text);
    }
    void enter(uint8_t state)
    {
        match_globals.match_state = state;
        tick();
    }
    void tick()
    {
        situations_before_tick();
        situations_after_tick(++now);
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i) tick();
    }
    std::string said()
    {
        std::fflush(out);
        return text ? std::string(text, size) : std::string();
    }

private:
    std::FILE* out = nullptr;
    char* text = nullptr;
    size_t size = 0;
    int32_t now = 0;
};

bool reached(const char* name) { return situation_reached(situation_index(name)); }

TEST(Situations, EachNameIsFoundByItsIndex)
{
    for (int i = 0; i < situation_count; ++i)
        EXPECT_EQ(situation_index(situation_names[i]), i) << situation_names[i];
    EXPECT_EQ(situation_index("no_such_situation"), -1);
}

// Each case scripts a course; the situation comes at the end of it, and
// the near miss beside it does not bring it.
struct Case {
    const char* name;
    const char* situation;
    std::function<void(Script&)> course;
    bool comes;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SituationCourses : public ::testing::TestWithParam<Case> {};

TEST_P(SituationCourses, ComeByTheRecords)
{
    const Case& c = GetParam();
    Script s;
    c.course(s);
    EXPECT_EQ(reached(c.situation), c.comes) << s.said();
    if (c.comes) {
        EXPECT_NE(s.said().find(std::string("situation ") + c.situation + " seed 9 tick "), std::string::npos)
            << s.said();
    }
}

// The computer's kick-out forms with the person's team owing its plan
// against it; `persons_kick` makes the kick-out his team's own.
void kick_out_formed(Script& s, bool persons_kick)
{
    MatchGlobals& m = match_globals;
    team_records[0].human_count = 1; // side 1
    m.awarded_side = persons_kick ? 1 : 2;
    s.enter(BEHIND);
    s.enter(KICK_OUT_SETUP);
    s.ticks(5);
    s.enter(KICK_OUT_FORMING_PLAN_3);
}

// A free kick in a person's match, men squaring up at it for `seconds`,
// and the free kick back.
void squaring_up(Script& s, int seconds)
{
    MatchGlobals& m = match_globals;
    team_records[0].human_count = 1;
    s.enter(FREE_KICK);
    m.return_match_state = FREE_KICK;
    s.enter(FIGHT_PENDING);
    s.ticks(seconds * 62);
    s.enter(FREE_KICK);
}

// A mark at `x` for side 2's man (who attacks +GOAL_LINE_X, no kicking
// skill: a range of 7680), kicked as the set kick and through for a goal.
void set_shot_from(Script& s, int16_t x, bool played_on)
{
    MatchGlobals& m = match_globals;
    PlayerSlot* taker = &team_records[1].slots[5];
    taker->x = x;
    m.awarded_side = 2;
    m.mark_x = x;
    m.mark_y = 0;
    m.controlled_man_a = taker;
    s.enter(MARK);
    m.ball_holder = taker;
    s.enter(MARK_KICK_PENDING);
    if (played_on)
        s.enter(PLAY_ON);
    m.ball_holder = nullptr;
    m.last_kicker = taker;
    ball_state.flight_flags = FLIGHT_MOVING | FLIGHT_KICKED;
    s.enter(PLAY_ON);
    s.enter(GOAL);
}

// A mark of the person's team played on from: his man runs on (the ball
// still his, the rules having heard it), or kicks, the ball gone from him.
void mark_played_on(Script& s, bool runs)
{
    MatchGlobals& m = match_globals;
    PlayerSlot* taker = &team_records[0].slots[5];
    team_records[0].human_count = 1; // side 1
    m.awarded_side = 1;
    m.controlled_man_a = m.ball_holder = taker;
    m.played_on = 0;
    s.enter(MARK);
    s.enter(ADVANTAGE);
    s.ticks(60);
    if (runs)
        m.played_on = 1;
    else
        m.ball_holder = nullptr;
    s.enter(PLAY_ON);
}

// A free kick's taker sent for the ball, which lies `ball_y` straight beyond
// the man on the mark, is pushed back off a man standing in his way for
// `ticks` ticks: every tick, or with one tick in `out_every` out of the man's
// reach. The man he is pushed off is the man on the mark unless
// `off_another` says he is a man standing elsewhere.
struct Hold {
    int ticks = 130;
    int out_every = 0;
    int16_t ball_y = 3000;
    bool off_another = false;
};

void taker_held(Script& s, Hold h)
{
    MatchGlobals& m = match_globals;
    PlayerSlot* taker = &team_records[0].slots[5];
    PlayerSlot* on_mark = &team_records[1].slots[5];
    PlayerSlot* other = &team_records[1].slots[6];
    for (PlayerSlot* p : {on_mark, other}) {
        p->primary_animation = ANIM_STAND;
        p->speed = 0;
    }
    on_mark->x = on_mark->y = 0;
    other->x = 4000;
    other->y = 0;
    const PlayerSlot* in_way = h.off_another ? other : on_mark;
    taker->x = in_way->x;
    taker->y = static_cast<int16_t>(in_way->y - BODY_SPACING);
    taker->primary_animation = ANIM_RUN;
    taker->target_x = in_way->x;
    taker->target_y = h.ball_y;
    taker->separation_side = 3;
    taker->held_back_ticks = 0;
    m.tick_counter_a = 1000;
    taker->held_back_last = 0; // pushed back long ago
    m.controlled_man_a = taker;
    m.controlled_man_b = on_mark;
    m.ball_holder = nullptr;
    m.taker_fetches_ball = 1;
    s.enter(FREE_KICK);
    uint32_t first = 0;
    for (int i = 0; i < h.ticks; ++i) {
        ++m.tick_counter_a;
        if (h.out_every && i % h.out_every == h.out_every - 1) {
            s.tick();
            continue;
        }
        if (!first)
            first = m.tick_counter_a;
        taker->held_back_ticks = static_cast<uint16_t>(m.tick_counter_a - first);
        taker->held_back_last = m.tick_counter_a;
        s.tick();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SituationCourses,
    ::testing::Values(
        Case{"CutInTheLineUp", "line_up_cut_short",
             [](Script& s) {
                 s.enter(PRE_MATCH);
                 match_globals.pending_cut_state = CENTRE_BOUNCE_SETUP;
                 s.tick();
             },
             true},
        Case{"CutInOpenPlay", "line_up_cut_short",
             [](Script& s) {
                 s.enter(PLAY_ON);
                 match_globals.pending_cut_state = BALL_UP_SETUP;
                 s.tick();
             },
             false},
        Case{"TheComputersKickOutAnswered", "person_answers_a_kick_out", [](Script& s) { kick_out_formed(s, false); },
             true},
        Case{"HisOwnKickOut", "person_answers_a_kick_out", [](Script& s) { kick_out_formed(s, true); }, false},
        Case{"SquaringUpGivesTheFreeKickBack", "squaring_up_at_a_free_kick", [](Script& s) { squaring_up(s, 8); },
             true},
        Case{"SquaringUpAtABallUp", "squaring_up_at_a_free_kick",
             [](Script& s) {
                 team_records[0].human_count = 1;
                 s.enter(BALL_UP_SETUP);
                 match_globals.return_match_state = BALL_UP_SETUP;
                 s.enter(FIGHT_PENDING);
                 s.enter(BALL_UP_SETUP);
             },
             false},
        Case{"AGoalFromASetShot", "goal_from_a_set_shot",
             [](Script& s) { set_shot_from(s, static_cast<int16_t>(GOAL_LINE_X - 4000), false); }, true},
        Case{"AGoalFromAMarkOutOfRange", "goal_from_a_set_shot",
             [](Script& s) { set_shot_from(s, static_cast<int16_t>(GOAL_LINE_X - 12000), false); }, false},
        Case{"AGoalAfterPlayingOn", "goal_from_a_set_shot",
             [](Script& s) { set_shot_from(s, static_cast<int16_t>(GOAL_LINE_X - 4000), true); }, false},
        Case{"ABallUpSetUpInTheDark", "ball_up_cut_short",
             [](Script& s) {
                 s.enter(BALL_UP_SETUP);
                 match_globals.pending_cut_state = BALL_UP_READY;
                 s.tick();
                 match_globals.pending_cut_state = -1;
                 s.enter(BALL_UP_READY);
             },
             true},
        Case{"ABallUpInTheLight", "ball_up_cut_short",
             [](Script& s) {
                 s.enter(BALL_UP_SETUP);
                 s.enter(BALL_UP_READY);
             },
             false},
        // His kicker runs out of the square with the ball in the eighth plan.
        Case{"HisKickOutToHimself", "person_kicks_out_to_himself",
             [](Script& s) {
                 MatchGlobals& m = match_globals;
                 team_records[0].human_count = 1;
                 m.awarded_side = 1;
                 m.controlled_man_a = m.ball_holder = &team_records[0].slots[12];
                 s.enter(KICK_OUT_FORMING_PLAN_7);
                 m.controlled_man_a = nullptr;
                 s.enter(PLAY_ON);
             },
             true},
        Case{"TheComputersKickOutToItsKicker", "person_kicks_out_to_himself",
             [](Script& s) {
                 MatchGlobals& m = match_globals;
                 m.awarded_side = 1;
                 m.controlled_man_a = m.ball_holder = &team_records[0].slots[12];
                 s.enter(KICK_OUT_FORMING_PLAN_7);
                 s.enter(PLAY_ON);
             },
             false},
        Case{"HisMarkRunOn", "person_runs_on_from_a_mark", [](Script& s) { mark_played_on(s, true); }, true},
        Case{"HisMarkKickedOffTheLine", "person_runs_on_from_a_mark", [](Script& s) { mark_played_on(s, false); },
             false},
        Case{"HisMarkOnTheLineHeDefends", "person_marks_on_his_own_goal_line",
             [](Script& s) {
                 team_records[0].human_count = 1;
                 match_globals.awarded_side = 1; // defends +GOAL_LINE_X
                 match_globals.mark_x = static_cast<int16_t>(GOAL_LINE_X - 100);
                 s.enter(MARK);
             },
             true},
        Case{"HisMarkOnTheLineHeAttacks", "person_marks_on_his_own_goal_line",
             [](Script& s) {
                 team_records[0].human_count = 1;
                 match_globals.awarded_side = 1;
                 match_globals.mark_x = static_cast<int16_t>(-GOAL_LINE_X + 100);
                 s.enter(MARK);
             },
             false},
        Case{"AFreeKickOnTheBoundaryLine", "free_kick_on_the_boundary_line",
             [](Script& s) {
                 match_globals.free_kick_kind = FREE_KICK_OUT_ON_THE_FULL;
                 match_globals.mark_x = 3000;
                 match_globals.mark_y = boundary_half_width(3000);
                 s.enter(FREE_KICK);
             },
             true},
        Case{"AFreeKickInsideTheGround", "free_kick_on_the_boundary_line",
             [](Script& s) {
                 match_globals.free_kick_kind = FREE_KICK_OUT_ON_THE_FULL;
                 match_globals.mark_x = 3000;
                 match_globals.mark_y = static_cast<int16_t>(boundary_half_width(3000) - 1000);
                 s.enter(FREE_KICK);
             },
             false},
        Case{"TheTakerSentRoundTheManOnTheMark", "taker_goes_round_the_man_on_the_mark",
             [](Script& s) { taker_held(s, {}); }, true},
        Case{"TheTakerHeldATickShortOfIt", "taker_goes_round_the_man_on_the_mark",
             [](Script& s) { taker_held(s, {.ticks = 124}); }, false},
        Case{"TheTakerHeldOffAnotherMan", "taker_goes_round_the_man_on_the_mark",
             [](Script& s) { taker_held(s, {.off_another = true}); }, false},
        Case{"TheBallAtTheShoulderOfTheManOnTheMark", "taker_goes_round_the_man_on_the_mark",
             [](Script& s) { taker_held(s, {.ball_y = BODY_SPACING - 20}); }, false},
        Case{"TheTakerPushedBackEveryTickIsNotHeldByHisGait", "taker_held_by_his_gait_goes_round",
             [](Script& s) { taker_held(s, {}); }, false},
        Case{"TheTakerHeldByHisGait", "taker_held_by_his_gait_goes_round",
             [](Script& s) { taker_held(s, {.out_every = 26}); }, true},
        Case{"TheTakerHeldByHisGaitIsNotPushedBackEveryTick", "taker_goes_round_the_man_on_the_mark",
             [](Script& s) { taker_held(s, {.out_every = 26}); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The squaring-up's line says how long the free kick waited: the kept case
// asks for seconds, not minutes.
TEST(Situations, TheSquaringUpSaysHowLongItHeldTheFreeKick)
{
    Script s;
    squaring_up(s, 8);
    EXPECT_NE(s.said().find("squaring_up_at_a_free_kick seed 9 tick 499 back after 8.0 s"), std::string::npos)
        << s.said();
}

} // namespace
