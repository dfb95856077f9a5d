/*
 * Works out where and when men and the ball meet. At start-up it poses the default skeleton to
 * fill the contact rows the planners match by animation, so the skeleton and the animation table
 * must be loaded first. During play it turns a height into a step of the predicted ball path, and
 * on that builds leaps, slaps, passes, kicks and kick-out timing. A committed leap leaves its plan
 * in the man, where the contact and spoil steps read it back. Positions are mostly whole units,
 * velocities 16.16 a tick, and a full turn is 256.
 */
#include "players/contact_tables.h"

#include "league/league_data.h"
#include "match/game_maths.h"
#include "match/ground.h"
#include "players/anim_driver.h"
#include "model/anim_table.h"
#include "players/contact_planners.h"
#include "players/frame_events.h"
#include "players/man_display.h"
#include "model/rotation.h"
#include "match/ball.h"
#include "match/ball_contacts.h"
#include "match/match_flow.h"
#include "match/kick_outs.h"
#include "match/man_behaviours.h"
#include "match/match_records.h"
#include "players/behaviour_handlers.h"
#include "players/actions.h"
#include "players/locomotion.h"
#include "players/movement.h"
#include "players/man_queries.h"
#include "players/phase_cut.h"
#include "match/man_behaviours.h"
#include "players/behaviour_handlers.h"
#include "players/contest_groups.h"
#include "players/team_ai.h"

#include <cmath>
#include <cstdlib>
#include <climits>
#include <cstring>

ContactRow pickup_rows[PICKUP_ROWS];
ContactRow catch_rows[CATCH_ROWS];
ContactRow ground_kick_row_data;
// The order matters: the planners take the first eight rows as standing slaps and the last nine as
// running ones, by index and not by a flag.
ContactRow slap_rows[SLAP_ROWS];

