/*
 * Turns the frames of a playing animation into things that happen in the match. fire_frame_event
 * reads the event byte of the frame being left from the animation's script and calls its handler
 * through one table; the handlers then change the man, the ball and the match globals, and often
 * set the next animation and its rate. They learn the animation and frame from g_event, which is
 * good only while a handler runs. Pick-ups can be held back: between hold_gathers and
 * settle_gathers they are noted as claims, and settle_gathers then gives the ball to one man at
 * most.
 */
#include "players/frame_events.h"
#include "players/movement.h"

#include "league/league_data.h"
#include "match/game_maths.h"
#include "match/ground.h"
#include "match/match_hooks.h"
#include "players/anim_driver.h"
#include "model/anim_table.h"
#include "players/contact_planners.h"
#include "players/contact_tables.h"
#include "players/man_display.h"
#include "match/ball.h"
#include "match/ball_contacts.h"
#include "match/match_flow.h"
#include "match/kick_outs.h"
#include "match/man_behaviours.h"
#include "match/match_records.h"
#include "match/officials.h"
#include "players/behaviour_handlers.h"
#include "players/contest_groups.h"
#include "players/fights.h"
#include "players/occupancy.h"
#include "players/actions.h"
#include "players/locomotion.h"
#include "players/man_queries.h"
#include "players/phase_cut.h"
#include "match/man_behaviours.h"
#include "players/behaviour_handlers.h"
#include "players/contest_groups.h"
#include "players/team_ai.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Fall per tick, each tick, in 16.16 units: 42824 / 65536 is about 0.65 of a unit. The jump plans
// and the descent count both divide by it, so the rates they set hold only while the motion of men
// and ball uses the same figure.
constexpr int32_t GRAVITY = 42824;

// The channel whose frame is being left while a handler runs.
struct EventContext {
    uint32_t animation;
    int32_t frame;
};
// Handlers read this and not the man's own animation fields, because a handler may start another
// animation on him before it has finished.
EventContext g_event;

// The gathers noted in a held walk: each man whose hands reached the ball,
// how near they came, and the ball as it lay then.
struct GatherClaim {
    PlayerSlot* man;
    // Ground distance from hands to ball in whole units; below GATHER_REACH for a noted claim.
    int32_t reach;
    // Kept in full 16.16, since settle_gathers compares them exactly: a ball that has moved by the
    // smallest fraction voids the claim.
    int32_t ball_x, ball_y, ball_z;
};
bool gathers_held = false;
// Claims in use at the front of gather_claim. Once the array is full, further claims are dropped.
int gather_claims = 0;
GatherClaim gather_claim[MAX_ACTIVE_MEN];

// The shift rounds down, not toward zero: -0.5 is -32768 and gives -1.
int32_t whole(int32_t v16) { return v16 >> 16; }
// Joins a signed whole part and an unsigned fraction that always adds upward: -1 with 32768 makes
// -32768, which is -0.5. The shift is done unsigned because the whole part may be negative.
int32_t fixed(int16_t whole_part, uint16_t frac) { return static_cast<int32_t>(static_cast<uint32_t>(whole_part) << 16 | frac); }

// A commentary event naming up to two men.
void say(CommentaryGroup event, const PlayerSlot* a, const PlayerSlot* b, int32_t priority)
{
    // A man who is not given is passed as -1 for both team and number.
    presentation::commentate(event, a ? a->team_index : -1, a ? a->number : -1, b ? b->team_index : -1,
                             b ? b->number : -1, priority);
}

// A ball in an umpire's hands counts as held, so catches, slaps, pick-ups and ground kicks leave
// it alone.
bool nobody_holds_ball() { return !match_globals.ball_holder && !match_globals.umpire_with_ball; }

// The animation the man plays on the channel that carries his arms now.
uint32_t playing_animation(const PlayerSlot* man)
{
    // The secondary channel, when it has data, overrides the primary one. playing_frame makes the
    // same choice, so the two can be used together.
    return man->secondary_data ? man->secondary_animation : man->primary_animation;
}
int32_t playing_frame(const PlayerSlot* man)
{
    return (man->secondary_data ? man->secondary_position : man->primary_position) >> 16;
}

// A man with no person record counts 0 for each attribute, which gives him the shortest kick and a
// blow that never lands.
int16_t attribute(const PlayerSlot* man, int n) { return man->person ? player_i16(man->person, 2 * n) : 0; }

// Sets the wanted facing as well, or he would start turning back to the old one. Facings run 256
// to the circle and wrap here, so callers may pass sums out of range: 10 - 64 = -54 becomes 202.
void set_facing(PlayerSlot* man, int32_t facing)
{
    man->facing = static_cast<uint8_t>(facing & 255);
    man->wanted_facing = man->facing;
}

// Whole-unit offset of a joint at a frame, relative to the man: {x, h, y}.
void joint_at(int32_t out[3], const PlayerSlot* man, uint32_t animation, int32_t frame, int32_t joint)
{
    get_joint_position(out, man, animation, 0, frame, man->facing, joint);
}

// Stops him: no speed, no speed allowed, and no motion a tick. A busy man
// is carried by his step: a stop that left it slid him on through the rest
// of his catch, pick-up or slap at the pace his run to it had.
void stop_man(PlayerSlot* man)
{
    set_man_motion_fixed(man, 0, 0);
    man->speed = 0;
    man->speed_frac = 0;
    man->path_speed = 0;
}

// The ball within reach of a point (whole units, absolute), or swept past it
// since the last tick.
bool ball_within(const int32_t p[3], int32_t horizontal, int32_t height)
{
    // The point is ordered {x, height, y} while the ball keeps its height in z, hence p[1] against
    // bz and p[2] against by.
    const int32_t bx = whole(ball_state.x), by = whole(ball_state.y), bz = whole(ball_state.z);
    if (std::abs(bz - p[1]) <= height && vector_length(bx - p[0], by - p[2]) <= horizontal) return true;
    // Swept: the point lies near the segment the ball crossed this tick.
    const double ax = ball_state.prev_x, ay = ball_state.prev_y, az = ball_state.prev_z;
    const double sx = bx - ax, sy = by - ay, sz = bz - az;
    const double len2 = sx * sx + sy * sy + sz * sz;
    // A ball that has not moved has no path to test, and the division below would be by zero.
    if (len2 <= 0) return false;
    // How far along the path the ball came nearest the point, 0 at the old place and 1 at the new.
    // With a reach of 31, a ball going from x 0 to 100 past a point at (50, 20) is about 54 away
    // at either end, but at t = 0.5 it is 20 away and counts.
    double t = ((p[0] - ax) * sx + (p[2] - ay) * sy + (p[1] - az) * sz) / len2;
    // Outside 0 to 1 the nearest place is an end of the path, and the new end has already failed
    // the test above.
    if (t < 0 || t > 1) return false;
    const double cx = ax + t * sx - p[0], cy = ay + t * sy - p[2], cz = az + t * sz - p[1];
    return std::sqrt(cx * cx + cy * cy) <= horizontal && std::fabs(cz) <= height;
}

