// Possession: the ball given to a man, to an umpire or to nobody, and what is said and heard as a man catches it.
#include "league/league_data.h"
#include "match/ball.h"
#include "match/game_maths.h"
#include "match/man_behaviours.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "match/proposals.h"
#include "match/state_entry_common.h"
#include "platform/controllers.h"
#include "players/anim_names.h"
#include "players/contest_groups.h"
#include "players/phase_cut.h"

using namespace state_entry_common;

namespace {

// What is said and heard as a man catches the ball before it bounces.
void catch_commentary(PlayerSlot* man, int32_t d, bool kicked)
{
    // Must run before give_ball_to masks flight_flags, because the handpass test below still reads
    // the flags of the flight that has just ended.
    MatchGlobals& m = match_globals;
    const PlayerSlot* last = m.last_ball_holder;
    const int32_t team = man->team_index, number = man->number;
    presentation::play_effect(EFFECT_CATCH, 0, 101);
    // With no earlier holder this is false, so a kicked ball is then treated as an intercept.
    const bool team_mate = last && last->team == man->team;
    const bool long_kick = kicked && d > 2560 && m.match_state == PLAY_ON;
    auto spectacular = [&] {
        presentation::play_effect(static_cast<MatchEffectId>(EFFECT_TACKLE1 + (game_random() & 7)), 0, 105);
        // A man without a team or club is looked up under club 0. A negative sample index means
        // there is no recorded name, so one of the unnamed calls is used instead.
        const int32_t club = man->team && man->team->club ? man->team->club->number : 0;
        if (find_player_name_sample(club, man->line_up_index) >= 0)
            presentation::commentate(COMMENT_SPECTACULAR_MARK_BY_NAMED, team, number, -1, -1, 500);
        else
            presentation::commentate(game_random() % 3 ? COMMENT_SPECTACULAR_MARK : COMMENT_SPECTACULAR_MARK_B, team, number, -1, -1, 500);
        presentation::crowd_react_to_play(CROWD_CHEER, team);
    };
    if (!kicked || team_mate) {
        if (!kicked) {
            const bool from_hands = (ball_state.flight_flags & FLIGHT_HANDPASSED) != 0;
            // The random draw is made only for a handpassed ball, where one catch in five gets the
            // handball call. Reordering the two tests would change how many random numbers are
            // used.
            presentation::commentate(from_hands && game_random() % 5 == 0 ? COMMENT_HANDBALL : COMMENT_NAME_ALONE, team, number, -1, -1, 2);
        } else if (long_kick) {
            presentation::schedule_effect(EFFECT_WHISTLE, 0, 101, 31);
            // Exactly 1024 still counts as contested. Both counters grow only in open play and for
            // a kick by the man's own side that travelled more than 2560.
            if (find_opponent(man) <= 1024)
                ++man->contested_marks;
            else
                ++man->uncontested_marks;
            if (man->primary_animation == ANIM_PART3_SPECCY_2B) {
                spectacular();
            } else {
                // Values 0 to 9: one in ten gives the high call, one in ten the big call, and the
                // other eight the plain one.
                const uint32_t r = game_random() % 10;
                if (r == 2)
                    presentation::commentate(COMMENT_HIGH_MARK, team, number, -1, -1, 1);
                else if (r == 1)
                    presentation::commentate(COMMENT_BIG_MARK, team, number, -1, -1, 1);
                else
                    presentation::commentate(COMMENT_MARK, team, number, -1, -1, 50);
                // Side 2 attacks towards positive x and the other side towards negative x, so a
                // man of side 2 at x 11000 draws a cheer and one at -11000 does not.
                const bool forward = man->side == 2 ? man->x > 10240 : man->x < -10240;
                if (forward)
                    presentation::crowd_react_to_play(CROWD_CHEER, team);
            }
        } else if (game_random() & 1) {
            presentation::commentate(COMMENT_NAME_ALONE, team, number, -1, -1, 2);
        }
        return;
    }
    // An intercept.
    if (long_kick) {
        presentation::schedule_effect(EFFECT_WHISTLE, 0, 101, 31);
        if (man->primary_animation == ANIM_PART3_SPECCY_2B)
            spectacular();
        return;
    }
    // active_men is kept sorted by distance to the ball in team_tick_upkeep, so the first opponent
    // who passes the tests is the nearest as of the last sort, and the search can stop there.
    const PlayerSlot* chaser = nullptr;
    for (int i = 0; i < m.active_men_count; ++i) {
        const PlayerSlot* o = m.active_men[i];
        if (o->team != man->team && !busy(o) && !o->excluded && !out_of_play(o)) {
            chaser = o;
            break;
        }
    }
    if (chaser && chaser->ball_distance < 768) {
        presentation::commentate(COMMENT_UNDER_PRESSURE, team, number, -1, -1, 5);
        presentation::crowd_react_to_play(CROWD_CHEER, team);
        return;
    }
    presentation::crowd_react(CROWD_BOO);
    // One intercept in three passes without a call. The loose kick call also names the previous
    // holder, with -1 for both values when there was none.
    switch (game_random() % 3) {
    case 0:
        presentation::commentate(COMMENT_LOOSE_KICK, team, number, last ? last->team_index : -1, last ? last->number : -1, 4);
        break;
    case 1:
        presentation::commentate(COMMENT_INTERCEPT, team, number, -1, -1, 4);
        break;
    default:
        break;
    }
}

} // namespace

