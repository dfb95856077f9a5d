// A headless man on the kit's own animations: he stands, walks, runs, kicks,
// handballs, catches and picks up the ball through the driver, with the
// events and contacts of the table.
#include "kit_fixture.h"
#include "league/league_data.h"
#include "match/man_behaviours.h"
#include "match/match_setup.h"
#include "match/officials.h"
#include "match/set_play_director.h"
#include "players/behaviour_handlers.h"
#include "players/actions.h"
#include "players/anim_names.h"
#include "players/fights.h"
#include "players/kicks.h"
#include "players/locomotion.h"
#include "players/man_queries.h"
#include "players/movement.h"
#include "players/team_ai.h"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// Man 2 of the other team, who attacks the other way.
PlayerSlot* opponent()
{
    TeamRecord& other = team_records[1];
    team_records[0].other_team = &other;
    other.other_team = &team_records[0];
    other.side = 1;
    PlayerSlot* o = &other.slots[2];
    o->number = 2;
    o->team = &other;
    o->side = 1;
    return o;
}

// A bump is aimed where an opponent will be: a man in a turn is carried along
// the facing his turn leaves him with, not the one he started it from.
TEST_F(KitMan, ABumpMeetsATurningOpponentAlongTheFacingHisTurnLeaves)
{
    PlayerSlot* o = opponent();
    o->x = 1100; // ahead of the bumper, running away from him
    o->speed = 10;
    o->facing = 64;
    play_man_animation(o, 123, 0, 1.0); // STANDING_TURN_180: he is coming back
    o->turning = 1;
    o->primary_position = 37 << 16; // where the turn has come round
    ASSERT_EQ(anim_facing_offset(o), 192) << "the turn's end";
    man->air_timer = 30 << 16; // his present jump length
    bump_opponent(man);
    EXPECT_EQ(man->target_man, o) << "met 830 ahead as he comes back, not 1370 away";
    EXPECT_EQ(man->primary_animation, 264u);
}

// A man floored by a tackle's lunge holds it against the man who hit him:
// more when he had no ball to be hit for.
TEST_F(KitMan, AFlooringBumpRaisesTheFlooredMansGrudge)
{
    static league_player hothead{};
    set_player_i16(&hothead, 2 * 28, 100); // temperament
    struct Case {
        uint32_t animation; // the lunge, its contact at frame 12
        int16_t x;          // where his shoulder lands
        bool holder;
        int32_t confidence, grudge; // 50 + 4 or + 6, then 80 per cent of it
    } cases[] = {{375, 200, true, 54, 43}, {375, 200, false, 56, 44}};
    for (const Case& c : cases) {
        SetUp();
        PlayerSlot* o = opponent();
        o->size_index = 1;
        o->person = &hothead;
        o->confidence = 50;
        o->x = c.x;
        o->facing = 192;
        play_man_animation(o, 0, 0, 1.0);
        match_globals.ball_holder = c.holder ? o : nullptr;
        play_man_animation(man, c.animation, 0, 1.0);
        man->target_man = o;
        for (int i = 0; i < 120 && o->primary_animation != 148 && o->primary_animation != 149; ++i) ticks(1);
        ASSERT_TRUE(o->primary_animation == 148 || o->primary_animation == 149) << "floored by " << c.animation;
        EXPECT_EQ(o->confidence, c.confidence) << c.holder;
        EXPECT_EQ(grudge(o, man), c.grudge) << c.holder;
        EXPECT_EQ(grudge(man, o), 0) << "the bumper holds none";
        EXPECT_EQ(match_globals.ball_holder, nullptr);
    }
}

// The fight squares men up 320 to 352 apart and a blow must land within 127
// of the other man: the kit's blows reach him there, and from close in.
TEST_F(KitMan, AFighterHasABlowThatReachesHisMan)
{
    for (const int gap : {330, 350, 200, 120}) {
        SetUp();
        PlayerSlot* o = opponent();
        o->x = static_cast<int16_t>(gap);
        o->facing = 192;
        play_man_animation(o, 0, 0, 1.0);
        man->fight_opponent = o;
        EXPECT_TRUE(choose_fight_blow(man, o)) << gap;
    }
}

// The toss is watched from the centre for twelve seconds: the umpire shows
// the coin to each captain, throws it up as the captains' gaze begins, bends
// over it where it lands and then holds an arm out to the winner: to his right
// for the home team, to his left in the mirrored row; the captains look up
// after it and lean in to see it.
TEST_F(KitMan, TheCoinTossShowsTheCoinGoUpComeDownAndTheWinner)
{
    struct Joint {
        int32_t across, height, ahead;
    };
    const auto at = [&](uint32_t animation, int32_t frame, int32_t joint) {
        int32_t p[3];
        get_joint_position(p, man, animation, 0, frame, 0, joint); // facing 0: ahead is the third value
        return Joint{p[0], p[1], p[2]};
    };
    const uint32_t toss = static_cast<uint32_t>(animation_row("FIELD_JUDGE_COIN_TOSS"));
    uint8_t script[256];
    const int32_t frames = animation_script(static_cast<int>(toss), script);
    int32_t flick = -1, landed = -1;
    for (int32_t f = 0; f < frames; ++f) {
        if (script[f] == 43) flick = f;  // the captains' gaze
        if (script[f] == 42) landed = f; // the coin has landed
    }
    ASSERT_GT(flick, 0);
    ASSERT_GT(landed, flick);
    const Joint head = at(toss, 0, JOINT_HEAD);
    // The four seconds before the throw he shows the coin to each captain in
    // turn, then readies it: no second of them passes with his hand still.
    const Joint to_home = at(toss, 15, JOINT_RIGHT_HAND), to_away = at(toss, 33, JOINT_RIGHT_HAND);
    EXPECT_GT(to_home.across - to_away.across, 150) << "held out to his right, then to his left";
    EXPECT_GT(std::min(to_home.height, to_away.height), head.height - 150) << "at his chest";
    for (int32_t f = 0; f + 20 <= flick - 14; f += 20) {
        const Joint a = at(toss, f, JOINT_RIGHT_HAND), b = at(toss, f + 20, JOINT_RIGHT_HAND);
        EXPECT_GT(std::abs(a.across - b.across) + std::abs(a.height - b.height) + std::abs(a.ahead - b.ahead), 60)
            << "frames " << f << " to " << f + 20;
    }
    const Joint thrown = at(toss, flick, JOINT_RIGHT_HAND);
    EXPECT_GT(thrown.height, head.height + 100) << "the coin thrown up from an arm above his head";
    const Joint reading = at(toss, landed + 26, JOINT_HEAD);
    EXPECT_LT(reading.height, head.height - 30) << "bent over the coin";
    EXPECT_GT(reading.ahead, head.ahead + 50);
    // Well after the reading, some seconds before the toss is done: the arm out.
    const int32_t verdict = (landed + frames) / 2 + 20;
    struct Case {
        uint32_t animation;
        int32_t pointing, hanging, side;
    } cases[] = {{toss, JOINT_RIGHT_HAND, JOINT_LEFT_HAND, 1},
                 {ANIM_DATA_TEST, JOINT_RIGHT_HAND, JOINT_LEFT_HAND, -1}}; // the mirror keeps the joints' names
    for (const Case& c : cases) {
        const Joint out = at(c.animation, verdict, c.pointing), down = at(c.animation, verdict, c.hanging);
        EXPECT_GT(out.across * c.side, 150) << c.animation << ": the arm out to the winner's side";
        EXPECT_GT(out.height, head.height - 60) << c.animation << ": at his shoulder's height";
        EXPECT_LT(down.height, head.height - 120) << c.animation << ": the other arm down";
        const Joint end = at(c.animation, frames, c.pointing), start = at(c.animation, 0, c.pointing);
        EXPECT_EQ(end.height, start.height) << c.animation << ": standing again when the toss is done";
    }
    const Joint stood = at(ANIM_COIN_GAZE, 0, JOINT_HEAD);
    const Joint up = at(ANIM_COIN_GAZE, 14, JOINT_HEAD), in = at(ANIM_COIN_GAZE, landed - flick + 5, JOINT_HEAD);
    EXPECT_LT(up.ahead, stood.ahead - 10) << "a captain leans back to look up";
    EXPECT_GT(in.ahead, stood.ahead + 30) << "and leans in over the coin once it lands";
    EXPECT_LT(in.height, stood.height - 8);
}

