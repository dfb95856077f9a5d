#include "match_stats.h"

#include "match/ball.h"
#include "match/game_maths.h"
#include "match/ground.h"
#include "match/man_behaviours.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "players/movement.h"

#include <cstdlib>
#include <cstring>

namespace {

// The table's name of each row: a free kick's is its kind's number and
// reason, as the match records give them.
const char* row_name(int row)
{
    switch (row) {
    case ROW_CENTRE_BOUNCE: return "centre bounce";
    case ROW_BALL_UP: return "ball-up";
    case ROW_THROW_IN: return "throw-in";
    case ROW_MARK: return "mark";
    case ROW_KICK_OUT: return "kick-out";
    case ROW_KICK_OUT_PERSON: return "kick-out by a person";
    case ROW_SET_SHOT: return "set shot";
    default: break;
    }
    static char free_kick_names[ROW_FREE_KICK_LAST - ROW_FREE_KICK_FIRST + 1][48];
    char* name = free_kick_names[row - ROW_FREE_KICK_FIRST];
    if (!*name) {
        const int kind = FREE_KICK_KIND_FIRST + row - ROW_FREE_KICK_FIRST;
        const char* reason = free_kick_reasons[kind];
        std::snprintf(name, sizeof free_kick_names[0], *reason ? "free kick %d %s" : "free kick %d", kind, reason);
    }
    return name;
}

const char* const end_names[SET_PLAY_ENDS] = {"into play", "free kick", "played on", "scored", "other"};
const char* const behind_names[BEHIND_KINDS] = {"kicked", "rushed", "post", "touched"};
const char* const shot_names[SHOT_ENDS] = {"goals", "behinds", "post", "missed"};

// A kick at goal comes down past this x, some half a metre short of the goal
// line, so that a kick landing just short and bouncing on through counts as
// one (4 of the 71 over --vary --soak 100, all of them behinds).
constexpr int32_t SHOT_LANDING_X = GOAL_LINE_X - 114;

// The set play under way: what it is, who takes its kick, and whether he has
// held the ball and kicked it.
struct OpenPlay {
    bool open = false;
    int row = 0;
    int plan = -1; // a kick-out's, once formed
    PlayerSlot* kicker = nullptr;
    bool kicker_held = false;
    bool kicked = false;
    bool taken = false; // a kicked kick-out's first holder, or the stoppage before one, is counted
};

struct Watch {
    MatchStats* out = nullptr;
    uint32_t seed = 0;
    int32_t now = 0; // the tick being played, counting from 1
    uint8_t state = 0;
    int32_t entered = 0;
    OpenPlay play;
    bool behind_pending = false;
    bool behind_post = false;
    bool behind_kicked = false;
    bool shot_open = false; // a kick at goal is in the air
    // The taker of a mark or free kick who played on, while he still has
    // the ball he took it with.
    const PlayerSlot* carrier = nullptr;
    // The last kick, when a mark's or free kick's taker made it outside the
    // ground, and where it left his foot: a score with the ball still in
    // that kick's flight came of it, however long after.
    bool outside_kick = false;
    bool outside_kick_by_person = false;
    int32_t outside_kick_x = 0, outside_kick_y = 0;
    int32_t outside_kick_tick = 0;
    // That kick a person's taker let go over a goal line between the behind
    // posts, while its flight lasts: a behind scored of it is the game's
    // carried-through behind, and anything else a kick let go outside.
    bool over_the_line_kick = false;
    int32_t still_from = -1;    // the tick the ball came to lie still in open play, -1 while it does not
    // The holder standing pressed since this tick (-1 while none does), and
    // where he stood then.
    int32_t pressed_from = -1;
    const PlayerSlot* pressed_holder = nullptr;
    int32_t pressed_x = 0, pressed_y = 0;
    int32_t stoppage_from = -1; // the tick play stopped, -1 in open play
    int32_t fight_from = -1;    // the tick a fight began, -1 without one
} watch;

bool open_play_state(uint8_t n) { return n == PLAY_ON || n == ADVANTAGE; }

// The tick being played as --states and --trace number it.
int32_t shown_tick() { return watch.now + 1; }

// The ball is still in the flight of the last kick by a mark's or free
// kick's taker: kicked, untouched and launched from where it left his foot.
bool in_outside_kick_flight()
{
    const BallState& b = ball_state;
    return (b.flight_flags & FLIGHT_KICKED) && b.launch_x == watch.outside_kick_x && b.launch_y == watch.outside_kick_y;
}

void count_let_go_outside(int32_t tick)
{
    if (!watch.out->set_kicks_let_go_outside++) {
        watch.out->let_go_outside_seed = watch.seed;
        watch.out->let_go_outside_tick = tick;
    }
}

// A person's taker's set kick from over the goal line whose flight ended
// with no behind was let go outside like any other.
void settle_over_the_line_kick()
{
    if (!watch.over_the_line_kick)
        return;
    watch.over_the_line_kick = false;
    count_let_go_outside(watch.outside_kick_tick);
}

// The states between periods: a stoppage the siren ends is over there.
bool between_periods(uint8_t n)
{
    return n == END_OF_PERIOD || n == BREAK || n == BREAK_EXIT || n == FULL_TIME || n == FULL_TIME_EXIT ||
           n == NEXT_PERIOD || n == QUARTER_START || n == PRE_MATCH || n == CAPTAINS_MEET || n == COIN_TOSS_WAIT ||
           n == COIN_TOSS || n == AFTER_TOSS;
}

bool fight_state(uint8_t n) { return n == FIGHT || n == FIGHT_PENDING; }

int32_t spell_bin(int32_t ticks)
{
    const int32_t s = ticks / TICKS_A_SECOND;
    return s < SPELL_BINS - 1 ? s : SPELL_BINS - 1;
}

void end_stoppage(int32_t at)
{
    if (watch.stoppage_from < 0)
        return;
    const int32_t ticks = at - watch.stoppage_from;
    ++watch.out->stoppages[spell_bin(ticks)];
    if (ticks > watch.out->longest_stoppage) {
        watch.out->longest_stoppage = ticks;
        watch.out->longest_stoppage_seed = watch.seed;
    }
    watch.stoppage_from = -1;
}

void end_fight(int32_t at)
{
    if (watch.fight_from < 0)
        return;
    const int32_t ticks = at - watch.fight_from;
    ++watch.out->fights[spell_bin(ticks)];
    if (ticks > watch.out->longest_fight) {
        watch.out->longest_fight = ticks;
        watch.out->longest_fight_seed = watch.seed;
    }
    watch.fight_from = -1;
}

// Play goes on: open play, or a set kick's ball in flight (a free kick
// paid while it flies stops play again, a stoppage of its own).
bool play_goes_on(uint8_t n) { return open_play_state(n) || n == SET_KICK_FLIGHT; }

// The stoppage and the fight under way, on a change from `prev` to `n`.
void follow_stoppage(uint8_t prev, uint8_t n)
{
    if (play_goes_on(n) || between_periods(n))
        end_stoppage(watch.now);
    else if (watch.stoppage_from < 0 && play_goes_on(prev))
        watch.stoppage_from = watch.now;
    // The fight is over once the restart it broke into goes on.
    if (fight_state(n) && watch.fight_from < 0)
        watch.fight_from = watch.now;
    if (n == FIGHT && prev != FIGHT)
        ++watch.out->fights_to_blows;
    if (!fight_state(n))
        end_fight(watch.now);
}

bool kick_row(int row) { return row >= ROW_FREE_KICK_FIRST; }

// The table's row of a free kick of the kind, or -1 for a kind it does not name.
int free_kick_row(int kind)
{
    if (kind < FREE_KICK_KIND_FIRST || kind > FREE_KICK_KIND_LAST)
        return -1;
    return ROW_FREE_KICK_FIRST + kind - FREE_KICK_KIND_FIRST;
}

bool kick_out_row(int row) { return row == ROW_KICK_OUT || row == ROW_KICK_OUT_PERSON; }

// A kick-out's own states, from its set-up until it plays on: its kick is
// not in play while the match waits in them.
bool kick_out_state(uint8_t n) { return n >= KICK_OUT_SETUP && n <= KICK_OUT_FORMING_PLAN_7; }

// The kick-out under way was kicked and ends in the free kick now given to
// the other side.
void count_kick_out_free_kick()
{
    const int who = watch.play.row - ROW_KICK_OUT;
    const int kind = match_globals.free_kick_kind;
    if (free_kick_row(kind) < 0)
        return;
    if (!watch.out->kick_out_free_kicks[who][kind]++)
        watch.out->kick_out_free_kick_seed[who][kind] = watch.seed;
}

// The kick-out under way is over before its kick: the period (or the run)
// ended first.
void count_kick_out_cut_short()
{
    if (watch.play.open && kick_out_row(watch.play.row) && !watch.play.kicked)
        ++watch.out->kick_outs_cut_short[watch.play.row - ROW_KICK_OUT];
}

// A kicked kick-out of a known plan whose first holder is still to come:
// the man holding the ball now, or with nobody, a stoppage when play has
// stopped.
void count_kick_out_taker(bool stopped)
{
    OpenPlay& p = watch.play;
    if (!p.open || !p.kicked || p.taken || !p.kicker || !kick_out_row(p.row) || p.plan < 0 || p.plan >= KICK_OUT_PLANS)
        return;
    const PlayerSlot* holder = match_globals.ball_holder;
    if (!holder && !stopped)
        return;
    const int taker = !holder ? STOPPAGE_FIRST
                      : holder->side == p.kicker->side ? TAKEN_BY_KICKING_SIDE
                                                       : TAKEN_BY_OPPONENTS;
    ++watch.out->kick_out_takers[p.row - ROW_KICK_OUT][p.plan][taker];
    if (taker == STOPPAGE_FIRST && match_globals.match_state == FREE_KICK &&
        match_globals.free_kick_kind == FREE_KICK_BOUNCED_OUT)
        ++watch.out->kick_outs_bounced_out[p.row - ROW_KICK_OUT][p.plan];
    p.taken = true;
}

void close_play(int end)
{
    if (!watch.play.open)
        return;
    ++watch.out->set_plays[watch.play.row][end];
    if (watch.play.row == ROW_KICK_OUT && watch.play.plan >= 0 && watch.play.plan < KICK_OUT_PLANS)
        ++watch.out->kick_out_plans[watch.play.plan][end];
    watch.play = OpenPlay{};
}

void open_play(int row)
{
    watch.play = OpenPlay{};
    watch.play.open = true;
    watch.play.row = row;
    watch.play.kicker = kick_row(row) ? match_globals.controlled_man_a : nullptr;
}

// The set kick has gone once its taker, having held the ball, let it go on a
// kick (taking the ball clears the kicked mark, so it is his kick).
void check_kick()
{
    OpenPlay& p = watch.play;
    const MatchGlobals& m = match_globals;
    if (!p.open || p.kicked || !kick_row(p.row))
        return;
    // A second award in the same state names another taker without a change
    // of state: follow the award until the taker has the ball.
    if (!p.kicker_held && m.controlled_man_a) {
        p.kicker = m.controlled_man_a;
        if (p.row >= ROW_FREE_KICK_FIRST && p.row <= ROW_FREE_KICK_LAST && free_kick_row(m.free_kick_kind) >= 0)
            p.row = free_kick_row(m.free_kick_kind);
    }
    if (!p.kicker)
        return;
    if (m.ball_holder == p.kicker && !p.kicker_held) {
        p.kicker_held = true;
        // A mark or free kick within the taker's kicking range of goal is a
        // set shot.
        if ((p.row == ROW_MARK || (p.row >= ROW_FREE_KICK_FIRST && p.row <= ROW_FREE_KICK_LAST)) &&
            in_goal_range(p.kicker, kick_range(p.kicker), m.mark_x, m.mark_y))
            p.row = ROW_SET_SHOT;
    }
    else if (p.kicker_held && !m.ball_holder && !m.umpire_with_ball && (ball_state.flight_flags & FLIGHT_KICKED))
        p.kicked = true;
}

void close_shot(int end)
{
    if (!watch.shot_open)
        return;
    ++watch.out->shots[end];
    watch.shot_open = false;
}

// A kick has just left a man's foot: it is a shot when it was launched in the
// half it flies towards and comes down beyond that end's goal line.
void on_effect(MatchEffectId effect, int32_t, int32_t)
{
    const BallState& b = ball_state;
    if (effect != EFFECT_KICK || !(b.flight_flags & FLIGHT_KICKED) || b.launch_x != (b.x >> 16) || b.launch_y != (b.y >> 16))
        return;
    const bool shot = (b.launch_x > 0 && b.landing_x >= SHOT_LANDING_X) ||
                      (b.launch_x < 0 && b.landing_x <= -SHOT_LANDING_X);
    close_shot(SHOT_MISSED);
    watch.shot_open = shot;
    // The taker of a mark or free kick kicking it, as the set kick or after
    // playing on, with the ball leaving his foot outside the ground.
    const OpenPlay& p = watch.play;
    const MatchGlobals& m = match_globals;
    const PlayerSlot* kicker = m.last_kicker;
    // The set kick itself: the set play still waits on his kick (a
    // marking man's shot from the award is made before play is on). A
    // person's man run on from his mark whose kick's line neither goes back
    // the way to his mark nor leaves from his stand has played on with it,
    // as the rules take it: his kick in open play.
    const bool played_on_with_kick = m.match_state == ADVANTAGE && m.play_on && !m.set_shot;
    const bool set_kick = kicker && p.open && kick_row(p.row) && !kick_out_row(p.row) && kicker == p.kicker &&
                          !played_on_with_kick;
    const bool taker = kicker && (kicker == watch.carrier || set_kick);
    settle_over_the_line_kick();
    watch.outside_kick = taker && !in_field(b.launch_x, b.launch_y);
    watch.outside_kick_by_person = taker && kicker->team && kicker->team->human_count > 0;
    watch.outside_kick_x = b.launch_x;
    watch.outside_kick_y = b.launch_y;
    watch.outside_kick_tick = shown_tick();
    // Once he has played on he is in open play, and a kick of his let go
    // over the boundary is out on the full like any man's. Over a goal line
    // between the behind posts, a person's taker had carried the ball
    // there: what his kick comes to decides.
    if (!set_kick || !watch.outside_kick)
        return;
    if (watch.outside_kick_by_person && std::abs(b.launch_y) < BEHIND_POST_Y)
        watch.over_the_line_kick = true;
    else
        count_let_go_outside(watch.outside_kick_tick);
}

void end_still_ball(int32_t at)
{
    if (watch.still_from < 0)
        return;
    const int32_t ticks = at - watch.still_from;
    if (ticks > watch.out->longest_still_ball) {
        watch.out->longest_still_ball = ticks;
        watch.out->longest_still_ball_seed = watch.seed;
    }
    watch.still_from = -1;
}

// Open play, and the ball lying still on the grass in it with nobody
// holding it.
void follow_still_ball()
{
    const MatchGlobals& m = match_globals;
    if (!open_play_state(m.match_state)) {
        end_still_ball(watch.now);
        return;
    }
    ++watch.out->open_play_ticks;
    if (m.ball_holder || m.umpire_with_ball || !(ball_state.flight_flags & FLIGHT_AT_REST)) {
        end_still_ball(watch.now);
        return;
    }
    ++watch.out->still_ball_ticks;
    if (watch.still_from < 0)
        watch.still_from = watch.now;
}

// A pressed holder: a spell this long is counted, and the gate fails on it.
constexpr int32_t PRESSED_HOLDER_TICKS = 20 * TICKS_A_SECOND;
constexpr int32_t PRESSED_STILL_RADIUS = 256;  // one metre
constexpr int32_t PRESSED_OPPONENT_RADIUS = 768; // three metres

void end_pressed_holder(int32_t at)
{
    if (watch.pressed_from < 0)
        return;
    const int32_t ticks = at - watch.pressed_from;
    if (ticks >= PRESSED_HOLDER_TICKS)
        ++watch.out->pressed_holder_spells;
    if (ticks > watch.out->longest_pressed_holder) {
        watch.out->longest_pressed_holder = ticks;
        watch.out->longest_pressed_holder_seed = watch.seed;
    }
    watch.pressed_from = -1;
    watch.pressed_holder = nullptr;
}

// The man with the ball in open play, standing where he stood when two
// opponents or more came within three metres of him, while they stay there.
void follow_pressed_holder()
{
    const MatchGlobals& m = match_globals;
    const PlayerSlot* h = m.ball_holder;
    int32_t near = 0;
    if (h && open_play_state(m.match_state) && h->team && h->team->other_team)
        for (int i = 0; i < GROUND_MEN; ++i) {
            const PlayerSlot& o = h->team->other_team->slots[i];
            if (!o.busy_flag && !(o.man_flags & MAN_OUT_OF_PLAY) &&
                approx_vector_length(o.x - h->x, o.y - h->y) <= PRESSED_OPPONENT_RADIUS)
                ++near;
        }
    if (watch.pressed_from >= 0 &&
        (near < 2 || h != watch.pressed_holder ||
         approx_vector_length(h->x - watch.pressed_x, h->y - watch.pressed_y) > PRESSED_STILL_RADIUS))
        end_pressed_holder(watch.now);
    if (near >= 2 && watch.pressed_from < 0) {
        watch.pressed_from = watch.now;
        watch.pressed_holder = h;
        watch.pressed_x = h->x;
        watch.pressed_y = h->y;
    }
}

void end_spell(int32_t at)
{
    if (watch.state == 0)
        return;
    const int32_t ticks = at - watch.entered;
    if (ticks > watch.out->longest[watch.state]) {
        watch.out->longest[watch.state] = ticks;
        watch.out->longest_seed[watch.state] = watch.seed;
    }
}

int start_row(uint8_t n)
{
    switch (n) {
    case CENTRE_BOUNCE_SETUP: return ROW_CENTRE_BOUNCE;
    case BALL_UP_SETUP: return ROW_BALL_UP;
    case OUT_OF_BOUNDS: return ROW_THROW_IN;
    case MARK: return ROW_MARK;
    case KICK_OUT_SETUP: {
        for (const TeamRecord& t : team_records)
            if (t.side == match_globals.awarded_side && t.human_count)
                return ROW_KICK_OUT_PERSON;
        return ROW_KICK_OUT;
    }
    case FREE_KICK: {
        return free_kick_row(match_globals.free_kick_kind);
    }
    default: return -1;
    }
}

// Every change of match state passes here (the rules announce it to the
// commentary before the new state's entry actions run).
void on_state_change()
{
    const MatchGlobals& m = match_globals;
    const uint8_t n = m.match_state;
    const uint8_t prev = watch.state;
    end_spell(watch.now);
    watch.state = n;
    watch.entered = watch.now;
    if (n < STATE_COUNT)
        ++watch.out->entries[n];
    follow_stoppage(prev, n);
    check_kick();
    const bool kicked = watch.play.kicked;
    const PlayerSlot* carrier = watch.carrier;
    watch.carrier = nullptr;
    if (watch.play.open && kick_out_row(watch.play.row) && n >= KICK_OUT_FORMING_FIRST && n <= KICK_OUT_FORMING_PLAN_7)
        for (const TeamRecord& t : team_records)
            if (t.side == m.awarded_side)
                watch.play.plan = t.setup_choice;
    // The ball in a man's hands, or play stopped before anybody had it.
    count_kick_out_taker(n != PLAY_ON && n != ADVANTAGE && n != SET_KICK_FLIGHT && !kick_out_state(n) && !fight_state(n));
    // A fight holds the restart it broke into; going back is no new one.
    if (prev == FIGHT || prev == FIGHT_PENDING || n == FIGHT || n == FIGHT_PENDING)
        return;
    if (n == GOAL || n == GOAL_B || n == BEHIND) {
        close_play(kicked ? END_SCORED : END_OTHER);
        // Still in that kick's flight: kicked, untouched and launched from
        // where it left.
        const BallState& b = ball_state;
        if (watch.outside_kick && in_outside_kick_flight()) {
            // Let go over the goal line it went out at, between the behind
            // posts: the ball was carried through, a behind.
            const bool over_the_line =
                std::abs(b.launch_y) < BEHIND_POST_Y && (b.launch_x < 0) == ((b.x >> 16) < 0);
            if (n == BEHIND && over_the_line && watch.outside_kick_by_person) {
                ++watch.out->behinds_kicked_from_over_the_line;
                watch.over_the_line_kick = false;
            } else if (!watch.out->scores_kicked_from_outside++)
                watch.out->scored_from_outside_seed = watch.seed;
        }
        settle_over_the_line_kick();
        // Carried on by a taker who has not begun a kick (one carried over
        // the line in his kick's last stride has kicked it, all but).
        if (n == BEHIND && carrier && m.ball_holder == carrier && !(carrier->man_flags & MAN_KICKING) &&
            !(ball_state.flight_flags & FLIGHT_KICKED) && !watch.out->carried_behinds++)
            watch.out->carried_behind_seed = watch.seed;
        if (n == BEHIND) {
            watch.behind_pending = true;
            watch.behind_post = (ball_state.flight_flags & (FLIGHT_POST | FLIGHT_BEHIND_POST)) != 0;
            watch.behind_kicked = (ball_state.flight_flags & FLIGHT_KICKED) != 0;
            close_shot(watch.behind_post ? SHOT_POST : SHOT_BEHIND);
        } else {
            ++watch.out->goals;
            close_shot(SHOT_GOAL);
        }
        return;
    }
    // Play goes on while the kick flies; any stoppage ends it short or wide.
    if (n != PLAY_ON && n != SET_KICK_FLIGHT && n != ADVANTAGE)
        close_shot(SHOT_MISSED);
    if (const int row = start_row(n); row >= 0 || n == FREE_KICK) {
        // A kick-out already kicked stays kicked into play when the free kick
        // goes to its own side (the other side encroached as it flew).
        const bool kick_out_kept = n == FREE_KICK && kicked && kick_out_row(watch.play.row) && watch.play.kicker &&
                                   watch.play.kicker->side == m.awarded_side;
        if (n == FREE_KICK && kicked && !kick_out_kept && watch.play.open && kick_out_row(watch.play.row))
            count_kick_out_free_kick();
        if (n == FREE_KICK && free_kick_row(m.free_kick_kind) >= 0)
            ++watch.out->free_kicks_given[m.free_kick_kind];
        // The set kick's time limit run out on a taker the computer steers.
        if (n == FREE_KICK && m.free_kick_kind == FREE_KICK_TOO_SLOW)
            for (const TeamRecord& t : team_records)
                if (t.side == m.offending_side && !t.human_count && !watch.out->too_slow_computer_takers++) {
                    watch.out->too_slow_computer_seed = watch.seed;
                    watch.out->too_slow_computer_tick = shown_tick();
                }
        close_play(n == FREE_KICK && !kick_out_kept ? END_FREE_KICK : (kicked ? END_INTO_PLAY : END_OTHER));
        if (row >= 0)
            open_play(row);
        return;
    }
    switch (n) {
    case SET_KICK_START:
        // A kick-out taken as a set shot counts as one.
        if (watch.play.open && kick_out_row(watch.play.row))
            watch.play.row = ROW_SET_SHOT;
        else if (!watch.play.open)
            open_play(ROW_SET_SHOT);
        break;
    case PLAY_ON:
        if (!watch.play.open || kicked)
            break; // a kicked ball stays the set play's until someone takes it or it scores
        if (kick_row(watch.play.row) && !kick_out_row(watch.play.row) && watch.play.kicker_held &&
            m.ball_holder == watch.play.kicker)
            watch.carrier = watch.play.kicker;
        close_play(kick_row(watch.play.row) ? END_PLAYED_ON : END_INTO_PLAY);
        break;
    case BREAK:
    case FULL_TIME:
    case END_OF_PERIOD:
    case QUARTER_START:
        count_kick_out_cut_short();
        close_play(kicked ? END_INTO_PLAY : END_OTHER);
        break;
    default: break;
    }
}

// The behind's marks are read as it came; who scored it, once its entry has
// named him.
void classify_behind()
{
    const PlayerSlot* scorer = match_globals.scorer;
    int kind = BEHIND_TOUCHED;
    if (watch.behind_post)
        kind = BEHIND_POST;
    else if (scorer && scorer->side != match_globals.end_side_word)
        kind = BEHIND_RUSHED; // the end's own defender put it through
    else if (watch.behind_kicked)
        kind = BEHIND_KICKED;
    ++watch.out->behinds[kind];
    watch.behind_pending = false;
}

} // namespace

