/*
 * Turns a man's chosen action into a disposal or a tackle: it picks the animation, turns or stops
 * the men involved, sets their flags and updates the statistics and commentary. Kicks and
 * handballs first copy the aim into match_globals.disposal, then choose an animation from facing,
 * speed and target. A tackle runs from act_tackle, which scores it and tests reach, through
 * decide_tackle_outcome, which picks a result, to play_tackle_outcome, which applies it to both
 * men. The paths meet in the man flags: the kicking and handballing bits set here decide how a
 * later tackle on that man ends. Angles are 8-bit, 256 to the full turn.
 */
#include "players/kicks.h"

#include "match/game_maths.h"
#include "match/match_hooks.h"
#include "model/anim_table.h"
#include "players/locomotion.h"
#include "players/man_queries.h"
#include "players/movement.h"
#include "players/anim_driver.h"
#include "players/contact_tables.h"
#include "players/man_display.h"
#include "match/ball.h"
#include "match/ball_contacts.h"
#include "match/match_flow.h"
#include "match/match_setup.h"
#include "players/contest_groups.h"
#include "match/man_behaviours.h"
#include "players/behaviour_handlers.h"
#include "players/team_ai.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t LONG_KICK = 10240;
constexpr int32_t SHORT_KICK = 4608;
// The test against this is a strict less-than, so 384 is the furthest distance that still counts
// as within reach.
constexpr int32_t TACKLE_REACH = 385;

void count_man(PlayerSlot* man, ManStat s)
{
    // The counter is one byte and stops at 255; without the test the next event would wrap it to
    // 0.
    uint8_t& b = man->match_stats[s];
    if (b < 255) ++b;
}

// The target point is copied as it stands at the call. start_kick moves a->target_x and
// a->target_y on to the receiver afterwards, so the record keeps the earlier point.
void remember_disposal(const PlayerSlot* a)
{
    DisposalRecord& d = match_globals.disposal;
    d.heading = static_cast<uint8_t>(a->move_heading);
    d.target_man = a->target_man;
    d.target_x = a->target_x;
    d.target_y = a->target_y;
    // Without a receiver a handball goes the way the target point points.
    d.dx = a->target_x;
    d.dy = a->target_y;
    d.argument = a->action_arg;
}

void set_pending_commentary(CommentaryGroup event, const PlayerSlot* a, const PlayerSlot* b, int32_t priority)
{
    // With no second man both his team and his number go as -1. commentate below has no such case
    // and needs two men.
    presentation::set_pending_commentary(event, a->team_index, a->number, b ? b->team_index : -1,
                                         b ? b->number : -1, priority);
}

void commentate(CommentaryGroup event, const PlayerSlot* a, const PlayerSlot* b)
{
    presentation::commentate(event, a->team_index, a->number, b->team_index, b->number, 3);
}

void set_headings(PlayerSlot* man, int32_t d)
{
    // The mask wraps headings that callers leave unwrapped: -20 becomes 236 and 260 becomes 4.
    man->wanted_facing = static_cast<int16_t>(d & 255);
    man->move_heading = static_cast<uint16_t>(d & 255);
}

void set_busy(PlayerSlot* man) { man->man_flags |= MAN_BUSY; }

} // namespace

CommentaryGroup kick_commentary_kind(const PlayerSlot* a, int32_t distance, int32_t tx, int32_t ty)
{
    if (distance > LONG_KICK) return COMMENT_LONG_KICK;
    // Distances from 3840 to 10240 fall through to the direction tests. A kick mostly across the
    // field is judged by whether |y| grows; if it is equal at both ends, dx decides. From (0,
    // -3000) to (0, 3000) dx is 0 too, so there is no group.
    if (distance < 3840) return COMMENT_SHORT_KICK;
    const int32_t dx = tx - a->x, dy = ty - a->y;
    if (int_abs(dx) < int_abs(dy)) {
        if (int_abs(a->y) < int_abs(ty)) return COMMENT_KICK_TO_FLANK;
        if (int_abs(a->y) > int_abs(ty)) return COMMENT_KICK_BACK_OR_INFIELD;
    }
    // Side 2 attacks towards positive x and side 1 towards negative x.
    if ((dx > 0 && a->side == 2) || (dx < 0 && a->side == 1)) return COMMENT_KICK_FORWARD;
    if ((dx < 0 && a->side == 2) || (dx > 0 && a->side == 1)) return COMMENT_KICK_BACK_OR_INFIELD;
    return COMMENT_NO_GROUP;
}