TEST_F(KitMan, StandsInPlace)
{
    play_man_animation(man, 1, 0, 1.0);
    play_man_animation(man, 0, 0, 1.0);
    const uint32_t idle = man->primary_animation;
    EXPECT_TRUE(idle >= 194 && idle <= 218) << idle;
    ticks(60);
    EXPECT_EQ(man->x, 0);
    EXPECT_EQ(man->y, 0);
    EXPECT_GT(man->primary_position, 0);
}

// A man walking, jogging, running or sprinting, with the ball or without,
// covers his speed a tick: the gait plays at its rate for his speed, and its
// root carries him at that pace.
TEST_F(KitMan, WalksAndRunsAlongHisFacing)
{
    struct Case {
        uint32_t gait;
        bool with_ball;
        int16_t speed;
    } cases[] = {{1, false, 8}, {2, false, 18}, {3, false, 25}, {3, false, 20}, {4, false, 30}, {4, false, 36},
                 {1, true, 8},  {2, true, 15},  {3, true, 26},  {4, true, 29},  {4, true, 34}};
    for (const Case& c : cases) {
        SetUp();
        match_globals.ball_holder = c.with_ball ? man : nullptr;
        play_man_animation(man, c.gait, 0, 1.0);
        man->speed = c.speed;
        ticks(62);
        // His speed a tick, along +x; each loop of the cycle drops what is
        // left of its last tick's step.
        EXPECT_NEAR(man->x, 62 * c.speed, 3 * c.speed) << "gait " << c.gait << " at " << c.speed;
        EXPECT_NEAR(man->y, 0, 8) << "gait " << c.gait;
        EXPECT_EQ(man->primary_animation, c.gait + (c.with_ball ? 5 : 0)) << "the cycle follows itself";
    }
}

// A man floored by a dive or a leap is left busy with the step that carried
// him: getting up, he is carried by it no further and rises where he lay.
TEST_F(KitMan, AManGetsUpWhereHeLies)
{
    for (const uint32_t getup : {ANIM_GETUP_FACEUP, ANIM_GETUP_FACEDOWN}) {
        SetUp();
        match_globals.pending_cut_state = -1; // no cut's fast-forward
        man->man_flags |= MAN_BUSY;
        set_man_speed_fixed(man, 25 << 16);
        set_man_step_fixed(man, 25 << 16, 0); // the pace of the dive that floored him
        play_man_animation(man, getup, 0, 1.0);
        int n = 0;
        for (; man->primary_animation == getup && n < 400; ++n) {
            update_man_locomotion(man);
            advance_man_animation(man);
        }
        ASSERT_NE(man->primary_animation, getup) << "he is up after " << n << " ticks";
        EXPECT_LE(std::abs(man->x) + std::abs(man->y), 16) << getup << ": slid " << man->x << " in " << n << " ticks";
        EXPECT_EQ(man->man_flags & MAN_BUSY, 0) << getup;
    }
}

// A lunge carries its man to the man he goes for: at the contact his run
// ends, and from there he only dives to the ground, lies and gets up.
TEST_F(KitMan, ALungeEndsWhereItMeetsItsMan)
{
    match_globals.pending_cut_state = -1; // no cut's fast-forward
    PlayerSlot* o = opponent();
    o->x = 800; // standing straight ahead
    o->facing = 192;
    play_man_animation(o, ANIM_STAND, 0, 1.0);
    play_man_animation(man, ANIM_RUN, 0, 1.0);
    set_man_speed_fixed(man, 30 << 16);
    set_man_step_fixed(man, 30 << 16, 0);
    man->air_timer = 30 << 16; // his present jump length
    ASSERT_EQ(lunge_at_opponent(man), 1);
    ASSERT_EQ(man->primary_animation, static_cast<uint32_t>(ANIM_TACKLE_LUNGE));
    constexpr int32_t contact_frame = 12; // where its bump event meets the man
    int16_t at_contact = -1;
    int n = 0;
    for (; (man->primary_animation == ANIM_TACKLE_LUNGE || man->primary_animation == ANIM_GETUP_FACEDOWN) && n < 600;
         ++n) {
        update_man_locomotion(man);
        advance_man_animation(man);
        if (at_contact < 0 &&
            (man->primary_animation != ANIM_TACKLE_LUNGE || (man->primary_position >> 16) > contact_frame))
            at_contact = man->x;
    }
    ASSERT_LT(n, 600) << "he is up again";
    EXPECT_GE(at_contact, o->x - 128) << "his run takes him to his man";
    EXPECT_LE(man->x - at_contact, 512) << "then no more than the dive: 2 m";
    EXPECT_LE(std::abs(man->y), 16);
}