// The ball launched toward the receiver's lead, or along (dx, dy).
void send_to_receiver(PlayerSlot* man, PlayerSlot* receiver, int32_t dx, int32_t dy, bool commentary)
{
    // Stands when there is no receiver; with one, receiver_lead is handed the elevation and the
    // offset to fill in.
    int16_t elevation = 18;
    if (receiver) {
        receiver_lead(man, receiver, &elevation, &dx, &dy);
        int16_t lx = clamp16(whole(ball_state.x) + dx), ly = clamp16(whole(ball_state.y) + dy);
        // A lead that ends outside the field is pulled to the edge and the offset then cut to four
        // fifths: 1000 to the clamped point becomes 800, so the pass is aimed short of the line.
        if (!in_field(lx, ly)) {
            clamp_to_field(&lx, &ly);
            dx = (lx - whole(ball_state.x)) * 256 / 320;
            dy = (ly - whole(ball_state.y)) * 256 / 320;
            if (commentary) say(COMMENT_HANDBALL, man, receiver, 2);
        } else if (commentary) {
            // Beyond 2560 the pass is called as a long one each time; a shorter one is called
            // about two times in three.
            if (vector_length(dx, dy) > 2560)
                say(COMMENT_LONG_HANDBALL, man, receiver, 2);
            else if (game_random() % 3 != 0)
                say(COMMENT_SHORT_HANDBALL, man, receiver, 2);
        }
        // Only a pass made from within a contest takes the receiver through contest_join, with the
        // passer as its first man.
        if (man->man_flags & MAN_IN_CONTEST) {
            contest_join(receiver, man, 0, 0);
            receiver->decision_mark = 1;
        }
    }
    int32_t distance = vector_length(dx, dy);
    // In open play the launch distance has a floor of 512, while dx and dy keep their own length.
    // The 288 offset of a slap with no receiver is therefore launched with distance 512.
    if (match_globals.match_state == PLAY_ON && distance < 512) distance = 512;
    launch_ball_to_point(man, elevation, dx, dy, vector_angle(dx, dy), distance, 384, 128);
}

// Event 1: the man's speed, and his motion a tick, from the root's travel
// over the frame left.
void anim_event_speed_from_root(PlayerSlot* man)
{
    const int32_t k = g_event.frame;
    // Frame k - 1 is read below, so frame 0 has to be left out. A man who is not busy, or is
    // walking backwards, keeps the speed he has.
    if (!is_walking_backwards(man) && (man->man_flags & MAN_BUSY) && k >= 1) {
        int32_t p0[3], p1[3];
        joint_at(p0, man, g_event.animation, k - 1, JOINT_ROOT);
        joint_at(p1, man, g_event.animation, k, JOINT_ROOT);
        const int32_t d = vector_length(p1[0] - p0[0], p1[2] - p0[2]);
        // A third of the root's travel over the frame: 30 units give speed 10. The motion is laid
        // along his facing, whatever way the root itself moved.
        man->speed = static_cast<int16_t>(std::lrint(d / 3.0));
        set_man_motion_fixed(man, fixed_sin(man->facing, man->speed) << 16, fixed_cos(man->facing, man->speed) << 16);
    }
    // Ends the state of the finished move. It has to come after the speed is worked out, because
    // that test reads the busy bit cleared here.
    man->man_flags &= ~(MAN_HANDING_OFF | MAN_BUSY_B | 0x1000 | MAN_OUT_OF_PLAY | MAN_IN_BOTH_GRIDS | MAN_LANDED_MOVING |
                        MAN_AIRBORNE | MAN_BUSY | MAN_KICK_FLAG);
    man->man_flags2 &= ~(MAN2_TACKLED_STANDING | MAN2_HELD_TACKLED | MAN2_TACKLED | MAN2_CHARGE_DOWN);
    man->decision_mark = 1;
    man->phase_mark = 2;
}

void anim_event_none(PlayerSlot*) {}

void anim_event_landed(PlayerSlot* man)
{
    man->man_flags2 &= ~MAN2_TACKLED;
    man->man_flags &= ~MAN_AIRBORNE;
    // Landing still carried by his step, he lands moving.
    man->man_flags |= (man->path_dx || man->path_dy) ? MAN_LANDED_MOVING : MAN_IN_BOTH_GRIDS;
}

// Lets the ball go at the release frame. The order matters: the ball is first placed at the hand,
// then launched from there by the handball or kick branch, and the holder is cleared last. A man
// with neither the handball nor the kick flag just leaves the ball where it was placed.
void anim_event_release_ball(PlayerSlot* man)
{
    MatchGlobals& g = match_globals;
    if (man != g.ball_holder && man != g.umpire_with_ball) return;
    const uint32_t a = g_event.animation;
    const PafAnimation* data = anim_data(a);
    int32_t p[3] = {man->x, man->z, man->y};
    const bool throw_in = a == ANIM_BOUNDARY_JUDGE_THROWIN_BALL;
    // The hand offset is added unless the animation has a separate ball; then the man's own point
    // is used. The throw-in and the stand-and-release animation take the hand in either case.
    if (!(data && data->separate_ball && !throw_in && a != ANIM_TACKLED_STAND_RELEASE_BALL)) {
        // The throw-in is made with his back to the field position his facing gives, so the hand
        // is looked up half a circle (128) round.
        const uint8_t facing = throw_in ? static_cast<uint8_t>(man->facing + 128) : man->facing;
        int32_t hand[3];
        get_limb_position(hand, man, a, g_event.frame, facing, 0);
        p[0] += hand[0], p[1] += hand[1], p[2] += hand[2];
    }
    ball_state.x = p[0] * 65536, ball_state.y = p[2] * 65536, ball_state.z = p[1] * 65536;
    // The previous place is moved along with the ball. Left at the old one, ball_within would see
    // a path across the jump and let men touch a ball that never passed them.
    ball_state.prev_x = static_cast<int16_t>(p[0]), ball_state.prev_y = static_cast<int16_t>(p[2]);
    ball_state.prev_z = static_cast<int16_t>(p[1]);
    // These officials only let go: the disposal record belongs to players and must not launch the
    // ball here.
    if (is_umpire(man) && man->number <= 66) {
        give_ball_to(nullptr);
        g.umpire_has_ball = 0;
        return;
    }
    const DisposalRecord& disp = g.disposal;
    if (man->man_flags & MAN_HANDBALLING) {
        if (!disp.target_man) {
            man->speed_burst = 0;
            man->speed_burst_b = 50;
            if (g.match_state == PLAY_ON) say(COMMENT_HANDBALL, man, nullptr, 2);
        }
        send_to_receiver(man, disp.target_man, disp.dx, disp.dy, true);
    } else if (man->man_flags & MAN_KICKING) {
        const bool contest = man->contest_group != nullptr;
        g.kick_time_mark = g.period_clock + 1 - (contest ? 62 : 0);
        // The man's range, from 7680 at attribute 0 to 12800 at 255, with 1280 more out of a
        // contest. At 128 it is 2570 + 7680 = 10250.
        int32_t length = attribute(man, 20) * 5120 / 255 + 7680 + (contest ? 1280 : 0);
        const int32_t kx = whole(ball_state.x), ky = whole(ball_state.y);
        int32_t dx, dy;
        // The aim comes from the first that applies: the target man's lead, a clear spot ahead for
        // a contest kick, or the recorded target point. That point is absolute, so the ball's
        // position is taken off to get an offset.
        if (disp.target_man) {
            kick_lead(man, disp.target_man, &dx, &dy, 0, kx, ky);
        } else if (contest && man->kick_ahead) {
            int32_t tx = kx + fixed_sin(man->facing, length), ty = ky + fixed_cos(man->facing, length);
            find_clear_spot_ahead(man, &tx, &ty);
            // Holds the spot within 16 bits, the range of field coordinates, before it becomes an
            // offset.
            tx = tx < -32767 ? -32767 : (tx > 32767 ? 32767 : tx);
            ty = ty < -32767 ? -32767 : (ty > 32767 ? 32767 : ty);
            dx = tx - kx, dy = ty - ky;
        } else {
            dx = disp.target_x - kx, dy = disp.target_y - ky;
        }
        int32_t angle = vector_angle(dx, dy);
        int32_t distance = vector_length(dx, dy);
        // Turns the kick by `extra` 256ths of a circle at the same length. Zero skips the step, so
        // dx and dy are not rounded through the sine table for nothing.
        if (disp.extra) {
            angle = (angle + disp.extra) & 255;
            dx = fixed_sin(static_cast<uint8_t>(angle), distance);
            dy = fixed_cos(static_cast<uint8_t>(angle), distance);
        }
        const uint8_t ms = g.match_state;
        const bool kick_out = ms == KICK_OUT_KICKED_PLAN_1 || ms == KICK_OUT_KICKED_PLAN_2 ||
                              ms == KICK_OUT_KICKED_PLAN_3 || ms == KICK_OUT_KICKED_PLAN_4 ||
                              ms == KICK_OUT_KICKED_PLAN_5 || ms == KICK_OUT_KICKED_PLAN_6;
        // Kick-outs keep the distance they were aimed with; other kicks are held to the man's
        // range.
        if (!kick_out) {
            int32_t d = distance;
            // Up to 1280 past his range is let stand, and anything longer falls back to the range
            // itself. With a range of 10000, an aim of 11000 stays 11000 but 11500 becomes 10000.
            // The second test lifts short kicks to 2560.
            if (d > length + 1280) d = length;
            if (d < 2560) d = 2560;
            // Scales the offset to the new distance and keeps its direction. An offset of no
            // length has no direction to scale, so the kick goes along his facing.
            if (d != distance && distance > 0) {
                dx = static_cast<int32_t>(static_cast<int64_t>(dx) * d / distance);
                dy = static_cast<int32_t>(static_cast<int64_t>(dy) * d / distance);
            } else if (distance == 0) {
                dx = fixed_sin(man->facing, d), dy = fixed_cos(man->facing, d);
            }
            distance = d;
        }
        launch_ball_to_point(man, disp.argument, dx, dy, angle, distance, whole(ball_state.z), 64);
        presentation::play_effect(EFFECT_KICK, 0, 0);
    }
    // After a mark or an advantage, the release by controlled_man_a is recorded as the set kick
    // having been taken. Umpires returned above never reach it.
    if ((g.match_state == MARK || g.match_state == ADVANTAGE) && man == g.controlled_man_a) g.set_kick_taken = 1;
    give_ball_to(nullptr);
    man->man_flags &= ~(MAN_KICKING | MAN_HANDBALLING);
}