KickChoice kick_for_target(const PlayerSlot* a, int32_t d, int32_t distance)
{
    const int32_t diff = angle_diff(a->facing, d);
    const int32_t t = int_abs(diff);
    if (a->speed < JOG_KICK_SPEED) return {ANIM_STATIC_KICK, d};
    if (t < 20 && distance < 7680) return {ANIM_RUNNING_KICK, d};
    // A far target gets a turned kick even when it is dead ahead. Facing 40 with the target at 30
    // and 8000 away gives a difference of 10: too far for the straight kick, so he plays the left
    // one with heading 50.
    if (t < 41) return diff >= 0 ? KickChoice{ANIM_RUNNING_KICK_LEFT, d + 20} : KickChoice{ANIM_RUNNING_KICK_RIGHT, d - 20};
    return {ANIM_STATIC_KICK, a->wanted_facing};
}

int32_t choose_kick_animation(PlayerSlot* a, int32_t d, int32_t distance)
{
    const KickChoice kick = kick_for_target(a, d, distance);
    if (a->speed < JOG_KICK_SPEED) {
        set_headings(a, kick.heading);
        set_man_velocity_fixed(a, 0, 0);
        set_man_speed_fixed(a, 0);
        set_man_step_fixed(a, 0, 0);
    } else if (kick.animation == ANIM_STATIC_KICK) {
        // The heading returned here is the wanted facing he already has, so no heading is set.
        // Only the velocity is cleared; his speed and step are left as they were.
        set_man_velocity_fixed(a, 0, 0);
    } else {
        set_headings(a, kick.heading);
    }
    return kick.animation;
}