// A tackle stops the man it catches where it catches him, running as he was,
// and the tackler holds him there or lets him go: neither is carried on by
// the run he was on.
TEST_F(KitMan, ATackledManIsHeldWhereTheTackleCaughtHim)
{
    for (const int32_t kind : {TACKLE_NO_BALL, TACKLE_KEEP}) {
        SetUp();
        match_globals.pending_cut_state = -1; // no cut's fast-forward
        PlayerSlot* o = opponent();
        o->x = 150;
        o->facing = 64; // running away from the tackler, as he is
        match_globals.ball_holder = kind == TACKLE_KEEP ? o : nullptr;
        for (PlayerSlot* p : {man, o}) {
            play_man_animation(p, ANIM_RUN, 0, 1.0);
            set_man_speed_fixed(p, 30 << 16);
            set_man_step_fixed(p, 30 << 16, 0);
        }
        play_tackle_outcome(man, o, 1, kind);
        ASSERT_EQ(man->tackle_state, 1u);
        int n = 0;
        for (; (man->tackle_state || (man->man_flags & MAN_BUSY) || (o->man_flags & MAN_BUSY)) && n < 400; ++n)
            for (PlayerSlot* p : {o, man}) {
                update_man_locomotion(p);
                advance_man_animation(p);
                update_holding_tackle(p);
            }
        ASSERT_LT(n, 400) << "both are free again";
        EXPECT_LE(std::abs(o->x - 150) + std::abs(o->y), 16) << kind << ": the tackled man slid " << o->x - 150;
        EXPECT_LE(vector_length(o->x - man->x, o->y - man->y), 200) << kind << ": the tackler is left at the man he caught";
    }
}

// The frame of the row's script that carries `event` (the first), -1 without.
int32_t event_frame(uint32_t row, uint8_t event)
{
    uint8_t script[256];
    const int32_t frames = animation_script(static_cast<int>(row), script);
    for (int32_t f = 0; f < frames; ++f)
        if (script[f] == event) return f;
    return -1;
}

// A man sent into a catch, a pick-up, a slap or a kick along the ground is
// carried to the ball by his step; the row's stop at the ball ends that
// step, and from there only the row's own root travel moves him.
TEST_F(KitMan, AStopAtTheBallEndsTheStepThatCarriedHimThere)
{
    struct Case {
        uint32_t row;
        uint8_t event; // the stop
    } cases[] = {{ANIM_STANDING_CHEST_CATCH, 16}, {ANIM_STANDING_SLAP_LEFT, 20}, {ANIM_STANDING_PICKUP, 25},
                 {ANIM_RUN_KICK_ALONG_GROUND, 27}};
    for (const Case& c : cases) {
        SetUp();
        match_globals.pending_cut_state = -1; // no cut's fast-forward
        const int32_t stop = event_frame(c.row, c.event);
        ASSERT_GT(stop, 0) << c.row;
        man->wanted_facing = man->facing;
        play_man_animation(man, c.row, 0, 1.0);
        man->man_flags |= MAN_BUSY | MAN_OUT_OF_PLAY; // as the contact's start leaves him
        set_man_speed_fixed(man, 20 << 16);
        set_man_step_fixed(man, 20 << 16, 0); // 20 a tick along his facing, +x
        int32_t x_at_stop = INT32_MIN, n = 0;
        for (; man->primary_animation == c.row && n < 400; ++n) {
            update_man_locomotion(man);
            advance_man_animation(man);
            if (x_at_stop == INT32_MIN && man->primary_animation == c.row && (man->primary_position >> 16) > stop)
                x_at_stop = man->x;
        }
        ASSERT_NE(x_at_stop, INT32_MIN) << c.row;
        int32_t own[3];
        get_animation_displacement(own, c.row, stop, static_cast<int32_t>(anim_length(c.row) / 50000), man->facing);
        EXPECT_LE(man->x - x_at_stop, (own[0] >> 8) + 16)
            << c.row << ": carried on " << man->x - x_at_stop << " after the stop at frame " << stop;
    }
}

// A bump is carried by its step to the man it goes for, and homes on him
// as he runs on, to frame 16 of its run: the bumper comes up to a man
// crossing his path. Its contact frame, 18, lies past the run: the man
// stays on his feet.
TEST_F(KitMan, ABumpHomesOnAManCrossingItsPathAndFloorsNobody)
{
    match_globals.pending_cut_state = -1; // no cut's fast-forward
    PlayerSlot* o = opponent();
    o->x = 900, o->y = 0;
    o->facing = 0; // across the bumper's path, toward +y
    o->wanted_facing = 0;
    o->top_speed = 30;
    o->man_flags = MAN_IN_CONTEST;
    o->target_x = 900, o->target_y = 16000;
    o->path_speed = 14;
    set_man_speed_fixed(o, 14 << 16);
    play_man_animation(o, ANIM_JOG, 0, 1.0);
    man->wanted_facing = man->facing; // +x, where the man was when the bump began
    play_man_animation(man, ANIM_RUNNING_FORWARDS_BUMP, 0, 1.0);
    man->man_flags |= MAN_BUSY | MAN_OUT_OF_PLAY;
    man->target_man = o;
    set_man_speed_fixed(man, 25 << 16);
    set_man_step_fixed(man, 25 << 16, 0);
    bool floored = false;
    int32_t closest = 1 << 30;
    for (int n = 0; n < 120 && man->primary_animation == ANIM_RUNNING_FORWARDS_BUMP; ++n) {
        for (PlayerSlot* p : {man, o}) {
            update_man_locomotion(p);
            advance_man_animation(p);
        }
        floored = floored || o->primary_animation == ANIM_FALL_FORWARDS_FROM_JUMP ||
                  o->primary_animation == ANIM_FALL_BACKWARDS_FROM_JUMP;
        closest = std::min(closest, vector_length(o->x - man->x, o->y - man->y));
    }
    EXPECT_FALSE(floored);
    EXPECT_LT(closest, 256) << "the bumper at " << man->x << "," << man->y << ", his man at " << o->x << "," << o->y;
}