void MatchStats::add(const MatchStats& m)
{
    matches += m.matches;
    for (int r = 0; r < SET_PLAY_ROWS; ++r)
        for (int e = 0; e < SET_PLAY_ENDS; ++e)
            set_plays[r][e] += m.set_plays[r][e];
    goals += m.goals;
    for (int k = 0; k < BEHIND_KINDS; ++k)
        behinds[k] += m.behinds[k];
    for (int k = 0; k < SHOT_ENDS; ++k)
        shots[k] += m.shots[k];
    for (int k = 0; k < FREE_KICK_KINDS; ++k)
        free_kicks_given[k] += m.free_kicks_given[k];
    for (int b = 0; b < SPELL_BINS; ++b) {
        stoppages[b] += m.stoppages[b];
        fights[b] += m.fights[b];
    }
    if (m.longest_stoppage > longest_stoppage) {
        longest_stoppage = m.longest_stoppage;
        longest_stoppage_seed = m.longest_stoppage_seed;
    }
    if (m.longest_fight > longest_fight) {
        longest_fight = m.longest_fight;
        longest_fight_seed = m.longest_fight_seed;
    }
    fights_to_blows += m.fights_to_blows;
    for (int who = 0; who < 2; ++who) {
        for (int k = 0; k < FREE_KICK_KINDS; ++k) {
            if (!kick_out_free_kicks[who][k])
                kick_out_free_kick_seed[who][k] = m.kick_out_free_kick_seed[who][k];
            kick_out_free_kicks[who][k] += m.kick_out_free_kicks[who][k];
        }
        kick_outs_cut_short[who] += m.kick_outs_cut_short[who];
    }
    for (int p = 0; p < KICK_OUT_PLANS; ++p)
        for (int e = 0; e < SET_PLAY_ENDS; ++e)
            kick_out_plans[p][e] += m.kick_out_plans[p][e];
    for (int who = 0; who < 2; ++who)
        for (int p = 0; p < KICK_OUT_PLANS; ++p)
            for (int t = 0; t < KICK_OUT_TAKERS; ++t)
                kick_out_takers[who][p][t] += m.kick_out_takers[who][p][t];
    for (int who = 0; who < 2; ++who)
        for (int p = 0; p < KICK_OUT_PLANS; ++p)
            kick_outs_bounced_out[who][p] += m.kick_outs_bounced_out[who][p];
    if (!stall_guard_acts)
        stall_guard_seed = m.stall_guard_seed;
    stall_guard_acts += m.stall_guard_acts;
    if (!carried_behinds)
        carried_behind_seed = m.carried_behind_seed;
    carried_behinds += m.carried_behinds;
    if (!scores_kicked_from_outside)
        scored_from_outside_seed = m.scored_from_outside_seed;
    scores_kicked_from_outside += m.scores_kicked_from_outside;
    behinds_kicked_from_over_the_line += m.behinds_kicked_from_over_the_line;
    if (!set_kicks_let_go_outside) {
        let_go_outside_seed = m.let_go_outside_seed;
        let_go_outside_tick = m.let_go_outside_tick;
    }
    set_kicks_let_go_outside += m.set_kicks_let_go_outside;
    if (!too_slow_computer_takers) {
        too_slow_computer_seed = m.too_slow_computer_seed;
        too_slow_computer_tick = m.too_slow_computer_tick;
    }
    too_slow_computer_takers += m.too_slow_computer_takers;
    open_play_ticks += m.open_play_ticks;
    still_ball_ticks += m.still_ball_ticks;
    if (m.longest_still_ball > longest_still_ball) {
        longest_still_ball = m.longest_still_ball;
        longest_still_ball_seed = m.longest_still_ball_seed;
    }
    pressed_holder_spells += m.pressed_holder_spells;
    if (m.longest_pressed_holder > longest_pressed_holder) {
        longest_pressed_holder = m.longest_pressed_holder;
        longest_pressed_holder_seed = m.longest_pressed_holder_seed;
    }
    for (int r = 0; r < RESULTS; ++r)
        results[r] += m.results[r];
    for (int t = 0; t < 2; ++t)
        points[t] += m.points[t];
    for (int s = 0; s < STATE_COUNT; ++s) {
        entries[s] += m.entries[s];
        if (m.longest[s] > longest[s]) {
            longest[s] = m.longest[s];
            longest_seed[s] = m.longest_seed[s];
        }
    }
}

