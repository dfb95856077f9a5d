#include "match/match_watches.h"

#include "match/ball.h"
#include "match/banners.h"
#include "match/game_maths.h"
#include "match/game_tick.h"
#include "match/ground.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/officials.h"
#include "match/proposals.h"
#include "model/anim_table.h"
#include "platform/controllers.h"
#include "platform/input.h"
#include "players/anim_driver.h"
#include "match/match_flow.h"
#include "players/actions.h"
#include "players/locomotion.h"
#include "players/man_queries.h"
#include "players/movement.h"
#include "players/phase_cut.h"
#include "match/formation.h"
#include "match/kick_outs.h"
#include "match/man_behaviours.h"
#include "match/match_records.h"
#include "match/set_kicks.h"
#include "match/stoppages.h"
#include "players/behaviour_handlers.h"
#include "players/contest_groups.h"
#include "players/team_ai.h"

#include "match/set_play_director.h"
#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

MatchGlobals& g = match_globals;



uint8_t other_side(uint8_t side) { return side == 1 ? 2 : 1; }

// The ball's spot on the ground, 1280 nearer the centre.
void mark_in_from_ball()
{
    int16_t x = whole(ball_state.x), y = whole(ball_state.y);
    const auto a = static_cast<uint8_t>(vector_angle(-x, -y));
    clamp_to_field(&x, &y);
    g.mark_x = clamp16(x + fixed_sin(a, 1280));
    g.mark_y = clamp16(y + fixed_cos(a, 1280));
}

bool period_run_out()
{
    if (g.flow_flags & TIME_ON)
        return g.period_clock >= g.stopped_time;
    return g.period_clock < 1 && g.stopped_time == 0;
}

void throw_in(bool bench)
{
    presentation::commentate(bench ? COMMENT_THROW_IN_BY_BENCH : COMMENT_THROW_IN, -1, -1, -1, -1, 7);
    if (period_run_out()) {
        g.period_end_pending = 1;
        return;
    }
    g.restart_pending = 1;
    set_match_state(OUT_OF_BOUNDS);
    give_ball_to(nullptr);
    for (int i = 0; i < g.active_men_count; ++i)
        if (g.active_men[i] && !g.active_men[i]->busy_flag)
            g.active_men[i]->ball_coming = 1;
    flag_players_ball_coming();
    // The umpire of the mark's half: the throw-in waits on him, and only he
    // may keep the ball. Near an end the other line's umpire can stand nearer.
    set_official_job(&official_slots[g.mark_y < 1 ? BOUNDARY_UMPIRE_2 : BOUNDARY_UMPIRE_1], JOB_SIGNAL_OUT_OF_BOUNDS);
}

void free_kick_against(PlayerSlot* offender, FreeKickKind kind, CommentaryGroup event)
{
    presentation::commentate(event, -1, -1, -1, -1, 7);
    g.offender = offender;
    g.awarded_side = other_side(offender->side);
    g.offending_side = offender->side;
    award_free_kick(nullptr, kind);
}

TeamRecord* awarded_team() { return team_records[0].side == g.awarded_side ? &team_records[0] : &team_records[1]; }

bool within_reach(const PlayerSlot* kicker, const PlayerSlot& man)
{
    return kicker && approx_vector_length(kicker->x - man.x, kicker->y - man.y) <= ENCROACH_REACH;
}

// Where a man's steps in are measured to: the kicker, on his stand or his
// run-up, and once his kick has left his foot the place it left from. The
// kicker running on after his kick, past a man who stood or moved off with
// the kick, brings nobody in.
void step_in_point(const PlayerSlot* kicker, int32_t* x, int32_t* y)
{
    const BallState& b = ball_state;
    if (g.last_kicker == kicker && !g.ball_holder && (b.flight_flags & FLIGHT_KICKED)) {
        *x = b.launch_x;
        *y = b.launch_y;
    } else {
        *x = kicker->x;
        *y = kicker->y;
    }
}