void anim_event_turn_then_follow_on(PlayerSlot* man)
{
    // One handler serves events 6 to 13, so the byte is read again to tell them apart. Events 8
    // and 13 have no fixed turn and take the facing anim_facing_offset gives.
    const uint8_t e = static_cast<uint8_t>(g_event.animation < ANIM_ROW_COUNT && animation_table[g_event.animation].events
                                               ? animation_table[g_event.animation].events[g_event.frame]
                                               : 0);
    int32_t facing = man->facing;
    switch (e) {
    case 6: facing -= 64; break;
    case 7: facing += 64; break;
    case 9: facing -= 32; break;
    case 10: facing += 32; break;
    case 11: facing -= 64; break;
    case 12: facing += 64; break;
    default: facing = anim_facing_offset(man); break;
    }
    man->man_flags &= ~MAN_BUSY;
    set_facing(man, facing);
    man->action_arg = man->facing;
    man->turning = 0;
    // Events 6 to 8 end a turn at a standstill, 9 to 13 one made on the run, which goes on at
    // speed 22.
    man->speed = e <= 8 ? 0 : 22;
    play_man_animation(man, man->follow_on_primary, 0, 1.0);
}

// Asks for an umpire's decision on a tackle that has lasted this long. A partner with the ball but
// without the held-tackled flag brings a ball-up; one with the flag is caught holding the ball,
// unless his kick or handball is already under way. The partner link is dropped whatever the
// outcome.
void anim_event_request_handover(PlayerSlot* man)
{
    PlayerSlot* partner = man->tackle_partner;
    if (partner && partner == match_globals.ball_holder) {
        if (!(partner->man_flags2 & MAN2_HELD_TACKLED)) {
            match_globals.pending_decision = DECISION_BALL_UP;
            match_globals.offender = partner;
        } else if (!(partner->man_flags & (MAN_KICKING | MAN_HANDBALLING))) {
            match_globals.pending_decision = DECISION_HOLDING_THE_BALL;
            match_globals.offender = partner;
        }
    }
    man->tackle_partner = nullptr;
}

void anim_event_set_kick_flag(PlayerSlot* man) { man->man_flags |= MAN_KICK_FLAG; }

void anim_event_chest_catch(PlayerSlot* man)
{
    const uint32_t a = g_event.animation;
    // Only a catch made on the ground changes the playing rate here: standing catches go on at 3.0
    // and stop him, others at 1.5.
    if (man->z == 0) {
        if (a >= ANIM_STANDING_CHEST_CATCH && a <= ANIM_STANDING_LOW_CATCH) {
            stop_man(man);
            man->man_flags &= ~MAN_OUT_OF_PLAY;
            man->primary_rate_factor = 3.0;
        } else {
            man->primary_rate_factor = 1.5;
        }
    }
    // The row is cleared before the ball is tested, so a catch that misses does not leave its old
    // candidates behind.
    clear_candidate_row(catch_row(man), CATCH_ENTRIES);
    if (man->ball_coming || !nobody_holds_ball()) return;
    int32_t hands[3];
    // The hands are taken one frame ahead, since the frame being left is already past. He gets the
    // ball only if it is within 64 of them on the ground and 64 in height.
    get_limb_position(hands, man, playing_animation(man), playing_frame(man) + 1, man->facing, 0);
    hands[0] += man->x, hands[1] += man->z, hands[2] += man->y;
    const int32_t dx = whole(ball_state.x) - hands[0], dy = whole(ball_state.y) - hands[2];
    if (vector_length(dx, dy) <= 64 && std::abs(whole(ball_state.z) - hands[1]) <= 64) {
        man->action = ACT_STAND;
        give_ball_to(man);
    }
}

// The take-off's motion a tick: in the air he is carried by his step.
void set_velocity16(PlayerSlot* man, const int32_t v[3])
{
    set_man_motion_fixed(man, v[0], v[1]);
    // Splits the 16.16 climb into the two parts that `fixed` joins again: -1.5 is stored as -2 and
    // 32768.
    man->velocity_z = static_cast<int16_t>(v[2] >> 16), man->velocity_z_frac = static_cast<uint16_t>(v[2]);
}

// Common end of each take-off that goes through. t is the expected number of ticks to contact, put
// in both counters, and the flags chosen when the jump was planned take effect only now.
void leave_ground(PlayerSlot* man, int32_t t)
{
    man->man_flags |= MAN_AIRBORNE;
    man->man_flags2 |= man->takeoff_flags;
    man->contact_ticks[0] = man->contact_ticks[1] = t;
    man->phase_mark = 0;
}

// The contact animation of a jump action, for the second step of take-off.
uint32_t jump_contact_animation(int32_t action, int32_t* joint, int32_t* frame)
{
    *joint = JOINT_BALL, *frame = 0;
    // Returning 0 means the action has no contact pose to aim with, and the caller then keeps the
    // planned velocity.
    switch (action) {
    case ACT_CHEST_MARK_STANDING: return 229;
    case ACT_CHEST_MARK_RUNNING: return 233;
    case ACT_MARK_UP: return 221;
    case ACT_REACH_MARK_RUNNING: return 225;
    case ACT_SPOIL_STANDING: *joint = JOINT_LEFT_HAND, *frame = 5; return 243;
    case ACT_LEAP_ON_BACK: return 262;
    default: return 0;
    }
}

// Ticks until the ball comes down through height h (whole units), rounded
// up; 0 when it never does.
int32_t ticks_to_fall_to(int32_t h)
{
    // Takes the later root of z + vz t - g t² / 2 = 0, the way down. From 100 above h with no
    // climb, sqrt(2 × 0.653 × 100) / 0.653 is about 17.5, so 18 ticks.
    const double z = ball_state.z / 65536.0 - h, vz = ball_state.vz / 65536.0, g = GRAVITY / 65536.0;
    const double disc = vz * vz + 2 * g * z;
    // The ball's peak lies below h. A ball already under h and falling passes this test but gives
    // a result of 0 or less, so callers must accept only 1 and above.
    if (disc < 0) return 0;
    return static_cast<int32_t>(std::ceil((vz + std::sqrt(disc)) / g));
}