int32_t MatchStats::count(int row) const
{
    int32_t n = 0;
    for (int e = 0; e < SET_PLAY_ENDS; ++e)
        n += set_plays[row][e];
    return n;
}

void stats_start(MatchStats* out, uint32_t seed)
{
    *out = MatchStats{};
    out->matches = 1;
    watch = Watch{};
    watch.out = out;
    watch.seed = seed;
    match_hooks.commentary.service_deferred_remarks = on_state_change;
    match_hooks.sound.play_effect = on_effect;
}

void stats_after_tick(int32_t ticks_run)
{
    check_kick();
    follow_still_ball();
    follow_pressed_holder();
    count_kick_out_taker(false);
    OpenPlay& p = watch.play;
    // A set kick is in play once a man takes the ball or it bounces in the
    // field; before that it may still score or go out on the full. A
    // kick-out is in play once its states are left for open play and a man
    // has taken it: taken or bounced in them, it may still end in a free
    // kick, and bounced on out of the ground untaken, in one after them.
    if (p.open && p.kicked && (match_globals.ball_holder || ball_state.bounce_count) &&
        !(kick_out_row(p.row) && (kick_out_state(match_globals.match_state) || match_globals.kick_out_started)))
        close_play(END_INTO_PLAY);
    if (watch.carrier && match_globals.ball_holder != watch.carrier)
        watch.carrier = nullptr;
    if (watch.over_the_line_kick && (match_globals.ball_holder || !in_outside_kick_flight()))
        settle_over_the_line_kick();
    // A shot that falls short may still bounce through: it has missed once
    // somebody takes it.
    if (watch.shot_open && match_globals.ball_holder)
        close_shot(SHOT_MISSED);
    if (watch.behind_pending)
        classify_behind();
    watch.now = ticks_run + 1;
}