// What a man's own steps have done toward the set kick's kicker, with his
// step since the last check. How far they have brought him in: each step
// counts by how much nearer the kicker's present place it takes him, or the
// place his kick left from once it has (so the kicker's own walk or run
// counts for nothing), a step away takes back what the
// steps before it gave and never more, and a pause on his way keeps what his
// run gave him. And whether they brought him within reach: a step nearer
// from outside it at the last check to within it does, whether or not the
// kicker walked toward him beside it; a man already within it, where the
// set kick found him or the kicker's walk brought him while he stood, comes
// in only once his own steps inside it have taken him more than
// SHUFFLE_DISTANCE nearer, so that a shuffle there never makes his run
// before it count; a step that leaves him outside undoes it, and while he
// stands it stays as his last step left it.
MatchGlobals::StandPoint own_steps(const PlayerSlot* kicker, const PlayerSlot& man,
                                   const MatchGlobals::StandPoint& stood)
{
    if (!kicker)
        return {man.x, man.y, 0, 0, 0, 0};
    const bool within = within_reach(kicker, man);
    if (man.x == stood.x && man.y == stood.y)
        return {stood.x, stood.y, stood.moved_in, stood.came_in, within, within ? stood.moved_in_reach : 0};
    int32_t to_x = 0, to_y = 0;
    step_in_point(kicker, &to_x, &to_y);
    const int32_t apart = vector_length(to_x - man.x, to_y - man.y);
    const int32_t step_in = vector_length(to_x - stood.x, to_y - stood.y) - apart;
    const int32_t moved_in = std::max(0, stood.moved_in + step_in);
    if (!within)
        return {man.x, man.y, moved_in, 0, 0, 0};
    if (!stood.within)
        return {man.x, man.y, moved_in, step_in > 0 || stood.came_in, 1, 0};
    const int32_t in_reach = std::max(0, stood.moved_in_reach + step_in);
    return {man.x, man.y, moved_in, stood.came_in || in_reach > SHUFFLE_DISTANCE, 1, in_reach};
}

void set_clock_mark(int32_t ticks)
{
    TeamRecord* t = awarded_team();
    t->clock_mark = (g.flow_flags & TIME_ON) ? g.period_clock + ticks : g.period_clock - ticks;
}

int32_t last_frame_of(uint32_t animation)
{
    const PafAnimation* data = animation < ANIM_ROW_COUNT ? animation_data(static_cast<int>(animation)) : nullptr;
    const int32_t frames = data ? static_cast<int32_t>(paf_length(data) / PAF_FRAME_US) : 30;
    return frames > 0 ? frames - 1 : 0;
}

} // namespace

void out_of_bounds_watch()
{
    const int s = g.match_state;
    if (s != PLAY_ON && !kick_out_kicked_state(s))
        return;
    BallState& b = ball_state;
    if (!(b.flags & BALL_WIDE_MARKS) && !(b.flight_flags & FLIGHT_BEHIND_POST))
        return;
    if (kick_out_kicked_state(g.previous_match_state) && g.last_ball_holder && g.kick_out_started &&
        b.bounce_count != 0) {
        PlayerSlot* holder = g.last_ball_holder;
        g.offender = holder;
        g.awarded_side = other_side(holder->side);
        g.offending_side = holder->side;
        mark_in_from_ball();
        award_free_kick(nullptr, FREE_KICK_OUT_DELIBERATELY);
        return;
    }
    if (b.flight_flags & FLIGHT_DEAD_BOUNCE) {
        mark_in_from_ball();
        award_ball_up(nullptr, 2);
        return;
    }
    int16_t x = whole(b.x), y = whole(b.y);
    if (b.flight_flags & FLIGHT_BEHIND_POST) {
        x = x < 0 ? -24818 : 24818;
        y = y < 0 ? -2816 : 2816;
        b.flight_flags &= static_cast<uint16_t>(~FLIGHT_BEHIND_POST);
    }
    if (std::abs(y) < 2816)
        y = y < 0 ? -2816 : 2816;
    clamp_to_field(&x, &y);
    g.mark_x = x;
    g.mark_y = y;
    const bool bench = std::abs(x - g.interchange_gate_x) <= 1792 && std::abs(y - g.interchange_gate_y) <= 1792 &&
                       game_random() % 3 == 0;
    const bool bounced = b.bounce_count != 0;
    if (b.flight_flags & FLIGHT_KICKED) {
        // Nobody to blame when the kicker is no longer known: throw it in.
        if (!bounced && g.last_kicker)
            free_kick_against(g.last_kicker, FREE_KICK_OUT_ON_THE_FULL,
                              bench ? COMMENT_OUT_ON_THE_FULL_BY_BENCH : COMMENT_OUT_ON_THE_FULL);
        else
            throw_in(bench);
        return;
    }
    // No launch sets FLIGHT_OFF_BOOT, so a ball knocked out is thrown
    // in unless carried out deliberately.
    PlayerSlot* holder = g.ball_holder;
    if (holder && find_opponent(holder) > 2048)
        free_kick_against(holder, FREE_KICK_OUT_DELIBERATELY, COMMENT_DELIBERATELY_OUT);
    else
        throw_in(bench);
}