namespace {

// 16.16 units a tick per tick, about 0.65 of a unit. Leaps, spoils and the constants in lead_time
// all rest on this value, so they have to change together.
constexpr int32_t GRAVITY = 42824;
// The ticks a catching leap may hang beyond the shortest: up to about
// 0.4 of a metre higher.
constexpr int32_t LEAP_HANG_TICKS = 16;
// Indexed by a man's size_index; a planner given an index out of range falls back to 1, the
// unscaled skeleton.
const float kSizeScale[MAN_SIZES] = {0.9f, 1.0f, 1.1f};

// direction is a bit that evaluate_lead_targets turns into a heading from the man's facing: 1 is
// 64 to the left, 2 is 64 to the right, 4 is straight behind and 8 is straight ahead. frame is the
// event frame, one before the contact.
struct SlapSource {
    uint32_t animation;
    int32_t frame, mirrored, joint, direction;
};
// The slaps' contact frames are table data; some differ from their scripts.
const SlapSource kSlaps[SLAP_ROWS] = {
    {ANIM_STANDING_SLAP_LEFT, 9, 0, 14, 1},
    {ANIM_STANDING_SLAP_RIGHT, 9, 1, 14, 2},
    {ANIM_STANDING_SLAP_OVERHEAD, 15, 0, 14, 4},
    {ANIM_STANDING_SLAP_FORWARD, 9, 0, 14, 8},
    {ANIM_STANDING_SLAP_LEFT_HIGH, 9, 0, 14, 1},
    {ANIM_STANDING_SLAP_RIGHT_HIGH, 9, 1, 14, 2},
    {ANIM_STANDING_SLAP_OVERHEAD_HIGH, 17, 0, 14, 4},
    {ANIM_STANDING_SLAP_FORWARD_HIGH, 19, 0, 14, 8},
    {ANIM_RUNNING_SLAP_LEFT, 10, 1, 11, 1},
    {ANIM_RUNNING_SLAP_RIGHT, 10, 0, 11, 2},
    {ANIM_RUNNING_SLAP_OVERHEAD, 5, 0, 11, 4},
    {ANIM_RUNNING_SLAP_FORWARD, 6, 0, 11, 8},
    {ANIM_RUNNING_SLAP_LEFT_HIGH, 9, 1, 11, 1},
    {ANIM_RUNNING_SLAP_RIGHT_HIGH, 9, 0, 11, 2},
    {ANIM_RUNNING_SLAP_OVERHEAD_HIGH, 10, 0, 14, 4},
    {ANIM_RUNNING_SLAP_FORWARD_HIGH, 10, 0, 11, 8},
    {ANIM_RUNNING_SLAP_FORWARD_LOW, 12, 0, 11, 8},
};

// The joint at time, whole units (halves away from zero), as stored: the
// row's own mirror undone, facing +z.
void contact_point(const SkeletonContext* ctx, uint32_t a, int32_t byte, int32_t joint, int32_t out[3])
{
    int32_t fine[3];
    float angles[3];
    SkeletonContext c = *ctx;
    // A frame of zero or below reads the start of the clip; cast unchecked, a negative frame would
    // become a huge time.
    const uint32_t t = byte > 0 ? static_cast<uint32_t>(byte) * PAF_FRAME_US : 0;
    eval_animation(&c, fine, angles, static_cast<int>(a), t, joint, 0);
    for (int i = 0; i < 3; ++i) out[i] = static_cast<int32_t>(std::round(fine[i] / 256.0));
    // The planners negate x again for a row marked mirrored, so the stored point has to be the
    // unmirrored one or the side would be flipped twice.
    if (a < ANIM_ROW_COUNT && animation_table[a].mirror) out[0] = -out[0];
}

void fill_row(ContactRow& r, uint32_t a, int32_t byte, int32_t mirrored, int32_t joint, int32_t direction)
{
    r.animation = a;
    r.contact_frame = byte;
    r.mirrored = mirrored;
    r.joint = joint;
    r.direction = direction;
    for (int s = 0; s < MAN_SIZES; ++s) {
        // A fresh copy for each size, so that the height factor is the one thing that differs
        // between the three points.
        SkeletonContext ctx = player_model.default_skeleton;
        ctx.height_factor = kSizeScale[s];
        contact_point(&ctx, a, byte, joint, r.point[s]);
    }
}

// Multiplies instead of joining bits, so a negative whole part works: -3 with a fraction of 32768
// gives -163840, which is -2.5.
int64_t fixed_of(int16_t whole, uint16_t frac) { return static_cast<int64_t>(whole) * 65536 + frac; }

// One leap: the run-up clip gives the take-off time and root travel, the contact clip gives the
// joint's place at the given frame. reach is the largest drift in whole units a tick allowed on x
// and on y, tested apart. Some spoils use the same clip for both parts.
struct JumpAction {
    ManAction action;
    uint32_t contact; // animation whose joint meets the ball
    int32_t joint, frame;
    uint32_t first;   // run-up
    double ticks_per_frame;
    int32_t reach;
};
// A running leap's frames are counted at the driver's pace, a standing
// leap's at twice it.
constexpr double RUNNING_LEAP = TICKS_PER_ANIM_FRAME, STANDING_LEAP = TICKS_PER_ANIM_FRAME / 2;
const JumpAction kJumps[] = {
    {ACT_CHEST_MARK_STANDING, 229, JOINT_BALL, 0, 227, STANDING_LEAP, 9},
    {ACT_CHEST_MARK_RUNNING, 233, JOINT_BALL, 0, 231, RUNNING_LEAP, 12},
    {ACT_MARK_UP, 221, JOINT_BALL, 0, 219, STANDING_LEAP, 12},
    {ACT_REACH_MARK_RUNNING, 225, JOINT_BALL, 0, 223, RUNNING_LEAP, 12},
    {ACT_SPOIL_STANDING, 243, 11, 5, 242, STANDING_LEAP, 18},
    {ACT_SPOIL_STANDING_FORWARDS, 344, 14, 5, 343, STANDING_LEAP, 18},
    {ACT_SPOIL_STANDING_OVERHEAD, 347, 14, 5, 346, STANDING_LEAP, 18},
    {ACT_SPOIL_STANDING_LEFT, 350, 14, 5, 350, STANDING_LEAP, 18},
    {ACT_SPOIL_STANDING_RIGHT, 353, 14, 5, 353, STANDING_LEAP, 18},
    {ACT_SPOIL_RUNNING_FORWARDS, 332, 11, 4, 331, RUNNING_LEAP, 18},
    {ACT_SPOIL_RUNNING_OVERHEAD, 335, 14, 4, 334, RUNNING_LEAP, 18},
    {ACT_SPOIL_RUNNING_LEFT, 338, 11, 4, 337, RUNNING_LEAP, 18},
    {ACT_SPOIL_RUNNING_RIGHT, 341, 11, 4, 340, RUNNING_LEAP, 18},
    {ACT_LEAP_ON_BACK, 262, JOINT_BALL, 0, 260, RUNNING_LEAP, 15},
};

const JumpAction* jump_action(int32_t action)
{
    for (const JumpAction& j : kJumps)
        if (j.action == action) return &j;
    return nullptr; // ACT_EMPTY_LEAP has no row: a failure
}

// The ball's predicted position at tick i, whole units {x, height, y}.
void path_at(int32_t i, int32_t out[3])
{
    // Ticks outside the prediction read its nearest end, so a late tick gives the last known place
    // of the ball.
    if (i < 0) i = 0;
    if (i >= PREDICTED_STEPS) i = PREDICTED_STEPS - 1;
    out[0] = predicted_ball_path.position[i][0] >> 16;
    out[1] = predicted_ball_path.position[i][1] >> 16;
    out[2] = predicted_ball_path.position[i][2] >> 16;
}

} // namespace