// Starts the flight of a jump and sets the rate of the next animation so that its pose fits the
// flight time t. A planned spoil picks its second animation by the side the ball is on and is
// re-aimed by predict_contact. Other planned jumps are re-aimed from the predicted ball path, and
// an unplanned one rises on the stored velocity.
void anim_event_take_off(PlayerSlot* man)
{
    const uint32_t first = g_event.animation;
    const bool spoil = (man->takeoff_flags & MAN2_JUMP_SPOIL) != 0;
    if (man->plan_active && spoil) {
        const int32_t d = angle_diff(man->plan_angle, man->facing);
        const int32_t ad = std::abs(d);
        const bool standing = first == 343;
        uint32_t second;
        bool overhead = false;
        // Within 40 of his facing he spoils forwards, up to 96 to one side by the sign of d, and
        // past that overhead with the right hand.
        if (ad <= 40) second = standing ? 344 : 332;
        else if (ad <= 96) second = d < 1 ? (standing ? 353 : 341) : (standing ? 350 : 338);
        else second = standing ? 347 : 335, overhead = true;
        const int32_t frame = standing ? 5 : 4;
        const int32_t joint = standing || overhead ? JOINT_RIGHT_HAND : JOINT_LEFT_HAND;
        int32_t t = 1, v[3] = {man->plan_vx, man->plan_vy, man->plan_vz};
        // t and v are passed in as a first guess, the planned velocity, and used below as the call
        // leaves them.
        predict_contact(man, second, frame, joint, &t, v);
        if (t < 1) t = 1;
        set_velocity16(man, v);
        man->follow_on_primary = second;
        // Frames per tick in 16.16, rounded up so the contact frame is not missed by a fraction.
        // Frame 5 in 20 ticks gives 16385, and 20 × 16385 is just over 5 × 65536.
        man->rate_override = static_cast<int32_t>(std::nearbyint(frame * 65536.0 / t + 0.5)) + 1;
        leave_ground(man, t);
        return;
    }
    int32_t t;
    int32_t v[3] = {man->plan_vx, man->plan_vy, man->plan_vz};
    if (man->plan_active) {
        t = ticks_to_fall_to(man->plan_z);
        if (t >= 1) {
            int32_t joint, frame;
            const uint32_t contact = jump_contact_animation(man->plan_action, &joint, &frame);
            if (contact) {
                int32_t c[3];
                joint_at(c, man, contact, frame, joint);
                // The flight can outlast the prediction; the last predicted step then stands for
                // the ball's place.
                const int32_t i = t < PREDICTED_STEPS ? t : PREDICTED_STEPS - 1;
                const int64_t bx = predicted_ball_path.position[i][0], by = predicted_ball_path.position[i][2];
                // The speed that brings the reaching joint, not the man's middle, to the ball in t
                // ticks: a gap of 200 over 20 ticks is 10 a tick. The sum is widened because
                // position plus joint offset can pass 16 whole bits.
                const int32_t vx = static_cast<int32_t>((bx - (static_cast<int64_t>(man->x + c[0]) << 16)) / t);
                const int32_t vy = static_cast<int32_t>((by - (static_cast<int64_t>(man->y + c[2]) << 16)) / t);
                // The new velocity is taken only if both parts lie within 12 units a tick of the
                // plan. Otherwise the plan stands, so a ball knocked elsewhere does not fling him
                // sideways.
                if (std::abs(vx - v[0]) < 12 * 65536 && std::abs(vy - v[1]) < 12 * 65536) v[0] = vx, v[1] = vy;
            }
            if (man->plan_action == ACT_LEAP_ON_BACK) {
                PlayerSlot* leapt = man->plan_target_man;
                // The man leapt on must still be on the ground, within 256 and turned no more than
                // 32 from the facing the plan was made for. This binds only a man in a contest
                // group; one without a group is used as he stands.
                const bool steady = leapt && !(leapt->man_flags & MAN_AIRBORNE) &&
                                    vector_length(leapt->x - man->x, leapt->y - man->y) <= 256 &&
                                    std::abs(angle_diff(leapt->facing, man->plan_target_facing)) <= 32;
                if (leapt && (!leapt->contest_group || steady)) {
                    play_man_animation(leapt, ANIM_RECEIVE_SPECCY_1A, 14, 1.0);
                    leapt->man_flags |= MAN_BUSY;
                    man->man_flags &= ~MAN_OUT_OF_PLAY;
                } else if (leapt) {
                    // The back he meant to use is gone. The leap becomes a standing spoil, and the
                    // return comes before any velocity or airborne flag is set.
                    start_standing_jump_spoil(man);
                    return;
                }
            }
        } else {
            // The factor is 1 / GRAVITY, so this is the time to the top of the jump, rounded up: a
            // climb of 10 units a tick is 15.3 ticks and gives 16.
            t = static_cast<int32_t>(std::nearbyint(man->plan_vz * 0.0000233514 + 0.5));
        }
    } else {
        t = man->plan_vz / GRAVITY;
    }
    // A stale or zero plan must not stop the jump dividing by nothing.
    if (t < 1) t = 1;
    set_velocity16(man, v);
    if (spoil) {
        // 262144 is 4 × 65536: the spoil reaches frame 4 as the t ticks run out.
        man->rate_override = static_cast<int32_t>(std::nearbyint(262144.0 / t + 0.5)) + 1;
    } else {
        // Spreads the whole follow-on animation over the flight: 30 frames in 20 ticks is one and
        // a half frames a tick.
        const int32_t frames = anim_last_frame(man->follow_on_primary) + 1;
        man->rate_override = static_cast<int32_t>(std::nearbyint(frames * 65536.0 / t + 0.9999999999));
    }
    leave_ground(man, t);
}

void anim_event_clear_busy(PlayerSlot* man) { man->man_flags &= ~MAN_BUSY; }

void anim_event_stumble_chance(PlayerSlot* man)
{
    if (man == match_globals.ball_holder) return;
    const int32_t a = vector_angle(man->path_dx, man->path_dy);
    const int32_t t = std::abs(angle_diff(man->facing, a));
    int32_t v = man->path_dx + man->path_dy;
    // Moving more than 48 away from his facing adds the excess to his chance: 80 off adds 32, a
    // further quarter of the 128 possible draws. A man who keeps his feet keeps the follow-on he
    // had.
    if (t > 48) v += t - 48;
    if (static_cast<int32_t>(game_random() & 127) < v)
        man->follow_on_primary = t > 64 ? ANIM_FALL_BACKWARDS_FROM_JUMP : ANIM_FALL_FORWARDS_FROM_JUMP;
}

void anim_event_slap_ball(PlayerSlot* man)
{
    const uint32_t a = g_event.animation;
    if (a >= ANIM_STANDING_SLAP_LEFT && a <= ANIM_STANDING_SLAP_FORWARD_HIGH) stop_man(man);
    clear_candidate_row(slap_row(man), SLAP_ENTRIES);
    if (!nobody_holds_ball()) return;
    const bool right_hand =
        (a >= ANIM_STANDING_SLAP_LEFT && a <= ANIM_STANDING_SLAP_FORWARD_HIGH) || a == ANIM_RUNNING_SLAP_OVERHEAD_HIGH;
    const int32_t joint = right_hand ? JOINT_RIGHT_HAND : JOINT_LEFT_HAND;
    int32_t hand[3];
    joint_at(hand, man, playing_animation(man), playing_frame(man) + 1, joint);
    hand[0] += man->x, hand[1] += man->z, hand[2] += man->y;
    if (!ball_within(hand, 31, 41)) return;
    // Directions 1, 2 and 4 turn the slap by -64, +64 and 128 from his facing; 8, also the value
    // when no row matches, sends it straight ahead.
    int32_t direction = 8;
    for (const ContactRow& r : slap_rows)
        if (r.animation == a) direction = r.direction;
    int32_t heading = man->facing;
    if (direction == 1) heading -= 64;
    else if (direction == 2) heading += 64;
    else if (direction == 4) heading += 128;
    const int32_t dx = fixed_sin(static_cast<uint8_t>(heading), 288), dy = fixed_cos(static_cast<uint8_t>(heading), 288);
    // The heading worked out above counts only when the disposal has no target man; with one,
    // receiver_lead replaces it.
    send_to_receiver(man, match_globals.disposal.target_man, dx, dy, false);
    if (playing_frame(man) >= anim_last_frame(a)) ball_step(&ball_state, 0);
}