void out_of_bounds_throw_in() { throw_in(false); }

int32_t set_kick_ticks_left()
{
    const PlayerSlot* kicker = g.controlled_man_a;
    if (!kicker || !kicker->team)
        return 0x7FFFFFFF;
    const int32_t mark = kicker->team->clock_mark;
    return (g.flow_flags & TIME_ON) ? mark - g.period_clock : g.period_clock - mark;
}

void set_kick_time_limit()
{
    PlayerSlot* kicker = g.controlled_man_a;
    if (!kicker || !kicker->team || (kicker->man_flags & MAN_KICKING) || g.time_limit_off)
        return;
    // Only a set kick still waiting is timed. The states run the limit more
    // than once a tick: once it had given its free kick, the next run timed
    // that free kick's new taker by his team's old mark and gave it straight
    // back, the mark moved on each time.
    const int s = g.match_state;
    if (!state_in(s, {KICK_PENDING, MARK_KICK_PENDING, ADVANTAGE}) && (s < KICK_OUT_SETUP || s > KICK_OUT_FORMING_PLAN_7))
        return;
    // The limit is on the kicker until he kicks. A kick-out's states run on
    // while the ball flies, and a "too slow" free kick then went against a
    // kick already made.
    if (ball_state.flight_flags & FLIGHT_KICKED)
        return;
    // Nor once a man has touched the kick-out in flight, which takes the
    // kicked mark away: out of hands in its kicked state, or back in its
    // kicker's, the ball has been kicked, and it plays on at its bounce or
    // the first man to take it.
    if (kick_out_kicked_state(s) && (g.kick_out_ball_away || (!g.ball_holder && !g.umpire_with_ball)))
        return;
    TeamRecord* team = kicker->team;
    if (set_kick_ticks_left() < 0) {
        g.time_warning_given = 0;
        g.banner_blocked = 0;
        ++team->time_wasting;
        // The slow taker is the offender, not a man left from an earlier
        // free kick (who could be the man now given this one).
        g.offender = kicker;
        g.offending_side = kicker->side;
        g.awarded_side = other_side(kicker->side);
        check_period_end();
        g.return_match_state = FREE_KICK;
        // To the man who stood the mark against him; a man left on the mark
        // from another kick (of the kicker's own team, or the kicker himself)
        // is not one: then the awarded side's man nearest the mark.
        PlayerSlot* on_mark = g.controlled_man_b;
        award_free_kick(on_mark && on_mark->side == g.awarded_side ? on_mark : nullptr, FREE_KICK_TOO_SLOW);
        return;
    }
    if (!g.time_warning_given && std::abs(g.period_clock - team->clock_mark) <= SET_KICK_WARNING_TICKS) {
        presentation::schedule_effect(EFFECT_WHISTLE, 0, 101, 0);
        g.time_warning_given = 1;
    }
}