// Order matters: the disposal is recorded before the target is refreshed, and a turning man's
// facing is brought up to date before kick_for_target measures against it.
void start_kick(PlayerSlot* a)
{
    MatchGlobals& m = match_globals;
    remember_disposal(a);
    // A tackle during the kick stores its push in this field, so the last kick's value must not
    // carry over.
    m.disposal.extra = 0;
    m.current_kicker = a;
    if (a->target_man) {
        a->target_x = a->target_man->x;
        a->target_y = a->target_man->y;
    }
    const int32_t d = vector_angle(a->target_x - a->x, a->target_y - a->y);
    if (a->turning) a->facing = anim_facing_offset(a);
    // Measured for every kick: the animation choice needs it too.
    const int32_t distance = vector_length(a->target_x - a->x, a->target_y - a->y);
    int32_t anim;
    if (a->action == ACT_SET_SHOT) {
        // Three things must hold: a mark kick is pending, the recorded target lies more than 32
        // (45 degrees) off the line to the ball spot, and he has moved more than 384 from his
        // mark. The angle uses the recorded target, not the refreshed one.
        const bool played_on =
            m.match_state == MARK_KICK_PENDING &&
            int_abs(angle_diff(vector_angle(m.ball_spot_x - a->x, m.ball_spot_y - a->y),
                               vector_angle(m.disposal.target_x - a->x, m.disposal.target_y - a->y))) > 32 &&
            vector_length(a->x - a->mark_spot_x, a->y - a->mark_spot_y) > 384;
        if (played_on) {
            m.play_on = 1;
            m.set_shot = 0;
            PlayerSlot* b = m.controlled_man_b;
            if (b && b->secondary_animation) {
                set_man_animation(b, ANIM_FINISH_MARK_SPOIL, 0, 6.0);
                b->action = ACT_STAND;
            }
        } else {
            m.set_shot = 1;
        }
        // A set shot turns him fully to the target whatever his facing, so it skips the choice
        // between standing and running kicks.
        set_headings(a, d);
        set_man_velocity_fixed(a, 0, 0);
        anim = ANIM_KICKSET;
    } else {
        // While a plain kick call is already pending, the statistics and the new call are both
        // skipped; the animation is still chosen.
        if (presentation::pending_commentary_event() != COMMENT_KICK) {
            if (a->team) ++a->team->kicks_attempted;
            count_man(a, MAN_STAT_KICKS);
            PlayerSlot* target = a->target_man;
            if (!target) {
                count_man(a, MAN_STAT_CLEARANCES);
            } else {
                if (a->team) ++a->team->kicks_completed; // aimed at a man, as a handball is
                if (distance > LONG_KICK) count_man(a, MAN_STAT_LONG_KICKS);
                // The statistic's short bound is 4608 but the commentary's is 3840, so a kick of
                // 4000 counts as short yet is described by its direction. From 4608 to 10240
                // neither length is counted.
                if (distance < SHORT_KICK) count_man(a, MAN_STAT_SHORT_KICKS);
                if (game_random() & 1) {
                    const CommentaryGroup kind = kick_commentary_kind(a, distance, a->target_x, a->target_y);
                    if (kind) set_pending_commentary(kind, a, target, 1);
                }
            }
        }
        anim = choose_kick_animation(a, d, distance);
    }
    play_man_animation(a, anim, 0, 1.0);
    // decide_tackle_outcome reads the kicking bit to let the kick play on under a tackle.
    a->man_flags |= MAN_BUSY | MAN_KICKING;
    a->action = ACT_STAND;
}