void anim_event_injury(PlayerSlot* man)
{
    MatchGlobals& g = match_globals;
    give_ball_to(nullptr);
    man->action = ACT_INJURED;
    bool key = false;
    if (TeamRecord* t = man->team) {
        for (uint8_t k : t->key_men) key = key || k == man->number;
        key = key || t->key_man_e == man->number;
    }
    // One man at a time can be out injured, and a team's key men are spared. In either case he
    // takes the get-up as his follow-on and his no-contest flag is cleared.
    if (!key && !g.injured_man) {
        g.injured_man = man;
        g.injury_kind = static_cast<uint8_t>(game_random() & 7);
        if (man->team) ++man->team->injury_count;
        g.mark_x = man->x, g.mark_y = man->y;
        presentation::play_effect(EFFECT_GRUNT_6, 0, 127);
        static const uint32_t kInjury[8] = {287, 285, 286, 285, 285, 286, 285, 287};
        man->follow_on_primary = kInjury[g.injury_kind];
        if (man->contest_group) resolve_contest(man);
    } else {
        man->man_flags2 &= ~MAN2_NO_CONTEST;
        man->follow_on_primary = ANIM_GETUP_FACEUP;
    }
}

void anim_event_clear_busy_count(PlayerSlot* man)
{
    man->man_flags &= ~MAN_BUSY;
    ++man->job_step;
}

void anim_event_mark_tackled(PlayerSlot* man) { man->man_flags2 |= MAN2_TACKLED_STANDING; }

// Fits the rest of the animation to the fall. The fall is stepped through tick by tick to count
// the n ticks until he is below ground level, and the rate then spreads the frames over them.
void anim_event_descent_rate(PlayerSlot* man)
{
    int64_t vz = fixed(man->velocity_z, man->velocity_z_frac);
    int64_t h = fixed(man->z, man->z_frac);
    int32_t n = 0;
    while (h >= 0 && n < 100000) {
        vz -= GRAVITY;
        h += vz - GRAVITY / 2;
        ++n;
    }
    // A man already below the ground takes no step. His rate is left alone, and the division by n
    // is avoided.
    if (n == 0) return;
    const int64_t frames = anim_length(g_event.animation) / PAF_FRAME_US;
    // One frame less than the length, so that the last frame is reached at landing: 31 frames over
    // 20 ticks is 30 / 20, or 98304 in 16.16.
    man->rate_override = static_cast<int32_t>((frames * 65536 - 65536) / n);
}

// Shared by the immediate pick-up and by settle_gathers, so both leave the man in the same state.
void gather_ball(PlayerSlot* man)
{
    if (match_globals.match_state == PLAY_ON && (game_random() & 1)) say(COMMENT_PICK_UP, man, nullptr, 2);
    man->man_flags |= MAN_IN_BOTH_GRIDS;
    give_ball_to(man);
}

void anim_event_pick_up_ball(PlayerSlot* man)
{
    MatchGlobals& g = match_globals;
    man->man_flags &= ~MAN_OUT_OF_PLAY;
    if (!is_umpire(man)) {
        if (man->team) man->team->loose_ball_mark = 0;
        clear_candidate_row(pickup_row(man), PICKUP_ENTRIES);
    }
    if (g_event.animation == ANIM_STANDING_PICKUP) stop_man(man);
    if (man->ball_coming) return;
    // He must still be busy in the pick-up: a man knocked out of it since has lost his chance. The
    // ball has to be low enough as well as near enough.
    if (nobody_holds_ball() && (man->man_flags & MAN_BUSY) && whole(ball_state.z) < GATHER_REACH) {
        const uint32_t a = playing_animation(man);
        int32_t hands[3] = {0, 0, 0};
        const PafAnimation* d = anim_data(a);
        // An animation with a separate ball gives no hand offset, so the reach is measured from
        // the man's own point.
        if (!(d && d->separate_ball)) get_limb_position(hands, man, a, playing_frame(man) + 1, man->facing, 0);
        hands[0] += man->x, hands[1] += man->z, hands[2] += man->y;
        const int32_t dist = vector_length(whole(ball_state.x) - hands[0], whole(ball_state.y) - hands[2]);
        if (dist < GATHER_REACH) {
            // While gathers are held, a player's reach is only noted, so that the order in which
            // men are walked does not decide who gets the ball. An umpire takes it at once even
            // then, which voids the claims when they are settled.
            if (!gathers_held || is_umpire(man))
                gather_ball(man);
            else if (gather_claims < MAX_ACTIVE_MEN)
                gather_claim[gather_claims++] = {man, dist, ball_state.x, ball_state.y, ball_state.z};
        }
    }
    g.pending_pickup_man = nullptr;
}

void anim_event_umpire_signal_done(PlayerSlot* man)
{
    anim_event_speed_from_root(man);
    if (is_umpire(man)) {
        man->arrived = 1;
        man->action = UMP_IDLE;
        man->official_job = JOB_NONE;
        man->job_step = 0;
    }
}

void anim_event_ground_kick(PlayerSlot* man)
{
    man->man_flags &= ~MAN_OUT_OF_PLAY;
    stop_man(man);
    clear_candidate_row(ground_kick_row(man), GROUND_KICK_ENTRIES);
    // A rolling ball may still be kicked: only one both moving and above the ground counts as in
    // flight.
    const bool in_flight = (ball_state.flight_flags & FLIGHT_MOVING) && whole(ball_state.z) > 0;
    if (!nobody_holds_ball() || in_flight || !(man->man_flags & MAN_BUSY) || whole(ball_state.z) >= 33) return;
    int32_t foot[3];
    joint_at(foot, man, playing_animation(man), playing_frame(man) + 1, JOINT_LEFT_FOOT);
    foot[0] += man->x, foot[2] += man->y;
    const int32_t bx = whole(ball_state.x), by = whole(ball_state.y);
    if (vector_length(bx - foot[0], by - foot[2]) >= 33) return;
    // The line from the man through the ball. It is the natural way of the kick, and team-mates
    // are measured against it.
    const int32_t to_ball = vector_angle(bx - man->x, by - man->y);
    // A team-mate ahead of the ball, the best lined up with the kick.
    PlayerSlot* target = nullptr;
    int32_t best = -1, target_distance = 0;
    for (int i = 0; i < match_globals.active_men_count && i < MAX_ACTIVE_MEN; ++i) {
        PlayerSlot* m = match_globals.active_men[i];
        if (!m || m == man || m->side != man->side || !in_field(m->x, m->y)) continue;
        const int32_t d = vector_length(m->x - bx, m->y - by);
        // A pass needs a team-mate in the field between 1024 and 5120 from the ball, less than 40
        // off the line of the kick.
        if (d < 1024 || d > 5120) continue;
        const int32_t diff = std::abs(angle_diff(vector_angle(m->x - bx, m->y - by), to_ball));
        if (diff >= 40) continue;
        const int32_t score = diff < 32 ? 32 - diff : 32;
        if (score > best) best = score, target = m, target_distance = d;
    }
    int32_t heading = to_ball, speed;
    const int32_t goal_x = attacked_goal_x(man);
    // The goal's middle lies at y = 0, hence -man->y. The shot is tried only when no team-mate was
    // found, from under 3840 and with the goal within 32 of his facing.
    const int32_t goal_angle = vector_angle(goal_x - man->x, -man->y);
    if (target) {
        heading = vector_angle(target->x - bx, target->y - by);
        // The farther the man, the harder the kick, on one of two scales at random: at 4096 the
        // speed is 11 or 7 before the 0 to 7 added below.
        speed = (game_random() & 1) ? target_distance / 512 + 3 : target_distance / 1024 + 3;
    } else if (vector_length(goal_x - man->x, man->y) < 3840 && std::abs(angle_diff(man->facing, goal_angle)) < 32) {
        heading = goal_angle;
        speed = 14;
    } else {
        speed = (game_random() & 1) ? 9 : 3 + static_cast<int32_t>(game_random() & 3);
    }
    speed += static_cast<int32_t>(game_random() & 7);
    presentation::play_effect(EFFECT_KICK, 0, 0);
    // Whole units a tick become 16.16. Heading 0 runs along +y, so the sine goes to x and the
    // cosine to y; the climb is not set here.
    ball_state.vx = fixed_sin(static_cast<uint8_t>(heading), speed) << 16;
    ball_state.vy = fixed_cos(static_cast<uint8_t>(heading), speed) << 16;
    ball_state.heading = static_cast<uint16_t>(heading & 255);
    ball_state.flight_flags = static_cast<uint16_t>((ball_state.flight_flags | FLIGHT_MOVING) & ~FLIGHT_AT_REST);
    // Comes after the new velocity is stored, so the men are flagged for the ball as it now moves.
    flag_players_ball_coming();
    man->man_flags = static_cast<uint16_t>((man->man_flags & ~(MAN_KICKING | MAN_HANDBALLING)) | MAN_BUSY);
}