// Has to run before any planner, since the rows are matched by animation number and stay zero
// until filled here. Calling it again rewrites the same rows in place.
void init_ball_contact_tables()
{
    const uint32_t pickups[PICKUP_ROWS] = {239, 240, 241};
    const uint32_t catches[CATCH_ROWS] = {40, 41, 42, 43, 44, 45};
    for (int i = 0; i < PICKUP_ROWS; ++i)
        fill_row(pickup_rows[i], pickups[i], animation_table[pickups[i]].contact_frame, 0, JOINT_BALL, 0);
    for (int i = 0; i < CATCH_ROWS; ++i)
        fill_row(catch_rows[i], catches[i], animation_table[catches[i]].contact_frame, 0, JOINT_BALL, 0);
    // The kick and slap columns hold the event frame; the contact is a frame
    // on, where the pick-up and catch rows' own bytes already are.
    fill_row(ground_kick_row_data, 142, 7 + 1, 0, JOINT_LEFT_FOOT, 0);
    for (int i = 0; i < SLAP_ROWS; ++i) {
        const SlapSource& s = kSlaps[i];
        fill_row(slap_rows[i], s.animation, s.frame + 1, s.mirrored, s.joint, s.direction);
    }
}

// The root's travel between two frames, turned to the heading, in 1/256 of a unit. Callers shift
// or divide by 256: a travel of 100 in the clip becomes 65536 here, which is 256 whole units.
void get_animation_displacement(int32_t out[3], uint32_t animation, int32_t frame0, int32_t frame1, uint8_t heading)
{
    out[0] = out[1] = out[2] = 0;
    const PafAnimation* d = anim_data(animation);
    // A clip with no data leaves the zeroes written above, so callers read it as no travel and not
    // as a failure.
    if (!d) return;
    float x, y, z;
    const uint32_t t0 = frame0 > 0 ? static_cast<uint32_t>(frame0) * PAF_FRAME_US : 0;
    const uint32_t t1 = frame1 > 0 ? static_cast<uint32_t>(frame1) * PAF_FRAME_US : 0;
    root_travel(d, t0, t1, &x, &y, &z, nullptr, animation_table[animation].mirror);
    turn_by_facing(&x, &z, heading);
    out[0] = static_cast<int32_t>(std::lrint(x * 655.36));
    out[1] = static_cast<int32_t>(std::lrint(y * 655.36));
    out[2] = static_cast<int32_t>(std::lrint(z * 655.36));
}

namespace {
// Gives the step whose height equals key, or the last step before the ball drops below it. With
// heights 10, 8, 5 a key of 8 gives 1, and 7 also gives 1, as it is crossed between steps 1 and 2.
// On the way up an equal height counts but a crossing does not. Step 0 is a possible answer, which
// callers needing time to move must refuse.
int32_t search_path(int64_t key)
{
    for (int32_t k = 0; k < PREDICTED_STEPS; ++k) {
        const int64_t v = predicted_ball_path.position[k][1];
        if (v == key) return k;
        if (k > 0 && v <= key && predicted_ball_path.position[k - 1][1] > key) return k - 1;
    }
    return -1;
}

// Differs from search_path in the equal height, which counts here only when the step before was
// higher. With heights 5, 7, 5 a key of 5 gives 2 here and 0 there.
int32_t search_path_falling(int64_t key)
{
    for (int32_t k = 0; k < PREDICTED_STEPS; ++k) {
        const int64_t v = predicted_ball_path.position[k][1];
        const bool falling = k > 0 && v < predicted_ball_path.position[k - 1][1];
        if (v == key && falling) return k;
        if (k > 0 && v <= key && predicted_ball_path.position[k - 1][1] > key) return k - 1;
    }
    return -1;
}

// search_path's answer on a path moved up an entry, from its answer on the
// path before: entry k now is entry k + 1 then, so the search meets at step
// k what it met at step k + 1 (at step 0 only the equal height of entry 1,
// which the old search would have taken at its step 1). An answer from step
// 2 on, or an equal height at step 1, comes a step sooner; no answer leaves
// only the new last entry to look at; an answer at the old path's start
// tells nothing of the new one.
int32_t moved_up_answer(int32_t old, int64_t key)
{
    // With heights 10, 8, 5 and key 7 the old answer is 1; moved up, the path starts 8, 5 and the
    // crossing is found at 0.
    if (old >= 1) return old - 1;
    if (old == 0) return search_path(key);
    const int64_t last = predicted_ball_path.position[PREDICTED_STEPS - 1][1];
    if (last == key) return PREDICTED_STEPS - 1;
    if (last <= key && predicted_ball_path.position[PREDICTED_STEPS - 2][1] > key) return PREDICTED_STEPS - 2;
    return -1;
}

// The men's contact plans ask for the same few heights many times a tick:
// the answers are kept by height while the path stays as it was noted.
struct PathAnswer {
    uint64_t serial; // 0: empty (the path's serials start at 1)
    int32_t h;
    int32_t index;
};
// One set for each search, as the two can answer the same height differently. Heights 64 apart
// share an entry and push each other out, which costs a new search and never a wrong answer, since
// the height is kept and compared.
PathAnswer path_answers[2][64];

template <int32_t (*search)(int64_t)> int32_t path_index(int32_t h, PathAnswer (&answers)[64])
{
    const int64_t key = static_cast<int64_t>(h) * 65536;
    const BallPathBounds& b = ball_path_bounds;
    // Without valid bounds there is no serial to tell one path from another, so the answer is
    // neither looked up nor kept.
    if (!b.valid) return search(key);
    if (key > b.highest || key < b.lowest) return -1; // a height the ball never reaches
    // The unsigned cast keeps negative heights inside the array: -1 lands on entry 63.
    PathAnswer& e = answers[static_cast<uint32_t>(h) & 63];
    if (e.serial != b.serial || e.h != h) {
        int32_t index;
        if constexpr (search == &search_path) {
            // An old answer can be shifted when it belongs to the very path this one was moved up
            // from. The test of moved_from against 0 matters: an empty entry has serial 0 and
            // height 0, and would otherwise pass as an old answer for height 0.
            index = e.serial == b.moved_from && b.moved_from != 0 && e.h == h ? moved_up_answer(e.index, key)
                                                                             : search(key);
        } else {
            // The falling search starts afresh on a new path, because moved_up_answer follows
            // search_path's rule for equal heights and takes no account of falling.
            index = search(key);
        }
        e = {b.serial, h, index};
    }
    return e.index;
}
} // namespace