TEST_F(KitMan, KickReleasesTheBallAtItsReleaseFrame)
{
    hold_ball();
    man->man_flags = MAN_BUSY | MAN_KICKING;
    match_globals.disposal.target_x = 8000;
    match_globals.disposal.target_y = 0;
    match_globals.disposal.argument = 32;
    play_man_animation(man, 21, 0, 1.0);
    const int32_t release = animation_table[21].release_frame - 1;
    ticks_past(release - 1);
    EXPECT_EQ(match_globals.ball_holder, man) << "still his before the release frame";
    ticks_past(release);
    EXPECT_EQ(match_globals.ball_holder, nullptr);
    EXPECT_TRUE(ball_state.flight_flags & FLIGHT_KICKED);
    EXPECT_GT(ball_state.vx, 0);
    EXPECT_GT(ball_state.vz, 0);
    EXPECT_EQ(man->man_flags & (MAN_KICKING | MAN_HANDBALLING), 0);
    ASSERT_FALSE(heard_effects.empty());
    EXPECT_EQ(heard_effects.back().effect, 10);
}

TEST_F(KitMan, HandballReleasedAtItsReleaseFrameLaunchesTheBall)
{
    hold_ball();
    man->man_flags = MAN_BUSY | MAN_HANDBALLING;
    match_globals.disposal.dx = 0;
    match_globals.disposal.dy = 1200;
    play_man_animation(man, 11, 0, 1.0);
    ticks_past(13);
    EXPECT_EQ(match_globals.ball_holder, man);
    ticks_past(14);
    EXPECT_EQ(match_globals.ball_holder, nullptr);
    EXPECT_TRUE(ball_state.flight_flags & FLIGHT_HANDPASSED);
    EXPECT_EQ(ball_state.vx, 0);
    EXPECT_GT(ball_state.vy, 0);
    EXPECT_EQ(ball_state.launch_height, 384);
    EXPECT_EQ(man->speed_burst_b, 50) << "no receiver";
}

TEST_F(KitMan, AHandballByAManWithoutTheBallDoesNothing)
{
    man->man_flags = MAN_BUSY | MAN_HANDBALLING;
    play_man_animation(man, 11, 0, 1.0);
    ticks_past(14);
    EXPECT_EQ(ball_state.vx | ball_state.vy | ball_state.vz, 0);
}

TEST_F(KitMan, CatchTakesTheBallAtItsContactFrame)
{
    const int32_t contact = animation_table[41].contact_frame; // the event frame + 1
    play_man_animation(man, 41, 0, 1.0);
    ticks_past(contact - 2);
    ball_at_joint(41, contact, JOINT_BALL); // where his hands will be
    EXPECT_EQ(match_globals.ball_holder, nullptr);
    ticks_past(contact - 1);
    EXPECT_EQ(match_globals.ball_holder, man);
}

TEST_F(KitMan, ACatchMissesABallOutOfReach)
{
    const int32_t contact = animation_table[41].contact_frame;
    play_man_animation(man, 41, 0, 1.0);
    ticks_past(contact - 2);
    ball_at_joint(41, contact, JOINT_BALL);
    ball_state.z += 70 << 16;
    ball_state.prev_z = static_cast<int16_t>(ball_state.z >> 16);
    ticks_past(contact - 1);
    EXPECT_EQ(match_globals.ball_holder, nullptr);
}

TEST_F(KitMan, PicksUpTheBallAtItsContactFrame)
{
    const int32_t contact = animation_table[239].contact_frame;
    play_man_animation(man, 239, 0, 1.0);
    man->man_flags |= MAN_BUSY;
    match_globals.pending_pickup_man = man;
    ticks_past(contact - 2);
    ball_at_joint(239, contact, JOINT_BALL);
    ASSERT_LT(ball_state.z >> 16, 33) << "the kit's pick-up reaches the ground";
    EXPECT_EQ(match_globals.ball_holder, nullptr);
    ticks_past(contact - 1);
    EXPECT_EQ(match_globals.ball_holder, man);
    EXPECT_TRUE(man->man_flags & MAN_IN_BOTH_GRIDS);
    EXPECT_EQ(match_globals.pending_pickup_man, nullptr);
}

// Men gathering a still ball in one walk of the men, the home team walked
// first: the nearer hands take it; at the same reach the man nearer the
// ball; men still level draw for it, each as often as the others.
class KitGathers : public KitMan {
protected:
    struct Gatherer {
        int team;
        int32_t ahead, across; // his hands this far beyond the ball, along and across his facing
    };
    // Each man plays the standing pick-up from a spot where his hands would
    // meet the ball, moved by his offsets; the walk goes home men first and
    // is settled when all have passed the contact frame. The holder after it.
    PlayerSlot* walk(std::initializer_list<Gatherer> men)
    {
        const int32_t contact = animation_table[ANIM_STANDING_PICKUP].contact_frame;
        man->man_flags = MAN_BUSY;
        play_man_animation(man, ANIM_STANDING_PICKUP, 0, 1.0);
        const PlayerSlot model = *man;
        // A dry run finds where the pick-up has carried him when his hands
        // come down (before the tick that crosses into the contact frame).
        man->ball_coming = 1;
        int32_t at_x = man->x, at_y = man->y;
        for (int k = 0; k < 400 && (man->primary_position >> 16) < contact; ++k) at_x = man->x, at_y = man->y, ticks(1);
        *man = model;
        int32_t hands[3];
        get_joint_position(hands, man, ANIM_STANDING_PICKUP, 0, contact, man->facing, JOINT_BALL);
        EXPECT_GT(hands[0], 6) << "his hands meet the ball ahead of him (facing +x)";
        ball_state = BallState{};
        ball_state.flags = BALL_FREE;
        ball_state.x = (at_x + hands[0]) << 16, ball_state.y = (at_y + hands[2]) << 16;
        std::vector<PlayerSlot*> order;
        int used[2] = {0, 0};
        for (const Gatherer& g : men) {
            PlayerSlot* m = &team_records[g.team].slots[4 + used[g.team]++];
            *m = model;
            m->team = &team_records[g.team];
            m->x = static_cast<int16_t>(model.x + g.ahead), m->y = static_cast<int16_t>(model.y - g.across);
            order.push_back(m);
        }
        std::stable_sort(order.begin(), order.end(), [](PlayerSlot* a, PlayerSlot* b) {
            return a->team == &team_records[0] && b->team != &team_records[0];
        });
        hold_gathers();
        for (int k = 0; k < 400 && (order[0]->primary_position >> 16) <= contact - 1; ++k)
            for (PlayerSlot* m : order) advance_man_animation(m);
        EXPECT_EQ(match_globals.ball_holder, nullptr) << "nobody gathers before the walk is over";
        settle_gathers();
        return match_globals.ball_holder;
    }
    PlayerSlot* home(int k) { return &team_records[0].slots[4 + k]; }
    PlayerSlot* away(int k) { return &team_records[1].slots[4 + k]; }
};