// Runs on several frames of a bump. Before the contact frame it steers him at the place where the
// target will be; at the contact frame it tests the hit and knocks the target over; later frames
// only clear flags.
void anim_event_bump(PlayerSlot* man)
{
    const int32_t contact = bump_contact_frame(static_cast<int>(g_event.animation));
    const int32_t frame = g_event.frame;
    PlayerSlot* target = man->target_man;
    const bool target_ok = target && (target->man_flags & MAN_IN_CONTEST) && !(target->man_flags & MAN_AIRBORNE) &&
                           !(target->man_flags & MAN_OUT_OF_PLAY) && !(target->man_flags2 & MAN2_IN_AIR);
    if (frame < contact) {
        if (!target_ok) return;
        // Ticks left to contact at 62 ticks to 30 frames, with a half added before rounding: 6
        // frames are 12.4, so 13.
        const int32_t ticks = static_cast<int32_t>(std::lrint((contact - frame) * (62.0 / 30.0) + 0.5));
        // A target in the middle of a turn is led along the facing his turn has reached.
        const uint8_t heading = target->turning ? anim_facing_offset(target) : target->facing;
        const int32_t tx = target->x + fixed_sin(heading, target->speed * ticks);
        const int32_t ty = target->y + fixed_cos(heading, target->speed * ticks);
        const int32_t a = vector_angle(tx - man->x, ty - man->y);
        if (std::abs(angle_diff(a, man->facing)) <= 32) set_facing(man, a);
        const int64_t speed16 = static_cast<int64_t>(vector_length(tx - man->x, ty - man->y)) * 65536 / (ticks < 1 ? 1 : ticks);
        // Only a run between 14 and 40 units a tick is taken up: 260 to cover in 13 ticks is 20
        // and is used. Outside that he keeps his present motion and may miss.
        if (speed16 >= 14 * 65536 && speed16 <= 40 * 65536) {
            const auto s = static_cast<int32_t>(speed16);
            set_man_speed_fixed(man, s);
            // Busy, he is carried by his step: it is the step that homes.
            set_man_motion_fixed(man, fixed_sin(man->facing, s), fixed_cos(man->facing, s));
        }
        return;
    }
    man->man_flags &= ~MAN_OUT_OF_PLAY;
    // With nobody to hit and no contest to hold him, he is freed at once.
    if (!target && !(man->man_flags & MAN_IN_CONTEST) && !man->contest_group)
        man->man_flags &= ~(MAN_OUT_OF_PLAY | MAN_BUSY);
    // The lunge's run ends in its man: from here the dive's own travel takes
    // him to the ground. Nothing else ends the step that carried him there
    // before his get-up, 34 frames on, and he slid on lying down.
    if (frame == contact && g_event.animation == ANIM_TACKLE_LUNGE) stop_man(man);
    if (frame != contact || !target) return;
    int32_t shoulder[3];
    joint_at(shoulder, man, g_event.animation, frame + 1, 9);
    const int32_t px = man->x + shoulder[0], py = man->y + shoulder[2];
    const int32_t a = vector_angle(target->x - man->x, target->y - man->y);
    // A hit needs the target within 48 of his facing and within 256 of the shoulder on each axis.
    // The target may have moved off since the homing, so it is tested afresh.
    if (std::abs(angle_diff(a, man->facing)) <= 48 && std::abs(target->x - px) <= 256 && std::abs(target->y - py) <= 256) {
        // Knocked over: forwards when hit from behind, else backwards.
        const bool from_behind = std::abs(angle_diff(target->facing, man->facing)) < 64;
        play_man_animation(target, from_behind ? ANIM_FALL_FORWARDS_FROM_JUMP : ANIM_FALL_BACKWARDS_FROM_JUMP, 0, 1.0);
        target->man_flags |= MAN_BUSY;
        // Floored, he holds it against the bumper: the more when the ball had
        // already gone from him.
        const bool had_ball = target == match_globals.ball_holder;
        raise_grudge(target, man, had_ball ? GRUDGE_BUMP : GRUDGE_LATE_HIT);
        if (had_ball) give_ball_to(nullptr);
    }
}

void anim_event_lock_at_spot(PlayerSlot* man)
{
    // Keeps the spot of the bounce and wipes the follow code, so that a disposal asked for in an
    // earlier bounce is not carried out by anim_event_bounce_follow in this one.
    match_globals.bounce_spot_x = man->x;
    match_globals.bounce_spot_y = man->y;
    man->man_flags |= MAN_BUSY;
    match_globals.bounce_follow_code = 0;
}

void anim_event_bounce_follow(PlayerSlot* man)
{
    anim_event_speed_from_root(man);
    const int32_t code = match_globals.bounce_follow_code;
    if (code == ACT_HANDBALL || code == ACT_KICK) {
        // The disposal pressed while he bounced goes ahead now, chosen as
        // the button would have chosen it (event 1 has cleared his busy bit).
        if (code == ACT_KICK)
            kick_or_pass(man);
        else
            handball_to_man(man);
        match_globals.centre_bounce_done = 1;
    }
}

// Adds to his facing the fixed turn that goes with each of these animations. A mirrored side bump
// turns the other way, so its sign is flipped; animations not listed leave his facing alone.
void anim_event_step_facing(PlayerSlot* man)
{
    switch (g_event.animation) {
    case ANIM_RUNNING_RECEIVE_BUMP_FROM_REAR: set_facing(man, man->facing - 16); break;
    case ANIM_RUNNING_RECEIVE_BUMP_FROM_LEFT: case ANIM_RUNNING_RECEIVE_BUMP_FROM_RIGHT:
        set_facing(man, man->facing + ((man->animation_flags & ANIM_MIRRORED) ? 80 : -80));
        break;
    case ANIM_TACKLE_LUNGE: set_facing(man, man->facing - 64); break;
    case ANIM_STANDING_RECEIVE_BUMP_FROM_FRONT:
        if (man->man_flags2 & MAN2_NO_CONTEST) set_facing(man, man->facing - 64);
        break;
    default: break;
    }
}

void anim_event_tackle_check(PlayerSlot* man)
{
    PlayerSlot* p = man->tackle_partner;
    if (!p) return;
    // The tackle goes on while the partner still has the ball and is not down. Otherwise he is
    // released from it and the link is cut.
    if (p == match_globals.ball_holder && !(p->man_flags & MAN_IN_BOTH_GRIDS)) return;
    p->man_flags2 &= ~MAN2_TACKLED;
    man->tackle_partner = nullptr;
}