void stats_finish(int32_t ticks_run)
{
    watch.now = ticks_run;
    if (watch.behind_pending)
        classify_behind();
    settle_over_the_line_kick();
    count_kick_out_cut_short();
    close_play(watch.play.kicked ? END_INTO_PLAY : END_OTHER);
    close_shot(SHOT_MISSED);
    end_still_ball(watch.now);
    end_pressed_holder(watch.now);
    end_spell(watch.now);
    end_stoppage(watch.now);
    end_fight(watch.now);
    if ((watch.out->stall_guard_acts = match_globals.stall_watch.match_acts))
        watch.out->stall_guard_seed = watch.seed;
    const int32_t home = team_records[0].points, away = team_records[1].points;
    ++watch.out->results[home > away ? HOME_WIN : home < away ? AWAY_WIN : DRAW];
    watch.out->points[0] = home;
    watch.out->points[1] = away;
    watch.state = 0;
    match_hooks.commentary.service_deferred_remarks = headless_presentation.commentary.service_deferred_remarks;
    match_hooks.sound.play_effect = headless_presentation.sound.play_effect;
}

namespace {

// The free kick's kind and reason as the table names it, without "free kick ".
const char* free_kick_reason(int kind) { return row_name(free_kick_row(kind)) + 10; }

int32_t kick_out_free_kick_count(const MatchStats& s, int who)
{
    int32_t n = 0;
    for (int k = FREE_KICK_KIND_FIRST; k <= FREE_KICK_KIND_LAST; ++k)
        n += s.kick_out_free_kicks[who][k];
    return n;
}

// Of each kind of kick-out: the free kicks it ended in after its kick, and
// those the period's end came to before the kick.
void print_kick_out_ends(std::FILE* f, const MatchStats& s, bool per_match)
{
    for (int who = 0; who < 2; ++who) {
        const int row = ROW_KICK_OUT + who;
        if (!s.count(row))
            continue;
        std::fprintf(f, "  %s: after the kick a free kick %d", row_name(row), kick_out_free_kick_count(s, who));
        const char* sep = " (";
        for (int k = FREE_KICK_KIND_FIRST; k <= FREE_KICK_KIND_LAST; ++k)
            if (s.kick_out_free_kicks[who][k]) {
                std::fprintf(f, "%s%s %d", sep, free_kick_reason(k), s.kick_out_free_kicks[who][k]);
                if (!per_match)
                    std::fprintf(f, " first in seed %u", s.kick_out_free_kick_seed[who][k]);
                sep = ", ";
            }
        if (*sep == ',')
            std::fprintf(f, ")");
        std::fprintf(f, "; before the kick the period ended %d\n", s.kick_outs_cut_short[who]);
    }
    for (int who = 0; who < 2; ++who) {
        if (!s.count(ROW_KICK_OUT + who))
            continue;
        std::fprintf(f, "  %s by plan, first held by the kicking side / the opponents / a stoppage first:",
                     row_name(ROW_KICK_OUT + who));
        for (int p = 0; p < KICK_OUT_PLANS; ++p) {
            const int32_t(&t)[KICK_OUT_TAKERS] = s.kick_out_takers[who][p];
            if (t[TAKEN_BY_KICKING_SIDE] + t[TAKEN_BY_OPPONENTS] + t[STOPPAGE_FIRST])
                std::fprintf(f, " %d: %d / %d / %d;", p, t[TAKEN_BY_KICKING_SIDE], t[TAKEN_BY_OPPONENTS],
                             t[STOPPAGE_FIRST]);
        }
        std::fprintf(f, "\n");
        std::fprintf(f, "  %s by plan, of the stoppages first the ball bounced out with nobody taking it:",
                     row_name(ROW_KICK_OUT + who));
        for (int p = 0; p < KICK_OUT_PLANS; ++p)
            if (s.kick_out_takers[who][p][STOPPAGE_FIRST])
                std::fprintf(f, " %d: %d of %d;", p, s.kick_outs_bounced_out[who][p], s.kick_out_takers[who][p][STOPPAGE_FIRST]);
        std::fprintf(f, "\n");
    }
    if (!s.count(ROW_KICK_OUT))
        return;
    std::fprintf(f, "  kick-out by plan, into play of formed:");
    for (int p = 0; p < KICK_OUT_PLANS; ++p) {
        int32_t n = 0;
        for (int e = 0; e < SET_PLAY_ENDS; ++e)
            n += s.kick_out_plans[p][e];
        if (n)
            std::fprintf(f, " %d: %d of %d (free kick %d);", p, s.kick_out_plans[p][END_INTO_PLAY], n,
                         s.kick_out_plans[p][END_FREE_KICK]);
    }
    std::fprintf(f, "\n");
}

// Where the first of a count came: its tick, and over a soak its match.
void print_first(std::FILE* f, int32_t count, uint32_t seed, int32_t tick, bool per_match)
{
    if (!count)
        return;
    if (per_match)
        std::fprintf(f, ", the first at tick %d", tick);
    else
        std::fprintf(f, ", the first in seed %u at tick %d", seed, tick);
}

} // namespace