TEST_F(KitGathers, TheNearerHandsThenTheNearerManTakeTheBall)
{
    const struct {
        const char* what;
        Gatherer home, away;
        bool home_takes;
    } cases[] = {
        {"the away man's hands nearer", {0, 0, 12}, {1, 0, -4}, false},
        {"the home man's hands nearer", {0, 0, -4}, {1, 0, 12}, true},
        {"the same reach, the away man nearer the ball", {0, -6, 0}, {1, 6, 0}, false},
        {"the same reach, the home man nearer the ball", {0, 6, 0}, {1, -6, 0}, true},
        {"the home man's hands too far", {0, 0, 40}, {1, 0, 30}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        EXPECT_EQ(walk({c.home, c.away}), c.home_takes ? home(0) : away(0));
    }
}

// Three men level in reach and nearness, two home men walked before the away
// man: over a run of the match's random numbers each takes about a third.
TEST_F(KitGathers, ThreeLevelMenDrawEvenlyForTheBall)
{
    int taken[3] = {0, 0, 0};
    uint32_t random = 0x2468;
    for (int trial = 0; trial < 300; ++trial) {
        SetUp();
        match_globals.random_state_a = random;
        const PlayerSlot* holder = walk({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}});
        random = match_globals.random_state_a;
        const PlayerSlot* men[3] = {home(0), home(1), away(0)};
        const int k = static_cast<int>(std::find(men, men + 3, holder) - men);
        ASSERT_LT(k, 3) << "one of the three takes it, trial " << trial;
        ++taken[k];
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_GT(taken[k], 70) << "man " << k;
        EXPECT_LT(taken[k], 130) << "man " << k;
    }
}

TEST_F(KitMan, AnUmpireFetchingAStillBallGathersItInOneRun)
{
    // The field umpire running at a ball lying 330 ahead: the planned
    // pick-up carries him by its step and times its contact frame to the
    // planned tick, so the first try takes the ball.
    PlayerSlot* u = &official_slots[0];
    u->number = FIRST_OFFICIAL_NUMBER;
    u->top_speed = 255;
    u->size_index = 1;
    u->facing = u->wanted_facing = 64;
    u->x = u->y = 0;
    play_man_animation(u, 3, 0, 1.0);
    u->speed = 12;
    u->path_dx = 3; // a step left from before, which the pick-up must replace
    u->action = UMP_FETCH;
    ball_state.x = 330 << 16, ball_state.y = 0, ball_state.z = 0;
    ball_state.vx = ball_state.vy = ball_state.vz = 0;
    ball_state.flags = 1;
    ball_state.flight_flags = FLIGHT_AT_REST;
    for (int k = 0; k < PREDICTED_STEPS; ++k) {
        predicted_ball_path.position[k][0] = ball_state.x;
        predicted_ball_path.position[k][1] = 0;
        predicted_ball_path.position[k][2] = 0;
    }
    ball_contact_planner_d(u);
    nearest_option_action1(u);
    ASSERT_EQ(u->man_flags & (MAN_OUT_OF_PLAY | MAN_BUSY), MAN_OUT_OF_PLAY | MAN_BUSY) << "no pick-up was started";
    const ContactCandidate* c = nullptr;
    for (int e = 0; e < PICKUP_ENTRIES; ++e)
        if (pickup_row(u)[e].valid && pickup_row(u)[e].animation == u->primary_animation) c = &pickup_row(u)[e];
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(man_step_x_fixed(u), c->vx) << "carried by the slot's motion";
    int t = 0;
    for (; t < 200 && !match_globals.umpire_with_ball; ++t) {
        update_man_speed(u);
        advance_man_animation(u);
    }
    EXPECT_EQ(match_globals.umpire_with_ball, u);
    EXPECT_NEAR(t, c->ticks, 2) << "the contact frame comes at the planned tick";
}

// The umpire's own steps, a tick at a time, until he arrives or the cap.
void run_umpire_to_target(PlayerSlot* u, int cap)
{
    for (int t = 0; t < cap && !u->arrived; ++t) {
        umpire_act(u);
        update_motion_limits(u);
        update_man_locomotion(u);
        advance_man_animation(u);
    }
}

TEST_F(KitMan, UmpiresWalkShortWaysFromAStand)
{
    // A short way from a stand: the cap near the target is low, so only
    // the umpire's own acceleration brings him up to a walk.
    for (const int32_t way : {129, 400, 2000}) {
        init_officials();
        PlayerSlot* u = &official_slots[0];
        play_man_animation(u, 0, 0, 1.0);
        u->action = UMP_WALK_NEAR;
        u->arrived = 0;
        u->target_x = u->x;
        u->target_y = static_cast<int16_t>(u->y - way);
        run_umpire_to_target(u, 1000);
        EXPECT_EQ(u->arrived, 1u) << "a way of " << way;
        EXPECT_NEAR(u->y, 513 - way, 16) << "a way of " << way;
    }
}

// A running umpire sent to a point square to his side, near enough for a
// running quarter turn: the turn must bring him round within its reach, or
// he turns again and again round the point and never gets there.
TEST_F(KitMan, ARunningUmpireComesRoundToAPointBesideHim)
{
    for (const int32_t side : {900, -900, 1150, -1150}) {
        init_officials();
        PlayerSlot* u = &official_slots[0];
        u->x = u->y = 0;
        u->x_frac = u->y_frac = 0;
        u->facing = u->wanted_facing = 64;
        play_man_animation(u, 3, 0, 1.0);
        u->speed = 25;
        u->effort = 100;
        u->action = UMP_WALK_NEAR;
        u->arrived = 0;
        u->target_x = 0;
        u->target_y = static_cast<int16_t>(side);
        run_umpire_to_target(u, 1500);
        EXPECT_EQ(u->arrived, 1u) << "a point " << side << " to his side; he is at " << u->x << "," << u->y;
    }
}

