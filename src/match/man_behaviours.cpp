/*
 * Decides what a man does with the ball or near it: handball, kick, bounce, aim, leap, mark, slap,
 * pick up, smother or spoil. For the carrier, collect_pass_candidates fills the handball and kick
 * lists first; the two carrier functions then rate each entry and post the best, so they depend on
 * fresh lists. For a loose ball, the functions take the best entry from rows written by the
 * contact planners and start its motion directly. Most decisions read match_globals and
 * ball_state, and several rely on active_men being sorted by active_distance. Angles run 0 to 255
 * for a full turn, with sine along x and cosine along y.
 */
#include "match/man_behaviours.h"

#include "match/ball.h"
#include "match/ball_contacts.h"
#include "match/game_maths.h"
#include "match/ground.h"
#include "match/match_flow.h"
#include "match/proposals.h"
#include "model/anim_table.h"
#include "players/anim_driver.h"
#include "players/contact_planners.h"
#include "players/contact_tables.h"
#include "players/contest_groups.h"
#include "players/kicks.h"
#include "players/man_display.h"
#include "players/movement.h"
#include "players/occupancy.h"

#include <cmath>
#include <cstdlib>

namespace {

MatchGlobals& G() { return match_globals; }

int32_t skill(const PlayerSlot* man, int k) { return person_skill(man, k); }

bool out_of_play(const PlayerSlot* man) { return (man->man_flags & MAN_OUT_OF_PLAY) != 0; }

uint8_t angle_to(const PlayerSlot* from, int32_t x, int32_t y)
{
    return static_cast<uint8_t>(vector_angle(x - from->x, y - from->y));
}

// Drops the sign, so one limit covers both sides of a direction.
int32_t adiff(int32_t a, int32_t b) { return std::abs(angle_diff(a, b)); }

// Sector of the contest's stick heading: the group keeps it in its scratch word.
int32_t contest_facing(const PlayerSlot* man)
{
    // A man in no contest group has no stick heading, so his own facing stands in for it.
    return man->contest_group ? (man->contest_group->menu_scratch & 0xFF) : man->facing;
}

// A man exactly on x 0 is in neither side's own half.
bool in_own_half(const PlayerSlot* man) { return man->side == 2 ? man->x < 0 : man->x > 0; }

// The run pattern of the man's facing octant for his side.
const int8_t* facing_pattern(const PlayerSlot* man)
{
    const int s = man->side == 2 ? 1 : 0;
    const int32_t forward = man->side == 2 ? 64 : 192;
    const int32_t d = angle_diff(man->facing, forward);
    // Up to 16 either side of straight ahead, about 22 degrees, counts as running forward.
    if (std::abs(d) <= 16)
        return run_patterns[s][0];
    // For side 2 +y is to the left of +x; the patterns are written that way.
    const bool left = man->side == 2 ? d < 0 : d < 0;
    return run_patterns[s][left ? 1 : 2];
}

// The root travel of a whole animation, turned by a heading (whole units).
void whole_displacement(int32_t out[2], uint32_t anim, uint8_t heading)
{
    // The result stays zero for an animation without frames. Elements 0 and 2 are the ground
    // plane; the shift drops their 8 fraction bits.
    int32_t d[3] = {0, 0, 0};
    const int32_t last = anim_last_frame(anim);
    if (last > 0)
        get_animation_displacement(d, anim, 0, last, heading);
    out[0] = d[0] >> 8;
    out[1] = d[2] >> 8;
}

// Readers stop at the first entry that has neither a man nor a goal mark. The lists are filled to
// 18 at most, so the nineteenth entry stays empty and ends the search.
void clear_list(MatchGlobals::DisposalEntry* list)
{
    for (int i = 0; i < 19; ++i) list[i] = {nullptr, 0, 0};
}

// Compares squares to avoid a root: a velocity of (14, 2) gives 200 and is not fast, (14, 3) gives
// 205 and is.
bool ball_moving_fast()
{
    const int32_t vx = ball_state.vx >> 16, vy = ball_state.vy >> 16;
    return vx * vx + vy * vy >= 201;
}

} // namespace

// Attribute 20 adds up to 5120, so the range runs from 7680 to 12800 for values of 0 to 255, and a
// man in a contest group gets 1280 more. An attribute of 128 gives 7680 + 2570 = 10250.
int32_t kick_range(const PlayerSlot* man)
{
    return 7680 + skill(man, 20) * 5120 / 255 + (man->contest_group ? 1280 : 0);
}

int32_t in_goal_range(const PlayerSlot* man, int32_t range, int32_t x, int32_t y)
{
    const int32_t gx = attacked_goal_x(man);
    if (approx_vector_length(gx - x, y) >= range)
        return 0;
    // Near the middle, distance alone decides. Further out than 1792, the direction to the goal
    // must also lie within 50 of straight ahead, about 70 degrees, which rules out shots from
    // almost along the goal line.
    if (std::abs(y) > 1792) {
        const int32_t want = man->side == 2 ? 64 : 192;
        if (adiff(vector_angle(gx - x, -y), want) > 50)
            return 0;
    }
    return 1;
}

// The x limits are exclusive, so a man standing exactly on the goal line or the front line is
// outside. In whole units, y runs from -818 to 818.
int32_t in_goal_square(const PlayerSlot* man)
{
    const bool x_in = man->side == 2 ? (man->x > -GOAL_LINE_X && man->x < -GOAL_SQUARE_FRONT_X)
                                     : (man->x > GOAL_SQUARE_FRONT_X && man->x < GOAL_LINE_X);
    return x_in && man->y >= -818 && man->y < 819;
}

// Tests the point r units from the man in the direction of (x, y), not (x, y) itself.
int32_t point_ahead_in_field(const PlayerSlot* man, int32_t x, int32_t y, int32_t r)
{
    const uint8_t a = angle_to(man, x, y);
    return in_field(clamp16(man->x + fixed_sin(a, r)), clamp16(man->y + fixed_cos(a, r)));
}

int32_t clamp_field_coordinate(int32_t v) { return v < -23282 ? -23282 : (v > 23282 ? 23282 : v); }

int32_t clamp_to_boundary_width(int32_t y, int32_t x)
{
    const int32_t w = boundary_half_width(std::abs(x)) - 256;
    // Near the ends of the ground the half width less its margin of 256 can fall below zero. The
    // lower limit would then exceed the upper one, so the middle line is returned.
    if (w < 0)
        return 0;
    return y < -w ? -w : (y > w ? w : y);
}

// Returns a distance, not a man: that of the first opponent in the sorted active list. With no
// opponent it gives the first man's distance, and 0 for an empty list.
int32_t find_opponent(const PlayerSlot* man)
{
    const MatchGlobals& g = G();
    for (int i = 0; i < g.active_men_count; ++i)
        if (g.active_men[i] && g.active_men[i]->side != man->side)
            return g.active_distance[i];
    return g.active_men_count > 0 ? g.active_distance[0] : 0;
}