void print_stats(std::FILE* f, const MatchStats& s, bool per_match)
{
    std::fprintf(f, "  %-30s %6s", "set play", "count");
    for (const char* e : end_names)
        std::fprintf(f, " %9s", e);
    std::fprintf(f, " %11s\n", "% into play");
    for (int r = 0; r < SET_PLAY_ROWS; ++r) {
        const int32_t n = s.count(r);
        // Every free kick kind is listed only when it came.
        if (!n && r >= ROW_FREE_KICK_FIRST && r <= ROW_FREE_KICK_LAST)
            continue;
        std::fprintf(f, "  %-30s %6d", row_name(r), n);
        for (int e = 0; e < SET_PLAY_ENDS; ++e)
            std::fprintf(f, " %9d", s.set_plays[r][e]);
        if (n)
            std::fprintf(f, " %10d%%\n", (200 * s.set_plays[r][END_INTO_PLAY] + n) / (2 * n));
        else
            std::fprintf(f, " %11s\n", "-");
    }
    std::fprintf(f, "  free kicks given by kind (with those whose kick was a set shot):");
    const char* sep = " ";
    for (int k = FREE_KICK_KIND_FIRST; k <= FREE_KICK_KIND_LAST; ++k)
        if (s.free_kicks_given[k]) {
            std::fprintf(f, "%s%s %d", sep, free_kick_reason(k), s.free_kicks_given[k]);
            sep = ", ";
        }
    std::fprintf(f, "%s\n", *sep == ' ' ? " none" : "");
    print_kick_out_ends(f, s, per_match);
    int32_t behinds = 0;
    for (int32_t b : s.behinds)
        behinds += b;
    std::fprintf(f, "  goals %d (kicked), behinds %d:", s.goals, behinds);
    for (int k = 0; k < BEHIND_KINDS; ++k)
        std::fprintf(f, "%s %s %d", k ? "," : "", behind_names[k], s.behinds[k]);
    std::fprintf(f, " (carried on from a mark or free kick %d; kicked from over the goal line by a person's taker %d)",
                 s.carried_behinds, s.behinds_kicked_from_over_the_line);
    if (s.goals + behinds)
        std::fprintf(f, "; goals %d%% of scores", (200 * s.goals + s.goals + behinds) / (2 * (s.goals + behinds)));
    int32_t shots = 0;
    for (int32_t n : s.shots)
        shots += n;
    std::fprintf(f, "\n  kicks at goal %d:", shots);
    for (int k = 0; k < SHOT_ENDS; ++k)
        std::fprintf(f, "%s %s %d", k ? "," : "", shot_names[k], s.shots[k]);
    if (shots)
        std::fprintf(f, "; goals %d%% of kicks at goal", (200 * s.shots[SHOT_GOAL] + shots) / (2 * shots));
    std::fprintf(f, "\n  scores from a kick by a mark's or free kick's taker made outside the ground %d",
                 s.scores_kicked_from_outside);
    if (!per_match && s.scores_kicked_from_outside)
        std::fprintf(f, ", the first in seed %u", s.scored_from_outside_seed);
    std::fprintf(f, "\n  set kicks of a mark or free kick let go outside the ground %d",
                 s.set_kicks_let_go_outside);
    print_first(f, s.set_kicks_let_go_outside, s.let_go_outside_seed, s.let_go_outside_tick, per_match);
    std::fprintf(f, "\n  free kicks against the computer's taker for a set kick too slow %d", s.too_slow_computer_takers);
    print_first(f, s.too_slow_computer_takers, s.too_slow_computer_seed, s.too_slow_computer_tick, per_match);
    std::fprintf(f, "\n  open play %.1f s, the ball lying still with nobody holding it %.1f%% of it, longest %.1f s",
                 static_cast<double>(s.open_play_ticks) / TICKS_A_SECOND,
                 s.open_play_ticks ? 100.0 * static_cast<double>(s.still_ball_ticks) / static_cast<double>(s.open_play_ticks) : 0.0,
                 static_cast<double>(s.longest_still_ball) / TICKS_A_SECOND);
    if (!per_match && s.longest_still_ball)
        std::fprintf(f, " in seed %u", s.longest_still_ball_seed);
    std::fprintf(f, "\n  a holder standing with two opponents within 3 m: %d times 20 s or more, longest %.1f s",
                 s.pressed_holder_spells, static_cast<double>(s.longest_pressed_holder) / TICKS_A_SECOND);
    if (!per_match && s.longest_pressed_holder)
        std::fprintf(f, " in seed %u", s.longest_pressed_holder_seed);
    std::fprintf(f, "\n  %-22s %7s %12s%s\n", "state", "entered", "longest (s)", per_match ? "" : "  in seed");
    for (int st = 1; st < STATE_COUNT; ++st) {
        if (!s.entries[st] && !s.longest[st])
            continue;
        std::fprintf(f, "  %-22s %7d %12.1f", match_state_name(st), s.entries[st],
                     static_cast<double>(s.longest[st]) / TICKS_A_SECOND);
        if (!per_match)
            std::fprintf(f, "  %u", s.longest_seed[st]);
        std::fprintf(f, "\n");
    }
    print_flow(f, s, per_match);
}