// An umpire sent for a still ball who has come up beside it at a walk:
// near it he turns by up to 17 a tick, so a walk carries him round it a few
// units off, facing across it and never at it, and no pick-up can start. He
// slows to a stand by it and takes it up from there (or a step back), as the
// field umpire does for a ball-up, a boundary umpire for a throw-in and a
// goal umpire for a kick-out.
TEST_F(KitMan, AnUmpireWalkingUpBesideAStillBallTakesItUp)
{
    struct Case {
        int slot;
        int32_t x, y;   // where he stands, the ball at (0, 0)
        uint8_t facing;
        int16_t speed;
    } cases[] = {
        {FIELD_UMPIRE, 8, 0, 0, 3},       // beside it, walking across it: the walk that circles it
        {FIELD_UMPIRE, -6, 5, 128, 3},
        {FIELD_UMPIRE, 0, -2, 64, 3},     // all but on it
        {BOUNDARY_UMPIRE_1, 7, -7, 96, 3},
        {BOUNDARY_UMPIRE_2, 0, 10, 192, 4},
        {GOAL_UMPIRE_1, -9, 0, 0, 3},
        {GOAL_UMPIRE_2, 30, 20, 128, 5},  // walking past it a little farther off
        {FIELD_UMPIRE, -300, 0, 64, 20},  // walking straight at it from afar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "umpire " << c.slot << " at " << c.x << "," << c.y);
        init_officials();
        match_globals.pending_cut_state = -1;
        match_globals.umpire_with_ball = nullptr;
        match_globals.ball_holder = nullptr;
        clear_contact_plans();
        ball_state.x = ball_state.y = ball_state.z = 0;
        ball_state.vx = ball_state.vy = ball_state.vz = 0;
        ball_state.flags = 1;
        ball_state.flight_flags = FLIGHT_AT_REST;
        for (int k = 0; k < PREDICTED_STEPS; ++k)
            predicted_ball_path.position[k][0] = predicted_ball_path.position[k][1] =
                predicted_ball_path.position[k][2] = 0;
        forget_ball_prediction();
        PlayerSlot* u = &official_slots[c.slot];
        u->size_index = 1;
        u->x = static_cast<int16_t>(c.x);
        u->y = static_cast<int16_t>(c.y);
        u->x_frac = u->y_frac = 0;
        u->target_x = u->target_y = 0;
        u->man_flags = 0;
        u->facing = c.facing;
        u->wanted_facing = c.facing;
        u->effort = 100;
        play_man_animation(u, ANIM_WALK, 0, 1.0);
        u->speed = c.speed;
        u->speed_frac = 0;
        u->path_speed = c.speed;
        u->action = UMP_FETCH;
        u->arrived = 0;
        // A tick of the match for him: locomotion, the ball contacts' fetch,
        // his action and his motion limits.
        int t = 0;
        for (; t < 600 && match_globals.umpire_with_ball != u; ++t) {
            update_man_locomotion(u);
            advance_man_animation(u);
            officials_fetch_ball();
            umpire_act(u);
            update_motion_limits(u);
        }
        EXPECT_EQ(match_globals.umpire_with_ball, u) << "he is at " << u->x << "," << u->y << " facing "
                                                      << int{u->facing} << " after " << t << " ticks";
    }
}

TEST_F(KitMan, MarksAJumpingCatch)
{
    // The jump goes up at its take-off frame and comes down into its catch.
    man->plan_active = 0;
    man->plan_vz = 6 * 65536;
    play_man_animation(man, 227, 0, 1.0);
    ticks_past(animation_data(227) ? anim_last_frame(227) : 0);
    EXPECT_EQ(man->primary_animation, 228u);
    EXPECT_TRUE(man->man_flags & MAN_AIRBORNE) << "airborne";
    EXPECT_EQ(man->velocity_z, 6);
    EXPECT_GT(man->rate_override, 0);
}

TEST_F(KitMan, AStandingJumpSpoilRisesByHisJumpAndLastsItsAnimation)
{
    league_player person{};
    man->person = &person;
    for (const int16_t jump : {16, 19}) {
        SCOPED_TRACE(jump);
        set_player_i16(&person, 50, jump); // attribute 25
        man->x = man->y = man->z = man->z_frac = 0;
        man->x_frac = man->y_frac = 0;
        man->man_flags = man->man_flags2 = 0;
        set_man_step_fixed(man, 30 << 16, 0); // the run he went up from
        start_standing_jump_spoil(man);
        EXPECT_EQ(man->primary_animation, 243u);
        EXPECT_EQ(man->velocity_z, jump);
        EXPECT_EQ(man->velocity_z_frac, 0);
        EXPECT_EQ(man->man_flags2 & (MAN2_JUMP_SPOIL | MAN2_IN_AIR), MAN2_JUMP_SPOIL | MAN2_IN_AIR);
        // In the air until he lands; the rate runs the frames over that time.
        int air = 0;
        while ((man->man_flags2 & MAN2_JUMP_SPOIL) && air < 500) {
            update_man_speed(man);
            ++air;
        }
        ASSERT_LT(air, 500) << "he lands";
        EXPECT_NEAR(man->x, 8 * air, 8) << "carried by a drift of 8 a tick along his facing, not his run";
        EXPECT_EQ(man->y, 0);
        const int64_t frames = anim_length(243) / 50000;
        EXPECT_NEAR(static_cast<double>(man->secondary_rate) * air, static_cast<double>(frames * 65536), 65536.0);
    }
}

} // namespace