// As find_opponent, but passes over opponents who carry the contest mark.
int32_t find_free_opponent(const PlayerSlot* man)
{
    const MatchGlobals& g = G();
    for (int i = 0; i < g.active_men_count; ++i) {
        const PlayerSlot* o = g.active_men[i];
        if (o && o->side != man->side && !(o->man_flags & MAN_IN_CONTEST))
            return g.active_distance[i];
    }
    return g.active_men_count > 0 ? g.active_distance[0] : 0;
}

// Measured from any point on the ground and not from the man, who only tells which team is the
// other one. The result is at most 25600, which also stands for no opponent found.
int32_t nearest_opponent_distance(const PlayerSlot* man, int32_t x, int32_t y)
{
    int32_t best = 25600;
    const TeamRecord* other = man->team ? man->team->other_team : nullptr;
    if (!other)
        return best;
    for (int i = 0; i < men_in_use(); ++i) {
        const PlayerSlot& o = other->slots[i];
        if (o.busy_flag)
            continue;
        const int32_t d = approx_vector_length(o.x - x, o.y - y);
        if (d < best)
            best = d;
    }
    return best;
}

// Returns 1 when every man listed closer than 768 is within a quarter turn of the line from the
// first active man to the mark. One man more than 64 off that line gives 0. The loop stops at the
// first distance of 768 or more, so it needs the sorted list.
int32_t all_men_behind_kicker()
{
    const MatchGlobals& g = G();
    if (g.active_men_count < 2)
        return 1;
    const PlayerSlot* kicker = g.active_men[0];
    const uint8_t line = angle_to(kicker, g.mark_x, g.mark_y);
    for (int i = 1; i < g.active_men_count; ++i) {
        if (g.active_distance[i] >= 768)
            break;
        const PlayerSlot* m = g.active_men[i];
        if (adiff(angle_to(kicker, m->x, m->y), line) > 64)
            return 0;
    }
    return 1;
}

// ---- Ball carrier ----

void collect_pass_candidates()
{
    MatchGlobals& g = G();
    // Cleared before the holder is looked at, so that without a holder the lists are empty and do
    // not keep the last carrier's targets.
    clear_list(g.handball_list);
    clear_list(g.kick_list);
    PlayerSlot* holder = g.ball_holder;
    if (!holder || !holder->team)
        return;
    const int32_t range = kick_range(holder);
    int nh = 0, nk = 0;
    // The goal goes in first as an entry without a man, marked by its goal field. Readers must
    // test that field before they use the man.
    if (in_goal_range(holder, range, holder->x, holder->y))
        g.kick_list[nk++] = {nullptr, angle_to(holder, attacked_goal_x(holder), 0), 1};
    // A tackled carrier has half the handball reach.
    const int32_t r = (holder->man_flags2 & MAN2_TACKLED) ? 1280 : 2560;
    for (int i = 0; i < GROUND_MEN; ++i) {
        PlayerSlot* m = &holder->team->slots[i];
        if (m == holder || m->busy_flag || out_of_play(m))
            continue;
        const int32_t d = approx_vector_length(m->x - holder->x, m->y - holder->y);
        if (d < 512)
            continue;
        const uint8_t a = angle_to(holder, m->x, m->y);
        // With the normal reach of 2560, a man up to 2048 away qualifies whichever way he faces.
        // Up to 3072 he must be facing roughly back at the holder: the angle runs from holder to
        // man, so a difference of 100 or more means within 28 of straight back.
        if (nh < 18 && (d <= r - 512 || (d <= r + 512 && adiff(m->facing, a) >= 100)))
            g.handball_list[nh++] = {m, a, 0};
        // Kicks start at 4096, so a man between the handball reach and that distance is in neither
        // list. The far limit goes 2560 past the range; rate_kick marks such men down.
        if (nk < 18 && d >= 4096 && d <= range + 2560)
            g.kick_list[nk++] = {m, a, 0};
    }
}

// Decides on a bounce once the carrier is more than 3072 from where he picked the ball up. Space
// ahead, the boundary and nearby opponents can each hold it back.
void man_ball_distance_check(PlayerSlot* holder)
{
    MatchGlobals& g = G();
    const int32_t d = approx_vector_length(holder->x - g.pickup_x, holder->y - g.pickup_y);
    if (d <= 3072)
        return;
    const bool set_at_once = holder->contest_group && holder->team && holder->team->tactic_b;
    // With set_at_once, a carrier who has gone 3841 or more bounces without the checks below.
    // Between 3073 and 3840 he must still pass them.
    if (set_at_once && d >= 3841) {
        holder->action = ACT_BOUNCE;
        holder->action_priority = 256;
        return;
    }
    if (scan_grid_pattern(holder, facing_pattern(holder), 0) & 0x27FF)
        return;
    int32_t disp[2];
    whole_displacement(disp, 193, holder->facing);
    // The point where the bounce would leave him: his place, plus 512 ahead, plus the travel of
    // the animation.
    const int32_t ex = holder->x + fixed_sin(holder->facing, 512) + disp[0];
    const int32_t ey = holder->y + fixed_cos(holder->facing, 512) + disp[1];
    if (!in_field(clamp16(ex), clamp16(ey)))
        return;
    // An opponent this close to the end point, with 256 to spare, could meet him during the
    // bounce, so it is put off.
    const int32_t bounce_length = vector_length(disp[0], disp[1]) + 512;
    int32_t first = -1;
    for (int i = 0; i < g.active_men_count; ++i) {
        const PlayerSlot* o = g.active_men[i];
        if (!o || o->side == holder->side || (o->man_flags & MAN_IN_CONTEST))
            continue;
        // Remembers the nearest opponent outside a contest before the distance test can end the
        // loop. Below 768 that man alone stops the bounce; -1 means there was none.
        if (first < 0)
            first = g.active_distance[i];
        if (g.active_distance[i] > 3072)
            break;
        if (vector_length(o->x - ex, o->y - ey) <= bounce_length + 256)
            return;
    }
    if (first >= 0 && first < 768)
        return;
    if (set_at_once) {
        holder->action = ACT_BOUNCE;
        holder->action_priority = 256;
    } else {
        post_man_message(holder, ACT_BOUNCE, nullptr, 0, holder->x, holder->y, 256);
    }
}

