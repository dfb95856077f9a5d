// matchrun's statistics and gate on kick-outs, watched through the same hook
// the rules announce each change of state by, the match scripted by hand.
#include "matchrun/match_stats.h"

#include "match/ball.h"
#include "match/ground.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "match/two_teams.h"
#include "players/movement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

namespace {

// The script of one match: the defenders (side 1) kick out after a behind.
class Script {
public:
    MatchStats stats;

    Script()
    {
        set_up_two_teams(22);
        ball_state = BallState{};
        stats_start(&stats, 7);
    }
    ~Script() { clear_match_hooks(); }

    PlayerSlot* kicker() { return &team_records[0].slots[12]; }
    PlayerSlot* team_mate() { return &team_records[0].slots[5]; }
    PlayerSlot* opponent() { return &team_records[1].slots[5]; }

    void enter(uint8_t state)
    {
        match_globals.previous_match_state = match_globals.match_state;
        match_globals.match_state = state;
        presentation::service_deferred_remarks();
        tick();
    }
    void tick() { stats_after_tick(now++); }

    // Open play, a behind, and the kick-out set up with the ball in the
    // kicker's hands, then formed.
    void kick_out_formed()
    {
        MatchGlobals& m = match_globals;
        enter(PLAY_ON);
        m.awarded_side = 1;
        m.controlled_man_a = kicker();
        m.ball_holder = kicker();
        m.kick_out_started = 1;
        enter(KICK_OUT_SETUP);
        enter(KICK_OUT_FORMING_PLAN_3);
        enter(KICK_OUT_KICKED_PLAN_3);
    }
    void kick()
    {
        match_globals.ball_holder = nullptr;
        match_globals.last_kicker = kicker();
        ball_state.flight_flags = FLIGHT_MOVING | FLIGHT_KICKED;
        tick();
    }
    // A man leaps at it and it turns off him: no longer a kicked ball.
    void touched()
    {
        ball_state.flight_flags = FLIGHT_MOVING;
        tick();
    }
    void taken_by(PlayerSlot* man)
    {
        match_globals.ball_holder = man;
        match_globals.kick_out_started = 0;
        ball_state.flight_flags = 0;
        tick();
    }
    void free_kick(FreeKickKind kind, int awarded_side)
    {
        MatchGlobals& m = match_globals;
        m.free_kick_kind = kind;
        m.awarded_side = static_cast<int16_t>(awarded_side);
        m.offending_side = static_cast<uint8_t>(3 - awarded_side);
        m.controlled_man_a = nullptr;
        enter(FREE_KICK);
    }
    void finish() { stats_finish(now); }
    // The ticks run: a state entered now comes in the next, as matchrun
    // numbers them.
    int32_t ticks_run() const { return now; }

private:
    int32_t now = 0;
};

// The gate's verdict on kick-outs alone, its lines kept.
bool kick_out_gate(const MatchStats& s, int32_t min_percent, std::string* said)
{
    char* text = nullptr;
    size_t size = 0;
    std::FILE* f = open_memstream(&text, &size);
    const bool holds = stats_gate(f, s, 1 << 30, min_percent, 0);
    std::fclose(f);
    *said = text ? text : "";
    std::free(text);
    return holds;
}

struct KickOutCase {
    const char* name;
    std::function<void(Script&)> play; // from the kick-out formed
    SetPlayEnd end;
    int free_kick_kind; // the kind tallied after the kick, 0 for none
    bool gate_holds;    // with no share of kick-outs asked for
    int taker;          // who first held it once kicked (KickOutTaker), -1 for no count
};

void PrintTo(const KickOutCase& c, std::ostream* os) { *os << c.name; }

class KickOutEnds : public ::testing::TestWithParam<KickOutCase> {};

TEST_P(KickOutEnds, TheEndAndTheGate)
{
    const KickOutCase& c = GetParam();
    Script s;
    s.kick_out_formed();
    c.play(s);
    s.finish();
    for (int e = 0; e < SET_PLAY_ENDS; ++e)
        EXPECT_EQ(s.stats.set_plays[ROW_KICK_OUT][e], e == c.end ? 1 : 0) << "end " << e;
    for (int k = 0; k < FREE_KICK_KINDS; ++k)
        EXPECT_EQ(s.stats.kick_out_free_kicks[0][k], c.free_kick_kind && k == c.free_kick_kind ? 1 : 0) << "kind " << k;
    // By its plan, whichever it was formed in.
    for (int t = 0; t < KICK_OUT_TAKERS; ++t) {
        int32_t n = 0;
        for (int p = 0; p < KICK_OUT_PLANS; ++p)
            n += s.stats.kick_out_takers[0][p][t] + s.stats.kick_out_takers[1][p][t];
        EXPECT_EQ(n, t == c.taker ? 1 : 0) << "taker " << t;
    }
    std::string said;
    EXPECT_EQ(kick_out_gate(s.stats, 0, &said), c.gate_holds) << said;
    if (!c.gate_holds) {
        EXPECT_NE(said.find("the first in seed 7"), std::string::npos) << said;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KickOutEnds,
    ::testing::Values(
        // Touched in flight and taken on the full, the kick-out stood until
        // its time limit gave the other side a free kick: not into play.
        KickOutCase{"TakenOnTheFullThenTooSlow",
                    [](Script& s) {
                        s.kick();
                        s.touched();
                        s.taken_by(s.team_mate());
                        s.tick();
                        s.free_kick(FREE_KICK_TOO_SLOW, 2);
                    },
                    END_FREE_KICK, FREE_KICK_TOO_SLOW, false, TAKEN_BY_KICKING_SIDE},
        KickOutCase{"TakenOnTheFullThenPlayOn",
                    [](Script& s) {
                        s.kick();
                        s.touched();
                        s.taken_by(s.opponent());
                        s.enter(PLAY_ON);
                    },
                    END_INTO_PLAY, 0, true, TAKEN_BY_OPPONENTS},
        KickOutCase{"MarkedFromTheKick",
                    [](Script& s) {
                        s.kick();
                        s.taken_by(s.team_mate());
                        s.enter(MARK);
                    },
                    END_INTO_PLAY, 0, true, TAKEN_BY_KICKING_SIDE},
        KickOutCase{"BouncedIntoPlay",
                    [](Script& s) {
                        s.kick();
                        ball_state.bounce_count = 1;
                        s.enter(PLAY_ON);
                    },
                    END_INTO_PLAY, 0, true, -1},
        KickOutCase{"BouncedThenTaken",
                    [](Script& s) {
                        s.kick();
                        ball_state.bounce_count = 1;
                        s.enter(PLAY_ON);
                        s.taken_by(s.opponent());
                    },
                    END_INTO_PLAY, 0, true, TAKEN_BY_OPPONENTS},
        // Bounced in the field and on out of it with nobody having taken
        // it: the rules' free kick to the other side ends it, after its
        // states were left for open play.
        KickOutCase{"BouncedOnOutUntaken",
                    [](Script& s) {
                        s.kick();
                        ball_state.bounce_count = 1;
                        s.enter(PLAY_ON);
                        s.tick();
                        s.free_kick(FREE_KICK_BOUNCED_OUT, 2);
                    },
                    END_FREE_KICK, FREE_KICK_BOUNCED_OUT, true, STOPPAGE_FIRST},
        KickOutCase{"OutOnTheFull", [](Script& s) {
                        s.kick();
                        s.free_kick(FREE_KICK_OUT_ON_THE_FULL, 2);
                    },
                    END_FREE_KICK, FREE_KICK_OUT_ON_THE_FULL, true, STOPPAGE_FIRST},
        // The other side encroached as it flew: the kicking side's free kick,
        // the kick-out itself in play.
        KickOutCase{"EncroachedOnInFlight", [](Script& s) {
                        s.kick();
                        s.free_kick(FREE_KICK_ENCROACHING, 1);
                    },
                    END_INTO_PLAY, 0, true, STOPPAGE_FIRST},
        // The computer's taker too slow: the kick-out's row does not count
        // it, the gate's line on slow set kicks does.
        KickOutCase{"TooSlowBeforeTheKick", [](Script& s) { s.free_kick(FREE_KICK_TOO_SLOW, 2); }, END_FREE_KICK, 0,
                    false, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// The siren can come a tick after a behind's kick-out is set up: a kick-out
// the period's end came to before its kick does not count against the share
// kicked into play (it had made three of four, under the gate's 90%).
TEST(KickOutGate, AKickOutTheSirenCameToIsNotCounted)
{
    Script s;
    for (int i = 0; i < 3; ++i) {
        s.kick_out_formed();
        s.kick();
        ball_state.bounce_count = 1;
        s.enter(PLAY_ON);
        ball_state.bounce_count = 0;
    }
    match_globals.ball_holder = s.kicker();
    s.enter(KICK_OUT_SETUP);
    s.enter(FULL_TIME);
    s.finish();
    EXPECT_EQ(s.stats.count(ROW_KICK_OUT), 4);
    EXPECT_EQ(s.stats.set_plays[ROW_KICK_OUT][END_INTO_PLAY], 3);
    EXPECT_EQ(s.stats.kick_outs_cut_short[0], 1);
    std::string said;
    EXPECT_TRUE(kick_out_gate(s.stats, 90, &said)) << said;
    // One not kicked for any other reason still counts.
    s.stats.kick_outs_cut_short[0] = 0;
    EXPECT_FALSE(kick_out_gate(s.stats, 90, &said));
    EXPECT_NE(said.find("3 of 4 kick-outs"), std::string::npos) << said;
}

// A mark's taker who plays on and is carried over the goal line with the ball
// he marked scores a behind nobody kicked: counted, and the gate fails on it.
// Kicked, or let go to another man first, it is a behind like any other.
TEST(CarriedBehinds, AMarksTakerCarryingItThroughUnkicked)
{
    struct Case {
        const char* name;
        std::function<void(Script&, PlayerSlot* taker)> before_the_behind;
        int carried;
    } cases[] = {
        {"held", [](Script&, PlayerSlot*) {}, 1},
        {"kicked",
         [](Script& s, PlayerSlot* taker) {
             match_globals.ball_holder = nullptr;
             match_globals.last_kicker = taker;
             ball_state.flight_flags = FLIGHT_MOVING | FLIGHT_KICKED;
             s.tick();
         },
         0},
        {"handed on", [](Script& s, PlayerSlot*) { s.taken_by(s.kicker()); }, 0},
        // Over the line in his kick's last stride, the ball not yet off his
        // boot: a kick, as good as.
        {"kicking", [](Script&, PlayerSlot* taker) { taker->man_flags = MAN_KICKING; }, 0},
    };
    for (const Case& c : cases) {
        Script s;
        MatchGlobals& m = match_globals;
        PlayerSlot* taker = s.team_mate();
        s.enter(PLAY_ON);
        m.controlled_man_a = taker;
        m.ball_holder = taker;
        s.enter(MARK);
        s.tick();
        s.enter(PLAY_ON);
        s.tick();
        c.before_the_behind(s, taker);
        s.enter(BEHIND);
        s.finish();
        EXPECT_EQ(s.stats.set_plays[ROW_MARK][END_PLAYED_ON], 1) << c.name;
        EXPECT_EQ(s.stats.carried_behinds, c.carried) << c.name;
        std::string said;
        EXPECT_EQ(kick_out_gate(s.stats, 0, &said), c.carried == 0) << c.name << ": " << said;
        if (c.carried) {
            EXPECT_NE(said.find("carried on from a mark or free kick with no kick: 1, the first in seed 7"),
                      std::string::npos) << said;
        }
    }
}

// A mark within the taker's kicking range of goal (7680 for a man with no
// kicking skill) is a set shot, and the goal kicked from it a kick at goal
// that scored; out of range the same goal is a mark's, still a kick at goal.
TEST(SetShots, AMarkInRangeIsASetShotAndItsGoalAKickAtGoalThatScored)
{
    struct Case {
        const char* name;
        int16_t mark_x;
        int row;
    } const cases[] = {{"in range", GOAL_LINE_X - 4000, ROW_SET_SHOT}, {"out of range", GOAL_LINE_X - 12000, ROW_MARK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script s;
        MatchGlobals& m = match_globals;
        PlayerSlot* taker = s.opponent(); // side 2: he attacks the goal at +GOAL_LINE_X
        taker->x = c.mark_x;
        taker->y = 0;
        s.enter(PLAY_ON);
        m.awarded_side = 2;
        m.mark_x = c.mark_x;
        m.mark_y = 0;
        m.controlled_man_a = taker;
        s.enter(MARK);
        m.ball_holder = taker;
        s.tick();
        // His kick leaves the boot where he stands and comes down over the line.
        m.ball_holder = nullptr;
        m.last_kicker = taker;
        ball_state.x = taker->x * 65536;
        ball_state.y = 0;
        ball_state.launch_x = taker->x;
        ball_state.launch_y = 0;
        ball_state.landing_x = GOAL_LINE_X + 300;
        ball_state.flight_flags = FLIGHT_MOVING | FLIGHT_KICKED;
        presentation::play_effect(EFFECT_KICK, 0, 0);
        s.tick();
        s.enter(GOAL);
        s.finish();
        EXPECT_EQ(s.stats.count(c.row), 1);
        EXPECT_EQ(s.stats.set_plays[c.row][END_SCORED], 1);
        EXPECT_EQ(s.stats.count(c.row == ROW_MARK ? ROW_SET_SHOT : ROW_MARK), 0);
        EXPECT_EQ(s.stats.shots[SHOT_GOAL], 1);
        EXPECT_EQ(s.stats.goals, 1);
    }
}

// A free kick is counted by its kind whatever its kick: one whose mark lies
// in the taker's range of goal (a 50-metre penalty's, moved 12,800 on) is a
// set shot in the table, and is still counted among the free kicks given
// for encroaching.
TEST(SetShots, AFreeKickInRangeIsStillCountedByItsKind)
{
    struct Case {
        const char* name;
        int16_t mark_x;
        int row;
    } const cases[] = {{"in range", GOAL_LINE_X - 4000, ROW_SET_SHOT},
                       {"out of range", GOAL_LINE_X - 12000,
                        ROW_FREE_KICK_FIRST + int{FREE_KICK_ENCROACHING} - FREE_KICK_KIND_FIRST}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script s;
        MatchGlobals& m = match_globals;
        PlayerSlot* taker = s.opponent(); // side 2: he attacks the goal at +GOAL_LINE_X
        s.enter(PLAY_ON);
        m.mark_x = c.mark_x;
        m.mark_y = 0;
        s.free_kick(FREE_KICK_ENCROACHING, 2);
        m.controlled_man_a = taker;
        m.ball_holder = taker;
        s.tick();
        s.enter(MARK_KICK_PENDING);
        s.finish();
        EXPECT_EQ(s.stats.count(c.row), 1);
        EXPECT_EQ(s.stats.free_kicks_given[FREE_KICK_ENCROACHING], 1);
        for (int k = 0; k < FREE_KICK_KINDS; ++k) {
            if (k != FREE_KICK_ENCROACHING) {
                EXPECT_EQ(s.stats.free_kicks_given[k], 0) << "kind " << k;
            }
        }
    }
}

// A score is put down to the set kick it came of, however long that kick
// flew: a free kick's taker whose ball left his foot over the goal line
// scored from outside whether it scored 11 ticks on (as from his mark on the
// goal line) or seconds later. A kick let go inside the ground did not, nor
// one touched on its way, nor a score off a later kick; but a kick let go
// outside fails the gate whatever came of it. A person's taker who had the
// ball over the goal line, between the behind posts, and kicked it from
// there scored the behind the game gives a ball carried through: it is
// counted apart and passes; the computer's taker there, a person's over the
// boundary wide of the posts, or a goal from over the line, still fail.
TEST(ScoresFromOutside, ASetKickLetGoOverTheLineIsCountedByTheKickThatScored)
{
    struct Case {
        const char* name;
        int16_t launch_x, launch_y;
        int32_t ticks_to_score;
        std::function<void(Script&)> in_flight;
        bool person;       // the taker's team has a person's pad
        uint8_t score;     // GOAL or BEHIND
        int counted;       // as a score from a kick made outside the ground
        int over_the_line; // as a person's taker's behind kicked from over the goal line
        int let_go_outside; // as a set kick let go outside the ground
    };
    const auto nothing = [](Script&) {};
    const Case cases[] = {
        {"over the line, scoring 11 ticks on", GOAL_LINE_X + 760, 0, 11, nothing, false, GOAL, 1, 0, 1},
        {"over the line, scoring 200 ticks on", GOAL_LINE_X + 760, 0, 200, nothing, false, GOAL, 1, 0, 1},
        {"inside the line", GOAL_LINE_X - 300, 0, 11, nothing, false, GOAL, 0, 0, 0},
        {"over the line, touched on its way", GOAL_LINE_X + 760, 0, 11, [](Script& s) { s.touched(); }, false, GOAL,
         0, 0, 1},
        {"over the line, then a team-mate's kick from inside scores", GOAL_LINE_X + 760, 0, 11,
         [](Script& s) {
             match_globals.last_kicker = &team_records[1].slots[6];
             ball_state.x = (GOAL_LINE_X - 2000) * 65536;
             ball_state.launch_x = GOAL_LINE_X - 2000;
             presentation::play_effect(EFFECT_KICK, 0, 0);
             s.tick();
         },
         false, GOAL, 0, 0, 1},
        {"a person's taker over the goal line between the behind posts, a behind", GOAL_LINE_X + 120, 1400, 11,
         nothing, true, BEHIND, 0, 1, 0},
        {"the computer's taker over the goal line between the behind posts, a behind", GOAL_LINE_X + 120, 1400, 11,
         nothing, false, BEHIND, 1, 0, 1},
        {"a person's taker over the goal line, a goal", GOAL_LINE_X + 120, 400, 11, nothing, true, GOAL, 1, 0, 1},
        {"a person's taker over the boundary wide of the behind posts, a behind", GOAL_LINE_X - 400, 4000, 11,
         nothing, true, BEHIND, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script s;
        MatchGlobals& m = match_globals;
        PlayerSlot* taker = s.opponent(); // side 2: he attacks the goal at +GOAL_LINE_X
        taker->team->human_count = c.person ? 1 : 0;
        s.enter(PLAY_ON);
        m.awarded_side = 2;
        m.mark_x = GOAL_LINE_X - 128;
        m.mark_y = 0;
        m.controlled_man_a = taker;
        m.ball_holder = taker;
        s.free_kick(FREE_KICK_PUSH_IN_THE_BACK, 2);
        m.controlled_man_a = taker;
        s.enter(MARK_KICK_PENDING);
        // His run-up's ball leaves his foot at (launch_x, launch_y).
        m.ball_holder = nullptr;
        m.last_kicker = taker;
        ball_state.x = c.launch_x * 65536;
        ball_state.y = c.launch_y * 65536;
        ball_state.launch_x = c.launch_x;
        ball_state.launch_y = c.launch_y;
        ball_state.landing_x = GOAL_LINE_X + 6000;
        ball_state.flight_flags = FLIGHT_MOVING | FLIGHT_KICKED;
        presentation::play_effect(EFFECT_KICK, 0, 0);
        s.tick();
        s.enter(SET_KICK_FLIGHT);
        s.enter(PLAY_ON);
        c.in_flight(s);
        for (int i = 0; i < c.ticks_to_score; ++i)
            s.tick();
        s.enter(c.score);
        s.finish();
        taker->team->human_count = 0;
        EXPECT_EQ(s.stats.scores_kicked_from_outside, c.counted);
        EXPECT_EQ(s.stats.behinds_kicked_from_over_the_line, c.over_the_line);
        EXPECT_EQ(s.stats.set_kicks_let_go_outside, c.let_go_outside);
        std::string said;
        EXPECT_EQ(kick_out_gate(s.stats, 0, &said), c.counted + c.let_go_outside == 0) << said;
        if (c.counted) {
            EXPECT_NE(said.find("scores from a mark's or free kick's taker kicking outside the ground: 1, the first in "
                                "seed 7"),
                      std::string::npos)
                << said;
        }
    }
}

// Every set kick of a mark or free kick let go outside the ground fails the
// gate, whatever comes of it: the taker's kick from the mark going out on
// the full, or a marking man's shot on the run from his mark (the game lets
// him play on with it from the award) taken by a defender behind the goal
// line. Let go inside, by a man who took no mark nor free kick, or by the
// taker once he has played on and run with the ball (open play: over the
// boundary it is out on the full like any man's kick), it does not. A
// person's taker over the goal line between the behind posts kicks the
// game's carried-through behind; if his kick from there comes to anything
// else, it was a set kick let go outside like any other. A person's man run
// on from his mark kicks his set shot on the run while his kick's line goes
// back the way to his mark; a kick off that line the rules take for playing
// on, and it is his kick in open play.
TEST(SetKicksLetGoOutside, EverySetKickLetGoOutsideTheGroundScoredOrNot)
{
    enum Taking { FROM_THE_MARK, SHOT_ON_THE_RUN, NOT_THE_TAKER, AFTER_PLAYING_ON, PERSONS_SET_SHOT_ON_THE_RUN,
                  PERSONS_KICK_PLAYING_ON };
    enum Ending { OUT_ON_THE_FULL, TAKEN_BEHIND_THE_LINE, A_BEHIND };
    struct Case {
        const char* name;
        Taking taking;
        int16_t launch_x, launch_y;
        bool person;
        Ending ending;
        int let_go_outside;
        int over_the_line;
    };
    const Case cases[] = {
        {"his set kick over the boundary, out on the full", FROM_THE_MARK, 0, 16600, false, OUT_ON_THE_FULL, 1, 0},
        {"his set kick inside the boundary, out on the full", FROM_THE_MARK, 0, 16000, false, OUT_ON_THE_FULL, 0, 0},
        {"his shot on the run over the goal line, taken by a defender", SHOT_ON_THE_RUN, GOAL_LINE_X + 300, 800,
         false, TAKEN_BEHIND_THE_LINE, 1, 0},
        {"his shot on the run inside the goal line, taken by a defender", SHOT_ON_THE_RUN, GOAL_LINE_X - 300, 800,
         false, TAKEN_BEHIND_THE_LINE, 0, 0},
        {"a man who took no mark, over the goal line", NOT_THE_TAKER, GOAL_LINE_X + 300, 800, false,
         TAKEN_BEHIND_THE_LINE, 0, 0},
        {"the taker after playing on, over the boundary, out on the full", AFTER_PLAYING_ON, 0, 16600, false,
         OUT_ON_THE_FULL, 0, 0},
        {"a person's taker over the goal line between the behind posts, a behind", FROM_THE_MARK, GOAL_LINE_X + 120,
         1400, true, A_BEHIND, 0, 1},
        {"a person's taker over the goal line between the behind posts, taken by a defender", FROM_THE_MARK,
         GOAL_LINE_X + 120, 1400, true, TAKEN_BEHIND_THE_LINE, 1, 0},
        {"a person's set shot on the run over the goal line, taken by a defender", PERSONS_SET_SHOT_ON_THE_RUN,
         GOAL_LINE_X + 500, 800, true, TAKEN_BEHIND_THE_LINE, 1, 0},
        {"a person's set shot on the run over the boundary, out on the full", PERSONS_SET_SHOT_ON_THE_RUN, 0, 16600,
         true, OUT_ON_THE_FULL, 1, 0},
        {"a person's kick on the run taken for playing on, over the goal line, taken by a defender",
         PERSONS_KICK_PLAYING_ON, GOAL_LINE_X + 500, 800, true, TAKEN_BEHIND_THE_LINE, 0, 0},
        {"a person's kick on the run taken for playing on, over the boundary, out on the full",
         PERSONS_KICK_PLAYING_ON, 0, 16600, true, OUT_ON_THE_FULL, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script s;
        MatchGlobals& m = match_globals;
        PlayerSlot* taker = s.opponent(); // side 2: he attacks the goal at +GOAL_LINE_X
        taker->team->human_count = c.person ? 1 : 0;
        s.enter(PLAY_ON);
        m.awarded_side = 2;
        m.mark_x = GOAL_LINE_X - 1500;
        m.mark_y = 0;
        m.controlled_man_a = taker;
        m.ball_holder = taker;
        s.enter(MARK);
        s.tick();
        if (c.taking == FROM_THE_MARK)
            s.enter(MARK_KICK_PENDING);
        const bool on_the_run = c.taking == PERSONS_SET_SHOT_ON_THE_RUN || c.taking == PERSONS_KICK_PLAYING_ON;
        if (on_the_run) {
            // His stick ran him on from his mark; his press kicks.
            s.enter(ADVANTAGE);
            m.play_on = 1;
            m.set_shot = c.taking == PERSONS_SET_SHOT_ON_THE_RUN;
        }
        if (c.taking == NOT_THE_TAKER || c.taking == AFTER_PLAYING_ON) {
            s.enter(PLAY_ON);
            // He runs on with it, or handballs to a team-mate, who kicks.
            for (int i = 0; i < 120; ++i)
                s.tick();
            if (c.taking == NOT_THE_TAKER)
                m.ball_holder = &team_records[1].slots[6];
            s.tick();
        }
        const int32_t kick_tick = s.ticks_run();
        m.last_kicker = m.ball_holder;
        m.ball_holder = nullptr;
        ball_state.x = c.launch_x * 65536;
        ball_state.y = c.launch_y * 65536;
        ball_state.launch_x = c.launch_x;
        ball_state.launch_y = c.launch_y;
        ball_state.landing_x = GOAL_LINE_X + 3000;
        ball_state.flight_flags = FLIGHT_MOVING | FLIGHT_KICKED;
        presentation::play_effect(EFFECT_KICK, 0, 0);
        s.tick();
        s.enter(c.taking == FROM_THE_MARK || on_the_run ? SET_KICK_FLIGHT : PLAY_ON);
        for (int i = 0; i < 30; ++i)
            s.tick();
        switch (c.ending) {
        case OUT_ON_THE_FULL: s.free_kick(FREE_KICK_OUT_ON_THE_FULL, 1); break;
        case TAKEN_BEHIND_THE_LINE:
            s.enter(PLAY_ON);
            s.taken_by(s.kicker());
            break;
        case A_BEHIND: s.enter(BEHIND); break;
        }
        s.tick();
        s.finish();
        taker->team->human_count = 0;
        m.play_on = 0;
        m.set_shot = 0;
        EXPECT_EQ(s.stats.set_kicks_let_go_outside, c.let_go_outside);
        EXPECT_EQ(s.stats.behinds_kicked_from_over_the_line, c.over_the_line);
        EXPECT_EQ(s.stats.scores_kicked_from_outside, 0);
        std::string said;
        EXPECT_EQ(kick_out_gate(s.stats, 0, &said), c.let_go_outside == 0) << said;
        if (c.let_go_outside) {
            const std::string line = "set kicks of a mark or free kick let go outside the ground: 1, the first in seed 7 "
                                     "at tick " + std::to_string(kick_tick + 1);
            EXPECT_NE(said.find(line), std::string::npos) << said;
        }
    }
}

// The set kick's time limit run out on the computer's taker fails the gate;
// on a person's taker it is his own doing and shows on his row, and another
// free kick against the computer's side is no slow set kick.
TEST(TooSlowComputerTakers, ASlowSetKickOfTheComputersTakerFailsTheGate)
{
    struct Case {
        const char* name;
        FreeKickKind kind;
        bool person; // the slow side has a person's pad
        int counted;
    } const cases[] = {
        {"too slow, the computer's taker", FREE_KICK_TOO_SLOW, false, 1},
        {"too slow, a person's taker", FREE_KICK_TOO_SLOW, true, 0},
        {"holding the ball, the computer's side", FREE_KICK_HOLDING_THE_BALL, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script s;
        MatchGlobals& m = match_globals;
        PlayerSlot* taker = s.team_mate(); // side 1
        taker->team->human_count = c.person ? 1 : 0;
        s.enter(PLAY_ON);
        m.awarded_side = 1;
        m.controlled_man_a = taker;
        m.ball_holder = taker;
        s.enter(MARK);
        s.enter(MARK_KICK_PENDING);
        for (int i = 0; i < 40; ++i)
            s.tick();
        const int32_t award_tick = s.ticks_run() + 1;
        s.free_kick(c.kind, 2);
        s.finish();
        taker->team->human_count = 0;
        EXPECT_EQ(s.stats.too_slow_computer_takers, c.counted);
        std::string said;
        EXPECT_EQ(kick_out_gate(s.stats, 0, &said), c.counted == 0) << said;
        if (c.counted) {
            EXPECT_NE(said.find("free kicks against the computer's taker for a set kick too slow: 1, the first in seed 7 "
                                "at tick " + std::to_string(award_tick)),
                      std::string::npos)
                << said;
        }
    }
}

// Play goes on once a set kick's ball leaves the foot: a free kick paid
// while it flies (a fight by the drop of it) is a stoppage of its own, not
// the first one run on through the flight.
TEST(Stoppages, AFreeKickPaidWhileASetKickFliesIsAStoppageOfItsOwn)
{
    Script s;
    s.enter(PLAY_ON);
    const auto hold = [&](uint8_t state, int ticks) {
        s.enter(state);
        for (int i = 1; i < ticks; ++i)
            s.tick();
    };
    for (int twice = 0; twice < 2; ++twice) {
        hold(FREE_KICK, 100);
        hold(MARK_KICK_PENDING, 50);
        hold(SET_KICK_FLIGHT, 30);
    }
    hold(PLAY_ON, 10);
    s.finish();
    int32_t stoppages = 0;
    for (const int32_t n : s.stats.stoppages)
        stoppages += n;
    EXPECT_EQ(stoppages, 2);
    EXPECT_EQ(s.stats.longest_stoppage, 150);
}

// A person's kick-out in the eighth plan ends as he plays it, running out of
// the goal square with the ball: it is his team's row's, played on, and the
// gate's share of kick-outs kicked is the computer's alone.
TEST(KickOutGate, APersonsKickOutToHimselfIsHisRowsNotTheGates)
{
    Script s;
    MatchGlobals& m = match_globals;
    team_records[0].human_count = 1; // the kicking side's
    s.enter(PLAY_ON);
    m.awarded_side = 1;
    m.controlled_man_a = s.kicker();
    m.ball_holder = s.kicker();
    s.enter(KICK_OUT_SETUP);
    team_records[0].setup_choice = 7;
    s.enter(KICK_OUT_FORMING_PLAN_7);
    s.tick();
    s.enter(PLAY_ON);
    s.finish();
    EXPECT_EQ(s.stats.count(ROW_KICK_OUT), 0);
    EXPECT_EQ(s.stats.set_plays[ROW_KICK_OUT_PERSON][END_PLAYED_ON], 1);
    std::string said;
    EXPECT_TRUE(kick_out_gate(s.stats, 90, &said)) << said;
}

// Kicked out of the ground, on the full or bounced on with nobody taking it,
// a kick-out was kicked all the same: it counts toward the gate's share of
// kick-outs kicked. One too slow to be kicked does not: two in ten take the
// share under 90%.
TEST(KickOutGate, OneKickedOutOfTheGroundWasKicked)
{
    for (const FreeKickKind last_kind : {FREE_KICK_OUT_ON_THE_FULL, FREE_KICK_BOUNCED_OUT, FREE_KICK_TOO_SLOW}) {
        Script s;
        for (int i = 0; i < 8; ++i) {
            s.kick_out_formed();
            s.kick();
            s.taken_by(s.team_mate());
            s.enter(PLAY_ON);
        }
        for (int i = 0; i < 2; ++i) {
            s.kick_out_formed();
            if (last_kind != FREE_KICK_TOO_SLOW)
                s.kick();
            if (last_kind == FREE_KICK_BOUNCED_OUT) {
                ball_state.bounce_count = 1;
                s.enter(PLAY_ON);
                ball_state.bounce_count = 0;
            }
            s.free_kick(last_kind, 2);
        }
        s.finish();
        std::string said;
        EXPECT_EQ(kick_out_gate(s.stats, 90, &said), last_kind != FREE_KICK_TOO_SLOW)
            << "kind " << int(last_kind) << ": " << said;
    }
}

// A holder pressed: standing with two opponents within three metres. A spell
// of 20 s is counted and fails the gate; one that ends sooner, because the
// ball leaves him, he runs on, or an opponent drops off, is not.
TEST(PressedHolder, TwentySecondsStandingWithTwoOpponentsNearFailTheGate)
{
    constexpr int SECOND = 62;
    struct Case {
        const char* name;
        int seconds;             // how long the spell is kept up
        std::function<void(PlayerSlot* holder, PlayerSlot* near)> at_ten_seconds;
        int counted;
    } cases[] = {
        {"twenty seconds", 20, [](PlayerSlot*, PlayerSlot*) {}, 1},
        {"nineteen seconds", 19, [](PlayerSlot*, PlayerSlot*) {}, 0},
        {"tackled", 20, [](PlayerSlot*, PlayerSlot*) { match_globals.ball_holder = nullptr; }, 0},
        {"runs on", 20, [](PlayerSlot* h, PlayerSlot*) { h->x = static_cast<int16_t>(h->x + 300); }, 0},
        {"an opponent drops off", 20, [](PlayerSlot*, PlayerSlot* o) { o->y = 800; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script s;
        for (TeamRecord& t : team_records)
            for (PlayerSlot& m : t.slots) {
                m.x = -20000;
                m.y = static_cast<int16_t>(300 * m.number);
            }
        PlayerSlot* holder = s.team_mate();
        PlayerSlot* near[2] = {&team_records[1].slots[3], &team_records[1].slots[4]};
        holder->x = holder->y = 0;
        near[0]->x = 400;
        near[0]->y = 0;
        near[1]->x = -300;
        near[1]->y = 300;
        s.enter(PLAY_ON);
        match_globals.ball_holder = holder;
        for (int t = 0; t < c.seconds * SECOND; ++t) {
            if (t == 10 * SECOND)
                c.at_ten_seconds(holder, near[1]);
            s.tick();
        }
        match_globals.ball_holder = nullptr;
        s.tick();
        s.finish();
        EXPECT_EQ(s.stats.pressed_holder_spells, c.counted);
        std::string said;
        EXPECT_EQ(kick_out_gate(s.stats, 0, &said), c.counted == 0) << said;
    }
}

// A soak adds its matches: the kinds, the first seed of each, the cut-short,
// the plans' ends, the carried behinds and those kicked from over the line,
// the kicks let go outside and the slow set kicks, each with its first
// match's tick.
TEST(KickOutGate, TheSumKeepsTheFirstSeedOfEachKind)
{
    MatchStats total, a, b;
    a.kick_out_free_kicks[0][FREE_KICK_OUT_ON_THE_FULL] = 1;
    a.kick_out_free_kick_seed[0][FREE_KICK_OUT_ON_THE_FULL] = 11;
    b.kick_out_free_kicks[0][FREE_KICK_OUT_ON_THE_FULL] = 2;
    b.kick_out_free_kick_seed[0][FREE_KICK_OUT_ON_THE_FULL] = 12;
    b.kick_out_free_kicks[0][FREE_KICK_TOO_SLOW] = 1;
    b.kick_out_free_kick_seed[0][FREE_KICK_TOO_SLOW] = 12;
    b.kick_outs_cut_short[0] = 1;
    b.carried_behinds = 2;
    b.carried_behind_seed = 12;
    a.behinds_kicked_from_over_the_line = 1;
    a.free_kicks_given[FREE_KICK_ENCROACHING] = 1;
    b.free_kicks_given[FREE_KICK_ENCROACHING] = 2;
    b.behinds_kicked_from_over_the_line = 2;
    b.set_kicks_let_go_outside = 2;
    b.let_go_outside_seed = 12;
    b.let_go_outside_tick = 900;
    a.too_slow_computer_takers = 1;
    a.too_slow_computer_seed = 11;
    a.too_slow_computer_tick = 500;
    b.too_slow_computer_takers = 1;
    b.too_slow_computer_seed = 12;
    b.too_slow_computer_tick = 400;
    a.kick_out_plans[6][END_FREE_KICK] = 1;
    b.kick_out_plans[6][END_FREE_KICK] = 1;
    total.add(a);
    total.add(b);
    EXPECT_EQ(total.carried_behinds, 2);
    EXPECT_EQ(total.carried_behind_seed, 12u) << "the first match with one, not the first match";
    EXPECT_EQ(total.behinds_kicked_from_over_the_line, 3);
    EXPECT_EQ(total.free_kicks_given[FREE_KICK_ENCROACHING], 3);
    EXPECT_EQ(total.set_kicks_let_go_outside, 2);
    EXPECT_EQ(total.let_go_outside_seed, 12u);
    EXPECT_EQ(total.let_go_outside_tick, 900);
    EXPECT_EQ(total.too_slow_computer_takers, 2);
    EXPECT_EQ(total.too_slow_computer_seed, 11u);
    EXPECT_EQ(total.too_slow_computer_tick, 500) << "the first match's tick, not the earliest";
    EXPECT_EQ(total.kick_out_plans[6][END_FREE_KICK], 2);
    EXPECT_EQ(total.kick_out_free_kicks[0][FREE_KICK_OUT_ON_THE_FULL], 3);
    EXPECT_EQ(total.kick_out_free_kick_seed[0][FREE_KICK_OUT_ON_THE_FULL], 11u);
    EXPECT_EQ(total.kick_out_free_kicks[0][FREE_KICK_TOO_SLOW], 1);
    EXPECT_EQ(total.kick_out_free_kick_seed[0][FREE_KICK_TOO_SLOW], 12u);
    EXPECT_EQ(total.kick_outs_cut_short[0], 1);
}

} // namespace