namespace {

class KitMark : public KitMan {};

TEST_F(KitMark, AKickedBallIsPlannedForAndMarked)
{
    set_ball_ground_values(0);
    man->facing = 192; // toward the kicker at -x
    PlayerSlot& kicker = team_records[1].slots[2];
    kicker.number = 2, kicker.team = &team_records[1], kicker.side = 1, kicker.x = -4000;
    ball_state.x = -4000 << 16, ball_state.y = 0, ball_state.z = 0;
    ball_state.flags = 1;
    ball_state.flight_flags = FLIGHT_MOVING;
    launch_ball_to_point(&kicker, 32, 4000, 0, 64, 4000, 0, FLIGHT_KICKED);
    man->ball_coming = 0;
    bool started = false;
    for (int t = 0; t < 400 && !match_globals.ball_holder; ++t) {
        update_ball(&ball_state, 1);
        if (!started) {
            clear_contact_plans();
            ball_contact_planner_b(man);
            const ContactCandidate& c = catch_row(man)[0];
            if (c.valid && c.ticks > 0) {
                // The catch timed to meet the ball: its frames to contact over the ticks.
                play_man_animation(man, c.animation, 0, c.time_ratio);
                started = true;
            }
        }
        advance_man_animation(man);
    }
    EXPECT_TRUE(started) << "the catch planner found no catch";
    EXPECT_EQ(match_globals.ball_holder, man);
}

TEST_F(KitMark, PlannersOverASyntheticPath)
{
    // A ball dropping 20 units a tick, 300 in front of him (facing +x):
    // at a catch's height in some 40 ticks.
    auto drop_at = [](int32_t x, int32_t y) {
        for (int k = 0; k < PREDICTED_STEPS; ++k) {
            predicted_ball_path.position[k][0] = x << 16;
            predicted_ball_path.position[k][2] = y << 16;
            predicted_ball_path.position[k][1] = std::max(0, (1300 - 20 * k)) << 16;
        }
    };
    ball_state.vz = -20 << 16;
    drop_at(300, 0);
    ball_contact_planner_b(man);
    int found = 0;
    for (int e = 0; e < CATCH_ENTRIES; ++e) found += catch_row(man)[e].valid;
    EXPECT_GT(found, 0);
    // Turned away from it by more than 32: nothing from any planner.
    clear_contact_plans();
    man->facing = 64 + 40;
    man_ai_update(man);
    for (int e = 0; e < CATCH_ENTRIES; ++e) EXPECT_FALSE(catch_row(man)[e].valid);
    for (int e = 0; e < SLAP_ENTRIES; ++e) EXPECT_FALSE(slap_row(man)[e].valid);
    for (int e = 0; e < PICKUP_ENTRIES; ++e) EXPECT_FALSE(pickup_row(man)[e].valid);
    // A ball lying still: the pick-up's ticks are its frames x 93 / 40.
    clear_contact_plans();
    man->facing = 64;
    ball_state.vx = ball_state.vy = ball_state.vz = 0;
    int32_t hands[3];
    get_joint_position(hands, man, 239, 0, animation_table[239].contact_frame, man->facing, JOINT_BALL);
    for (int k = 0; k < PREDICTED_STEPS; ++k) {
        predicted_ball_path.position[k][0] = hands[0] << 16;
        predicted_ball_path.position[k][2] = hands[2] << 16;
        predicted_ball_path.position[k][1] = 0;
    }
    ball_contact_planner_c(man);
    const ContactCandidate& p = pickup_row(man)[0];
    ASSERT_TRUE(p.valid);
    EXPECT_EQ(p.ticks, animation_table[p.animation].contact_frame * 93 / 40);
    // Bench men own no row: nothing is written for them.
    PlayerSlot& bench = team_records[1].slots[20];
    bench.number = 20, bench.team = &team_records[1];
    EXPECT_EQ(catch_row(&bench), nullptr);
    man_ai_update(&bench);
}

} // namespace