void anim_event_drop_partner(PlayerSlot* man) { man->tackle_partner = nullptr; }
void anim_event_start_clock(PlayerSlot*) { match_globals.clock_enabled = 1; }

void anim_event_bounce_sound(PlayerSlot*)
{
    // A falling ball has a negative vz, so a harder bounce passes a larger last argument: falling
    // at 20 gives 75.
    presentation::play_effect(EFFECT_BOUNCE, 21922 + static_cast<int32_t>(game_random() & 255), 55 - whole(ball_state.vz));
}

void anim_event_goal_crowd(PlayerSlot*) { presentation::crowd_react(CROWD_CHEER); }

int32_t strength_total(const PlayerSlot* m) { return attribute(m, 21) + attribute(m, 28); }

void anim_event_punch_contact(PlayerSlot* man)
{
    PlayerSlot* opp = man->fight_opponent;
    if (!opp) return;
    struct Blow {
        uint32_t row;
        int32_t reach, height;
        uint32_t reaction[2]; // the opponent's, one at random; 0: he takes it standing
    };
    static const Blow kBlows[] = {
        {ANIM_UPPERCUT, 30, 42, {0, 0}},
        {ANIM_HOOK_NOSTEP, 29, 38, {ANIM_TAKE_HOOK_TO_HEAD1, ANIM_TAKE_HOOK_TO_HEAD2}},
        {ANIM_HOOK_WITHSTEP, 29, 38, {ANIM_TAKE_HOOK_TO_HEAD1, ANIM_TAKE_HOOK_TO_HEAD2}},
        {ANIM_JAB_WITHSTEP, 28, 40, {0, 0}},
        {ANIM_JAB_NOSTEP, 28, 40, {0, 0}},
        {ANIM_LOW_KICK, 33, 37, {ANIM_TAKE_LOW_RECOVER, ANIM_TAKE_LOW_RETREAT}},
        {ANIM_LOW_KNEE, 31, 36, {ANIM_TAKE_LOW_RECOVER, ANIM_TAKE_LOW_RETREAT}},
        {ANIM_HEADBUTT, 32, 37, {ANIM_TAKE_JAB_TO_HEAD1, ANIM_TAKE_JAB_TO_HEAD2}},
        {ANIM_GRABBING_HEADBUTT, 32, 37, {ANIM_TAKE_JAB_TO_HEAD1, ANIM_TAKE_JAB_TO_HEAD2}},
        {ANIM_DIRTY_GROUND_KICK, 32, 35, {0, 0}},
    };
    // A man going down is not put down again.
    if (opp->primary_animation == ANIM_KNOCKOUT) return;
    const Blow* blow = nullptr;
    for (const Blow& b : kBlows)
        if (b.row == g_event.animation) blow = &b;
    // A fight move without a row here does nothing at its contact frame.
    if (!blow) return;
    // The fist at the next frame against the opponent's head.
    int32_t fist[3], head[3];
    joint_at(fist, man, g_event.animation, g_event.frame + 1, JOINT_RIGHT_HAND);
    joint_at(head, opp, opp->primary_animation, opp->primary_position >> 16, JOINT_HEAD);
    const int32_t dx = man->x + fist[0] - (opp->x + head[0]), dy = man->y + fist[2] - (opp->y + head[2]);
    // Measured on the ground only, against reach and height added together: 72 for the uppercut,
    // 67 for the ground kick.
    if (vector_length(dx, dy) > blow->reach + blow->height) return;
    const int32_t average = (attribute(man, 21) + attribute(man, 28)) / 2;
    // The average of the two attributes is set against a draw of 0 to 255, so a man averaging 128
    // lands about half his blows and one averaging 0 none.
    if (average <= static_cast<int32_t>(game_random() & 255)) return;
    // A fight must be able to end with a man down, or two men could trade
    // blows until the siren: every blow that lands wears down the fight
    // stamina he brought to it (strength and accuracy, some 150 to 450), a
    // strong man's blow the more, and the man with none left is knocked out
    // and lies on the ground, which ends the fight.
    const int32_t left = opp->fight_stamina - (80 + attribute(man, 21) / 2);
    opp->fight_stamina = static_cast<int16_t>(left > 0 ? left : 0);
    // A man who never squared up brought no stamina to lose.
    if (opp->fight_stamina == 0 && opp->fight_stamina_max > 0) {
        play_man_animation(opp, ANIM_KNOCKOUT, 0, 1.0);
        opp->man_flags |= MAN_BUSY;
        return;
    }
    // The blow lands on the whole man: his body reacts, not his arms alone.
    if (blow->reaction[0]) {
        play_man_animation(opp, blow->reaction[game_random() & 1], 0, 1.0);
        opp->man_flags |= MAN_BUSY;
    }
}

void anim_event_recover(PlayerSlot* man) { man->man_flags2 &= ~MAN2_AT_SPOT; }

void anim_event_face_opponent(PlayerSlot* man)
{
    PlayerSlot* opp = man->fight_opponent;
    if (!opp) return;
    // Turn per event: the man with the higher total comes round at 3, others, an equal one too, at
    // 2.
    const int32_t step = strength_total(man) > strength_total(opp) ? 3 : 2;
    const int32_t diff = angle_diff(vector_angle(opp->x - man->x, opp->y - man->y), man->facing);
    if (diff == 0) return;
    // The last step is cut to what is left, so he does not swing past his man and back again.
    const int32_t turn = std::abs(diff) < step ? std::abs(diff) : step;
    set_facing(man, man->facing + (diff > 0 ? turn : -turn));
}

void anim_event_drop_ball(PlayerSlot* man)
{
    if (man != match_globals.ball_holder && man != match_globals.umpire_with_ball) return;
    give_ball_to(nullptr);
    int32_t hand[3];
    get_limb_position(hand, man, playing_animation(man), playing_frame(man), man->facing, 0);
    // Placed after the holder is cleared, under the hand and on the ground. Unlike
    // anim_event_release_ball, nothing is launched.
    ball_state.x = (man->x + hand[0]) * 65536;
    ball_state.y = (man->y + hand[2]) * 65536;
    ball_state.z = 0;
}

void anim_event_coin_landed(PlayerSlot* man)
{
    match_globals.flow_flags |= FLOW_KEEP_B;
    man->arrived = 0;
    const int8_t winner = match_globals.toss_winner;
    // The winner is used as an index into team_records only when it is 0 or 1; otherwise the call
    // names no man.
    say(COMMENT_TOSS_WON, winner >= 0 && winner < 2 ? team_records[winner].captain : nullptr, nullptr, 2);
}

void anim_event_captains_gaze(PlayerSlot*)
{
    for (TeamRecord& t : team_records)
        if (t.captain) {
            play_man_animation(t.captain, ANIM_COIN_GAZE, 0, 1.0);
            t.captain->man_flags |= MAN_BUSY;
        }
}

void anim_event_spoil_contact(PlayerSlot* man)
{
    const uint32_t a = g_event.animation;
    const bool left_hand = a == ANIM_PART2_STANDING_JUMPSPOIL || a == ANIM_PART2_RUNNING_JUMPSPOIL_FORWARDS ||
                           a == ANIM_PART2_RUNNING_JUMPSPOIL_LEFT || a == ANIM_PART2_RUNNING_JUMPSPOIL_RIGHT;
    const int32_t joint = left_hand ? JOINT_LEFT_HAND : JOINT_RIGHT_HAND;
    int32_t hand[3];
    joint_at(hand, man, a, g_event.frame + 1, joint);
    hand[0] += man->x, hand[1] += man->z, hand[2] += man->y;
    if (!ball_within(hand, 32, 42)) return;
    spoil_ball(man);
    say(COMMENT_SPOIL, man, nullptr, 2);
}