namespace {

// The shared body of the two handball ratings.
int32_t rate_handball(PlayerSlot* holder, PlayerSlot* man, int32_t* code, int32_t angle, bool open_variant)
{
    // Scores a handball to one man. 0 means no; the fixed results 1, 5, 6 and 7 mark poor chances,
    // which carrier_react_to_opponent uses only under pressure. Higher scores become the priority
    // of the order, so a new fixed result must stay within 7 to keep that split.
    const MatchGlobals& g = G();
    const bool play_on = g.match_state == PLAY_ON;
    // Set before the throw is looked up, which takes only the holder. It changes for every man
    // rated, so a caller must set the final target again after its search.
    holder->target_man = man;
    // The throw he would use: its release time leads the target, its root
    // travel up to the release carries the hands.
    const int32_t throw_row = chase_target(holder);
    const int32_t t = handball_release_ticks(throw_row);
    // Where the receiver will be when the ball is released: at speed 20 and 10 ticks he is led by
    // 200 along his facing.
    const int32_t px = man->x + fixed_sin(man->facing, man->speed * t);
    const int32_t py = man->y + fixed_cos(man->facing, man->speed * t);
    int32_t run[3];
    get_animation_displacement(run, throw_row, 0, animation_table[throw_row].release_frame, holder->facing);
    const int32_t qx = holder->x + (run[0] >> 8), qy = holder->y + (run[2] >> 8);
    const int32_t dx = holder->side == 2 ? px - qx : qx - px;
    const int32_t gap = vector_length(px - qx, py - qy);
    const bool own_third = holder->side == 2 ? holder->x < -11762 : holder->x > 11762;
    if (!open_variant) {
        // While play is not running on, a handball is refused from the carrier's own third, to a
        // standing man, or over less than 1280.
        if (!play_on && (own_third || man->speed == 0))
            return 0;
        if (!play_on && gap < 1280)
            return 0;
        // The angle plus 128 points from the receiver back to the carrier, so this refuses a man
        // running straight at him, unless play is on and the gap is at least 1280.
        if (adiff(man->facing, angle + 128) < 32 && !(play_on && gap >= 1280))
            return 0;
    }
    *code = 18;
    // Attribute 18 counts four times, so it outweighs the other two together. With all three at
    // 255 the start is 1020 + 255 + 127 = 1402.
    int32_t score = skill(holder, 18) * 4 + skill(holder, 21) + skill(holder, 22) / 2;
    if (open_variant && holder->contest_group) {
        if (adiff(angle, contest_facing(holder)) > 40)
            return 0;
        score += 500;
    }
    // Positive when the receiver moves towards the goal his side attacks, whichever side that is.
    const int32_t back_motion = holder->side == 2 ? man->velocity_x : -man->velocity_x;
    if (dx >= 0) {
        score += dx / 16;
    } else {
        score -= -dx / 16;
        if (dx < -1024 && back_motion < 0)
            return 0;
        if (!play_on && (back_motion < 0 || dx < -256))
            return 0;
    }
    if (!open_variant) {
        if (man->speed == 0 && (scan_grid_pattern(man, neighbour_pattern, 0) & 0x27FF))
            return 1;
        // Turning more than 80 away from his facing makes it a poor chance; less than that costs a
        // point for each step of angle.
        const int32_t off = adiff(holder->facing, angle);
        if (off > 80)
            return 5;
        score -= off;
    }
    // Looks only at men listed before the receiver. The first opponent within 32 of the line
    // decides: up to 768 away he makes it a poor chance, further off he costs 100 points and
    // changes the handball code from 18 to 30.
    for (int i = 0; i < g.active_men_count; ++i) {
        const PlayerSlot* o = g.active_men[i];
        if (o == man)
            break;
        if (!o || o->side == holder->side)
            continue;
        if (adiff(angle_to(holder, o->x, o->y), angle) < 32) {
            if (!open_variant && g.active_distance[i] <= 768)
                return 6;
            if (!open_variant)
                score -= 100;
            *code = 30;
            break;
        }
    }
    // More than one in the low byte of the scan ahead of the receiver makes it a poor chance, so
    // the deduction below is at most 4.
    const int32_t cover = scan_grid_pattern(man, facing_pattern(man), 0) & 0xFF;
    if (cover > 1)
        return 7;
    score -= 4 * cover;
    return score < 0 ? 7 : score;
}

int32_t rate_kick(PlayerSlot* holder, PlayerSlot* man, int32_t* kind, int32_t range, int32_t angle, bool open)
{
    *kind = KICK_TO_MAN;
    // Same weighting as for handballs, with attribute 20 in the leading place. The final score is
    // halved before it is returned.
    int32_t base = skill(holder, 20) * 4 + skill(holder, 22) / 2 + skill(holder, 21);
    const int32_t d = vector_length(man->x - holder->x, man->y - holder->y);
    // A man just beyond the range loses all credit for skill, but can still earn points for ground
    // gained.
    if (d > range && d < range + 3840)
        base = 1;
    const int32_t dx = holder->side == 2 ? man->x - holder->x : holder->x - man->x;
    if (open && holder->contest_group) {
        // Compares the top three bits, so the stick and the man must fall in the same of eight
        // sectors of 32. Angles 31 and 32 are neighbours but do not match.
        if (((angle & 0xE0) != (contest_facing(holder) & 0xE0)))
            return 0;
        base += 500;
    }
    if (dx < 0) {
        // A backward kick is refused unless the carrier is close to the goal he attacks or the
        // open variant is asked for.
        const bool deep = holder->side == 2 ? holder->x >= 19442 : holder->x < -19441;
        if (!deep && !open)
            return 0;
    } else {
        base += dx / 16;
    }
    if (!open) {
        const int32_t off = adiff(holder->facing, angle);
        if (off > 64)
            return 1;
        base -= off;
    }
    // Crowding around the receiver decides the kind of kick. A crowded man in his own half gets a
    // low fixed score, while one further up has the ball put into space. A standing man with
    // nobody near is kicked to directly, and a running one with a clear path gets KICK_TO_MAN.
    const int32_t near = scan_grid_pattern(man, neighbour_pattern, 0) & 0xFF;
    if (man->speed != 0) {
        base -= 8 * near;
        const int32_t ahead = scan_grid_pattern(man, facing_pattern(man), 0) & 0xFF;
        if (ahead) {
            if (in_own_half(man))
                return 3;
            *kind = KICK_INTO_SPACE;
            base -= 8 * ahead;
        } else {
            if (d >= range / 4)
                game_random();
            *kind = KICK_TO_MAN;
        }
    } else if (near) {
        if (in_own_half(man))
            return 2;
        *kind = KICK_INTO_SPACE;
        base -= 8 * near;
    } else {
        *kind = KICK_TO_HANDS;
    }
    const bool own_third = holder->side == 2 ? holder->x < -11762 : holder->x >= 11763;
    if (own_third) {
        const bool near_goal = holder->side == 2 ? holder->x < -22002 : holder->x >= 22003;
        // From the carrier's own third, a wide receiver is preferred, more so close to the goal:
        // at y 8000 he earns 500 points, or 2000 when the carrier is deep.
        base += near_goal ? std::abs(man->y) / 4 : std::abs(man->y) / 16;
    }
    if (base < 0)
        base = 4;
    return base / 2;
}

} // namespace

int32_t aim_at_moving_man(PlayerSlot* holder, PlayerSlot* man, int32_t* code, int32_t angle)
{
    return rate_handball(holder, man, code, angle, false);
}