namespace {

int32_t spells(const int32_t (&bins)[SPELL_BINS])
{
    int32_t n = 0;
    for (int32_t b : bins)
        n += b;
    return n;
}

// The median spell, in whole seconds.
int32_t median_seconds(const int32_t (&bins)[SPELL_BINS])
{
    const int32_t half = (spells(bins) + 1) / 2;
    int32_t seen = 0;
    for (int b = 0; b < SPELL_BINS; ++b)
        if ((seen += bins[b]) >= half)
            return b;
    return 0;
}

} // namespace

void print_flow(std::FILE* f, const MatchStats& s, bool per_match)
{
    const int32_t stops = spells(s.stoppages);
    std::fprintf(f, "  stoppages %d: median %d s, longest %.1f s", stops, median_seconds(s.stoppages),
                 static_cast<double>(s.longest_stoppage) / TICKS_A_SECOND);
    if (!per_match && stops)
        std::fprintf(f, " in seed %u", s.longest_stoppage_seed);
    const int32_t fights = spells(s.fights);
    int32_t over_a_minute = 0;
    for (int b = 60; b < SPELL_BINS; ++b)
        over_a_minute += s.fights[b];
    std::fprintf(f, "\n  fights %d (%d came to blows): median %d s, longest %.1f s", fights, s.fights_to_blows,
                 median_seconds(s.fights), static_cast<double>(s.longest_fight) / TICKS_A_SECOND);
    if (!per_match && fights)
        std::fprintf(f, " in seed %u", s.longest_fight_seed);
    std::fprintf(f, ", %d over 60 s\n", over_a_minute);
    const int32_t decided = s.results[HOME_WIN] + s.results[AWAY_WIN];
    std::fprintf(f, "  home won %d, away won %d, drawn %d", s.results[HOME_WIN], s.results[AWAY_WIN], s.results[DRAW]);
    if (decided)
        std::fprintf(f, " (home %d%% of decided)", (200 * s.results[HOME_WIN] + decided) / (2 * decided));
    std::fprintf(f, "; points home %d, away %d\n", s.points[0], s.points[1]);
}