// The step at which the ball is at height h or about to drop below it, or -1 when it never is.
// Callers that divide by the result must refuse 0 as well.
int32_t find_sorted_index(int32_t h) { return path_index<search_path>(h, path_answers[0]); }

int32_t find_sorted_index_b(int32_t h) { return path_index<search_path_falling>(h, path_answers[1]); }

// Tests whether a leap started now would bring the man's hands or spoiling joint onto the ball,
// returning 1 or 0. It finds the first tick at which the falling ball is no higher than the joint,
// then checks the drift and the turn needed. With commit set it also stores the plan that
// predict_contact and spoil_ball read.
int32_t test_ball_action(PlayerSlot* man, int32_t action, PlayerSlot* target, int32_t commit)
{
    if (man->man_flags & MAN_BUSY) return 0;
    // Drawn and written before the action is looked up, so a test that fails later or is not
    // committed still changes speed_burst. The base passed in runs from 50 to 81.
    man->speed_burst = static_cast<int16_t>(skill_value(man, 50 + static_cast<int32_t>(game_random() & 31), 12));
    const JumpAction* j = jump_action(action);
    if (!j) return 0;
    const int32_t first_frames = anim_last_frame(j->first) + 1;
    if (first_frames <= 0 || !anim_data(j->contact)) return 0;
    const int32_t frames = first_frames + 1;
    // The added half makes a fractional count go up: 37.2 becomes 37.7 and then 38. This is the
    // earliest contact, a frame after the run-up ends.
    const int32_t ticks = static_cast<int32_t>(std::nearbyint(frames * j->ticks_per_frame + 0.5));
    int32_t c[3], run[3];
    get_joint_position(c, man, j->contact, 0, j->frame, man->facing, j->joint);
    get_animation_displacement(run, j->first, 0, frames, man->facing);
    // He leaves the ground at the last frame of the run-up and his leap tops
    // out as the ball comes down to his hands: a leap of t ticks in the air
    // raises them by gravity x t x t / 2. The ball must come down to them
    // within the few ticks of hang a leap has; chosen sooner he would hang
    // in the air for it and rise without end.
    const int32_t takeoff = static_cast<int32_t>(std::nearbyint(first_frames * j->ticks_per_frame));
    // Height of the joint with no leap added: his own height, the root's rise over the run-up, and
    // the joint above the root.
    const int32_t reach_h = man->z + run[1] / 256 + c[1];
    int32_t fall = -1, rise = 0, air = 0;
    for (int32_t n = ticks; n <= ticks + LEAP_HANG_TICKS && n < PREDICTED_STEPS; ++n) {
        const int32_t t = n - takeoff < 1 ? 1 : n - takeoff;
        // Whole units risen in t ticks: for t = 10, 42824 x 100 / 2 is 2141200, and the shift
        // leaves 32.
        const int32_t up = static_cast<int32_t>(static_cast<int64_t>(GRAVITY) * t * t / 2 >> 16);
        if ((predicted_ball_path.position[n][1] >> 16) <= reach_h + up) {
            fall = n, rise = up, air = t;
            break;
        }
    }
    // Refuses a ball that stays too high for the whole window, and one already at or below his
    // unraised reach the tick before the earliest contact, which he would meet too late. The first
    // test also keeps fall - 1 and the divisions by fall valid.
    if (fall < 1 || (fall == ticks && (predicted_ball_path.position[fall - 1][1] >> 16) <= reach_h)) return 0;
    const int32_t contact_h = reach_h + rise;
    int32_t ball[3];
    path_at(fall, ball);
    const int32_t px = man->x + run[0] / 256 + c[0], py = man->y + run[2] / 256 + c[2];
    // Whole units a tick, cut toward zero: a gap of 50 over 20 ticks gives 2, leaving 10 units
    // uncovered at the contact.
    const int32_t need_x = (ball[0] - px) / fall, need_y = (ball[2] - py) / fall;
    if (std::abs(need_x) > j->reach || std::abs(need_y) > j->reach) return 0;
    const uint8_t angle = static_cast<uint8_t>(vector_angle(ball[0] - man->x, ball[2] - man->y));
    // A man in a contest group may go up whatever his facing. Otherwise a man with no person
    // record has an allowance of 0 and must face the ball exactly.
    if (!man->contest_group) {
        // His attribute 25 is how far off his facing he can still go up.
        const int32_t allowance = man->person ? (player_i16(man->person, 2 * 25) & 0xFF) : 0;
        if (std::abs(angle_diff(angle, man->facing)) > allowance) return 0;
    }
    // Vertical take-off speed: the leap tops out at the contact, as the
    // take-off reads it back (speed / gravity, the ticks to the top).
    const int64_t vz = static_cast<int64_t>(GRAVITY) * air;
    if (vz < -6 * 65536) return 0;
    // Up to here only speed_burst has changed, so callers can try several actions and commit one.
    if (!commit) return 1;
    man->plan_active = 1;
    man->plan_target_man = target;
    man->plan_angle = angle;
    man->plan_vx = need_x * 65536;
    man->plan_vy = need_y * 65536;
    man->plan_vz = static_cast<int32_t>(vz);
    man->plan_z = static_cast<uint16_t>(contact_h);
    man->plan_action = static_cast<uint16_t>(action);
    if (target) {
        // Stored as 16 unsigned bits and read back as signed in spoil_ball, so -200 is held as
        // 65336 and returns as -200. With no target these fields keep what they held.
        man->plan_target_x = static_cast<uint16_t>(target->x);
        man->plan_target_y = static_cast<uint16_t>(target->y);
        man->plan_target_facing = target->facing;
    }
    // His hands at the contact, from his root: where the catch test looks.
    man->catch_offset[0] = static_cast<int16_t>(c[0]);
    // The order is x, y, height, while c holds x, height, y; hence the swapped indices.
    man->catch_offset[1] = static_cast<int16_t>(c[2]);
    man->catch_offset[2] = static_cast<int16_t>(c[1]);
    man->spoil_countdown = fall + ticks;
    man->plan_ticks = fall;
    man->plan_frames = frames;
    return 1;
}