// The open variant skips the facing test and the early refusals, and is not marked down for
// opponents on the line. For a man in a contest, the target must instead lie within 40 of the
// stick heading.
int32_t aim_at_moving_man_b(PlayerSlot* holder, PlayerSlot* man, int32_t* code, int32_t angle)
{
    return rate_handball(holder, man, code, angle, true);
}

int32_t disposal_option_to_man(PlayerSlot* holder, PlayerSlot* man, int32_t* kind, int32_t range, int32_t angle)
{
    return rate_kick(holder, man, kind, range, angle, false);
}

// The open variant allows backward kicks and ignores the carrier's facing, but a carrier in a
// contest is tied to the sector of his stick heading.
int32_t rate_kick_to_man(PlayerSlot* holder, PlayerSlot* man, int32_t* kind, int32_t range, int32_t angle)
{
    return rate_kick(holder, man, kind, range, angle, true);
}

// Considers a handball when the carrier is tackled, in a contest or has an opponent close. It uses
// the handball list as filled earlier and does not look for new targets itself.
void carrier_react_to_opponent(PlayerSlot* holder, int32_t d)
{
    MatchGlobals& g = G();
    if (g.holder_decision_countdown > 0 && !holder->contest_group)
        return;
    const bool pressed = (holder->man_flags2 & MAN2_TACKLED) != 0;
    if (!pressed && !holder->contest_group && (!g.close_opponent || d > 2560))
        return;
    PlayerSlot* best = nullptr;
    int32_t best_score = 0, best_code = 0;
    for (int i = 0; i < 19 && g.handball_list[i].man; ++i) {
        int32_t code = 0;
        // Only a higher score replaces the best, so of two equal men the earlier in the list
        // stays, and a score of 0 is not taken.
        const int32_t s = aim_at_moving_man(holder, g.handball_list[i].man, &code, g.handball_list[i].angle);
        if (s > best_score) {
            best_score = s;
            best = g.handball_list[i].man;
            best_code = code;
        }
    }
    if (pressed && (holder->man_flags2 & MAN2_HELD_TACKLED)) {
        // Held in a tackle, a carrier with attribute 22 at 64 or more does nothing three times in
        // four; below that he tries at once. The fields are then set directly instead of through a
        // posted order.
        if (skill(holder, 22) >= 64 && (game_random() & 3) != 0)
            return;
        if (best) {
            holder->action = ACT_HANDBALL;
            holder->target_man = best;
            holder->target_x = best->x;
            holder->target_y = best->y;
            holder->action_arg = static_cast<uint16_t>(best_code);
            holder->action_priority = 10;
        }
        return;
    }
    // Scores up to 7 are the fixed poor chances from rate_handball, so they pass this test by and
    // wait for the last resort below.
    if (best && best_score > 7) {
        post_man_message(holder, ACT_HANDBALL, best, static_cast<uint16_t>(best_code), best->x, best->y,
                         static_cast<uint16_t>(best_score));
        return;
    }
    if (g.match_state != PLAY_ON || !(d < 512 || pressed))
        return;
    if (best && best_score > 0) {
        post_man_message(holder, ACT_HANDBALL, best, static_cast<uint16_t>(best_code), best->x, best->y, 10);
        return;
    }
    // A handball into space, from where he stands.
    int32_t dx = 640 + static_cast<int32_t>(game_random() & 1023);
    // Forward by 640 to 1663 and sideways by -511 to 512. The forward part changes sign for side
    // 1.
    const int32_t dy = 512 - static_cast<int32_t>(game_random() & 1023);
    if (holder->side == 1)
        dx = -dx;
    post_man_message(holder, ACT_HANDBALL, nullptr, 6, clamp16(holder->x + dx), clamp16(holder->y + dy), 10);
}

void carrier_look_for_lead(PlayerSlot* holder, PlayerSlot* opponent, int32_t d)
{
    MatchGlobals& g = G();
    if (g.holder_decision_countdown > 0)
        return;
    // A chasing opponent stops him looking for a kick when he is further than 1536 or nearer than
    // 128; in between, the search goes on.
    if ((d > 1536 || d < 128) && opponent && opponent->action == ACT_CHASE_MAN)
        return;
    const int32_t range = kick_range(holder);
    PlayerSlot* best = nullptr;
    int32_t best_score = 0, best_kind = KICK_TO_MAN;
    for (int i = 0; i < 19 && (g.kick_list[i].man || g.kick_list[i].goal); ++i) {
        // The goal entry has no man, so it must be passed over before the rating reads one.
        if (g.kick_list[i].goal)
            continue;
        int32_t kind = 0;
        const int32_t s = disposal_option_to_man(holder, g.kick_list[i].man, &kind, range, g.kick_list[i].angle);
        if (s > best_score) {
            best_score = s;
            best = g.kick_list[i].man;
            best_kind = kind;
        }
    }
    // Difficulty works as a percentage: a score of 600 at 70 becomes 420. A score of 1 at 70 is
    // cut to 0, and no kick is posted.
    const int32_t priority = best_score * g.difficulty / 100;
    if (best && priority >= 1)
        post_man_message(holder, ACT_KICK, best, static_cast<uint16_t>(best_kind), best->x, best->y,
                         static_cast<uint16_t>(priority));
}

// Scores a teammate for a ball that is to be knocked on, within 512 to 3840. In a contest each
// step of angle away from the stick costs 8 points. A negative total becomes 1, so the man can
// still be chosen if nobody is better.
int32_t rate_teammate(PlayerSlot* man, PlayerSlot* other, int32_t limit)
{
    int32_t s = skill(man, 18) * 4 + skill(man, 22) / 2 + skill(man, 21);
    const uint8_t a = angle_to(man, other->x, other->y);
    if (man->contest_group)
        s -= 8 * adiff(a, contest_facing(man));
    const int32_t d = vector_length(other->x - man->x, other->y - man->y);
    if (d < 512 || d > 3840)
        return 0;
    const int32_t dx = man->side == 2 ? other->x - man->x : man->x - other->x;
    s += dx / 16;
    if (ball_state.flight_flags & FLIGHT_MOVING) {
        const uint8_t ball_dir = static_cast<uint8_t>(vector_angle(ball_state.vx >> 8, ball_state.vy >> 8));
        int32_t diff = adiff(ball_dir, a);
        // The ball's path counts in both directions, so the smaller angle is used: a mate 90 off
        // the path is 38 off its reverse and loses 38 points.
        const int32_t back = adiff(ball_dir + 128, a);
        if (back < diff)
            diff = back;
        if (diff >= limit)
            return 0;
        s -= diff;
    }
    return s < 0 ? 1 : s;
}

int32_t rate_teammate_b(PlayerSlot* man, PlayerSlot* other, int32_t limit) { return rate_teammate(man, other, limit); }