namespace {

// The man standing a mark holds his arms up on his second channel, whose
// animation holds back the frame events of his first. Sent back out of a
// fight's way by a step, he is free again once the step is over: the step's
// last frame frees him. Kept in his stance, he would stand busy, and the
// free kick the fight broke into would wait on him for ever.
TEST_F(KitMan, AManSteppingBackFromAFightIsFreeAfterHisStep)
{
    MatchGlobals& m = match_globals;
    PlayerSlot& a = team_records[0].slots[1];
    PlayerSlot& b = team_records[1].slots[1];
    a.team = man->team, a.side = 2, a.x = -200;
    b.team = &team_records[1], b.side = 1, b.x = 200;
    a.fight_opponent = &b, b.fight_opponent = &a;
    a.melee = b.melee = 1;
    m.fight_pair[0] = &a, m.fight_pair[1] = &b;
    m.active_men[0] = man, m.active_men[1] = &a, m.active_men[2] = &b;
    m.active_men_count = 3;
    m.match_state = FIGHT;
    for (const bool stance : {false, true}) {
        SCOPED_TRACE(stance ? "standing the mark" : "standing");
        man->x = 0, man->y = 1200; // 1200 from the fight, facing it
        man->facing = 128;
        man->action = ACT_STAND;
        man->man_flags = 0;
        play_man_animation(man, ANIM_STAND, 0, 1.0);
        if (stance)
            set_man_animation(man, ANIM_HOLD_MARK_SPOIL, 0, 1.0);
        setup_play_situation();
        ASSERT_EQ(man->primary_animation, static_cast<uint32_t>(ANIM_BACKSTEP));
        ASSERT_TRUE(man->man_flags & MAN_BUSY);
        ticks(62);
        EXPECT_FALSE(man->man_flags & MAN_BUSY);
        EXPECT_NE(man->primary_animation, static_cast<uint32_t>(ANIM_BACKSTEP));
    }
}

// A ball lying on the grass is met only by a contact made there: the
// pick-ups and the kick along the ground. A catch or a slap, its hands far
// above a ball lying there, is never planned at it, wherever it lies; each
// would have been planned at the still ball's own pace (its frames x 93 / 40)
// and never touched it.
TEST_F(KitMark, ABallLyingStillIsPlannedOnlyForContactsOnTheGrass)
{
    man->facing = 64;
    ball_state.vx = ball_state.vy = ball_state.vz = 0;
    const auto lie_under = [](const ContactRow& r) { // the ball on the grass beneath the row's contact point
        const int32_t ox = r.mirrored ? -r.point[1][0] : r.point[1][0];
        for (auto& p : predicted_ball_path.position)
            p[0] = r.point[1][2] << 16, p[2] = -ox << 16, p[1] = 0;
    };
    const struct {
        const char* what;
        const ContactRow* rows;
        int count;
        void (*plan)(PlayerSlot*);
        ContactCandidate* (*row)(const PlayerSlot*);
        int entries;
        bool planned;
    } cases[] = {
        {"catches", catch_rows, CATCH_ROWS, ball_contact_planner_b, catch_row, CATCH_ENTRIES, false},
        {"slaps", slap_rows, SLAP_ROWS, ball_contact_planner_a, slap_row, SLAP_ENTRIES, false},
        {"the standing pick-up", pickup_rows, 1, ball_contact_planner_c, pickup_row, PICKUP_ENTRIES, true},
        {"the kick along the ground", &ground_kick_row_data, 1, ball_contact_planner_e, ground_kick_row,
         GROUND_KICK_ENTRIES, true},
    };
    for (const auto& c : cases)
        for (int j = 0; j < c.count; ++j) {
            clear_contact_plans();
            lie_under(c.rows[j]);
            c.plan(man);
            bool found = false;
            for (int e = 0; e < c.entries; ++e)
                found = found || c.row(man)[e].valid;
            EXPECT_EQ(found, c.planned) << c.what << ", row of animation " << c.rows[j].animation;
        }
}

// A tick empties only the rows the planners wrote since the last emptying:
// after plans for two men in three tables, nothing is left in any table.
TEST_F(KitMark, TheTicksEmptyingLeavesNoPlanInAnyTable)
{
    const auto planned = [] {
        int n = 0;
        const auto count = [&n](const auto& table) {
            for (const auto& row : table)
                for (const ContactCandidate& e : row) n += e.valid != 0;
        };
        count(pickup_candidates), count(ground_kick_candidates), count(slap_candidates);
        count(catch_candidates), count(official_candidates);
        return n;
    };
    PlayerSlot& second = team_records[0].slots[9];
    second = *man;
    second.number = 9;
    for (int k = 0; k < PREDICTED_STEPS; ++k) { // falling 300 in front of them
        predicted_ball_path.position[k][0] = 300 << 16;
        predicted_ball_path.position[k][2] = 0;
        predicted_ball_path.position[k][1] = std::max(0, 1300 - 20 * k) << 16;
    }
    ball_state.vz = -20 << 16;
    man_ai_update(man);
    man_ai_update(&second);
    ASSERT_TRUE(catch_row(&second)[0].valid);
    const ContactRow& r = slap_rows[0]; // then falling through a slap's contact point
    const int32_t ticks = static_cast<int32_t>(r.contact_frame * 3.1);
    for (int k = 0; k < PREDICTED_STEPS; ++k) {
        predicted_ball_path.position[k][0] = r.point[1][2] << 16;
        predicted_ball_path.position[k][2] = -(r.mirrored ? -r.point[1][0] : r.point[1][0]) << 16;
        predicted_ball_path.position[k][1] = (r.point[1][1] + 10 * (ticks - k)) << 16;
    }
    ball_state.vz = -10 << 16;
    ball_contact_planner_a(man);
    ASSERT_TRUE(slap_row(man)[0].valid);
    const ContactRow& k = ground_kick_row_data; // then lying at his kicking foot
    ball_state.vz = 0;
    for (auto& p : predicted_ball_path.position)
        p[0] = k.point[1][2] << 16, p[2] = -k.point[1][0] << 16, p[1] = 0;
    ball_contact_planner_e(man);
    ASSERT_TRUE(ground_kick_row(man)[0].valid);
    clear_planned_rows();
    EXPECT_EQ(planned(), 0);
    // Emptied, the tables stay so until planned again.
    ball_contact_planner_e(man);
    clear_planned_rows();
    clear_planned_rows();
    EXPECT_EQ(planned(), 0);
}

// A ball falling through a slap's own contact point at the pace of the
// slap's frames, for a man facing 64 at the origin; (bx, by) where it meets
// the point.
void ball_falling_through(const ContactRow& r, int32_t* at_x = nullptr, int32_t* at_y = nullptr)
{
    const int32_t ticks = static_cast<int32_t>(r.contact_frame * 3.1);
    const double a = 64 * 6.283185307179586 / 256.0;
    const int32_t ox = r.mirrored ? -r.point[1][0] : r.point[1][0];
    const int32_t bx = static_cast<int32_t>(ox * std::cos(a) + r.point[1][2] * std::sin(a));
    const int32_t by = static_cast<int32_t>(-ox * std::sin(a) + r.point[1][2] * std::cos(a));
    for (int k = 0; k < PREDICTED_STEPS; ++k) {
        predicted_ball_path.position[k][0] = bx << 16;
        predicted_ball_path.position[k][2] = by << 16;
        predicted_ball_path.position[k][1] = (r.point[1][1] + 10 * (ticks - k)) << 16;
    }
    ball_state.vz = -10 << 16;
    if (at_x) *at_x = bx;
    if (at_y) *at_y = by;
}

// The searches of a row stop at its first empty entry: plans made tick
// after tick without an emptying between fill a row from its first entry,
// with no empty one before a plan.
TEST_F(KitMark, PlansFillARowFromItsFirstEntry)
{
    man->facing = 64;
    clear_contact_plans();
    for (const ContactRow& r : slap_rows) {
        ball_falling_through(r);
        man_ai_update(man);
    }
    const auto from_the_first = [](const ContactCandidate* row, int entries) {
        int n = 0;
        while (n < entries && row[n].valid) ++n;
        for (int e = n; e < entries; ++e)
            if (row[e].valid) return -1;
        return n;
    };
    EXPECT_GT(from_the_first(slap_row(man), SLAP_ENTRIES), 1);
    EXPECT_GE(from_the_first(catch_row(man), CATCH_ENTRIES), 0);
    EXPECT_GE(from_the_first(pickup_row(man), PICKUP_ENTRIES), 0);
    clear_planned_rows();
    EXPECT_EQ(from_the_first(slap_row(man), SLAP_ENTRIES), 0);
}

TEST_F(KitMark, EverySlapAndTheGroundKickCanBePlanned)
{
    // Each slap's own contact point, reached by a ball falling through it at
    // the pace of the slap's frames: the kit's slaps meet it.
    man->facing = 64;
    for (const ContactRow& r : slap_rows) {
        clear_contact_plans();
        int32_t bx, by;
        ball_falling_through(r, &bx, &by);
        ball_contact_planner_a(man);
        bool found = false;
        for (int e = 0; e < SLAP_ENTRIES; ++e)
            found = found || (slap_row(man)[e].valid && slap_row(man)[e].animation == r.animation);
        EXPECT_TRUE(found) << "slap " << r.animation << " at (" << bx << ", " << r.point[1][1] << ", " << by << ")";
    }
    // A ball lying still at his kicking foot's contact point.
    clear_contact_plans();
    const ContactRow& k = ground_kick_row_data;
    ball_state.vx = ball_state.vy = ball_state.vz = 0;
    for (int i = 0; i < PREDICTED_STEPS; ++i) {
        predicted_ball_path.position[i][0] = k.point[1][2] << 16;
        predicted_ball_path.position[i][2] = -k.point[1][0] << 16;
        predicted_ball_path.position[i][1] = 0;
    }
    ball_contact_planner_e(man);
    ASSERT_TRUE(ground_kick_row(man)[0].valid);
    EXPECT_EQ(ground_kick_row(man)[0].animation, 142u);
}

} // namespace