// Finds when the ball reaches the height of the given joint and the level velocity that carries
// the joint there by then. On false, ticks and velocity are left untouched.
bool predict_contact(PlayerSlot* man, uint32_t animation, int32_t frame, int32_t joint, int32_t* ticks,
                     int32_t velocity[3])
{
    int32_t c[3];
    get_joint_position(c, man, animation, 0, frame, man->facing, joint);
    const int32_t t = find_sorted_index(man->z + c[1]);
    // Step 0 leaves no time to move and would divide by zero below.
    if (t < 1) return false;
    int32_t ball[3];
    path_at(t, ball);
    velocity[0] = static_cast<int32_t>((static_cast<int64_t>(ball[0] - man->x - c[0]) << 16) / t);
    velocity[1] = static_cast<int32_t>((static_cast<int64_t>(ball[2] - man->y - c[2]) << 16) / t);
    // The upward speed is not worked out here but taken from the plan test_ball_action stored.
    velocity[2] = man->plan_vz;
    *ticks = t;
    return true;
}

// Sends the ball from where it is to the planned mate, or to the planned spot when there is none.
// It picks a speed, turns that into a flight time, and solves the velocity that arrives in that
// time under gravity.
void spoil_ball(PlayerSlot* man)
{
    BallState& b = ball_state;
    PlayerSlot* at = man->plan_target_man;
    const int32_t tx = at ? at->x : static_cast<int16_t>(man->plan_target_x);
    const int32_t ty = at ? at->y : static_cast<int16_t>(man->plan_target_y);
    const int32_t bx = b.x >> 16, by = b.y >> 16, bz = b.z >> 16;
    const int32_t distance = vector_length(tx - bx, ty - by);
    const int32_t own = vector_length(vector_length(man->velocity_x, man->velocity_y), man->velocity_z);
    const int32_t ball_speed = vector_length(vector_length(b.vx >> 16, b.vy >> 16), b.vz >> 16);
    // His own speed plus half the ball's, with more for a distant mate. The floor of 1 below keeps
    // the division for the ticks valid.
    int32_t speed = own + ball_speed / 2 + (at ? distance / 256 : 0);
    if (speed < 1) speed = 1;
    // Rounded up and at least 1: a distance of 500 at speed 40 gives 539 / 40 = 13 ticks, and a
    // distance of 0 gives 1.
    const int32_t ticks = (distance + speed - 1) / speed < 1 ? 1 : (distance + speed - 1) / speed;
    b.vx = static_cast<int32_t>((static_cast<int64_t>(tx - bx) << 16) / ticks);
    b.vy = static_cast<int32_t>((static_cast<int64_t>(ty - by) << 16) / ticks);
    const int32_t arrive_h = at ? at->z : 0;
    // The launch speed that makes up the height difference plus the fall during the flight. For
    // equal heights and 10 ticks it is (2141200 + 21412) / 10 = 216261, about 3.3 units a tick
    // upward.
    b.vz = static_cast<int32_t>(((static_cast<int64_t>(arrive_h - bz) << 16) +
                                 static_cast<int64_t>(GRAVITY) * ticks * ticks / 2 + GRAVITY / 2) / ticks);
    if (at) {
        at->effort = 100;
        update_motion_limits(at);
        // Busy and out of play, the mate is refused by test_ball_action and passed over by
        // evaluate_lead_targets while he waits for this ball.
        at->man_flags |= MAN_OUT_OF_PLAY | MAN_BUSY;
        at->action = ACT_RECEIVE_HANDBALL;
    }
    b.gravity = GRAVITY;
    b.heading = static_cast<uint16_t>(vector_angle(b.vx, b.vy));
    b.flight_flags = static_cast<uint16_t>((b.flight_flags & FLIGHT_KEPT_BY_REBOUND) | FLIGHT_LOOSE);
    flag_players_ball_coming();
}