PlayerSlot* choose_best_teammate(PlayerSlot* man)
{
    if (!man->team)
        return nullptr;
    // A fast ball limits how far off its path it can be turned; a slower one gets the wider limit.
    const int32_t limit = ball_moving_fast() ? 64 : 128;
    PlayerSlot* best = nullptr;
    int32_t best_s = 0;
    for (int i = 0; i < GROUND_MEN; ++i) {
        PlayerSlot* o = &man->team->slots[i];
        if (o == man || o->busy_flag || out_of_play(o))
            continue;
        const int32_t s = rate_teammate(man, o, limit);
        if (s > best_s) {
            best_s = s;
            best = o;
        }
    }
    return best;
}

// Mode 0 aims at the goal. Mode 1 moves the aim to the next teammate by rising angle, and the
// other modes by falling angle, all seen from the mark.
void choose_disposal_target(PlayerSlot* holder, int32_t mode)
{
    MatchGlobals& g = G();
    if (g.aiming_mode == 1 || g.aiming_mode == -2)
        return;
    const int32_t range = kick_range(holder);
    if (mode == 0) {
        const uint8_t a = angle_to(holder, attacked_goal_x(holder), 0);
        int32_t dist = range;
        int32_t ax = holder->x + fixed_sin(a, dist), ay = holder->y + fixed_cos(a, dist);
        // Shortens the aim in steps of 1280 until its x lies within 29682 of the centre.
        while (std::abs(ax) > 29682 && dist > 0) {
            dist -= 1280;
            ax = holder->x + fixed_sin(a, dist);
            ay = holder->y + fixed_cos(a, dist);
        }
        holder->aim_x = clamp16(ax);
        holder->aim_y = clamp16(ay);
        g.meter_aim_angle = a;
        g.aim_distance = vector_length(holder->aim_x - holder->x, holder->aim_y - holder->y);
        g.disposal_target = nullptr;
        return;
    }
    const uint8_t a = static_cast<uint8_t>(vector_angle(holder->aim_x - g.mark_x, holder->aim_y - g.mark_y));
    PlayerSlot* found = nullptr;
    int32_t best = 1000, best_angle = 0, best_ball = 0;
    auto ahead = [&](const PlayerSlot* m) { return holder->side == 2 ? m->x >= g.mark_x : m->x <= g.mark_x; };
    for (int pass = 0; pass < 2 && !found; ++pass) {
        int32_t extreme = -1;
        for (int i = 0; i < g.active_men_count; ++i) {
            PlayerSlot* m = g.active_men[i];
            // Skipping the previous target makes a repeated call move on to another man instead of
            // finding the same one again.
            if (!m || m == holder || m->side != holder->side || m == g.previous_disposal_target)
                continue;
            // Relies on the list running outwards from the ball, so nobody after this man can be
            // in range.
            if (m->ball_distance >= range)
                break;
            // A man over the line is no target: the run-up to him would take
            // the taker out of the ground before the ball left his foot.
            if (m->ball_distance < 2560 || !ahead(m) || !in_field(m->x, m->y))
                continue;
            const uint8_t ma = static_cast<uint8_t>(vector_angle(m->x - g.mark_x, m->y - g.mark_y));
            if (pass == 0) {
                // The cast wraps the difference into 0 to 255: from an aim of 200, a man at 10 is
                // 66 ahead in mode 1. For equal angles the man nearer the ball wins.
                const int32_t diff = mode == 1 ? static_cast<uint8_t>(ma - a) : static_cast<uint8_t>(a - ma);
                if (diff < best || (diff == best && m->ball_distance < best_ball)) {
                    best = diff;
                    found = m;
                    best_angle = ma;
                    best_ball = m->ball_distance;
                }
            } else {
                const bool largest = (mode == 2 && holder->side == 2) || (mode == 1 && holder->side == 1);
                if (largest ? (ma > 0 && ma > extreme) : (ma < 128 && (extreme < 0 || ma < extreme))) {
                    extreme = ma;
                    found = m;
                    best_angle = ma;
                }
            }
        }
    }
    // With no other man to turn to, the aim and the remembered target stay as they were.
    if (!found)
        return;
    g.previous_disposal_target = found;
    g.disposal_target = found;
    holder->aim_x = found->x;
    holder->aim_y = found->y;
    g.aim_distance = vector_length(found->x - g.mark_x, found->y - g.mark_y);
    g.meter_aim_angle = static_cast<uint8_t>(best_angle);
}

// Kicks towards a point on the middle line short of the goal, with the direction disturbed by the
// man's accuracy. A distance beyond his range is cut to it, so a long kick falls short on the same
// line. The low priority of 1 makes it a fallback.
void kick_toward_goal_area(PlayerSlot* man)
{
    const int32_t tx = man->side == 2 ? 22002 : -22002;
    const int32_t a = attribute_random_check(man, angle_to(man, tx, 0), 0, 0);
    int32_t dist = vector_length(tx - man->x, -man->y);
    const int32_t range = kick_range(man);
    if (range < dist)
        dist = range;
    post_man_message(man, ACT_KICK_TO_POINT, nullptr, KICK_TO_HANDS,
                     clamp16(man->x + fixed_sin(static_cast<uint8_t>(a), dist)),
                     clamp16(man->y + fixed_cos(static_cast<uint8_t>(a), dist)), 1);
}

// Turns an angle by a random error and returns it unwrapped: the sum can leave 0 to 255, so
// callers must cast it to a byte before use.
int32_t attribute_random_check(PlayerSlot* man, int32_t a, int32_t accuracy_mode, int32_t shot_mode)
{
    const MatchGlobals& g = G();
    const bool human = man->team && man->team->human_count;
    const bool against_human = man->team && man->team->other_team && man->team->other_team->human_count;
    double e;
    if (accuracy_mode) {
        // An attribute of 200 leaves the angle alone for draws up to 200; above that the error is
        // 1 to 55.
        e = static_cast<int32_t>(game_random() & 255) - skill(man, 18);
    } else if (shot_mode) {
        // Errors grow with distance from the goal and from the middle. At x 20000, y 2560 and
        // attribute 160 this is 17 + 10 - 20 less a draw of 0 to 15, so before the difficulty is
        // applied only draws of 0 to 6 send the shot astray.
        int32_t v = (24576 - std::abs(man->x)) / 256 + std::abs(man->y) / 256 - skill(man, 20) / 8 -
                    static_cast<int32_t>(game_random() & 15);
        if (human)
            v -= (100 - g.difficulty) / 2;
        if (v <= 0)
            return a;
        if (v > SHOT_AIM_STRAY)
            v = SHOT_AIM_STRAY;
        return (game_random() & 1) ? a + v : a - v;
    } else {
        // For other kicks: a draw of 40 with attribute 120 gives 40 - 30 + 30 = 40, and a quarter
        // of that, 10, is the error. This holds with a person on both teams; otherwise difficulty
        // shifts the value first.
        int32_t v = static_cast<int32_t>(game_random() & 63) - skill(man, 20) / 4 + 30;
        if (!human && against_human)
            v += (30 - g.difficulty) / static_cast<int32_t>((game_random() & 3) + 1);
        else if (!against_human)
            v -= (80 - g.difficulty) / 4;
        if (v <= 0)
            return a;
        e = v * 0.25;
        // The limit itself is drawn as 32 or 33, so the worst kicks do not all miss by the same
        // angle.
        const double cap = (game_random() & 1) ? 33 : 32;
        if (e > cap)
            e = cap;
    }
    if (e <= 0)
        return a;
    const int32_t r = static_cast<int32_t>(std::lround(e));
    return (game_random() & 1) ? a + r : a - r;
}