namespace {

struct HandballCandidate {
    int32_t offset;
    int32_t still, running;
};
// Offsets are a quarter turn either side of his facing. Forward comes first and only a strictly
// smaller error replaces it, so it wins ties.
constexpr HandballCandidate handball_candidates[3] = {{0, 11, 16}, {-64, 12, 17}, {64, 13, 18}};

int32_t hand_flag(int32_t anim) { return anim == ANIM_STATIC_HANDBALL_RIGHT || anim == ANIM_RUN_HANDBALL_LEFT ? 1 : 0; }

int32_t release_ticks(int32_t anim)
{
    const double r = animation_table[anim].release_frame * TICKS_PER_ANIM_FRAME * 2.0 / 3.0;
    return static_cast<int32_t>(std::nearbyint(r));
}

// The product is taken in 64 bits because a 16.16 speed times ticks can pass 32. The shift rounds
// down: 1.5 a tick for 3 ticks gives 4, and -1.5 gives -5.
int32_t advance16(int32_t v, int32_t ticks) { return static_cast<int32_t>((static_cast<int64_t>(v) * ticks) >> 16); }

int32_t fixed_velocity(int16_t whole, uint16_t frac)
{
    // Going through unsigned 16 bits keeps the sign from spreading before the halves are joined:
    // whole -2 with fraction 32768 makes -1.5.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(whole)) << 16 | frac);
}

struct HandballChoice {
    int32_t animation;
    int32_t path; // the ball's time from release to the receiver
};

// The handball that sends the ball nearest the receiver's lead: each of
// forward, left and right is timed to its release and the receiver carried on
// at his running speed; without a receiver, the target point's coordinates
// taken as a direction.
HandballChoice choose_handball(PlayerSlot* a, PlayerSlot* r)
{
    const bool still = a->speed < 2;
    const auto candidate = [still](int i) { return still ? handball_candidates[i].still : handball_candidates[i].running; };
    HandballChoice best{candidate(0), 0};
    int32_t best_err = INT32_MAX;
    if (!r) {
        // With facing 0 and an aim of 50 the errors are 50 forward, 114 at -64 and 14 at +64, so
        // the last is chosen.
        const int32_t aim = vector_angle(a->target_x, a->target_y);
        for (int i = 0; i < 3; ++i) {
            const int32_t err = int_abs(angle_diff(a->facing + handball_candidates[i].offset, aim));
            if (err < best_err) {
                best_err = err;
                best.animation = candidate(i);
            }
        }
        return best;
    }
    const int32_t rs = is_standing_anim(r) ? 0 : man_speed_fixed(r);
    const int32_t rvx = fixed_sin(r->facing, rs), rvy = fixed_cos(r->facing, rs);
    const int32_t avx = fixed_velocity(a->velocity_x, a->velocity_x_frac);
    const int32_t avy = fixed_velocity(a->velocity_y, a->velocity_y_frac);
    for (int i = 0; i < 3; ++i) {
        const int32_t anim = candidate(i);
        const int32_t rel = release_ticks(anim);
        const int32_t path = pass_flight_time(a, r, anim, hand_flag(anim), rel, 0);
        // The thrower moves only until release, the receiver until the ball arrives. With release
        // at 10 ticks and a path of 20, the thrower is carried on 10 ticks and the receiver 30.
        const int32_t flight = rel + path;
        const int32_t lx = r->x + advance16(rvx, flight) - (a->x + advance16(avx, rel));
        const int32_t ly = r->y + advance16(rvy, flight) - (a->y + advance16(avy, rel));
        const int32_t err = int_abs(angle_diff(a->facing + handball_candidates[i].offset, vector_angle(lx, ly)));
        if (err < best_err) {
            best_err = err;
            best = {anim, path};
        }
    }
    return best;
}

void stop_turn_for_pass(PlayerSlot* r)
{
    const uint32_t a = r->primary_animation;
    // The range tests rely on the turning animations being numbered in one unbroken run for each
    // kind.
    if (a >= ANIM_RUNNING_TURN_LEFT_45 && a <= ANIM_RUNNING_TURN_180) {
        play_man_animation(r, ANIM_RUN, 0, 1.0);
        set_man_speed_fixed(r, 22 * 65536);
    } else if (a >= ANIM_STANDING_TURN_LEFT_90 && a <= ANIM_STANDING_TURN_180) {
        play_man_animation(r, ANIM_STAND, 0, 1.0);
        set_man_speed_fixed(r, 0);
    }
    r->turning = 0;
}

} // namespace

int32_t chase_target(PlayerSlot* man) { return choose_handball(man, man->target_man).animation; }

int32_t handball_release_ticks(int32_t animation) { return release_ticks(animation); }