int32_t play_on_test()
{
    PlayerSlot* kicker = g.controlled_man_a;
    if (!kicker)
        return 0;
    if (kicker->action == ACT_RUN_INTO_SPACE && vector_length(kicker->x - g.mark_x, kicker->y - g.mark_y) > 1024) {
        g.played_on = 1;
        if (g.controlled_man_b && g.controlled_man_b->secondary_animation)
            set_man_animation(g.controlled_man_b, ANIM_FINISH_MARK_SPOIL, 0, 6.0);
        return 1;
    }
    // A computer kicker may shoot from where he marked instead of waiting
    // for the set shot: once his kick has left his foot he has played on,
    // else the shot would fly with the match still waiting on the mark.
    if (g.match_state == MARK && g.current_kicker == kicker && !g.ball_holder && (ball_state.flight_flags & FLIGHT_KICKED))
        g.played_on = 1;
    int32_t reach = person_skill(kicker, 20) * 5120 / 255 + 7680;
    if (kicker->contest_group)
        reach += 1280;
    if (!in_goal_range(kicker, reach, g.mark_x, g.mark_y) && kicker->team && kicker->team->human_count == 0 &&
        !(kicker->man_flags2 & MAN2_IN_AIR)) {
        // Nobody stands within 1280 of the mark: the computer's kicker plays
        // on instead of going back for a kick nobody contests. The distance
        // is his nearest opponent's from the mark (the search from a point
        // for the nearest man of the other team), not his own; it is called
        // as he lands, and the man on the mark may then run in and tackle
        // him. He plays on into the ground: standing in it, and facing into
        // it up to where the landing of his marking leap may yet carry him.
        // Played on beyond its edge, or at it facing out (carried there,
        // going back over it for his kick, or turning to run in), he had the
        // ball in his hands over the line, and that was a behind nobody
        // kicked. He takes his kick instead, or plays on once he has turned
        // in.
        const int32_t ahead_x = kicker->x + fixed_sin(kicker->facing, 1536);
        const int32_t ahead_y = kicker->y + fixed_cos(kicker->facing, 1536);
        if (nearest_opponent_distance(kicker, g.mark_x, g.mark_y) > 1280 && in_field(g.mark_x, g.mark_y) &&
            in_field(kicker->x, kicker->y) &&
            in_field(clamp16(ahead_x), clamp16(ahead_y))) {
            g.played_on = 1;
            if (is_walking_backwards(kicker))
                play_man_animation(kicker, ANIM_STAND, 0, 1.0);
        }
    }
    if (!g.played_on)
        return 0;
    kicker->man_flags &= static_cast<uint16_t>(~0x1000u);
    if (!(ball_state.flight_flags & FLIGHT_KICKED) && (game_random() & 3) == 0)
        presentation::commentate(COMMENT_SOCCER_KICK, kicker->team_index, kicker->number, -1, -1, 0);
    if (!is_kicking(kicker))
        set_match_state(PLAY_ON);
    return 1;
}

int32_t play_has_stopped()
{
    if (g.period_end_pending)
        return 0;
    // The match's own banners hold the period's end; our prompt, which asks
    // a person for a press, holds nothing: the rules go on as they would
    // without it (a stick's tap at a mark after time-up ends the quarter at
    // once, not when the prompt has gone).
    if (other_banner_shows())
        return 1;
    const uint16_t ff = ball_state.flight_flags;
    if ((ff & FLIGHT_KICKED) && (ff & FLIGHT_MOVING))
        return 1;
    if ((g.ball_holder && (g.ball_holder->man_flags & MAN_BUSY)) ||
        (g.umpire_with_ball && (g.umpire_with_ball->man_flags & MAN_BUSY)))
        return 1;
    if (g.pending_pickup_man || g.pending_ground_kick_man)
        return 1;
    switch (g.match_state) {
    case GOAL:
    case BEHIND:
    case THROW_IN_READY:
    case HOLD_40:
    case MARK:
    case MARK_KICK_PENDING:
    case IDLE_43:
    case BALL_UP_SETUP:
    case BALL_UP:
    case FREE_KICK:
    case IDLE_56: return 1;
    default: return g.match_state >= KICK_OUT_FORMING_FIRST && g.match_state <= KICK_OUT_FORMING_PLAN_7;
    }
}