// ---- Loose ball ----

void predict_receiver(PlayerSlot* man)
{
    const MatchGlobals& g = G();
    // Runs only for a plan marked 2 and sets it to 1 at the end, so the receiver is worked out
    // once until a caller marks the plan again.
    if (man->tap_plan != 2 || !man->team)
        return;
    const int32_t t = man->plan_ticks > 0 ? man->plan_ticks : 20;
    const int32_t tap_x = ball_whole_x(), tap_y = ball_whole_y();
    PlayerSlot* best = nullptr;
    int32_t best_count = 0, bx = 0, by = 0;
    for (int i = 0; i < GROUND_MEN; ++i) {
        PlayerSlot* m = &man->team->slots[i];
        if (m == man || man_is_busy(m) || out_of_play(m))
            continue;
        // A man still taking his place is counted at nine tenths of his top speed instead of his
        // present speed, as he is expected to be running by then.
        const int32_t speed = m->action == ACT_TAKE_PLACE ? m->top_speed * 5 * 18 / 100 : m->speed;
        const int32_t px = m->x + fixed_sin(m->facing, speed * t / 4);
        const int32_t py = m->y + fixed_cos(m->facing, speed * t / 4);
        const int32_t d = vector_length(px - tap_x, py - tap_y);
        if (d <= 512 || d >= 2560)
            continue;
        const uint8_t dir = static_cast<uint8_t>(vector_angle(px - tap_x, py - tap_y));
        if (adiff(dir & 0xC0, dir) >= 32 && adiff((dir & 0xC0) + 64, dir) >= 32)
            continue;
        // Counts the opponents within 1280 of where this man will be. The fewest wins, and of
        // equals the earlier slot stays.
        int32_t count = 0;
        for (int j = 0; j < men_in_use(); ++j) {
            const PlayerSlot& o = man->team->other_team->slots[j];
            if (!o.busy_flag && vector_length(o.x - px, o.y - py) < 1280)
                ++count;
        }
        if (!best || count < best_count) {
            best = m;
            best_count = count;
            bx = px;
            by = py;
        }
    }
    if (best) {
        man->target_man = best;
        // Stored as unsigned words; loose_ball_contest casts them back to signed, which restores
        // negative coordinates.
        man->plan_target_x = static_cast<uint16_t>(clamp16(bx));
        man->plan_target_y = static_cast<uint16_t>(clamp16(by));
    } else {
        // With no receiver, the tap goes 1280 to 3072 forward, with up to 16 of angle to either
        // side.
        const int32_t r = (5 + static_cast<int32_t>(game_random() & 7)) * 256;
        const uint8_t a = static_cast<uint8_t>((man->side == 2 ? 64 : 192) - 16 + static_cast<int32_t>(game_random() & 31));
        man->target_man = nullptr;
        man->plan_target_x = static_cast<uint16_t>(clamp16(man->x + fixed_sin(a, r)));
        man->plan_target_y = static_cast<uint16_t>(clamp16(man->y + fixed_cos(a, r)));
    }
    man->tap_plan = 1;
    (void)g;
}

void loose_ball_contest(PlayerSlot* man)
{
    const MatchGlobals& g = G();
    if (!ball_is_loose_in_air())
        return;
    // Too far from where it lands, his distance (a root) is not needed.
    const int32_t ldx = ball_state.landing_x - man->x, ldy = ball_state.landing_y - man->y;
    // Compares with 2049 without taking a root, so men far from the landing cost little.
    if (!length_below(ldx, ldy, 2049))
        return;
    const int32_t landing = vector_length(ldx, ldy);
    // Nearer men get the stronger order: 300 on the landing point, 292 at 2048 away.
    const uint16_t priority = static_cast<uint16_t>(300 - landing / 256);
    auto try_post = [&](ManAction action, PlayerSlot* target) {
        // Asks first with a last argument of 0 and repeats the call with 1 only when the action
        // will be posted. The plan target is read after that second call.
        if (!test_ball_action(man, action, target, 0))
            return false;
        test_ball_action(man, action, target, 1);
        // The running leaps keep the facing he had when he chose them.
        post_man_message(man, action, target ? target : man->target_man, man->facing,
                         static_cast<int16_t>(man->plan_target_x), static_cast<int16_t>(man->plan_target_y),
                         priority);
        return true;
    };
    if (g.match_state == BOUNCE_IN_AIR || g.match_state == BALL_UP_IN_AIR || g.match_state == THROW_IN_IN_AIR) {
        const bool throw_in = g.match_state == THROW_IN_IN_AIR;
        const ManAction q[3] = {throw_in ? ACT_SPOIL_STANDING_OVERHEAD : ACT_SPOIL_RUNNING_OVERHEAD,
                                throw_in ? ACT_SPOIL_STANDING_LEFT : ACT_SPOIL_RUNNING_LEFT,
                                throw_in ? ACT_SPOIL_STANDING_RIGHT : ACT_SPOIL_RUNNING_RIGHT};
        const ManAction tap = throw_in ? ACT_SPOIL_STANDING_FORWARDS : ACT_SPOIL_RUNNING_FORWARDS;
        // All three overhead and side spoils and the forward tap must be possible before a tap is
        // planned. Marking the plan 2 is what lets predict_receiver run, and if the tap is not
        // posted the man goes on to the marks below.
        if (test_ball_action(man, q[0], nullptr, 0) && test_ball_action(man, q[1], nullptr, 0) &&
            test_ball_action(man, q[2], nullptr, 0) && test_ball_action(man, tap, nullptr, 0)) {
            man->tap_plan = 2;
            predict_receiver(man);
            if (try_post(tap, man->target_man))
                return;
        }
    }
    const bool computer = !man->team || !man->team->human_count;
    if (man->speed != 0) {
        if (computer) {
            PlayerSlot* near = find_nearest_man(man);
            if (near && try_post(ACT_LEAP_ON_BACK, near))
                return;
        }
        if (try_post(ACT_REACH_MARK_RUNNING, nullptr) || try_post(ACT_CHEST_MARK_RUNNING, nullptr))
            return;
    }
    // A man at speed 1 to 7 has already tried the running marks and gets the standing ones as
    // well; a still man gets only these. The leap on a back is tried for computer teams alone.
    if (man->speed < 8) {
        if (computer) {
            PlayerSlot* near = find_nearest_man(man);
            if (near && try_post(ACT_LEAP_ON_BACK, near))
                return;
        }
        if (try_post(ACT_MARK_UP, nullptr))
            return;
        try_post(ACT_CHEST_MARK_STANDING, nullptr);
    }
}