void start_handball(PlayerSlot* a)
{
    MatchGlobals& m = match_globals;
    // This comes before any record or count, so a refused handball leaves the last disposal and
    // the statistics untouched.
    if (a->man_flags & (MAN_IN_BOTH_GRIDS | MAN_LANDED_MOVING | MAN_HANDBALLING)) {
        a->action = ACT_STAND;
        return;
    }
    remember_disposal(a);
    if (a->team) ++a->team->handballs_attempted;
    count_man(a, MAN_STAT_HANDBALLS);
    PlayerSlot* r = a->target_man;
    if (r) {
        if (a->team) ++a->team->handballs_completed;
        count_man(a, MAN_STAT_HANDBALLS_AIMED);
        r->effort = 120;
        update_motion_limits(r);
        r->action = ACT_RECEIVE_HANDBALL;
        r->support_mode = 1;
        if (r->speed != 0) {
            if (r->turning) stop_turn_for_pass(r);
            // A moving receiver is sent 7680 straight ahead, so a turn is ended first; a standing
            // one waits where he is.
            r->target_x = clamp16(r->x + fixed_sin(r->facing, 7680));
            r->target_y = clamp16(r->y + fixed_cos(r->facing, 7680));
        } else {
            r->target_x = r->x;
            r->target_y = r->y;
            r->wanted_facing = r->facing;
        }
    } else {
        set_pending_commentary(COMMENT_HANDBALL, a, nullptr, 2);
    }

    a->man_flags &= static_cast<uint16_t>(~0x1000);
    a->action = ACT_STAND;
    // The speed band, 0 to 4, is added to this base, so the gaits must follow it in order. At 60
    // percent of top speed the band is 3.
    const int32_t base = holds_ball(a) ? ANIM_STAND_WITHBALL : ANIM_STAND;
    if (is_walking_backwards(a))
        play_man_animation(a, ANIM_STAND, 0, 1.0);
    else if (a->primary_animation == ANIM_BOUNCE_BALL || a->turning)
        play_man_animation(a, base + locomotion_anim_by_speed(a), 0, 1.0);
    a->turning = 0;

    if (r) {
        // This is the same speed choose_handball leads him by, so his velocity agrees with the
        // predicted run.
        const int32_t rs = is_standing_anim(r) ? 0 : man_speed_fixed(r);
        set_man_velocity_fixed(r, fixed_sin(r->facing, rs), fixed_cos(r->facing, rs));
    }
    const HandballChoice choice = choose_handball(a, r);
    if (r) m.handball_path_ticks = choice.path;
    const int32_t anim = choice.animation;
    play_man_animation(a, anim, anim == ANIM_RUN_HANDBALL_FORWARD ? 3 : 0, 1.0);
    a->man_flags |= MAN_BUSY | MAN_HANDBALLING;
    m.handballer = a;
    m.receiver = r;
}

int32_t tackle_score(PlayerSlot* a, PlayerSlot* t, int32_t d)
{
    const auto P = [a](int n) { return profile_word(a, n); };
    const auto Q = [t](int n) { return profile_word(t, n); };
    int32_t score = holds_ball(a) ? P(19) + ((768 - d) >> 4) : P(19) + ((384 - d) >> 7);
    score += P(21) + P(23) - ((Q(17) - 128) >> 1) - Q(21) - Q(23);
    // Only one bit is kept, so this adds either 16 or -16, nothing between.
    score += 16 - static_cast<int32_t>(game_random() & 32);
    score = static_cast<int16_t>(score);
    if (a->team && a->team->human_count && !holds_ball(a)) {
        // For a team with a human player, 200 falls to 150, and to 75 when the tackle rule is 0.
        score = static_cast<int16_t>(score - (score >> 2));
        if (match_globals.tackle_rule == 0) score = static_cast<int16_t>(score - (score >> 1));
    }
    // One point comes off for each full 512 of effort above 55, up to 83.
    if (t->speed_burst && t->effort > 55) score = static_cast<int16_t>(score - (std::min(t->effort - 55, 42496) >> 9));
    if (!holds_ball(t)) score = static_cast<int16_t>(score * 8);
    // Added after the eightfold step, so the 100 to 163 points for a stationary target are not
    // multiplied.
    if (t->speed == 0) score = static_cast<int16_t>(score + static_cast<int32_t>(game_random() & 63) + 100);
    return score;
}