int32_t longest_restart_state(const MatchStats& s, int32_t* ticks)
{
    int32_t state = 0;
    *ticks = 0;
    for (int st = 1; st < STATE_COUNT; ++st)
        if (st != PLAY_ON && s.longest[st] > *ticks) {
            *ticks = s.longest[st];
            state = st;
        }
    return state;
}

bool stats_gate(std::FILE* f, const MatchStats& s, int32_t max_spell_ticks, int32_t min_kick_outs_percent,
                int32_t max_stoppage_ticks)
{
    bool holds = true;
    // A stoppage that ends only because the guard finished it has stalled.
    if (s.stall_guard_acts) {
        std::fprintf(f, "GATE: the stall guard finished a stalled stoppage %d times, the first in seed %u\n",
                     s.stall_guard_acts, s.stall_guard_seed);
        holds = false;
    }
    if (max_stoppage_ticks > 0 && s.longest_stoppage > max_stoppage_ticks) {
        std::fprintf(f, "GATE: a stoppage lasted %.1f s in seed %u (at most %.1f s)\n",
                     static_cast<double>(s.longest_stoppage) / TICKS_A_SECOND, s.longest_stoppage_seed,
                     static_cast<double>(max_stoppage_ticks) / TICKS_A_SECOND);
        holds = false;
    }
    for (int st = 1; st < STATE_COUNT; ++st)
        if (st != PLAY_ON && s.longest[st] > max_spell_ticks) {
            std::fprintf(f, "GATE: %s held %.1f s in seed %u (at most %.1f s)\n", match_state_name(st),
                         static_cast<double>(s.longest[st]) / TICKS_A_SECOND, s.longest_seed[st],
                         static_cast<double>(max_spell_ticks) / TICKS_A_SECOND);
            holds = false;
        }
    // A kick-out the period's end came to before its kick was not the
    // kicker's to kick. One kicked out of the ground, on the full or bounced
    // on with nobody taking it, was kicked: the rules give the other side
    // its free kick.
    const int32_t n = s.count(ROW_KICK_OUT) - s.kick_outs_cut_short[0];
    const int32_t kicked = s.set_plays[ROW_KICK_OUT][END_INTO_PLAY] +
                           s.kick_out_free_kicks[0][FREE_KICK_OUT_ON_THE_FULL] +
                           s.kick_out_free_kicks[0][FREE_KICK_BOUNCED_OUT];
    if (n > 0 && kicked * 100 < min_kick_outs_percent * n) {
        std::fprintf(f, "GATE: %d of %d kick-outs kicked into play or out of the ground (at least %d%%)\n", kicked, n,
                     min_kick_outs_percent);
        holds = false;
    }
    // Kicked, a kick-out is in play unless it goes out: on the full, or
    // bounced on out of the ground with nobody having taken it.
    for (int k = FREE_KICK_KIND_FIRST; k <= FREE_KICK_KIND_LAST; ++k)
        if (k != FREE_KICK_OUT_ON_THE_FULL && k != FREE_KICK_BOUNCED_OUT && s.kick_out_free_kicks[0][k]) {
            std::fprintf(f, "GATE: kick-outs ending in a free kick %s after the kick: %d, the first in seed %u\n",
                         free_kick_reason(k), s.kick_out_free_kicks[0][k], s.kick_out_free_kick_seed[0][k]);
            holds = false;
        }
    // A behind is kicked, rushed or touched: never carried on by the taker
    // of a mark or free kick who has not kicked it.
    if (s.carried_behinds) {
        std::fprintf(f, "GATE: behinds carried on from a mark or free kick with no kick: %d, the first in seed %u\n",
                     s.carried_behinds, s.carried_behind_seed);
        holds = false;
    }
    // A holder pressed by two men is tackled, or gets rid of the ball, long
    // before 20 s.
    if (s.pressed_holder_spells) {
        std::fprintf(f, "GATE: holders standing 20 s with two opponents within 3 m: %d, the longest %.1f s in seed %u\n",
                     s.pressed_holder_spells, static_cast<double>(s.longest_pressed_holder) / TICKS_A_SECOND,
                     s.longest_pressed_holder_seed);
        holds = false;
    }
    // A mark or free kick paid in the ground is kicked from it. A person's
    // taker who carried the ball over the goal line and kicked it from
    // there scored the behind the game gives a ball carried through.
    if (s.scores_kicked_from_outside) {
        std::fprintf(f, "GATE: scores from a mark's or free kick's taker kicking outside the ground: %d, the first in seed %u\n",
                     s.scores_kicked_from_outside, s.scored_from_outside_seed);
        holds = false;
    }
    // Scored or not.
    if (s.set_kicks_let_go_outside) {
        std::fprintf(f, "GATE: set kicks of a mark or free kick let go outside the ground: %d, the first in seed %u at tick %d\n",
                     s.set_kicks_let_go_outside, s.let_go_outside_seed, s.let_go_outside_tick);
        holds = false;
    }
    // The computer's taker kicks within the time a set kick is given.
    if (s.too_slow_computer_takers) {
        std::fprintf(f, "GATE: free kicks against the computer's taker for a set kick too slow: %d, the first in seed %u at tick %d\n",
                     s.too_slow_computer_takers, s.too_slow_computer_seed, s.too_slow_computer_tick);
        holds = false;
    }
    return holds;
}