int32_t encroaches(const PlayerSlot* man)
{
    const PlayerSlot* kicker = g.controlled_man_a;
    if (!kicker || man->side == g.awarded_side || man == g.controlled_man_b || !man->contest_group ||
        man->ball_distance > 5120)
        return 0;
    const int32_t goal_x = attacked_goal_x(kicker);
    const int32_t to_man = vector_angle(man->x - g.mark_x, man->y - g.mark_y);
    const int32_t to_goal = vector_angle(goal_x - g.mark_x, -g.mark_y);
    if (std::abs(angle_diff(to_man, to_goal)) < 64)
        return 0;
    if (approx_vector_length(kicker->x - man->x, kicker->y - man->y) > ENCROACH_REACH)
        return 0;
    const int32_t to_kicker = vector_angle(kicker->x - man->x, kicker->y - man->y);
    const auto kept = static_cast<int32_t>(man->contest_group->menu_scratch & 255); // the kept facing
    if (std::abs(angle_diff(to_kicker, kept)) >= 32)
        return 0;
    // And his own steps have brought him in, more than STEP_IN_DISTANCE
    // nearer the kicker, as the man on the mark is judged for stepping in,
    // whatever pause he took on his way, and within reach. A man standing
    // still, swaying, taking a step of a few units, or moving away is never
    // paid, nor one who stood while the kicker came to him, whoever's
    // run-up it is, and then shuffled where it left him, nor one the kicker
    // runs on past after his kick.
    int team = 0, slot = 0;
    if (!team_slot_of(man, &team, &slot))
        return 0;
    const MatchGlobals::StandPoint own = own_steps(kicker, *man, g.encroach_stands[team][slot]);
    return own.came_in && own.moved_in > STEP_IN_DISTANCE;
}

void note_set_kick_stands()
{
    // Only the men in use: the unused slots of a team with four
    // interchange men are zeroed, and a man's number there is 0.
    for (int t = 0; t < 2; ++t)
        for (int slot = 0; slot < men_in_use(); ++slot) {
            const PlayerSlot& man = team_records[t].slots[slot];
            g.encroach_stands[t][slot] = {man.x, man.y, 0, 0, within_reach(g.controlled_man_a, man), 0};
        }
}

void keep_set_kick_stands()
{
    const PlayerSlot* kicker = g.controlled_man_a;
    for (int t = 0; t < 2; ++t)
        for (int slot = 0; slot < men_in_use(); ++slot) {
            const PlayerSlot& man = team_records[t].slots[slot];
            MatchGlobals::StandPoint& stood = g.encroach_stands[t][slot];
            stood = own_steps(kicker, man, stood);
        }
}

void update_text_banner(bool force)
{
    if ((force || g.score_banner_wanted == 1) && g.banner_blocked == 0)
        show_score_banner();
}

void set_team_clock_mark_15s() { set_clock_mark(930); }
void set_team_clock_mark_20s() { set_clock_mark(1240); }

int32_t match_quit_requested()
{
    const bool escape = (key_state[KEY_ESCAPE] & 0x80) != 0;
    if (g.closing_transition_running || g.ticks_halted || presentation::hw_transition_running() ||
        g.pending_cut_state != -1) {
        // A tap is over before the cut is: kept, so that the player need not
        // press again.
        if (escape && !g.ticks_halted && !g.closing_transition_running) g.quit_key_waiting = 1;
        return 0;
    }
    if (escape || g.quit_key_waiting) {
        g.quit_key_waiting = 0;
        const int s = g.match_state;
        if (s == FULL_TIME_EXIT || s == BREAK_EXIT || s == END_OF_PERIOD) {
            const int32_t shortest = s == END_OF_PERIOD ? 61 : 93;
            if (g.restart_countdown > shortest)
                g.restart_countdown = shortest;
            return 0;
        }
        return 1;
    }
    if (g.game_type == 0)
        for (const controller_record& c : controllers)
            if ((c.buttons | c.prev_buttons) & 0x0F)
                return 1;
    return 0;
}