void act_tackle(PlayerSlot* a)
{
    PlayerSlot* t = a->target_man;
    if (holds_ball(a) || a->primary_animation == ANIM_RUNNING_FORWARDS_BUMP ||
        a->primary_animation == ANIM_TACKLE_LUNGE || (a->man_flags & (MAN_IN_BOTH_GRIDS | MAN_AIRBORNE | MAN_BUSY)) || !t ||
        (t->man_flags & (MAN_BUSY | MAN_OUT_OF_PLAY | MAN_AIRBORNE | MAN_IN_BOTH_GRIDS)))
        return;
    const int32_t d = approx_vector_length(t->x - a->x, t->y - a->y);
    const int32_t ang = vector_angle(t->x - a->x, t->y - a->y);
    a->wanted_facing = static_cast<int16_t>(ang);
    const int32_t turn = int_abs(angle_diff(a->facing, ang));
    // Scored before the reach test, so random numbers are drawn even when he is too far away;
    // moving this would shift later draws.
    const int32_t score = tackle_score(a, t, d);
    for (int g = 0; g < CONTEST_GROUPS; ++g) {
        PlayerSlot* first = contest_group_record(g).men[0];
        if (first == a)
            contest_group_ticks[g] = 0;
        else if (first && first->team == a->team && !a->contest_group)
            contest_group_ticks[g] = static_cast<uint8_t>((contest_group_ticks[g] + 1) % 30);
    }
    // A turn under 120 of a possible 128 rules out only a target almost directly behind him.
    // Otherwise he heads for the target's present place.
    if (d < TACKLE_REACH && turn < 120) {
        decide_tackle_outcome(a, holds_ball(a) ? score + 40 : score);
        return;
    }
    a->move_heading = static_cast<uint16_t>(ang);
    a->target_x = t->x;
    a->target_y = t->y;
    // His offset is the one his last run left: it is not taken afresh here.
    if (a->move_dx || a->move_dy) set_headings(a, vector_angle(a->move_dx, a->move_dy));
}

void decide_tackle_outcome(PlayerSlot* a, int32_t score)
{
    PlayerSlot* t = a->target_man;
    // The tackled flag stops a second tackle from being resolved on the same man.
    if (!t || (ball_state.flags & BALL_WIDE_MARKS_LOW) || (t->man_flags2 & MAN2_TACKLED)) return;
    if (!holds_ball(t)) {
        play_tackle_outcome(a, t, 1, TACKLE_NO_BALL);
        return;
    }
    const int32_t ang = vector_angle(t->x - a->x, t->y - a->y);
    a->facing = static_cast<uint8_t>(ang);
    a->wanted_facing = static_cast<int16_t>(ang);
    if (t->man_flags & MAN_HANDBALLING) {
        play_tackle_outcome(a, t, 1, TACKLE_HANDBALL);
        return;
    }
    if (t->man_flags & MAN_KICKING) {
        // A third of the angle between them pushes the kick. A target facing 90 tackled along 60
        // gives 10, added to his wanted facing and stored with the disposal.
        const int32_t s = angle_diff(t->facing, ang) / 3;
        match_globals.disposal.extra = static_cast<int16_t>(s);
        t->wanted_facing = static_cast<int16_t>((t->wanted_facing + s) & 255);
        play_tackle_outcome(a, t, 1, TACKLE_MISS);
        return;
    }
    if (score > 240 && a->team && a->team->interchanges_used < men_in_use() - 1) {
        // With a profile word of 100 he keeps the ball on draws of 181 to 255; at 175 or more he
        // always goes on to the release.
        if (static_cast<int32_t>(game_random() & 255) - 80 > profile_word(t, 17)) {
            play_tackle_outcome(a, t, 0, TACKLE_KEEP);
            return;
        }
        if (a->confidence > 50 && game_random() % 3 == 0 && t->team && t->team->injury_count < 2)
            pair_value_by_number(t, a, 7);
        play_tackle_outcome(a, t, 0, TACKLE_RELEASE);
        return;
    }
    // Scores above 240 also arrive here when the interchange test fails, and end as a keep.
    play_tackle_outcome(a, t, 1, score > 100 ? TACKLE_KEEP : TACKLE_MISS);
}

namespace {

struct TackleRow {
    int32_t victim; // -1: he plays nothing
    int32_t tackler;
};
// Indexed by the outcome number, so the rows must stay in the order of the TACKLE_ values.
constexpr TackleRow tackle_rows[6] = {
    {ANIM_TACKLED_STAND_NO_BALL, ANIM_DO_TACKLE},      {ANIM_TACKLED_STAND_RELEASE_BALL, ANIM_DO_TACKLE},
    {ANIM_TACKLED_STAND_KEEP_BALL, ANIM_DO_TACKLE},    {-1, ANIM_TACKLE_NO_CALLBACK},
    {ANIM_TACKLED_GROUND_INJURED, ANIM_TACKLE_STAND}, {-1, ANIM_DO_TACKLE},
};

} // namespace