void anim_event_all_clear(PlayerSlot* man)
{
    presentation::play_effect(EFFECT_ALLCLEAR, 0, 74);
    // Moves on a second official's job along with this man's own, so the two keep in step. The end
    // decides which slot it is.
    ++official_slots[match_globals.end_side_word == 2 ? 4 : 3].job_step;
    ++man->job_step;
}

void anim_event_toss_reset(PlayerSlot*)
{
    // Undoes what anim_event_coin_landed set: FLOW_KEEP_A takes over from FLOW_KEEP_B, and both
    // captains count as not yet arrived.
    match_globals.flow_flags = static_cast<uint16_t>((match_globals.flow_flags | FLOW_KEEP_A) & ~FLOW_KEEP_B);
    for (TeamRecord& t : team_records)
        if (t.captain) t.captain->arrived = 0;
}

void anim_event_throw_in_done(PlayerSlot* man)
{
    // As with the all-clear, a second official advances with this one; here the side of the field
    // the ball is on picks him.
    ++official_slots[whole(ball_state.y) < 1 ? 2 : 1].job_step;
    ++man->job_step;
}

void anim_event_siren(PlayerSlot*) { presentation::play_effect(EFFECT_WHISTLE_LONG, 0, 101); }

void anim_event_injury_end(PlayerSlot* man)
{
    // Only a man marked as excluded is replaced; for others the event passes without effect.
    if (!man->excluded) return;
    set_facing(man, man->facing + 64);
    man->action_arg = man->facing;
    man->man_flags |= MAN_IN_BOTH_GRIDS;
    if (man->team) ++man->team->interchanges_used;
    man->follow_on_primary = ANIM_GETUP_FACEUP;
    say(COMMENT_INJURED_REPLACED, man, nullptr, 250);
}

void anim_event_play_on_call(PlayerSlot*) { presentation::play_effect(EFFECT_PLAYON, 0, 74); }

void anim_event_mark_spoil_end(PlayerSlot*)
{
    // Play resumes first. The man on the mark then lowers his arms, but only if his secondary
    // channel is still in the start or hold of that pose.
    set_match_state(PLAY_ON);
    PlayerSlot* b = match_globals.controlled_man_b;
    if (b && (b->secondary_animation == ANIM_START_MARK_SPOIL || b->secondary_animation == ANIM_HOLD_MARK_SPOIL))
        set_man_animation(b, ANIM_FINISH_MARK_SPOIL, 0, 4.0);
}

void anim_event_thud(PlayerSlot*) { presentation::play_effect(EFFECT_FIGHT_8, 0, 105); }

} // namespace

// By event byte; each row ends with the event of its first handler.
const FrameEventHandler frame_event_handlers[FRAME_EVENT_COUNT] = {
    anim_event_none, anim_event_speed_from_root, anim_event_landed,                                             // 0
    anim_event_release_ball, anim_event_none, anim_event_none,                                                  // 3
    anim_event_turn_then_follow_on, anim_event_turn_then_follow_on, anim_event_turn_then_follow_on,             // 6
    anim_event_turn_then_follow_on, anim_event_turn_then_follow_on, anim_event_turn_then_follow_on,             // 9
    anim_event_turn_then_follow_on, anim_event_turn_then_follow_on, anim_event_request_handover,                // 12
    anim_event_set_kick_flag, anim_event_chest_catch, anim_event_take_off,                                      // 15
    anim_event_clear_busy, anim_event_stumble_chance, anim_event_slap_ball,                                     // 18
    anim_event_injury, anim_event_clear_busy_count, anim_event_mark_tackled,                                    // 21
    anim_event_descent_rate, anim_event_pick_up_ball, anim_event_umpire_signal_done,                            // 24
    anim_event_ground_kick, anim_event_bump, anim_event_lock_at_spot,                                           // 27
    anim_event_bounce_follow, anim_event_step_facing, anim_event_none,                                          // 30
    anim_event_tackle_check, anim_event_drop_partner, anim_event_start_clock,                                   // 33
    anim_event_bounce_sound, anim_event_goal_crowd, anim_event_punch_contact,                                   // 36
    anim_event_recover, anim_event_face_opponent, anim_event_drop_ball,                                         // 39
    anim_event_coin_landed, anim_event_captains_gaze, anim_event_spoil_contact,                                 // 42
    anim_event_all_clear, anim_event_toss_reset, anim_event_throw_in_done,                                      // 45
    anim_event_siren, anim_event_injury_end, anim_event_none,                                                   // 48
    anim_event_play_on_call, anim_event_mark_spoil_end, anim_event_thud,                                        // 51
};

// Entry point for a frame being left. Unknown animations, negative frames, missing scripts and
// event bytes past the table are ignored, so callers need not check them.
void fire_frame_event(PlayerSlot* man, uint32_t animation, int32_t frame)
{
    if (animation >= ANIM_ROW_COUNT || frame < 0) return;
    const uint8_t* script = animation_table[animation].events;
    if (!script) return;
    // The script ends at its 50; a frame at or past it fires nothing.
    if (std::memchr(script, ANIM_SCRIPT_END, static_cast<size_t>(frame))) return;
    // Read only after the search above has found no end mark in bytes 0 to frame - 1; without it a
    // late frame would read past the script.
    const uint8_t e = script[frame];
    if (e == ANIM_SCRIPT_END || e >= FRAME_EVENT_COUNT) return;
    // Should a handler cause another event to fire, the inner call puts this context back, and the
    // outer handler goes on with its own animation and frame.
    const EventContext saved = g_event;
    g_event = {animation, frame};
    frame_event_handlers[e](man);
    g_event = saved;
}

int32_t anim_contact_frame(uint32_t a) { return a < ANIM_ROW_COUNT ? animation_table[a].contact_frame : 0; }
int32_t anim_release_frame(uint32_t a) { return a < ANIM_ROW_COUNT ? animation_table[a].release_frame : 0; }

// Opens a walk over the men in which pick-ups are only noted, and throws away claims left from
// before. settle_gathers must follow, or no player's pick-up would get the ball.
void hold_gathers()
{
    gathers_held = true;
    gather_claims = 0;
}

void settle_gathers()
{
    // Holding ends before anything can return, so later pick-ups work at once even when no claim
    // is good.
    gathers_held = false;
    const int n = gather_claims;
    gather_claims = 0;
    // Someone got the ball during the walk, by a catch for instance, and all claims lapse.
    if (!nobody_holds_ball()) return;
    // The claims still good: the ball lies where it lay (another man's event
    // in the walk may have kicked or slapped it since) and the man is still
    // in his gather. The nearest hands first; at the same reach the man
    // nearer the ball; men still level draw for it.
    PlayerSlot* level[MAX_ACTIVE_MEN];
    int levels = 0;
    int32_t best_reach = 0, best_distance = 0;
    for (int i = 0; i < n; ++i) {
        const GatherClaim& c = gather_claim[i];
        if (!(c.man->man_flags & MAN_BUSY) || ball_state.x != c.ball_x || ball_state.y != c.ball_y ||
            ball_state.z != c.ball_z)
            continue;
        const int32_t distance = vector_length((ball_state.x >> 16) - c.man->x, (ball_state.y >> 16) - c.man->y);
        // Skips a claim worse than the best so far; one that is strictly better empties the list
        // below, and an equal one joins it. Claims of reach and distance (10, 20), (10, 15), (10,
        // 15) leave the last two men level.
        if (levels && (c.reach > best_reach || (c.reach == best_reach && distance > best_distance))) continue;
        if (!levels || c.reach < best_reach || distance < best_distance) levels = 0;
        best_reach = c.reach, best_distance = distance;
        level[levels++] = c.man;
    }
    // A draw of the whole 32 bits: its remainder favours no man by more
    // than one value in hundreds of millions.
    if (levels) gather_ball(level[levels > 1 ? game_random() % static_cast<uint32_t>(levels) : 0]);
}
