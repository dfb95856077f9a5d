#include "team_ai_fixture.h"
#include "match/match_flow.h"

#include "match/ball.h"
#include "match/banners.h"
#include "match/game_maths.h"
#include "match/ground.h"
#include "match/kick_out_positions.h"
#include "match/match_hooks.h"
#include "platform/controllers.h"
#include "players/behaviour_handlers.h"
#include "players/contact_planners.h"
#include "players/contest_groups.h"
#include "players/man_queries.h"
#include "players/movement.h"
#include "players/occupancy.h"
#include "players/team_ai.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST_F(TeamAi, PhaseRowsByState)
{
    const struct {
        int32_t state, row;
    } want[] = {
        {PLAY_ON, 0},                   {GOAL_B, 0},                    {IDLE_27, 0},
        {NO_MATCH_STATE, 5},            {IDLE_7, 6},                    {MARK_KICK_PENDING, 6},
        {MARK, 7},                      {IDLE_56, 7},                   {FIGHT, 10},
        {CENTRE_BOUNCE_READY, 11},      {BALL_UP_READY, 11},            {BOUNCE_SIREN, 12},
        {BOUNCE_IN_AIR, 13},            {THROW_IN_READY, 14},           {BALL_UP_IN_AIR, 15},
        {THROW_IN_IN_AIR, 16},          {KICK_OUT_SETUP, 18},           {KICK_OUT_FORMING_PLAN_1, 19},
        {KICK_OUT_FORMING_PLAN_7, 33},  {CAPTAINS_MEET, 34},            {COIN_TOSS, 35},
        // Outside the machine's states: row 5.
        {-1, 5}, {LAST_MATCH_STATE + 1, 5}, {FOLLOW_FIRST_MAN, 5},
    };
    for (const auto& w : want) EXPECT_EQ(phase_row(w.state), w.row) << match_state_name(w.state) << " " << w.state;
}

TEST_F(TeamAi, AGroupIsFlaggedOneTickAndDecidedFromTheNext)
{
    match_globals.match_state = PLAY_ON;
    PlayerSlot* m = man(0, 3);
    pad.men[0] = m;
    m->contest_group = &pad;
    team_ai_tick();
    EXPECT_NE(m->man_flags & MAN_IN_CONTEST, 0);
    // Now decided: the stick runs him (row 3 in open play, no holder).
    press(0, 8);
    team_ai_tick();
    EXPECT_EQ(m->action, ACT_RUN_TO_SPOT);
    EXPECT_GT(m->target_x, m->x);
}

TEST_F(TeamAi, WithTheHolderInTheGroupOnlyHeIsDecided)
{
    match_globals.match_state = PLAY_ON;
    PlayerSlot* a = man(0, 3);
    PlayerSlot* h = man(0, 4);
    pad.men[0] = a;
    pad.men[1] = h;
    a->contest_group = h->contest_group = &pad;
    a->man_flags |= MAN_IN_CONTEST;
    h->man_flags |= MAN_IN_CONTEST;
    match_globals.ball_holder = h;
    a->action = IDLE_ACTION;
    press(0, 1);
    team_ai_tick();
    EXPECT_EQ(pad.men[0], h) << "the holder is swapped into slot 0";
    EXPECT_EQ(a->action, IDLE_ACTION) << "his mate gets nothing this tick";
    EXPECT_EQ(h->action, ACT_RUN_TO_SPOT);
}

TEST_F(TeamAi, KickOutMembersTakeTheLooseBallRowOnceTheBallFlies)
{
    PlayerSlot* m = man(0, 6);
    drive(m);
    match_globals.match_state = KICK_OUT_KICKED_PLAN_1; // row 20
    match_globals.ball_holder = nullptr;
    ball_state.flight_flags = 0;
    ball_state.bounce_count = 0;
    // Row 20 has no slot-0 steering of its own: a held stick does nothing.
    press(0, 8);
    m->action = IDLE_ACTION;
    decide_man_behaviour(m, 0, 0);
    EXPECT_EQ(m->action, IDLE_ACTION);
    // In flight: row 3, whose stick runs him, and with the stick let go
    // stands him where he is, as in open play (a lead of his own, or the
    // landing he was sent to, is left).
    ball_state.flight_flags = FLIGHT_MOVING;
    decide_man_behaviour(m, 0, 0);
    EXPECT_EQ(m->action, ACT_RUN_TO_SPOT);
    for (const uint8_t state : {KICK_OUT_KICKED_PLAN_1, KICK_OUT_KICKED_PLAN_6, PLAY_ON}) {
        match_globals.match_state = state;
        m->action = ACT_MEET_BALL;
        m->x = 1000;
        m->target_x = 9000;
        idle();
        decide_man_behaviour(m, 0, 0);
        EXPECT_EQ(m->action, ACT_STAND) << int(state);
        EXPECT_EQ(m->target_x, 1000) << int(state);
    }
}

// Every group is steered by its row, a person's or not. A group without a
// device has no stick: read as one let go, it stood its men where they were
// for as long as they were in it. They leave it instead, to be ordered as
// the computer's men are, while a person's man with his stick let go stands.
TEST_F(TeamAi, AGroupWithoutADeviceLeavesItsMenToTheComputer)
{
    MatchGlobals& g = match_globals;
    ContestGroup& none = controllers[7]; // no device
    ball_state.x = -20000 << 16;         // far from the men
    const struct {
        const char* what;
        uint8_t state;
        bool holds;
    } cases[] = {
        {"a loose ball", PLAY_ON, false},          // row 3
        {"the ball in his hands", PLAY_ON, true},  // row 0
        {"a bounce in the air", BOUNCE_IN_AIR, false}, // row 13
        {"a fight", FIGHT, false},                 // row 10
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g.match_state = c.state;
        PlayerSlot* m = man(0, 9);
        PlayerSlot* mate = man(0, 10);
        for (ContestGroup* group : {&none, &pad}) {
            const bool person = group == &pad;
            SCOPED_TRACE(person ? "a person's group" : "a group without a device");
            g.ball_holder = c.holds ? m : nullptr;
            for (PlayerSlot* p : {m, mate}) {
                p->x = static_cast<int16_t>(p == m ? 1000 : 1500);
                p->y = 0;
                p->action = ACT_RUN_TO_SPOT;
                p->target_x = 5000;
                p->target_y = 0;
                p->contest_group = group;
                p->man_flags = MAN_IN_CONTEST;
            }
            group->men[0] = m;
            group->men[1] = mate;
            idle();
            decide_man_behaviour(m, c.holds, 0);
            if (person) {
                EXPECT_EQ(m->action, ACT_STAND) << "the stick let go stands him";
                EXPECT_EQ(m->target_x, m->x);
                EXPECT_EQ(m->contest_group, &pad);
            } else {
                EXPECT_EQ(m->target_x, 5000) << "not stood where he is";
                for (PlayerSlot* p : {m, mate}) {
                    EXPECT_EQ(p->contest_group, nullptr);
                    EXPECT_EQ(p->man_flags & MAN_IN_CONTEST, 0) << "free for the computer's orders";
                }
                EXPECT_EQ(none.men[0], nullptr);
                EXPECT_EQ(none.men[1], nullptr);
            }
            contest_clear(group);
        }
    }
}