void play_tackle_outcome(PlayerSlot* a, PlayerSlot* t, int32_t held, int32_t kind)
{
    if (kind < 0 || kind > 5) return;
    const TackleRow& row = tackle_rows[kind];
    if (row.victim >= 0) {
        play_man_animation(t, row.victim, 0, 1.0);
        set_busy(t);
        t->man_flags &= static_cast<uint16_t>(~MAN_OUT_OF_PLAY);
        t->path_speed = 0;
        set_man_speed_fixed(t, 0);
        // Stopped where he is caught: busy, he would be carried on by the
        // step of his run, at its pace with the tackler on him, the whole
        // of his tackled animation.
        set_man_step_fixed(t, 0, 0);
        t->action = ACT_STAND;
        if (held) t->man_flags2 |= MAN2_HELD_TACKLED;
        if (a->team) ++a->team->tackles;
        // Inside the victim's branch, so a miss or a tackle on a handballer adds nothing to the
        // tackle counts.
        count_man(a, MAN_STAT_TACKLES);
    }
    switch (kind) {
    case TACKLE_NO_BALL:
        commentate(COMMENT_TACKLE_COLLISION, a, t);
        pair_value_by_number(a, t, 7);
        break;
    case TACKLE_RELEASE:
        deflect_ball_random(t, a);
        a->man_flags2 |= MAN2_TACKLED;
        t->man_flags2 |= MAN2_TACKLED;
        if (!(speed_share(a) < 21 && speed_share(t) < 21)) commentate(COMMENT_BUMP, a, t);
        break;
    case TACKLE_INJURE:
        t->man_flags2 |= MAN2_NO_CONTEST;
        deflect_ball_random(t, a);
        break;
    default:
        break;
    }
    if (kind == TACKLE_MISS) {
        play_man_animation(a, row.tackler, 0, 1.0);
    } else {
        // Where the victim was stopped above this is 0 and the tackler stops too. A handballer was
        // not stopped, so the tackler takes on his pace.
        set_man_speed_fixed(a, man_speed_fixed(t));
        // And the step his speed makes each tick, which carries him, busy,
        // once his hold lets him go: the step of his own run, left, slid him
        // on from where the tackle ended.
        const int32_t s = man_speed_fixed(a);
        set_man_step_fixed(a, fixed_sin(a->facing, s), fixed_cos(a->facing, s));
        // The gait is chosen from the speed, so this must follow the speed change.
        pick_locomotion_for_speed(a);
        set_man_animation(a, row.tackler, 0, 1.5);
        a->tackle_animation = static_cast<uint16_t>(row.tackler);
        a->tackle_state = 1;
        a->tackle_partner = t;
        t->man_flags2 |= MAN2_TACKLED;
    }
    a->turning = 0;
    if (t->turning) {
        // The turn made so far is put into his facing before the flag is cleared; otherwise he
        // would snap back to his heading before the turn.
        const uint8_t f = anim_facing_offset(t);
        t->facing = f;
        t->wanted_facing = f;
        t->turning = 0;
    }
    set_busy(a);
    a->action = ACT_STAND;
    // Repeated for outcomes with no victim animation, which skip the branch above.
    t->man_flags &= static_cast<uint16_t>(~MAN_OUT_OF_PLAY);
    // About half of tackles make a sound, picked by a second draw from eight effects that must be
    // numbered consecutively.
    if (game_random() & 8)
        presentation::play_effect(static_cast<MatchEffectId>(EFFECT_TACKLE1 + (game_random() & 7)), 0, 105);
}