namespace {

// The common test before any contact with a loose ball. The intended receiver of a kick or
// handball still in flight is left out, and so is a man who is airborne, busy or out of play.
bool support_gate(const PlayerSlot* man)
{
    const MatchGlobals& g = G();
    if (man->ball_coming)
        return false;
    if (man == g.pass_receiver && (ball_state.flight_flags & (FLIGHT_KICKED | FLIGHT_HANDPASSED)))
        return false;
    return (man->man_flags & (MAN_OUT_OF_PLAY | MAN_AIRBORNE | MAN_BUSY)) == 0;
}

// The planners write a row's entries one after another from its first and
// clear them all together, so its valid entries come first: the searches
// stop at the first empty one rather than read every entry (a slap row's
// seventeen are as many cache lines, most of them empty).
//
// The valid slot with the highest score (the best fit to the ball).
const ContactCandidate* best_by_score(const ContactCandidate* row, int n)
{
    // The smallest facing_error wins. A missing row or an empty first entry gives null, which
    // callers read as no contact possible.
    const ContactCandidate* best = nullptr;
    for (int i = 0; row && i < n && row[i].valid; ++i)
        if (!best || row[i].facing_error < best->facing_error)
            best = &row[i];
    return best;
}

// The valid slot whose two times sum closest to 2.0.
const ContactCandidate* best_by_times(const ContactCandidate* row, int n)
{
    // A perfect entry has both ratios at 1.0. Only the sum counts, so 1.1 with 0.9 ranks as high.
    const ContactCandidate* best = nullptr;
    double best_d = 1000000.0;
    for (int i = 0; row && i < n && row[i].valid; ++i) {
        const double d = std::fabs(row[i].speed_ratio + row[i].time_ratio - 2.0);
        if (d < best_d) {
            best_d = d;
            best = &row[i];
        }
    }
    return best;
}

// Allows a ground kick only if the nearest other man closer to the ball is an opponent, and nobody
// stands in the way.
bool slot_c_gate(const PlayerSlot* man)
{
    const MatchGlobals& g = G();
    if ((ball_state.flight_flags & 0xFF) > 31)
        return false;
    bool opponent_first = false;
    for (int i = 0; i < g.active_men_count; ++i) {
        const PlayerSlot* o = g.active_men[i];
        if (!o || o == man)
            continue;
        // Past this distance the others are no closer to the ball than he is, so the search ends
        // without an opponent ahead of him.
        if (g.active_distance[i] >= man->ball_distance)
            break;
        if (o->side == man->side)
            return false;
        opponent_first = true;
        break;
    }
    if (!opponent_first)
        return false;
    for (int i = 0; i < g.active_men_count; ++i) {
        const PlayerSlot* o = g.active_men[i];
        if (!o || o == man)
            continue;
        const int32_t d = vector_length(o->x - man->x, o->y - man->y);
        if (d >= man->ball_distance)
            continue;
        const uint8_t a = static_cast<uint8_t>(vector_angle(o->x - man->x, o->y - man->y) - man->facing);
        // The sine gives how far the other man is to the side of the facing line. At 600 away and
        // 10 off the facing, that is about 146, under 192, so the kick is held back. Men behind
        // him on that line count too.
        if (std::abs(fixed_sin(a, d)) < 192)
            return false;
    }
    return true;
}

} // namespace

// Hands the man over to the chosen contact. He is turned at once, carried by the entry's velocity
// and made busy, so support_gate refuses him any second contact while the flags stay set.
void start_contact_slot(PlayerSlot* man, const ContactCandidate& c)
{
    man->facing = static_cast<uint8_t>(c.approach_angle);
    man->wanted_facing = static_cast<int16_t>(c.approach_angle);
    // Busy, he is carried by his step: the slot's motion brings his contact
    // point onto the ball, and its time ratio is the rate that brings the
    // contact frame there at the same tick.
    set_man_motion_fixed(man, c.vx, c.vy);
    man->speed = static_cast<int16_t>(vector_length(c.vx >> 16, c.vy >> 16));
    // An entry with no ticks left plays at the normal rate, since its time ratio is then not used.
    play_man_animation(man, c.animation, 0, c.ticks > 0 ? c.time_ratio : 1.0);
    man->man_flags |= MAN_OUT_OF_PLAY | MAN_BUSY;
}

// The has_support tests report whether an entry exists without starting it. They leave out some
// checks of the functions that act, such as the height of a kicked ball here, so a true result
// does not promise that the contact will start.
int32_t has_support_slot_a(const PlayerSlot* man)
{
    return support_gate(man) && best_by_score(catch_row(man), CATCH_ENTRIES) != nullptr;
}
int32_t has_support_slot_b(const PlayerSlot* man)
{
    return support_gate(man) && best_by_times(slap_row(man), SLAP_ENTRIES) != nullptr;
}
int32_t has_support_slot_c(const PlayerSlot* man)
{
    return support_gate(man) && (ball_state.flight_flags & 0xFF) <= 31 &&
           best_by_times(ground_kick_row(man), GROUND_KICK_ENTRIES) != nullptr;
}
int32_t has_support_slot_d(const PlayerSlot* man)
{
    return support_gate(man) && (ball_state.flight_flags & FLIGHT_AT_REST) &&
           best_by_times(pickup_row(man), PICKUP_ENTRIES) != nullptr;
}

void loose_ball_support_a(PlayerSlot* man)
{
    if (!support_gate(man))
        return;
    // A kicked ball still higher than 768 is left alone, even when the row has an entry for it.
    if ((ball_state.flight_flags & FLIGHT_KICKED) && (ball_state.z >> 16) > 768)
        return;
    if (const ContactCandidate* c = best_by_score(catch_row(man), CATCH_ENTRIES))
        start_contact_slot(man, *c);
}