TEST_F(TeamAi, AHumanTakesASetKickThroughTheThreePressMeter)
{
    MatchGlobals& g = match_globals;
    PlayerSlot* k = man(0, 5);
    k->x = 0;
    k->y = 0;
    drive(k);
    g.match_state = MARK_KICK_PENDING; // row 6: the set kick
    g.controlled_man_a = k;
    g.last_kicker = k;
    give_ball_action(ACT_SET_SHOT, 0);
    ASSERT_EQ(k->set_action, ACT_SET_SHOT);
    press(1); // first press: the meter runs
    decide_man_behaviour(k, 0, 1);
    EXPECT_EQ(g.meter_phase, 1);
    idle();
    for (int i = 0; i < 20; ++i) decide_man_behaviour(k, 0, 1);
    const int32_t risen = g.meter_value;
    EXPECT_GT(risen, 0);
    press(1); // second press: the strength is kept
    decide_man_behaviour(k, 0, 1);
    EXPECT_EQ(g.meter_phase, -2);
    EXPECT_EQ(g.meter_stored, g.meter_value);
    idle();
    // The meter runs back down twice as fast and the kick goes at zero.
    for (int i = 0; i < 200 && g.meter_phase != 0; ++i) decide_man_behaviour(k, 0, 1);
    EXPECT_EQ(g.meter_phase, 0);
    EXPECT_EQ(k->action, ACT_SET_SHOT);
    EXPECT_EQ(k->action_arg, 36);
    EXPECT_GT(k->target_x * k->target_x + k->target_y * k->target_y, 1792 * 1792 - 4096);
}

// A human's kick from his mark is a set kick while it goes along the line
// over the mark (or he has not left the stand point); off that line he has
// played on and the man on the mark comes off it.
TEST_F(TeamAi, AKickFromTheMarkPlaysOnOnlyOffTheLineOverTheMark)
{
    MatchGlobals& g = match_globals;
    struct Case {
        uint8_t facing;
        int32_t set_shot, play_on;
    } cases[] = {{192, 1, 0}, {0, 0, 1}}; // over the mark toward his goal; square across the ground
    team_records[0].disposal_mode = 1;       // kicks into space where he faces
    for (const Case& c : cases) {
        g.match_state = MARK;
        g.set_shot = g.play_on = 0;
        g.mark_x = 0;
        g.mark_y = 0;
        PlayerSlot* k = man(0, 5); // side 1: attacks -x, run-up behind the mark at +x
        k->x = 1792;
        k->y = 0;
        k->facing = c.facing;
        k->mark_spot_x = 6000; // well away from where he stood
        k->mark_spot_y = 0;
        k->action = ACT_STAND;
        g.ball_holder = k;
        kick_or_pass(k);
        EXPECT_EQ(k->action, ACT_KICK) << int(c.facing);
        EXPECT_EQ(g.set_shot, c.set_shot) << int(c.facing);
        EXPECT_EQ(g.play_on, c.play_on) << int(c.facing);
        EXPECT_EQ(g.match_state, ADVANTAGE);
    }
}

// A person's man holding his mark outside the ground (caught over the line,
// or carried there), or on its edge (a catch carried to it stops there),
// has neither kick nor play-on: the ball would leave his foot out of the
// ground. A metre and a half in, Z kicks and the stick plays on.
TEST_F(TeamAi, AtHisMarkOutsideTheGroundHisKeysWaitTillHeIsIn)
{
    MatchGlobals& g = match_globals;
    struct Case {
        const char* where;
        int16_t x, y;
        bool his_keys;
    } const cases[] = {
        {"inside the ground", -20000, 1300, true},
        {"over the goal line", -25000, 1300, false},
        {"over the flank boundary", -9000, -16200, false},
        {"on the edge by the pocket", 20629, 8905, false},
        {"two metres in from there", 20200, 8500, true},
    };
    for (const Case& c : cases)
        for (const uint32_t key : {1u, 0u}) { // Z; the stick
            SCOPED_TRACE(std::string(c.where) + (key ? ", Z" : ", the stick"));
            SetUp();
            team_records[0].disposal_mode = 1; // kicks into space where he faces
            PlayerSlot* k = man(0, 5);
            k->x = k->target_x = c.x;
            k->y = k->target_y = c.y;
            k->facing = 64;
            drive(k);
            g.match_state = MARK;
            g.mark_x = c.x;
            g.mark_y = c.y;
            g.controlled_man_a = k;
            give_ball_to(k);
            g.match_state = MARK;
            g.play_on = 0;
            k->action = ACT_STAND;
            press(key, key ? 0 : 8);
            decide_man_behaviour(k, 1, 0);
            EXPECT_EQ(g.match_state, c.his_keys ? ADVANTAGE : MARK);
            EXPECT_EQ(k->action == ACT_KICK, c.his_keys && key);
        }
}

// With nobody to kick or handball to, a team whose disposals are the rated
// ones only (every team's in this edition) does nothing on Z or X: at his
// mark (which the stick plays on from, and X handballs from) and held in a
// tackle (the holding-the-ball rule follows) as in open play. A team of the
// unrated disposals kicks 6400, or handballs 640, ahead of him.
TEST_F(TeamAi, WithNobodyToDisposeToOnlyTheUnratedDisposalsGoAhead)
{
    MatchGlobals& g = match_globals;
    const struct Case {
        const char* what;
        void (*button)(PlayerSlot*);
        uint8_t state;
        bool held;
        uint8_t disposal_mode;
        uint16_t want_action; // IDLE_ACTION: left as it was
        int32_t ahead;
    } cases[] = {
        {"Z at his mark", kick_or_pass, MARK, false, 0, IDLE_ACTION, 0},
        {"Z in open play", kick_or_pass, PLAY_ON, false, 0, IDLE_ACTION, 0},
        {"X held in a tackle", handball_to_man, PLAY_ON, true, 0, IDLE_ACTION, 0},
        {"X running free", handball_to_man, PLAY_ON, false, 0, IDLE_ACTION, 0},
        {"Z at his mark, unrated", kick_or_pass, MARK, false, 1, ACT_KICK, 6400},
        {"X held in a tackle, unrated", handball_to_man, PLAY_ON, true, 1, ACT_HANDBALL, 640},
    };
    ASSERT_EQ(team_records[0].disposal_mode, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.match_state = c.state;
        g.mark_x = 3000;
        g.mark_y = 0;
        team_records[0].disposal_mode = c.disposal_mode;
        // His team-mates all stand at the centre: too near for a kick, too
        // far for a handball.
        PlayerSlot* h = man(0, 5);
        h->x = 3000;
        h->y = 0;
        h->facing = 192; // toward the goal he attacks, at -x
        h->mark_spot_x = h->x;
        h->mark_spot_y = h->y;
        h->velocity_x = h->velocity_y = 0;
        h->man_flags = c.held ? MAN_BUSY : 0;
        h->man_flags2 = c.held ? MAN2_HELD_TACKLED : 0;
        h->action = IDLE_ACTION;
        g.ball_holder = h;
        c.button(h);
        EXPECT_EQ(h->action, c.want_action);
        if (c.ahead) {
            EXPECT_EQ(h->target_man, nullptr);
            EXPECT_EQ(h->target_x, 3000 - c.ahead);
            EXPECT_EQ(h->target_y, 0);
        }
        EXPECT_EQ(g.match_state, c.state == MARK && c.ahead ? uint8_t{ADVANTAGE} : c.state);
    }
    team_records[0].disposal_mode = 0;
}