// Ticks a ball launched at elevation a takes to come back to its launch height at distance d, the
// root of 2 x d x tan(a) / gravity. 7688 / 2511 stands for 2 / gravity in whole units. At a = 32,
// which is 45 degrees, and d = 1000 the root is about 55.3 and the result 56. It never returns
// less than 1, so callers may divide by it.
int32_t lead_time(uint8_t a, int32_t d)
{
    const int32_t c = fixed_cos(a, 2511);
    if (c == 0) return 1;
    const int64_t q = 7688LL * fixed_sin(a, d) / c;
    return static_cast<int32_t>(std::sqrt(static_cast<double>(q < 0 ? 0 : q) + 0.5)) + 1;
}

// Flight time of a pass released after delay ticks, with the delay itself left out of the result.
// The start is the thrower's limb at the release frame or, with from_ball, the ball moved on by
// delay ticks.
int32_t pass_flight_time(PlayerSlot* thrower, PlayerSlot* receiver, uint32_t animation, int32_t b, int32_t delay,
                         int32_t from_ball)
{
    int32_t sx, sy;
    if (!from_ball) {
        const int32_t release = anim_release_frame(animation);
        int32_t limb[3], run[3];
        get_limb_position(limb, thrower, animation, release, thrower->facing, b);
        get_animation_displacement(run, animation, 0, release, thrower->facing);
        sx = thrower->x + limb[0] + (run[0] >> 8);
        sy = thrower->y + limb[2] + (run[2] >> 8);
    } else {
        sx = static_cast<int32_t>((ball_state.x + static_cast<int64_t>(delay) * ball_state.vx) >> 16);
        sy = static_cast<int32_t>((ball_state.y + static_cast<int64_t>(delay) * ball_state.vy) >> 16);
    }
    const int64_t pdx = fixed_of(receiver->path_dx, 0), pdy = fixed_of(receiver->path_dy, 0);
    const int32_t rx = static_cast<int32_t>((static_cast<int64_t>(receiver->x) * 65536 + pdx * delay) >> 16);
    const int32_t ry = static_cast<int32_t>((static_cast<int64_t>(receiver->y) * 65536 + pdy * delay) >> 16);
    uint8_t a = 18;
    // A standing receiver needs no lead, so one reckoning at the flat elevation is enough, however
    // near he is.
    if (receiver->path_speed == 0) return lead_time(a, vector_length(receiver->x - sx, receiver->y - sy));
    int32_t dx = rx - sx, dy = ry - sy;
    if (vector_length(dx, dy) < 512) a = 30;
    // Flight time depends on the distance, and the distance on how far he runs in that time, so
    // the two are refined in turn. Each round starts again from rx and ry, so the leads replace
    // one another and do not add up.
    for (int i = 0; i < 16; ++i) {
        const int32_t t = lead_time(a, vector_length(dx, dy));
        dx = rx + static_cast<int32_t>((pdx * t) >> 16) - sx;
        dy = ry + static_cast<int32_t>((pdy * t) >> 16) - sy;
    }
    return lead_time(a, vector_length(dx, dy));
}

// Gives the level distance the ball must cover to reach the receiver's catching hands. elevation
// must be set on entry: a running receiver's lead is reckoned with it, and it is raised to 30 if
// he starts within 512 of the launch point.
void receiver_lead(PlayerSlot* thrower, PlayerSlot* receiver, int16_t* elevation, int32_t* dx, int32_t* dy)
{
    int32_t p[3];
    const int32_t bx = ball_state.x >> 16, by = ball_state.y >> 16;
    if (receiver->path_speed == 0) {
        // A standing receiver is taken as turned to face the thrower, so his hands are placed by
        // that heading and not by his present facing.
        const uint8_t to_thrower = static_cast<uint8_t>(vector_angle(thrower->x - receiver->x, thrower->y - receiver->y));
        get_limb_position(p, receiver, 41, anim_contact_frame(41), to_thrower, 0);
        *dx = receiver->x + p[0] - bx;
        *dy = receiver->y + p[2] - by;
        return;
    }
    const int32_t vx = fixed_sin(receiver->facing, receiver->path_speed);
    const int32_t vy = fixed_cos(receiver->facing, receiver->path_speed);
    get_limb_position(p, receiver, 44, anim_contact_frame(44), receiver->facing, 0);
    const int32_t px = receiver->x + p[0], py = receiver->y + p[2];
    int32_t ddx = px - ball_state.launch_x, ddy = py - ball_state.launch_y;
    if (vector_length(ddx, ddy) < 512) *elevation = 30;
    for (int i = 0; i < 16; ++i) {
        const int32_t t = lead_time(static_cast<uint8_t>(*elevation), vector_length(ddx, ddy));
        ddx = static_cast<int16_t>(px + vx * t) - ball_state.launch_x;
        ddy = static_cast<int16_t>(py + vy * t) - ball_state.launch_y;
    }
    *dx = ddx, *dy = ddy;
}