// Slaps the ball on to a teammate when an opponent is about to take it. Without such an opponent,
// or with a teammate nearer, he leaves it.
void loose_ball_support_b(PlayerSlot* man)
{
    const MatchGlobals& g = G();
    if (!support_gate(man))
        return;
    const ContactCandidate* slot = best_by_times(slap_row(man), SLAP_ENTRIES);
    if (!slot)
        return;
    // Both flags must be set for the landing point to be the measure; otherwise the ball's present
    // place is used.
    const bool by_landing = (ball_state.flight_flags & (FLIGHT_KICKED | FLIGHT_MOVING)) == (FLIGHT_KICKED | FLIGHT_MOVING);
    const int32_t mine = by_landing ? man->landing_distance : man->ball_distance;
    bool opponent_going = false;
    for (int i = 0; i < g.active_men_count; ++i) {
        PlayerSlot* o = g.active_men[i];
        if (!o || o == man)
            continue;
        const int32_t theirs = by_landing ? o->landing_distance : o->ball_distance;
        if (o->side == man->side) {
            if (theirs < mine)
                return;
        } else if (o->action == ACT_GO_FOR_BALL && !(o->man_flags & MAN_IN_BOTH_GRIDS) &&
                   vector_length(o->x - man->x, o->y - man->y) <= 512) {
            opponent_going = true;
        }
    }
    if (!opponent_going)
        return;
    // No slap from deep in his own half: for side 2 that means x below -12800.
    if ((man->side == 2 ? -man->x : man->x) > 12800)
        return;
    evaluate_lead_targets(man);
    PlayerSlot* target = man->target_man;
    // The receiver is set running 7680 straight ahead before the slap starts. His action is
    // written directly, and any turn under way is settled first because the run uses his facing.
    if (target) {
        target->effort = 90;
        target->action = ACT_RECEIVE_HANDBALL;
        settle_turning_man(target);
        target->target_x = clamp16(target->x + fixed_sin(target->facing, 7680));
        target->target_y = clamp16(target->y + fixed_cos(target->facing, 7680));
    }
    start_contact_slot(man, *slot);
}

// Needs both gates: the man must be free for a contact, and the ground kick must be worth it
// against a nearer opponent.
void loose_ball_support_c(PlayerSlot* man)
{
    if (!support_gate(man) || !slot_c_gate(man))
        return;
    if (const ContactCandidate* c = best_by_times(ground_kick_row(man), GROUND_KICK_ENTRIES))
        start_contact_slot(man, *c);
}

// Only a ball at rest is picked up, and only by one man of a team at a time. The team's flag is
// raised together with the contact, so later men in the same pass are turned away.
void loose_ball_support_d(PlayerSlot* man)
{
    if (!support_gate(man) || !(ball_state.flight_flags & FLIGHT_AT_REST) || !man->team ||
        man->team->pickup_under_way)
        return;
    if (const ContactCandidate* c = best_by_times(pickup_row(man), PICKUP_ENTRIES)) {
        start_contact_slot(man, *c);
        man->team->pickup_under_way = 1;
    }
}

// Uses the same pickup row for a man whose action is UMP_FETCH, without the checks on teams and
// receivers that the players go through.
void nearest_option_action1(PlayerSlot* man)
{
    if (man->action != UMP_FETCH || (man->man_flags & (MAN_OUT_OF_PLAY | MAN_BUSY)))
        return;
    if (const ContactCandidate* c = best_by_times(pickup_row(man), PICKUP_ENTRIES))
        start_contact_slot(man, *c);
}

// A smother is proposed only against a static kick under way, from within 3840 of the ball and
// from the side the kicker is facing. The remaining tests ask whether the dive would reach the
// ball.
void propose_smother(PlayerSlot* man)
{
    const MatchGlobals& g = G();
    PlayerSlot* holder = g.ball_holder;
    if (!holder || holder == man || !(holder->man_flags & MAN_KICKING) || man->ball_distance > 3840 ||
        (man->man_flags & (MAN_AIRBORNE | MAN_BUSY)) || holder->primary_animation != ANIM_STATIC_KICK)
        return;
    const uint8_t hw = static_cast<uint8_t>(holder->wanted_facing);
    if (adiff(angle_to(holder, man->x, man->y), hw) > 64)
        return;
    // The point to smother lies 512 in front of the kicker, along the direction he is to kick and
    // not his present facing.
    const int32_t cx = holder->x + fixed_sin(hw, 512), cy = holder->y + fixed_cos(hw, 512);
    int32_t reach[2];
    whole_displacement(reach, 86, man->facing);
    const int32_t reach_len = vector_length(reach[0], reach[1]);
    const uint8_t a = angle_to(man, cx, cy);
    // He must come at the kicker nearly head on and already face the point, each within 50, about
    // 70 degrees.
    if (adiff(a, holder->facing + 128) > 50 || adiff(a, man->facing) > 50)
        return;
    if (vector_length(cx - man->x, cy - man->y) >= reach_len + 256)
        return;
    // A turn still running is finished at once, after the tests above have used the old facing.
    if (man->turning) {
        man->facing = static_cast<uint8_t>(man->wanted_facing);
        man->turning = 0;
    }
    post_man_message(man, ACT_SMOTHER, holder, a, clamp16(cx), clamp16(cy), 1000);
}

// Starts the jump and fixes everything the flight needs: drift, upward speed, hand position, flags
// and animation rate. The flags are the reverse of a ground contact in one respect: he is busy and
// airborne but not out of play.
void start_standing_jump_spoil(PlayerSlot* man)
{
    play_man_animation(man, ANIM_PART2_STANDING_JUMPSPOIL, 0, 1.0);
    // In the air he is carried by his step: the spoil's drift of 8 along his
    // facing, not the run (or the leap) he went up from.
    set_man_motion_fixed(man, fixed_sin(man->facing, 8) << 16, fixed_cos(man->facing, 8) << 16);
    man->speed = 8;
    // His jump (attribute 25) is his upward speed in whole units a tick.
    const int32_t up = std::max(0, skill(man, 25));
    // The speed is held within 0 to 32767 so that it fits the 16-bit field.
    man->velocity_z = static_cast<int16_t>(std::min(up, 32767));
    man->velocity_z_frac = 0;
    int32_t hand[3] = {0, 0, 0};
    get_joint_position(hand, man, 243, 0, 5, man->facing, 11); // the spoiling hand
    man->catch_offset[0] = static_cast<int16_t>(hand[0]);
    man->catch_offset[1] = static_cast<int16_t>(hand[1]);
    man->catch_offset[2] = static_cast<int16_t>(hand[2]);
    man->man_flags2 |= MAN2_JUMP_SPOIL | MAN2_IN_AIR;
    man->man_flags = static_cast<uint16_t>((man->man_flags | MAN_AIRBORNE | MAN_BUSY) & ~MAN_OUT_OF_PLAY);
    // The ticks he is in the air, stepped as the men's gravity steps him, and
    // the rate that plays the animation's frames over them.
    const int64_t v = static_cast<int64_t>(std::min(up, 32767)) << 16;
    // Counts ticks until his height would fall below zero. An upward speed of 10 gives 29 ticks; a
    // speed of 0 gives 1, so the division below has no zero divisor. The count stops at 4096.
    int64_t ticks = 1;
    while (ticks < 4096 && ticks * v - 42824 * ticks * (ticks + 1) / 2 - 21412 * ticks >= 0) ++ticks;
    const int64_t frames = anim_length(ANIM_PART2_STANDING_JUMPSPOIL) / 50000;
    // A 16.16 rate: 29 frames over 29 ticks give 65536, one frame a tick. It is kept at 1 or more
    // so that the animation still moves on during a very long flight.
    man->secondary_rate = static_cast<int32_t>(std::max<int64_t>(1, frames * 65536 / ticks));
}