void set_focus_player(PlayerSlot* man)
{
    PlayerSlot* old = g.controlled_man_b;
    if (old && old != man && old->secondary_animation != 0 && old->secondary_animation != ANIM_FINISH_MARK_SPOIL) {
        int32_t frame = 0;
        if (old->secondary_animation == ANIM_START_MARK_SPOIL) {
            // Step off from the mirrored frame of the stance, never outside 357.
            // The stance plays on his second channel, and it is that
            // channel's frame that says how far his arms are up; the frame
            // of his first channel, his legs' animation, would drop them
            // from wherever it happened to stand.
            const int32_t last = last_frame_of(ANIM_FINISH_MARK_SPOIL);
            frame = last - (old->secondary_position >> 16);
            frame = frame < 0 ? 0 : (frame > last ? last : frame);
        }
        set_man_animation(old, ANIM_FINISH_MARK_SPOIL, frame, 4.0);
    }
    g.controlled_man_b = man;
}

void place_men_for_period_end()
{
    const bool walk_to_spots = g.flow_flags & (QUARTER_1 | QUARTER_3);
    for_each_active([walk_to_spots](PlayerSlot* m) {
        const bool free = !m->busy_flag && !(m->man_flags2 & MAN2_NO_CONTEST);
        if (free) {
            m->arrived = 0;
            m->spot_assigned = 0;
            if (walk_to_spots) {
                if (m->team && m->team->formation_spots)
                    run_to_table_spot(m, m->team->formation_spots->spot);
            } else {
                const int16_t y = std::abs(m->x) >= 512 ? 25088 : PERIOD_END_BREAK_Y;
                post_man_message(m, ACT_GO_TO_BREAK, nullptr, 0, m->side == 2 ? -256 : 256, y, 255);
            }
        }
        if (walk_to_spots)
            m->ball_coming = 1;
    });
}

void collect_key_men(PlayerSlot* first_slot, PlayerSlot* out[4])
{
    TeamRecord* team = first_slot->team;
    for (int i = 0; i < men_in_use(); ++i)
        first_slot[i].key_man_mark = 0;
    if (!team)
        return;
    for (int i = 0; i < GROUND_MEN; ++i)
        for (int k = 0; k < 4; ++k)
            if (first_slot[i].number == team->key_men[k]) {
                out[k] = &first_slot[i];
                first_slot[i].key_man_mark = 1;
            }
}

void running_rule_check()
{
    PlayerSlot* h = g.ball_holder;
    if (!h || approx_vector_length(h->x - g.pickup_x, h->y - g.pickup_y) <= 4096 || h->primary_animation == ANIM_BOUNCE_BALL ||
        (h->man_flags & MAN_BUSY))
        return;
    g.offender = h;
    g.awarded_side = other_side(h->side);
    g.offending_side = h->side;
    g.mark_x = h->x;
    g.mark_y = h->y;
    award_free_kick(nullptr, FREE_KICK_RUNNING_TOO_FAR);
}

void centre_square_check()
{
    for (int i = g.active_men_count - 1; i >= 0; --i) {
        PlayerSlot* m = g.active_men[i];
        if (m && approx_vector_length(m->x, m->y) <= 384) {
            g.offender = m;
            g.awarded_side = other_side(m->side);
            g.offending_side = m->side;
            award_free_kick(nullptr, FREE_KICK_CENTRE_SQUARE);
            return;
        }
    }
}

void period_end_next()
{
    if (!presentation::message_banner_busy() && !(official_slots[0].man_flags & MAN_BUSY))
        set_match_state(NEXT_PERIOD);
}

void face_ball_all()
{
    const int16_t bx = whole(ball_state.x), by = whole(ball_state.y);
    for_each_active([bx, by](PlayerSlot* m) {
        m->facing = static_cast<uint8_t>(vector_angle(bx - m->x, by - m->y));
        m->wanted_facing = m->facing;
    });
}

void clear_job_steps()
{
    for_each_active([](PlayerSlot* m) { m->job_step = 0; });
}