// Aims 512 short of the receiver on the side of the kick point kx, ky, and ahead of him if he
// runs. The kicker's target_x and target_y are written for a moving receiver alone; a standing one
// returns early.
void kick_lead(PlayerSlot* kicker, PlayerSlot* receiver, int32_t* dx, int32_t* dy, int32_t, int32_t kx, int32_t ky)
{
    const uint8_t a = static_cast<uint8_t>(vector_angle(receiver->x - kx, receiver->y - ky));
    const int16_t bx = static_cast<int16_t>(receiver->x - fixed_sin(a, 512));
    const int16_t by = static_cast<int16_t>(receiver->y - fixed_cos(a, 512));
    if (receiver->speed == 0 && receiver->speed_frac == 0) {
        *dx = bx - kx, *dy = by - ky;
        return;
    }
    const uint8_t h = receiver->turning ? anim_facing_offset(receiver) : receiver->facing;
    const int32_t d = approx_vector_length(receiver->x - kx, receiver->y - ky);
    const bool human = kicker->team && kicker->team->human_count > 0;
    // A team with a human player gets no lead. Otherwise a speed of 12 at a distance of 3000 leads
    // by 12 x 3000 / 180 = 200.
    const int32_t lead = human ? 0 : receiver->speed * d / 180;
    const int16_t x = clamp_field_coordinate(bx + fixed_sin(h, lead));
    // x is clamped first because the width allowed for y is asked for at that x.
    const int16_t y = clamp_to_boundary_width(by + fixed_cos(h, lead), x);
    kicker->target_x = x, kicker->target_y = y;
    *dx = x - kx, *dy = y - ky;
}

// Pairs the man's planned slaps with mates who could run onto the ball, then scores the pairs.
// Returns -1 when there is nothing worth slapping to, else the place of the best pair in the order
// found. It reads slap_candidates, so the slap planner must have run for him first.
int32_t evaluate_lead_targets(PlayerSlot* man)
{
    // Pairs of a slap and a mate who can run onto where it lands; room for
    // 17 slaps x 18 mates.
    struct Pair {
        PlayerSlot* mate;
        int32_t ticks, slap;
        int32_t land_x, land_y, mate_x, mate_y;
    };
    static Pair pairs[306];
    std::memset(static_cast<void*>(pairs), 0, sizeof pairs);
    int count = 0;
    const int32_t index = candidate_index(man);
    if (index < 0 || man->excluded) return -1;
    // Side 2 gains ground toward +x and the other side toward -x; multiplying by this makes gains
    // positive for both.
    const int32_t goal_dir = man->side == 2 ? 1 : -1;
    for (int s = 0; s < SLAP_ENTRIES; ++s) {
        const ContactCandidate& c = slap_candidates[index][s];
        if (!c.valid) continue;
        // Where the slap sends the ball: 288 along its direction from the contact.
        const int32_t t = c.ticks < 0 ? 0 : c.ticks;
        int32_t dir = 8;
        for (const ContactRow& r : slap_rows)
            if (r.animation == c.animation) dir = r.direction;
        // May leave 0 to 255; the casts below wrap it, so facing 20 with a left slap gives -44,
        // read as 212.
        int32_t heading = man->facing + (dir == 1 ? -64 : dir == 2 ? 64 : dir == 4 ? 128 : 0);
        const int32_t i = t < PREDICTED_STEPS ? t : PREDICTED_STEPS - 1;
        const int32_t land_x = (predicted_ball_path.position[i][0] >> 16) + fixed_sin(static_cast<uint8_t>(heading), 288);
        const int32_t land_y = (predicted_ball_path.position[i][2] >> 16) + fixed_cos(static_cast<uint8_t>(heading), 288);
        for (int m = 0; m < match_globals.active_men_count && m < MAX_ACTIVE_MEN && count < 306; ++m) {
            PlayerSlot* mate = match_globals.active_men[m];
            if (!mate || mate == man || mate->side != man->side || mate->busy_flag) continue;
            if ((mate->man_flags & (MAN_OUT_OF_PLAY | MAN_IN_BOTH_GRIDS | MAN_AIRBORNE | MAN_BUSY | 0x0010)) ||
                (mate->man_flags2 & (MAN2_NO_CONTEST | MAN2_TACKLED | MAN2_CHARGE_DOWN | MAN2_IN_AIR)))
                continue;
            const int32_t d = vector_length(mate->x - man->x, mate->y - man->y);
            // Mates nearer than 1536 or farther than 5120 are left out before the costlier lead is
            // worked out.
            if (d < 1536 || d > 5120) continue;
            const int32_t ticks = t + lead_time(18, vector_length(land_x - man->x, land_y - man->y));
            const int32_t px = mate->x + mate->path_dx * ticks, py = mate->y + mate->path_dy * ticks;
            if (!in_field(clamp16(px), clamp16(py))) continue;
            if (vector_length(px - land_x, py - land_y) > 5120) continue;
            const int32_t diff = angle_diff(vector_angle(px - land_x, py - land_y), man->facing);
            const int32_t ad = diff < 0 ? -diff : diff;
            // Sorts the mate's bearing from the landing spot into a quarter: up to 32 off the
            // man's facing is 8, more than 96 is 4, and between them the sign picks 1 or 2. A
            // difference of 40 gives 1 and -100 gives 4. The pair stays if this is the slap's own
            // direction.
            const int32_t bits = ad <= 32 ? 8 : ad > 96 ? 4 : diff < 0 ? 2 : 1;
            if (!(bits & dir)) continue;
            pairs[count++] = {mate, ticks, s, land_x, land_y, px, py};
        }
    }
    if (count == 0) return -1;
    if (count == 1) {
        // A lone pair is not scored, just refused if it gives up more than 1280 of ground: from x
        // 2000 to 500, attacking +x, loses 1500 and returns -1.
        const int32_t lost = (man->x - pairs[0].land_x) * goal_dir;
        return lost > 1280 ? -1 : 0;
    }
    int32_t best = 0, best_score = INT32_MIN;
    for (int p = 0; p < count; ++p) {
        const Pair& q = pairs[p];
        int32_t score = (q.land_x - man->x) * goal_dir;
        // Once the mate is this far toward goal, his distance from the line y = 0 counts against
        // him.
        if (q.mate_x * goal_dir > 11763) score -= std::abs(q.mate_y);
        int32_t nearest = INT32_MAX;
        for (int m = 0; m < match_globals.active_men_count && m < MAX_ACTIVE_MEN; ++m) {
            const PlayerSlot* o = match_globals.active_men[m];
            if (!o || o->side == man->side) continue;
            const int32_t d = std::abs(o->x - q.mate->x) + std::abs(o->y - q.mate->y);
            if (d < nearest) nearest = d;
        }
        // Room around the mate adds to the score. With no opponent found nothing is added, as
        // INT32_MAX would overflow the sum.
        if (nearest != INT32_MAX) score += nearest;
        // The strict comparison keeps the earlier pair on a tie.
        if (score > best_score) best_score = score, best = p;
    }
    return best;
}