// Moves possession in one of three ways: to an umpire, to nobody when man is null, or to a player.
// The first two return early, so everything after them may rely on a player being present. Each
// way keeps ball_holder, the umpire fields and the held and free bits of the ball in step.
void give_ball_to(PlayerSlot* man)
{
    MatchGlobals& m = match_globals;
    BallState& b = ball_state;
    m.time_warning_given = 0;
    // Only a real holder is remembered. When a kick calls this with null and the catch calls it
    // again, ball_holder is already null the second time, so last_ball_holder still names the man
    // who let the ball go.
    if (m.ball_holder)
        m.last_ball_holder = m.ball_holder;
    // Bit 0x40 in the number sends the man down the umpire branch, where ball_holder stays null
    // although the ball is held.
    if (man && (man->number & 0x40)) {
        m.umpire_has_ball = 1;
        b.flight_flags &= FLIGHT_KEPT_IN_HAND;
        m.umpire_with_ball = man;
        m.ball_holder = nullptr;
        b.vx = b.vy = b.vz = 0;
        b.flags = static_cast<uint16_t>((b.flags & ~BALL_FREE) | BALL_HELD);
        // Ball positions carry 16 fraction bits. The shift is done unsigned so that a negative
        // coordinate keeps its bit pattern: -2 becomes 0xfffe0000, which is -131072.
        b.x = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(man->x)) << 16);
        b.y = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(man->y)) << 16);
        b.z = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(man->z)) << 16);
        team_tick_upkeep();
        return;
    }
    m.ball_holder = man;
    m.umpire_with_ball = nullptr;
    m.umpire_has_ball = 0;
    if (!man) {
        const uint8_t s = m.match_state;
        // Within the kicked range only the even state numbers qualify, so renumbering those states
        // would change which of them end the restart countdown.
        if ((s >= KICK_OUT_KICKED_PLAN_1 && s <= KICK_OUT_KICKED_LAST && s % 2 == 0) || s == KICK_OUT_FORMING_PLAN_7) {
            m.restart_countdown = 0;
            presentation::reset_cameras(VIEW_SITUATION);
        }
        flag_players_ball_coming();
        PlayerSlot* last = m.last_ball_holder;
        // A delay already running is left alone; otherwise the man who let the ball go gets 39 to
        // 70.
        if (last && last->reaction_delay == 0)
            last->reaction_delay = static_cast<int32_t>((game_random() & 31) + 39);
        b.flight_flags |= FLIGHT_MOVING;
        b.flags = static_cast<uint16_t>((b.flags & ~BALL_HELD) | BALL_FREE);
        if (b.flight_flags & FLIGHT_KICKED)
            set_ball_landing_point(&b);
        // The last holder follows the ball into a contest: his own when it
        // was not kicked, else the first free man's of his side.
        if (last && last->contest_group) {
            // If no free man of his side is found, the contest stays with the last holder himself.
            PlayerSlot* first = last;
            if (b.flight_flags & FLIGHT_KICKED)
                for (int i = 0; i < m.active_men_count; ++i) {
                    PlayerSlot* o = m.active_men[i];
                    if (o->side == last->side && !busy(o) && !(o->man_flags & MAN_BUSY) && !o->contest_group) {
                        first = o;
                        break;
                    }
                }
            contest_join(last, first, 3, 0);
        }
        return;
    }
    // The distance from the launch point to the catcher, needed by both the commentary and the
    // mark test below.
    const int32_t d = approx_vector_length(man->x - b.launch_x, man->y - b.launch_y);
    m.kick_out_started = 0;
    man->possession_time = 0;
    if (man->team && man->team->human_count)
        contest_restart_with(man);
    presentation::clear_pending_commentary();
    presentation::commentate(COMMENT_DROP_WAITING, -1, -1, -1, -1, 0);
    m.cycle_counter = (m.cycle_counter + 1) & 3;
    m.pickup_x = man->x;
    m.pickup_y = man->y;
    const bool kicked = (b.flight_flags & FLIGHT_KICKED) != 0;
    const PlayerSlot* kicker = m.last_kicker;
    // Read now because bounce_count is zeroed further down; a ball that has touched the ground
    // earns neither catch commentary nor a mark.
    const bool clean = b.bounce_count == 0;
    if (clean)
        catch_commentary(man, d, kicked);
    const uint8_t s = m.match_state;
    // Only open play and the kicked stages of a kick-out can yield a mark. The state is read after
    // the commentary and before award_mark.
    const bool mark_state = s == PLAY_ON || s == KICK_OUT_KICKED_PLAN_1 || s == KICK_OUT_KICKED_PLAN_2 ||
                            s == KICK_OUT_KICKED_PLAN_3 || (s >= KICK_OUT_KICKED_PLAN_4 && s <= KICK_OUT_KICKED_LAST);
    const bool same_side = kicker && kicker->side == man->side;
    const bool far_from_launch = int_abs(man->x - b.launch_x) >= 1024 || int_abs(man->y - b.launch_y) >= 1024;
    if (kicked && clean && d > 2560 && mark_state && (same_side || far_from_launch)) {
        // The ball comes into his hands before the award judges it.
        b.bounce_count = 0;
        b.flight_flags &= FLIGHT_KEPT_IN_HAND;
        b.flags = static_cast<uint16_t>((b.flags & ~BALL_FREE) | BALL_HELD);
        award_mark();
    }
    // Repeated for every catch, since the block above runs only for a mark. Velocity is cleared
    // and the ball is set on the man's own position.
    b.bounce_count = 0;
    b.flight_flags &= FLIGHT_KEPT_IN_HAND;
    b.flags = static_cast<uint16_t>((b.flags & ~BALL_FREE) | BALL_HELD);
    b.vx = b.vy = b.vz = 0;
    b.x = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(man->x)) << 16);
    b.y = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(man->y)) << 16);
    b.z = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(man->z)) << 16);
    // A human team's man in no contest takes over its strongest leader's.
    if (!man->contest_group && !(man->man_flags2 & MAN2_AT_SPOT) && man->team && man->team->human_count)
        for (int c = 0; c < CONTROLLER_RECORDS; ++c) {
            // Controllers are tried in record order and the first fitting one wins. With a single
            // human on the team, a leader who was the last holder is passed over.
            PlayerSlot* leader = controllers[c].men[0];
            if (!leader || leader->team != man->team ||
                (leader == m.last_ball_holder && man->team->human_count == 1))
                continue;
            contest_join(leader, man, 3, 0);
            break;
        }
    if (!(man->man_flags & MAN_IN_CONTEST) && !m.hands_off) {
        // Three quarters of the handball skill, rounded up: 80 gives 60 and 81 gives 61. A man
        // without a person record gets 0.
        const int32_t v = man->person ? player_i16(man->person, PLAYER_HANDBALL) : 0;
        man->ball_handling = v - v / 4;
    }
    m.possession_team = man->team;
    // Called once holder and ball position are set, because it measures every listed man against
    // the ball and sorts active_men again. It also steps the shot cooldown and the random offsets,
    // so an extra call here advances those too.
    team_tick_upkeep();
    // The new holder gets no exemption, so his own kicking and handballing flags are dropped here
    // as well unless he is busy or out of play.
    for (int i = 0; i < m.active_men_count; ++i) {
        PlayerSlot* other = m.active_men[i];
        if (busy(other) || out_of_play(other))
            continue;
        other->ball_coming = 0;
        if (other->action == ACT_RECEIVE_HANDBALL)
            other->action = ACT_STAND;
        other->man_flags = static_cast<uint16_t>(other->man_flags & ~(MAN_KICKING | MAN_HANDBALLING));
    }
    man->hold_countdown = 20;
}