// The kicker lines up behind the mark and kicks over it: a kick along the
// line to the mark is the set kick, one well off it after he has left his
// stand point plays on (and the man on the mark gives up his stand).
TEST_F(TeamAi, ASetKickOffTheLineThroughTheMarkPlaysOn)
{
    MatchGlobals& g = match_globals;
    PlayerSlot* k = man(0, 5);
    k->side = 2;
    struct Case {
        const char* what;
        uint8_t aim;      // the meter's aim; the mark lies at 64 from him
        int16_t stand_x;  // where he stood; he is at x 0
        int want_play_on;
    };
    const Case cases[] = {
        {"over the mark", 64, -1000, 0},
        {"within the line's slack", 64 + 32, -1000, 0},
        {"square of the line", 0, -1000, 1},
        {"back the way he came", 192, -1000, 1},
        {"off the line from his stand point", 0, -300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.match_state = MARK_KICK_PENDING;
        g.mark_x = 1792;
        g.mark_y = 0;
        k->x = 0;
        k->y = 0;
        k->mark_spot_x = c.stand_x;
        k->mark_spot_y = 0;
        g.disposal_target = nullptr;
        g.play_on = 0;
        g.meter_phase = -2;
        g.meter_stored = 6000;
        g.meter_value = 0;
        g.meter_max = 12000;
        g.meter_aim_angle = c.aim;
        g.meter_aim_error = 0;
        take_set_kick(k, 36);
        EXPECT_EQ(g.play_on, c.want_play_on);
    }
}

// A set kick at a point (no team-mate's lead taken) goes at the point the
// meter sends it to; one beyond the boundary is brought onto the line, on
// the side it went out, so that his run-up at it keeps him in the ground.
TEST_F(TeamAi, ASetKickAtAPointOverTheBoundaryGoesAtTheLine)
{
    MatchGlobals& g = match_globals;
    PlayerSlot* k = man(0, 5);
    k->side = 2;
    struct Case {
        const char* what;
        int16_t x, y; // where he stands, by the boundary
        uint8_t aim;
        bool over;    // whether the meter's point lies over the line
    } const cases[] = {
        {"along the side boundary, out", -3217, -16159, 96, true},
        {"along the other side boundary, out", 3217, 16159, 224, true},
        {"into the ground", -3217, -16159, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.match_state = MARK_KICK_PENDING;
        g.mark_x = c.x;
        g.mark_y = c.y;
        k->x = k->mark_spot_x = c.x;
        k->y = k->mark_spot_y = c.y;
        g.disposal_target = nullptr;
        g.meter_phase = -2;
        g.meter_stored = 6000;
        g.meter_value = 0;
        g.meter_max = 12000;
        g.meter_aim_angle = c.aim;
        g.meter_aim_error = 0;
        take_set_kick(k, 36);
        const int16_t px = clamp16(c.x + fixed_sin(c.aim, 6000 + 1792));
        const int16_t py = clamp16(c.y + fixed_cos(c.aim, 6000 + 1792));
        ASSERT_EQ(!in_field(px, py), c.over);
        int16_t edge_x = px, edge_y = py;
        clamp_to_field(&edge_x, &edge_y);
        EXPECT_EQ(k->target_x, edge_x);
        EXPECT_EQ(k->target_y, edge_y);
    }
}

// A set kick struck well at the team-mate he chose goes to him; one who has
// led on over the boundary since is no target, and the kick goes at the
// meter's point, brought onto the line: run at him, the taker's run-up
// leaves the ground before the ball leaves his foot.
TEST_F(TeamAi, ASetKickToATeamMateOverTheBoundaryGoesAtTheLine)
{
    MatchGlobals& g = match_globals;
    PlayerSlot* k = man(0, 5);
    PlayerSlot* mate = man(0, 7);
    k->side = mate->side = 2;
    const int16_t x = -10105, y = -14700; // by the flank boundary, inside it
    const uint8_t aim = 70;               // along it
    struct Case {
        const char* what;
        int16_t mate_x, mate_y;
        bool his;
    } const cases[] = {
        {"inside the ground", -7800, -14900, true},
        {"led on over the line", -7495, -15723, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.match_state = MARK_KICK_PENDING;
        g.mark_x = x;
        g.mark_y = y;
        k->x = k->mark_spot_x = x;
        k->y = k->mark_spot_y = y;
        mate->x = c.mate_x;
        mate->y = c.mate_y;
        g.disposal_target = mate;
        g.meter_phase = -2;
        g.meter_stored = g.meter_ideal = 2400;
        g.meter_value = 0;
        g.meter_max = 12000;
        g.meter_aim_angle = aim;
        g.meter_aim_error = 0;
        take_set_kick(k, 36);
        if (c.his) {
            EXPECT_EQ(k->target_man, mate);
            EXPECT_EQ(k->target_x, c.mate_x);
            continue;
        }
        EXPECT_EQ(k->target_man, nullptr);
        int16_t px = clamp16(x + fixed_sin(aim, 2400 + 1792)), py = clamp16(y + fixed_cos(aim, 2400 + 1792));
        clamp_to_field(&px, &py);
        EXPECT_EQ(k->target_x, px);
        EXPECT_EQ(k->target_y, py);
    }
}

TEST_F(TeamAi, OverlayChoicesStepAndWrap)
{
    MatchGlobals& g = match_globals;
    PlayerSlot* m = man(0, 2);
    drive(m);
    TeamRecord& t = team_records[0];
    // Bounce options, once their prompt has shown: up past 8 wraps to 0,
    // down below 0 to 8.
    g.match_state = BOUNCE_SIREN;
    g.prompt_shown = TEXT_CHOOSE_OPTION;
    t.option_choice = 8;
    press(0, 1);
    decide_man_behaviour(m, 0, 0);
    EXPECT_EQ(t.option_choice, 0);
    press(0, 2);
    decide_man_behaviour(m, 0, 0);
    EXPECT_EQ(t.option_choice, 8);
    // A step shows the new option's diagram from nothing; a press confirms
    // only while the option is shown whole, and one before does nothing,
    // not even once it is.
    t.overlay.diagram_growth = 99;
    press(0, 1);
    decide_man_behaviour(m, 0, 0);
    EXPECT_EQ(t.overlay.diagram_growth, 0);
    for (const int32_t shown : {0, OVERLAY_SHOWN - 11, OVERLAY_SHOWN}) {
        t.overlay.diagram_growth = shown;
        press(ACTION_2);
        decide_man_behaviour(m, 0, 0);
        EXPECT_EQ(t.option_chosen, shown == OVERLAY_SHOWN ? 1 : 0) << "diagram at " << shown;
        t.option_chosen = 0;
    }
    EXPECT_EQ(t.option_choice, 0);
    // No option yet (none shown): a press does nothing, whole or not.
    t.option_choice = 255;
    t.overlay.diagram_growth = OVERLAY_SHOWN;
    press(ACTION_2);
    decide_man_behaviour(m, 0, 0);
    EXPECT_EQ(t.option_chosen, 0);
    // On a screen whose prompt has not come up a press neither steps nor
    // takes; once it has, both.
    match_hooks.hud.prompt_shows = [](uint16_t) { return int32_t{0}; };
    g.prompt_shown = 0;
    t.option_choice = 3;
    t.overlay.diagram_growth = OVERLAY_SHOWN;
    press(0, 1);
    decide_man_behaviour(m, 0, 0);
    EXPECT_EQ(t.option_choice, 3) << "no prompt yet: the step does nothing";
    press(ACTION_2);
    decide_man_behaviour(m, 0, 0);
    EXPECT_EQ(t.option_chosen, 0) << "no prompt yet: the button does nothing";
    g.prompt_shown = TEXT_CHOOSE_OPTION;
    press(ACTION_2);
    decide_man_behaviour(m, 0, 0);
    EXPECT_EQ(t.option_chosen, 1) << "its prompt has shown";
    t.option_chosen = 0;
    match_hooks.hud.prompt_shows = nullptr;
    // Kick-out formations: +x past 7 to 0, -x below 0 to 7; the plan is handed out.
    g.match_state = KICK_OUT_SETUP;
    ready_to_kick_out(m);
    t.setup_choice = 7;
    press(0, 8);
    decide_man_behaviour(m, 1, 0);
    EXPECT_EQ(t.setup_choice, 0);
    press(0, 4);
    decide_man_behaviour(m, 1, 0);
    EXPECT_EQ(t.setup_choice, 7);
    // Confirming: any button of row 18.
    press(1);
    decide_man_behaviour(m, 1, 0);
    EXPECT_EQ(t.setup_chosen, 1);
    // The throw-in choice steps its zone with the stick, and a press takes
    // the zone it stands on.
    g.match_state = THROW_IN_READY; // row 14
    t.setup_chosen = 0;
    t.overlay.step = 0;
    t.overlay.ring_angle = 40;
    press(0, 2);
    decide_man_behaviour(m, 0, 0);
    EXPECT_EQ(t.overlay.step, -1);
    EXPECT_EQ(t.overlay.ring_angle, 0);
    // Pressed while the zone still changes, the press takes the zone it
    // changes to.
    for (const auto& [step, taken] : {std::pair{0, 3}, std::pair{-1, 2}, std::pair{1, 0}}) {
        t.setup_chosen = 0;
        t.overlay.selection = 3;
        t.overlay.step = step;
        press(ACTION_2);
        decide_man_behaviour(m, 0, 0);
        EXPECT_EQ(t.setup_chosen, 1);
        EXPECT_EQ(t.setup_choice, taken) << "step " << step;
    }
}

// A kick-out plan is chosen in the team's turn and once its row of plans
// stands: the kicking team's first, but the computer's kicking team waits
// for a person's plan against it. A press before the row stands is refused
// and blinks; a plan taken blinks too.
TEST_F(TeamAi, AKickOutPlanIsTakenInItsTurnOnceItsRowStands)
{
    MatchGlobals& g = match_globals;
    static int32_t row_stands[2];
    static int blinks;
    match_hooks.overlay.kick_out_rows_ready = [](int32_t kicking) { return row_stands[kicking ? 0 : 1]; };
    match_hooks.overlay.start_kick_out_blink = [] { ++blinks; };
    TeamRecord& home = team_records[0];
    TeamRecord& away = team_records[1];
    PlayerSlot* kicker = man(1, 0);
    PlayerSlot* his = man(0, 2); // the person's man, defending
    drive(his);
    g.match_state = KICK_OUT_SETUP;
    const struct Case {
        const char* what;
        int32_t away_persons, away_chosen, his_row_stands;
        int32_t taken, blinked;
    } cases[] = {
        {"against the computer, his row standing", 0, 0, 1, 1, 1},
        {"against the computer, before his row stands", 0, 0, 0, 0, 1},
        {"against a person still choosing", 1, 0, 1, 0, 0},
        {"against a person who has chosen", 1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ready_to_kick_out(kicker);
        away.human_count = c.away_persons;
        away.setup_chosen = c.away_chosen;
        home.setup_chosen = 0;
        home.setup_choice = 0;
        row_stands[0] = 1;
        row_stands[1] = c.his_row_stands;
        blinks = 0;
        press(0, 8);
        decide_man_behaviour(his, 0, 0);
        EXPECT_EQ(home.setup_choice, c.taken) << "the step along his row";
        press(ACTION_2);
        decide_man_behaviour(his, 0, 0);
        EXPECT_EQ(home.setup_chosen, c.taken);
        EXPECT_EQ(blinks > 0, c.blinked != 0);
        if (c.taken) {
            press(0, 8);
            decide_man_behaviour(his, 0, 0);
            EXPECT_EQ(home.setup_choice, 1) << "chosen, his row stays";
        }
    }
    clear_match_hooks();
}

// A person taking his plan against the other side's kick-out puts on the
// mark the man of his team whose place lies nearest the goal he attacks: the
// man the behind put there, at either end. Read from the fixed table his team
// started from, after the ends changed it named a man at the far end of the
// ground, and the man left standing by the kicker, facing him as the person's
// idle stick kept him, was given away for encroaching on that very press.
TEST_F(TeamAi, APersonsPlanAgainstAKickOutKeepsTheManTheBehindPutOnTheMark)
{
    MatchGlobals& g = match_globals;
    match_hooks.overlay.kick_out_rows_ready = [](int32_t) { return 1; };
    TeamRecord& home = team_records[0];
    TeamRecord& away = team_records[1];
    for (const bool ends_changed : {false, true}) {
        SCOPED_TRACE(ends_changed ? "after the ends changed" : "at the ends the teams started");
        if (ends_changed)
            for (TeamRecord& t : team_records) {
                t.side = static_cast<uint8_t>(3 - t.side);
                for (PlayerSlot& m : t.slots) m.side = t.side;
                // The line-up turns the team's places round for the other end.
                for (FormationSpot& s : formation_tables[t.team_number].spot) s = {-s.x, -s.y};
            }
        for (TeamRecord& t : team_records) t.formation_spots = &formation_tables[t.team_number];
        // The away team's behind: the home team (the person's) scored it.
        g.match_state = BEHIND;
        g.awarded_side = away.side;
        g.controlled_man_b = nullptr;
        g.period_clock = 5000;
        handle_behind();
        PlayerSlot* on_mark = g.controlled_man_b;
        ASSERT_NE(on_mark, nullptr);
        ASSERT_EQ(on_mark->team, &home);
        g.match_state = KICK_OUT_SETUP;
        ready_to_kick_out(man(1, 5));
        drive(on_mark);
        home.setup_chosen = 0;
        home.setup_choice = 1;
        away.setup_chosen = 1;
        press(ACTION_2);
        decide_man_behaviour(on_mark, 0, 0);
        ASSERT_EQ(home.setup_chosen, 1) << "his plan taken";
        EXPECT_EQ(g.controlled_man_b, on_mark);
        on_mark->contest_group = nullptr;
        on_mark->man_flags = 0;
    }
    clear_match_hooks();
}

// At a centre bounce (and a ball-up) up and down turn the ring of set-ups
// both ways, and a press takes the set-up the ring stands on: any of the
// four, down as much as up. Pressed while the ring still turns, it takes the
// set-up the ring turns to (down turns it on, up back).
TEST_F(TeamAi, AHumansSetUpIsTheOneTheRingStandsOn)
{
    MatchGlobals& g = match_globals;
    PlayerSlot* m = man(0, 2);
    drive(m);
    TeamRecord& t = team_records[0];
    for (const uint8_t state : {CENTRE_BOUNCE_READY, BALL_UP_READY}) {
        SCOPED_TRACE(int(state));
        g.match_state = state; // row 11
        t.setup_chosen = 0;
        t.overlay.step = 0;
        press(0, 1);
        decide_man_behaviour(m, 0, 0);
        EXPECT_EQ(t.overlay.step, 2) << "up turns the ring";
        press(0, 2);
        decide_man_behaviour(m, 0, 0);
        EXPECT_EQ(t.overlay.step, -2) << "down turns it back";
        const struct {
            int8_t stands_on;
            int32_t step;
            int8_t taken;
        } cases[] = {{3, 0, 3}, {0, 0, 0}, {3, -2, 0}, {0, 2, 3}, {1, -2, 2}};
        for (const auto& c : cases) {
            t.setup_chosen = 0;
            t.overlay.selection = c.stands_on;
            t.overlay.step = c.step;
            press(ACTION_3);
            decide_man_behaviour(m, 0, 0);
            EXPECT_EQ(t.setup_chosen, 1);
            EXPECT_EQ(t.setup_choice, c.taken) << "on " << int(c.stands_on) << ", step " << c.step;
        }
        // Chosen, the ring stays.
        t.overlay.step = 0;
        press(0, 1);
        decide_man_behaviour(m, 0, 0);
        EXPECT_EQ(t.overlay.step, 0);
    }
}

TEST_F(TeamAi, AHumanCallsTheCoinByTheFaceItRestsOn)
{
    MatchGlobals& g = match_globals;
    PlayerSlot* m = man(0, 0);
    drive(m);
    TeamRecord& t = team_records[0];
    g.match_state = CAPTAINS_MEET; // row 34
    // Up turns the coin forward, down back.
    press(0, 1);
    decide_man_behaviour(m, 0, 0);
    EXPECT_EQ(t.toss_call, 1);
    EXPECT_EQ(t.overlay.choice, 1);
    press(0, 2);
    decide_man_behaviour(m, 0, 0);
    EXPECT_EQ(t.overlay.choice, -1);
    // At rest frame 0 calls -1 and the stop frame calls 1; a press while the
    // coin turns takes the face it turns to, forward from 0 to the stop
    // frame and on round to 0, back the other way (a coin at rest between
    // its faces calls nothing).
    struct Case {
        int32_t frame;
        int8_t turning;
        int32_t call; // 0: not taken
    };
    for (const Case c : {Case{3, 0, 0}, Case{0, 0, -1}, Case{5, 0, 1}, Case{0, 1, 1}, Case{3, 1, 1}, Case{5, 1, -1},
                         Case{8, 1, -1}, Case{5, -1, -1}, Case{1, -1, -1}, Case{0, -1, 1}, Case{8, -1, 1}}) {
        t.overlay = {};
        t.end_choice = 0;
        t.overlay.stop_frame = 5;
        t.overlay.coin_frame = c.frame;
        t.overlay.choice = c.turning;
        press(ACTION_2);
        decide_man_behaviour(m, 0, 0);
        EXPECT_EQ(t.end_choice, c.call) << "frame " << c.frame << ", turning " << int(c.turning);
        EXPECT_EQ(t.overlay.toss_done, c.call != 0);
        if (c.call) {
            EXPECT_EQ(g.toss_call[0], c.call) << "the call the umpire reads";
        }
    }
    // Once called the stick turns the coin no more.
    t.overlay.choice = 0;
    press(0, 1);
    decide_man_behaviour(m, 0, 0);
    EXPECT_EQ(t.overlay.choice, 0);
}

TEST_F(TeamAi, TheTossWinnerChoosesAnEnd)
{
    MatchGlobals& g = match_globals;
    PlayerSlot* m = man(0, 0);
    drive(m);
    TeamRecord& t = team_records[0];
    g.match_state = COIN_TOSS; // row 35
    t.toss_call = 1;
    // On the software path left and right choose at once.
    match_hooks.screen.use_3d_hardware = [] { return 0; };
    press(0, 8);
    decide_man_behaviour(m, 0, 0);
    EXPECT_EQ(t.toss_call, 2);
    EXPECT_EQ(t.overlay.choice, 2);
    press(0, 4);
    decide_man_behaviour(m, 0, 0);
    EXPECT_EQ(t.toss_call, 1);
    // With the pointer on the hardware path a change waits for its slide.
    match_hooks.screen.use_3d_hardware = [] { return 1; };
    press(0, 8);
    decide_man_behaviour(m, 0, 0);
    EXPECT_EQ(t.toss_call, 2);
    EXPECT_EQ(t.overlay.slide_timer, 70);
    press(0, 4);
    decide_man_behaviour(m, 0, 0);
    EXPECT_EQ(t.toss_call, 2) << "still sliding";
    t.overlay.slide_timer = 0;
    decide_man_behaviour(m, 0, 0);
    EXPECT_EQ(t.toss_call, 1);
    // Any button confirms the end.
    press(ACTION_3);
    decide_man_behaviour(m, 0, 0);
    EXPECT_EQ(t.end_choice, 1);
    EXPECT_EQ(t.overlay.toss_done, 1);
}

TEST_F(TeamAi, AftertouchBendsARisingKickWhileTheClockIsAboveTheMark)
{
    MatchGlobals& g = match_globals;
    BallState& b = ball_state;
    PlayerSlot* m = man(0, 4);
    drive(m);
    g.match_state = PLAY_ON; // no holder: row 3
    g.ball_holder = nullptr;
    g.aftertouch_strength = 50;
    const int32_t k = 16384; // 50 x 327.68
    struct Case {
        int32_t clock, vx, vy, vz;
        uint16_t flight;
        uint8_t stick;
        int32_t want_dvx, want_dvy; // no bend: he runs
        bool bends;
    };
    const Case cases[] = {
        {1000, 50 << 16, 0, 10 << 16, FLIGHT_MOVING | FLIGHT_KICKED, 1, 0, k, true},   // along x: up bends +y
        {1000, 50 << 16, 0, 10 << 16, FLIGHT_MOVING | FLIGHT_KICKED, 2, 0, -k, true},  // down bends -y
        {1000, 0, 50 << 16, 10 << 16, FLIGHT_MOVING | FLIGHT_KICKED, 8, k, 0, true},   // along y: right bends +x
        {1000, 0, 50 << 16, 10 << 16, FLIGHT_MOVING | FLIGHT_KICKED, 4, -k, 0, true},  // left bends -x
        {1000, 50 << 16, 0, 10 << 16, FLIGHT_MOVING | FLIGHT_KICKED, 8, 0, 0, true},   // the stick across bends nothing
        {1000, 50 << 16, 0, -(1 << 16), FLIGHT_MOVING | FLIGHT_KICKED, 1, 0, 0, false}, // falling: he runs
        {938, 50 << 16, 0, 10 << 16, FLIGHT_MOVING | FLIGHT_KICKED, 1, 0, 0, false},   // the window has closed
        {1000, 50 << 16, 0, 10 << 16, FLIGHT_AT_REST, 1, 0, 0, false},                 // not in flight
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        g.period_clock = c.clock;
        g.kick_time_mark = 938; // a contest kick at clock 999
        b = {};
        b.flight_flags = c.flight;
        b.vx = c.vx;
        b.vy = c.vy;
        b.vz = c.vz;
        b.z = 2000 << 16;
        m->action = IDLE_ACTION;
        m->man_flags = MAN_IN_CONTEST;
        press(0, c.stick);
        decide_man_behaviour(m, 0, 0);
        EXPECT_EQ(b.vx - c.vx, c.want_dvx);
        EXPECT_EQ(b.vy - c.vy, c.want_dvy);
        if (c.bends) {
            EXPECT_EQ(m->action, IDLE_ACTION) << "he does not run";
            BallState again = b;
            set_ball_landing_point(&again);
            EXPECT_EQ(b.landing_x, again.landing_x) << "the landing point follows the bend";
            EXPECT_EQ(b.landing_y, again.landing_y);
        } else {
            EXPECT_EQ(m->action, ACT_RUN_TO_SPOT);
        }
    }
}

// The camera mode on the 3D display: the stick, as the device gives it,
// turns the man (by 4 a tick standing, less as his velocity carries him
// faster), runs him ahead or walks a standing man back; up for a man walking
// backwards first stands him still. On the 8-bit display the mode steers by
// the compass as ever. The man with the ball has the camera eased behind him.
TEST_F(TeamAi, TheCameraModeSteersRelativeToTheManOnTheThreeDDisplayOnly)
{
    static int eased;
    static int32_t eye[3], look[3];
    struct Case {
        const char* what;
        bool hardware;
        uint8_t raw, turned; // the stick as the device gave it, and as the camera's quarter turned it
        uint32_t animation;
        int32_t speed; // his velocity along +x, whole units a tick
        bool holder;
        int32_t facing;
        uint16_t action;
        int32_t ahead; // his target from him along +x (the compass: its distance)
        uint32_t animation_after;
    } cases[] = {
        {"left, standing", true, 4, 4, ANIM_STAND, 0, false, 60, ACT_STAND, 0, ANIM_STAND},
        {"right, standing", true, 8, 8, ANIM_STAND, 0, false, 68, ACT_STAND, 0, ANIM_STAND},
        {"right at 15 of 30", true, 8, 8, ANIM_STAND, 15, false, 66, ACT_STAND, 0, ANIM_STAND},
        {"right at his top speed", true, 8, 8, ANIM_STAND, 30, false, 65, ACT_STAND, 0, ANIM_STAND},
        {"up", true, 1, 1, ANIM_STAND, 0, true, 64, ACT_RUN_TO_SPOT, 1536, ANIM_STAND},
        {"up, the camera's quarter turning it right", true, 1, 8, ANIM_STAND, 0, true, 64, ACT_RUN_TO_SPOT, 1536,
         ANIM_STAND},
        {"up, walking backwards: he stands", true, 1, 1, ANIM_WALK_BACKWARDS_NB, 0, true, 64, ACT_STAND, 0, ANIM_STAND},
        {"down, standing: backwards", true, 2, 2, ANIM_STAND, 0, false, 64, ACT_RUN_TO_SPOT, 1536,
         ANIM_WALK_BACKWARDS_NB},
        {"down, running: he stops", true, 2, 2, ANIM_RUN, 0, false, 64, ACT_STAND, 0, ANIM_RUN},
        {"nothing, walking backwards: he stands", true, 0, 0, ANIM_WALK_BACKWARDS_NB, 0, false, 64, ACT_STAND, 0,
         ANIM_STAND},
        {"8-bit: left by the compass", false, 4, 4, ANIM_STAND, 0, true, 64, ACT_RUN_TO_SPOT, 7680, ANIM_STAND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        camera_mode = 1;
        eased = 0;
        if (!c.hardware)
            match_hooks.screen.use_3d_hardware = [] { return 0; };
        match_hooks.camera.set_camera_point_eased = [](int32_t ex, int32_t eh, int32_t ey, int32_t lx, int32_t lh,
                                                      int32_t ly) {
            ++eased;
            eye[0] = ex, eye[1] = eh, eye[2] = ey;
            look[0] = lx, look[1] = lh, look[2] = ly;
        };
        match_globals.match_state = PLAY_ON;
        PlayerSlot* m = man(0, 4);
        m->x = 1000, m->y = -2000, m->z = 0;
        m->facing = 64;
        m->primary_animation = c.animation;
        set_man_velocity_fixed(m, c.speed << 16, 0);
        drive(m);
        pad.raw_dirs = c.raw;
        pad.dirs = c.turned;
        int32_t dx = 0, dy = 0;
        group_steer[0].index = static_cast<uint8_t>(group_direction(c.turned, &dx, &dy));
        match_globals.ball_holder = c.holder ? m : nullptr;
        match_globals.pickup_x = m->x, match_globals.pickup_y = m->y; // no bounce due
        ball_state.z = 300 << 16;
        steer_controlled_man(m);
        EXPECT_EQ(m->facing, c.facing);
        EXPECT_EQ(m->action, c.action);
        if (c.animation_after == ANIM_STAND && c.animation != ANIM_STAND)
            EXPECT_TRUE(!is_walking_backwards(m) && is_standing_anim(m)) << "he stands: " << m->primary_animation;
        else
            EXPECT_EQ(m->primary_animation, c.animation_after);
        if (c.hardware) {
            EXPECT_EQ(m->target_x, 1000 + c.ahead);
            EXPECT_EQ(m->target_y, -2000);
            EXPECT_EQ(m->wanted_facing, c.facing);
        } else {
            EXPECT_EQ(vector_length(m->target_x - 1000, m->target_y + 2000), c.ahead);
            EXPECT_EQ(m->target_x, 1000 - c.ahead) << "the compass's left is -x";
        }
        // Behind him along his facing, looking 3072 on past him at the ball's height.
        EXPECT_EQ(eased, c.holder && c.hardware ? 1 : 0);
        if (eased) {
            EXPECT_EQ(eye[0], 1000 - 3072);
            EXPECT_EQ(eye[1], 0);
            EXPECT_EQ(eye[2], -2000);
            EXPECT_EQ(look[0], 1000 + 3072);
            EXPECT_EQ(look[1], 300);
            EXPECT_EQ(look[2], -2000);
        }
    }
    camera_mode = 0;
}

// A spoil with nobody to knock the ball to goes to a point drawn at random:
// its distance first, then its angle off the way he knocks it (his facing
// when he punches the ball on, the direction he chose in a jump spoil).
TEST_F(TeamAi, ASpoilToNobodyDrawsItsDistanceBeforeItsAngle)
{
    MatchGlobals& g = match_globals;
    for (const bool jump : {false, true}) {
        SCOPED_TRACE(jump ? "jump spoil" : "punch on");
        SetUp();
        g.match_state = PLAY_ON;
        g.random_state_a = 0x2468ACE;
        g.random_state_b = 0x1357BDF;
        PlayerSlot* m = man(0, 4);
        m->x = 0, m->y = 0, m->facing = 64;
        drive(m);
        // Nobody of his beside him to knock it to.
        for (int i = 0; i < GROUND_MEN; ++i)
            if (man(0, i) != m) man(0, i)->x = -20000, man(0, i)->y = 12000;
        BallState& b = ball_state;
        b = {};
        b.flight_flags = FLIGHT_MOVING | FLIGHT_KICKED;
        b.x = 3000 << 16;
        b.z = 2000 << 16;
        b.landing_x = 3000;
        const uint32_t saved_a = g.random_state_a, saved_b = g.random_state_b;
        if (jump) {
            m->spoil_step = 1;
            m->spoil_direction = 64;
            jump_spoil_step(m);
        } else {
            punch_ball_on(m);
            ASSERT_EQ(m->target_man, nullptr) << "the spoil is refused where he stands: the point is drawn";
        }
        // The point's two draws are the handler's last.
        const uint32_t after_a = g.random_state_a, after_b = g.random_state_b;
        g.random_state_a = saved_a, g.random_state_b = saved_b;
        std::vector<int32_t> draws;
        while (draws.size() < 50 && (g.random_state_a != after_a || g.random_state_b != after_b))
            draws.push_back(static_cast<int32_t>(game_random()));
        ASSERT_GE(draws.size(), 2u);
        const int32_t first = draws[draws.size() - 2], second = draws.back();
        ASSERT_NE(first & 7, second & 7) << "draws that tell the order apart";
        const int32_t r = ((first & 7) + (jump ? 5 : 3)) << 8;
        const uint8_t a = static_cast<uint8_t>(64 + (second & 31) - 16);
        EXPECT_EQ(m->spoil_target_x, fixed_sin(a, r) << 16);
        EXPECT_EQ(m->spoil_target_y, fixed_cos(a, r) << 16);
    }
}

// The eighth plan's kick-out ends with the kicker's press: on the 3D display
// he kicks the ball to himself (busy with it), on the 8-bit display play goes
// on at once with him holding it; either way the countdown is done.
TEST_F(TeamAi, TheEighthPlansKickOutEndsByTheDisplaysPath)
{
    MatchGlobals& g = match_globals;
    for (const bool hardware : {true, false}) {
        SCOPED_TRACE(hardware ? "3D" : "8-bit");
        SetUp();
        if (!hardware)
            match_hooks.screen.use_3d_hardware = [] { return 0; };
        PlayerSlot* k = man(0, 4);
        ready_to_kick_out(k);
        g.match_state = KICK_OUT_FORMING_PLAN_7;
        g.restart_countdown = 400;
        k->man_flags = 0;
        end_of_kick_out(k);
        EXPECT_EQ(g.restart_countdown, 0);
        EXPECT_EQ(g.match_state, hardware ? KICK_OUT_FORMING_PLAN_7 : PLAY_ON);
        EXPECT_EQ((k->man_flags & MAN_BUSY) != 0, hardware);
        EXPECT_EQ(k->primary_animation == ANIM_KICK_TO_SELF, hardware);
        EXPECT_EQ(g.ball_holder, k);
    }
}

// Button 3 in each row that holds it: the man with the ball (row 0), a
// team-mate with it (row 1), an opponent with it (row 2), a loose ball (row
// 3). The man leaves the person's group and the free team-mates nearest the
// ball take its three places, the nearest leading: a busy one and one in
// another group are passed over, a team-mate with the ball is taken, and
// nobody is sent on a sprint. With the ball, the man keeps it and leaves the
// group: the play is theirs.
TEST_F(TeamAi, ButtonThreeHandsTheGroupToTheNearestFreeTeamMates)
{
    MatchGlobals& g = match_globals;
    enum Holder { HIM, A_MATE, AN_OPPONENT, NOBODY };
    const struct {
        const char* what;
        Holder holder;
    } cases[] = {
        {"with the ball", HIM},
        {"a team-mate with the ball", A_MATE},
        {"an opponent with the ball", AN_OPPONENT},
        {"a loose ball", NOBODY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        g.match_state = PLAY_ON;
        ball_state.flight_flags = 0;
        PlayerSlot* m = man(0, 4);
        drive(m);
        // Nearest the ball first: the man, then the first team's slots 1, 2,
        // 3, 0, 5 and on.
        std::swap(g.active_men[0], g.active_men[4]);
        man(0, 1)->man_flags |= MAN_BUSY;
        controllers[9].men[0] = man(0, 2);
        man(0, 2)->contest_group = &controllers[9];
        PlayerSlot* holders[] = {m, man(0, 3), man(1, 0), nullptr};
        g.ball_holder = holders[c.holder];
        g.possession_team = g.ball_holder ? g.ball_holder->team : nullptr;
        press(ACTION_3);
        decide_man_behaviour(m, c.holder == HIM, 0);
        EXPECT_EQ(pad.men[0], man(0, 3)) << "the nearest free team-mate leads";
        EXPECT_EQ(pad.men[1], man(0, 0));
        EXPECT_EQ(pad.men[2], man(0, 5));
        for (PlayerSlot* in : pad.men) {
            EXPECT_EQ(in->contest_group, &pad);
            EXPECT_TRUE(in->man_flags & MAN_IN_CONTEST);
        }
        EXPECT_EQ(m->contest_group, nullptr) << "he leaves the group";
        EXPECT_FALSE(m->man_flags & MAN_IN_CONTEST);
        EXPECT_EQ(man(0, 2)->contest_group, &controllers[9]);
        EXPECT_EQ(g.ball_holder, holders[c.holder]) << "the ball stays where it was";
        for (int i = 0; i < 18; ++i) EXPECT_EQ(man(0, i)->speed_burst, 0) << "slot " << i;
    }
}

TEST_F(TeamAi, EachKickOutButtonNamesTheReceiverItPicks)
{
    MatchGlobals& g = match_globals;
    TeamRecord& t = team_records[0];
    PlayerSlot* k = man(0, 0);
    ready_to_kick_out(k);
    t.setup_choice = 1;
    choose_kickout_positions(&t, 1);
    struct Case {
        uint8_t state;
        int32_t option[4]; // per button 1, 2, 4, 8; -1 none
    };
    const Case cases[] = {
        {KICK_OUT_FORMING_PLAN_1, {0, 1, 2, 3}},     // row 19: one receiver a button
        {KICK_OUT_FORMING_PLAN_5, {0, 1, 0, 1}},     // row 27: two buttons each
        {KICK_OUT_FORMING_PLAN_4, {0, 0, 0, 0}},     // row 25: any button
        {KICK_OUT_FORMING_PLAN_2, {-1, -1, -1, -1}}, // row 21: the kick itself
    };
    for (const Case& c : cases) {
        g.match_state = c.state;
        for (int b = 0; b < 4; ++b) {
            PlayerSlot* want = c.option[b] < 0 ? nullptr : kickout_receiver(&t, 1, c.option[b]);
            EXPECT_EQ(kick_out_button_receiver(&t, b), want) << "state " << int(c.state) << " button " << b;
        }
    }
    g.match_state = KICK_OUT_FORMING_PLAN_1;
    ASSERT_NE(kick_out_button_receiver(&t, 0), nullptr);
    EXPECT_EQ(kick_out_button_receiver(&team_records[1], 0), nullptr) << "the other team picks none";
    t.option_chosen = 1;
    EXPECT_EQ(kick_out_button_receiver(&t, 0), nullptr) << "chosen already";
    t.option_chosen = 0;
    k->arrived = 0;
    EXPECT_EQ(kick_out_button_receiver(&t, 0), nullptr) << "not ready";
    k->arrived = 1;
    k->x = 0;
    EXPECT_EQ(kick_out_button_receiver(&t, 0), nullptr) << "not in his goal square";
    ready_to_kick_out(k);
    t.human_count = 0;
    EXPECT_EQ(kick_out_button_receiver(&t, 0), nullptr) << "no player to show";
}

// A pair with a grudge found far apart at one stoppage squares up when they
// stand together at a later one: the man named earlier stays free for the man
// who named him.
TEST_F(TeamAi, AFightPairFoundApartFightsWhenTheyMeetAgain)
{
    match_globals.aggression_percent = 100;
    PlayerSlot* a = man(0, 3);
    PlayerSlot* b = man(1, 5);
    grudge(a, b) = 200;
    grudge(b, a) = 200;
    a->x = 0, b->x = 9000;
    EXPECT_EQ(find_fight_pairs(), 0) << "too far apart to fight";
    EXPECT_EQ(a->fight_opponent, b);
    b->x = 1000;
    EXPECT_EQ(find_fight_pairs(), 1);
    EXPECT_EQ(a->fight_opponent, b);
    // A third man with a lesser grudge against b does not take him.
    PlayerSlot* c = man(0, 4);
    c->x = 500;
    grudge(c, b) = 100;
    find_fight_pairs();
    EXPECT_EQ(c->fight_opponent, nullptr);
}

// The search for fight pairs as first written: the list walked for every
// pair to learn whether anyone else has named the man, and each grudge
// scaled.
int32_t fight_pairs_walking_the_list()
{
    MatchGlobals& g = match_globals;
    const auto grudge_of = [](const PlayerSlot* m, const PlayerSlot* o) -> uint8_t& {
        return m->team->pairings[m->number % TEAM_SLOTS][o->number % TEAM_SLOTS];
    };
    const auto scaled = [&g](int32_t v) { return static_cast<int32_t>(v * g.aggression_percent * 0.01); };
    const auto free_but_for = [&g](const PlayerSlot* man, const PlayerSlot* chooser) {
        if (man->busy_flag || (man->man_flags & MAN_OUT_OF_PLAY) || man == g.controlled_man_a ||
            man == g.controlled_man_b)
            return false;
        for (int i = 0; i < g.active_men_count; ++i)
            if (g.active_men[i] && g.active_men[i] != chooser && g.active_men[i]->fight_opponent == man)
                return false;
        return true;
    };
    bool set = false;
    int32_t nearest = 0x7FFFFFFF;
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < men_in_use(); ++i) {
            PlayerSlot* m = &team_records[t].slots[i];
            if (!free_but_for(m, nullptr))
                continue;
            for (int j = 0; j < men_in_use(); ++j) {
                PlayerSlot* o = &team_records[1 - t].slots[j];
                const int32_t gr = grudge_of(m, o);
                if (scaled(gr) < 31 || !free_but_for(o, m))
                    continue;
                if (m->fight_opponent && m->fight_opponent != o && grudge_of(m, m->fight_opponent) >= gr)
                    continue;
                m->fight_opponent = o;
                set = true;
                ++g.fight_candidates;
                nearest = std::min(nearest, vector_length(o->x - m->x, o->y - m->y));
            }
        }
    return set && nearest < 2560;
}

// The counts of who has named whom give the pairs the walk of the list gave:
// men named already (some by two men, some named by a man listed twice or
// not listed at all), busy, out of play and controlled men, grudges round
// the least fierce one at every aggression.
TEST_F(TeamAi, FightPairsAreTheOnesTheWalkOfTheListFound)
{
    std::uint32_t seed = 2024;
    const auto draw = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
    };
    MatchGlobals& g = match_globals;
    static GameStateBlock before, walked; // too large for the stack
    int paired = 0;
    for (int round = 0; round < 2000; ++round) {
        g.aggression_percent = round % 7 == 0 ? draw(14) : draw(101);
        list_active_men(18);
        if (draw(3) == 0 && g.active_men_count > 2)
            g.active_men[draw(g.active_men_count)] = g.active_men[draw(g.active_men_count)]; // one man twice
        if (draw(4) == 0)
            g.active_men[draw(g.active_men_count)] = nullptr;
        for (int t = 0; t < 2; ++t)
            for (int i = 0; i < men_in_use(); ++i) {
                PlayerSlot& m = team_records[t].slots[i];
                m.x = static_cast<int16_t>(draw(6000));
                m.y = static_cast<int16_t>(draw(3000));
                m.busy_flag = draw(15) == 0;
                m.man_flags = draw(15) == 0 ? MAN_OUT_OF_PLAY : 0;
                m.fight_opponent = draw(5) == 0 ? &team_records[1 - t].slots[draw(men_in_use())] : nullptr;
                for (int j = 0; j < men_in_use(); ++j)
                    team_records[t].pairings[i][j] = static_cast<uint8_t>(draw(4) == 0 ? 110 + draw(30) : draw(256));
            }
        g.controlled_man_a = draw(2) ? &team_records[draw(2)].slots[draw(men_in_use())] : nullptr;
        g.controlled_man_b = nullptr;
        before = game_state;
        const int32_t want = fight_pairs_walking_the_list();
        walked = game_state;
        game_state = before;
        ASSERT_EQ(find_fight_pairs(), want) << "round " << round;
        ASSERT_EQ(g.fight_candidates, walked.match.fight_candidates) << "round " << round;
        for (int t = 0; t < 2; ++t)
            for (int i = 0; i < men_in_use(); ++i) {
                const auto at = reinterpret_cast<const char*>(&team_records[t].slots[i].fight_opponent) -
                                reinterpret_cast<const char*>(&game_state);
                ASSERT_EQ(team_records[t].slots[i].fight_opponent,
                          *reinterpret_cast<PlayerSlot* const*>(reinterpret_cast<const char*>(&walked) + at))
                    << "round " << round << " team " << t << " man " << i;
            }
        paired += want;
    }
    EXPECT_GT(paired, 100) << "enough rounds must find a pair close enough to fight";
}

// A man protesting his innocence stands while he does: busy, he would be
// carried on by the step he was running with.
TEST_F(TeamAi, AManArguingNotGuiltyStandsWhereHeIs)
{
    PlayerSlot* a = man(0, 3);
    a->x = 1000;
    a->y = -500;
    a->facing = 64;
    a->speed = 30;
    set_man_step_fixed(a, 25 * 65536, 0);
    argue_not_guilty(a);
    ASSERT_NE(a->man_flags & MAN_BUSY, 0);
    for (int tick = 0; tick < 60; ++tick)
        update_man_speed(a);
    EXPECT_EQ(a->x, 1000);
    EXPECT_EQ(a->y, -500);
}

TEST_F(TeamAi, GrudgesRiseWithConfidenceAndAreCapped)
{
    PlayerSlot* a = man(0, 1);
    PlayerSlot* b = man(1, 1);
    a->confidence = 50;
    raise_grudge(a, b, 7); // no temperament record: +0 confidence, grudge + 50 x 80%
    EXPECT_EQ(grudge(a, b), 40);
    for (int i = 0; i < 10; ++i) raise_grudge(a, b, 5);
    EXPECT_EQ(grudge(a, b), 255);
    raise_grudge(a, man(0, 2), 7); // teammates hold no grudge
    EXPECT_EQ(grudge(a, man(0, 2)), 0);
    // A man whose confidence goals against took below 0 raises no grudge,
    // and none wraps round to a feud.
    PlayerSlot* c = man(1, 2);
    a->confidence = -40;
    raise_grudge(a, c, 7);
    EXPECT_EQ(grudge(a, c), 0);
    a->confidence = 50;
    // Fights need aggression: none at 0 per cent.
    match_globals.aggression_percent = 0;
    EXPECT_EQ(wants_to_fight(b, a), 0);
    match_globals.aggression_percent = 100;
    EXPECT_EQ(wants_to_fight(b, a), 1);
    // The quarter-time reset halves grudges, the third quarter clears them.
    adjust_confidence_by_event(4, 1);
    EXPECT_EQ(grudge(a, b), 127);
    match_globals.flow_flags = QUARTER_3;
    adjust_confidence_by_event(4, 1);
    EXPECT_EQ(grudge(a, b), 0);
}

// The developer's check of the control records: a record of a team flagged
// active with no man in it is reported in a message box, and only that one.
TEST_F(TeamAi, AnActiveControlRecordWithoutAManIsReported)
{
    static std::vector<std::string> boxes;
    boxes.clear();
    match_hooks.screen.message_box = [](const char* text) { boxes.emplace_back(text); };
    ContestGroup& record = controllers[5];
    record.side = 1;
    record.group_words[0] = 1;
    record.men[0] = man(1, 3);
    check_control_records();
    EXPECT_TRUE(boxes.empty()) << "a man in it";
    record.men[0] = nullptr;
    check_control_records();
    EXPECT_EQ(boxes, std::vector<std::string>{"control is fucked"});
    record.group_words[0] = 0;
    check_control_records();
    EXPECT_EQ(boxes.size(), 1u) << "not flagged active";
    clear_match_hooks();
}

} // namespace