// Ticks the man needs to run to the spot less the ticks the kick needs to get there: a run of 136
// against a flight of 100 gives 36, so he comes late, and a negative result means he is early.
// Outside the four forming states it returns 0, which reads the same as arriving together.
int32_t kick_out_slack(PlayerSlot* man, int32_t x, int32_t y)
{
    const uint8_t ms = match_globals.match_state;
    if (ms != KICK_OUT_FORMING_PLAN_1 && ms != KICK_OUT_FORMING_PLAN_4 && ms != KICK_OUT_FORMING_PLAN_5 &&
        ms != KICK_OUT_FORMING_PLAN_6)
        return 0;
    // The spot is given as side 2 sees it, so for side 1 it is turned through the centre of the
    // field.
    if (man->side == 1) x = -x, y = -y;
    const int64_t distance = vector_length(x - man->x, y - man->y);
    // A slow man's divisor is held to 1.
    int64_t top = static_cast<int64_t>(man->top_speed) * (ms == KICK_OUT_FORMING_PLAN_4 ? 80 : 55) / 100;
    if (top < 1) top = 1;
    // The two factors of 65536 cancel, leaving distance over speed to the nearest tick: 3000 at 22
    // gives 136.
    const int32_t run = static_cast<int32_t>(std::nearbyint(static_cast<double>(distance * 65536) / (top * 65536.0)));
    PlayerSlot* kicker = match_globals.controlled_man_a ? match_globals.controlled_man_a : man;
    const uint8_t toward = static_cast<uint8_t>(vector_angle(x - kicker->x, y - kicker->y));
    int32_t travel[3];
    get_animation_displacement(travel, 24, 0, anim_release_frame(24), toward);
    // The flight is measured from where the kicker's run-up brings him at the release frame, not
    // from where he stands now.
    const int32_t kx = kicker->x + (travel[0] >> 8), ky = kicker->y + (travel[2] >> 8);
    const int32_t flight = lead_time(32, vector_length(x - kx, y - ky)) + 1;
    if (ms != KICK_OUT_FORMING_PLAN_4) {
        // Not a pure query: in three of the four states it records the spot, turned back for a
        // side 1 kicker, so the last call decides what is kept.
        match_globals.kick_out_spot_x = static_cast<int16_t>(kicker->side == 1 ? -x : x);
        match_globals.kick_out_spot_y = static_cast<int16_t>(kicker->side == 1 ? -y : y);
    }
    return run - flight;
}