void set_match_sides(TeamRecord* team, int32_t flag)
{
    const uint8_t side = flag ? 2 : 1;
    team->side = side;
    if (team->other_team)
        team->other_team->side = other_side(side);
    g.awarded_side = side;
    g.offending_side = other_side(side);
    for (TeamRecord& t : team_records)
        for (PlayerSlot& m : t.slots)
            m.side = t.side;
}

void resume_play_from_hands()
{
    BallState& b = ball_state;
    if (b.flight_flags & FLIGHT_RESUME_SOUND)
        presentation::play_effect(EFFECT_KICK, 0, 105);
    b.flight_flags |= FLIGHT_MOVING;
    g.ball_holder = nullptr;
    g.umpire_with_ball = nullptr;
    b.flags = static_cast<uint16_t>((b.flags & ~BALL_HELD) | BALL_FREE);
}

void snap_men_to_targets()
{
    const auto snap = [](PlayerSlot* m) {
        m->x = m->target_x;
        m->y = m->target_y;
        note_man_moved(m);
        m->move_dx = m->move_dy = m->path_dx = m->path_dy = 0;
        m->velocity_x = m->velocity_y = 0;
        m->moving = 0;
        m->action = ACT_STAND; // an umpire's UMP_IDLE, the same stand
        m->effort = 0;
        m->proposal_count = 0;
        m->secondary_animation = 0;
        m->man_flags &= MAN_IN_CONTEST;
        m->arrived = 1;
        m->ball_coming = 1;
        play_man_animation(m, ANIM_STAND, 0, 1.0);
    };
    for_each_active(snap);
    for (PlayerSlot& u : official_slots)
        snap(&u);
    const int16_t bx = whole(ball_state.x), by = whole(ball_state.y);
    for_each_active([](PlayerSlot* m) { m->facing = static_cast<uint8_t>(m->angle_to_ball); });
    for (PlayerSlot& u : official_slots)
        if (&u != g.umpire_with_ball)
            u.facing = static_cast<uint8_t>(vector_angle(bx - u.x, by - u.y));
}

void umpire_takes_ball()
{
    give_ball_to(&official_slots[0]);
    snap_men_to_targets();
}

int32_t always_one_a() { return 1; }
int32_t always_one_b() { return 1; }

namespace {

// The line-ups a team can be stood in, by the value that picks them: the
// home formation (0) and the line-up before a quarter (its state, 19). The
// spots are the first team record's; a man of side 1 takes them mirrored.
struct LineUpEntry {
    int32_t value;
    bool formation; // else the line-up spots
};
constexpr LineUpEntry line_up_entries[] = {{0, true}, {PRE_MATCH, false}};

} // namespace

int32_t select_line_up(TeamRecord* team, int32_t id)
{
    if (!team)
        return -1;
    int32_t chosen = 0;
    for (int32_t e = 1; e < static_cast<int32_t>(std::size(line_up_entries)); ++e)
        if (std::abs(line_up_entries[e].value - id) < std::abs(line_up_entries[chosen].value - id))
            chosen = e;
    const LineUpEntry& entry = line_up_entries[chosen];
    const FormationSpots* home = &default_formation_spots[team_index_of(team)];
    for (int i = 0; i < men_in_use(); ++i) {
        PlayerSlot* man = &team->slots[i];
        const int n = man->number % TEAM_SLOTS;
        FormationSpot spot;
        if (entry.formation) {
            spot = spot_for_man(man, home, n);
        } else {
            spot = line_up_spots[n];
            if (man->side != 2)
                spot = {-spot.x, -spot.y};
        }
        man->target_x = clamp16(spot.x);
        man->target_y = clamp16(spot.y);
        man->arrived = 0;
    }
    return chosen;
}

void match_frame_hook(int32_t ticks)
{
    g.frame_drawing_off = 10;
    for (int32_t i = 0; i < ticks; ++i) {
        g.tick_done = 1;
        game_tick(match_tick_record.tick_number++);
    }
    g.ticks_last_frame = static_cast<uint16_t>(ticks);
}
