#include "situations.h"

#include "match_stats.h"

#include "match/ball.h"
#include "match/game_maths.h"
#include "match/ground.h"
#include "match/man_behaviours.h"
#include "match/match_flow.h"
#include "match/match_records.h"
#include "platform/controllers.h"
#include "players/man_queries.h"

#include <cstdlib>
#include <cstring>

namespace {

// The situations, in the order they are looked for.
enum Situation : int {
    FIGHT_BROKEN_OFF_THEN_ITS_MAN_KICKS_OUT,
    MEN_MEET_HEAD_ON_AT_THE_FIRST_BOUNCE,
    LINE_UP_CUT_SHORT,
    PERSON_PRESSES_IN_THE_CAPTAINS_MEETING,
    PERSON_MARKS_ON_HIS_OWN_GOAL_LINE,
    FREE_KICK_TAKER_PASSES_THE_BENCH,
    PERSON_PLAYS_ON_FROM_A_MARK_AFTER_A_PLAY_ON,
    SQUARING_UP_AT_A_FREE_KICK,
    PERSON_ANSWERS_A_KICK_OUT,
    BALL_UP_CUT_SHORT,
    PERSON_KICKS_OUT_TO_HIMSELF,
    FREE_KICK_ON_THE_BOUNDARY_LINE,
    GOAL_FROM_A_SET_SHOT,
    PERSON_RUNS_ON_FROM_A_MARK,
    TAKER_GOES_ROUND_THE_MAN_ON_THE_MARK,
    TAKER_HELD_BY_HIS_GAIT_GOES_ROUND,
    SITUATIONS
};

struct Watch {
    std::FILE* out = nullptr;
    uint32_t seed = 0;
    int32_t tick = 0;
    uint8_t state = 0, prev = 0; // this tick's state and the last tick's
    bool played = false;         // open play has come: the first bounce is over
    bool seen[SITUATIONS] = {};
} w;

void report(Situation s, const char* detail = nullptr)
{
    if (w.seen[s])
        return;
    w.seen[s] = true;
    std::fprintf(w.out, "situation %s seed %u tick %d%s%s\n", situation_names[s], w.seed, w.tick, detail ? " " : "",
                 detail ? detail : "");
}

bool entered(uint8_t state) { return w.state == state && w.prev != state; }
bool left(uint8_t state) { return w.prev == state && w.state != state; }

bool kick_out_forming(uint8_t n) { return n >= KICK_OUT_FORMING_FIRST && n <= KICK_OUT_FORMING_PLAN_7 && (n & 1); }
bool throw_in_state(uint8_t n)
{
    return n == OUT_OF_BOUNDS || n == THROW_IN_SETUP || n == THROW_IN_READY || n == THROW_IN_IN_AIR;
}
bool line_up_state(uint8_t n)
{
    return n == PRE_MATCH || n == CAPTAINS_MEET || n == COIN_TOSS_WAIT || n == COIN_TOSS || n == AFTER_TOSS;
}

bool human(const TeamRecord* t) { return t && t->human_count; }
const TeamRecord* awarded_team() { return team_of_side(match_globals.awarded_side); }
bool in_persons_match() { return human(&team_records[0]) || human(&team_records[1]); }

int32_t distance(const PlayerSlot* a, const PlayerSlot* b) { return std::abs(a->x - b->x) + std::abs(a->y - b->y); }

// A few men remembered for a later look.
struct Men {
    const PlayerSlot* man[8] = {};
    int n = 0;
    void add(const PlayerSlot* p)
    {
        for (int i = 0; i < n; ++i)
            if (man[i] == p)
                return;
        if (p && n < 8)
            man[n++] = p;
    }
    bool has(const PlayerSlot* p) const
    {
        for (int i = 0; i < n; ++i)
            if (p && man[i] == p)
                return true;
        return false;
    }
};

// The men squaring up in a fight pending now.
void note_fighters(Men* men)
{
    for (const TeamRecord& t : team_records)
        for (int i = 0; i < GROUND_MEN; ++i)
            if (t.slots[i].fight_opponent)
                men->add(&t.slots[i]);
    for (const PlayerSlot* p : match_globals.fight_pair)
        men->add(p);
}

// Men squared up at a throw-in and broke it off without blows; after the
// next behind one of them takes the kick-out (such a man kept the fight's
// hold on him and never went for the ball).
struct {
    bool at_throw_in = false, blows = false, broken_off = false;
    Men men;
} fight_at_throw_in;

void look_fight_broken_off()
{
    auto& f = fight_at_throw_in;
    const MatchGlobals& m = match_globals;
    if (entered(FIGHT_PENDING)) {
        f = {};
        f.at_throw_in = throw_in_state(m.return_match_state) || throw_in_state(w.prev);
    }
    if (w.state == FIGHT_PENDING && f.at_throw_in)
        note_fighters(&f.men);
    if (w.state == FIGHT)
        f.blows = true;
    if (left(FIGHT_PENDING) && w.state != FIGHT && f.at_throw_in && !f.blows)
        f.broken_off = true;
    if (f.broken_off && (w.state == KICK_OUT_SETUP || kick_out_forming(w.state)) && f.men.has(m.controlled_man_a))
        report(FIGHT_BROKEN_OFF_THEN_ITS_MAN_KICKS_OUT);
}

// Two men on their way to their places for the first centre bounce meet
// nearly head on, running, and run into each other for a quarter of a
// second or more.
struct {
    int32_t ticks = 0;
} head_on;

void look_head_on()
{
    if (w.seen[MEN_MEET_HEAD_ON_AT_THE_FIRST_BOUNCE] || w.state != CENTRE_BOUNCE_SETUP || w.played)
        return;
    const int n = match_globals.active_men_count;
    for (int i = 0; i < n; ++i) {
        const PlayerSlot* a = match_globals.active_men[i];
        if (a->arrived || (!a->velocity_x && !a->velocity_y))
            continue;
        for (int j = i + 1; j < n; ++j) {
            const PlayerSlot* b = match_globals.active_men[j];
            if (b->arrived || distance(a, b) > 256 || (!b->velocity_x && !b->velocity_y) || !(a->blocked || b->blocked))
                continue;
            // Their ways more than 150 degrees apart, and each coming at the other.
            const int64_t dot = int64_t{a->velocity_x} * b->velocity_x + int64_t{a->velocity_y} * b->velocity_y;
            const int64_t la = int64_t{a->velocity_x} * a->velocity_x + int64_t{a->velocity_y} * a->velocity_y;
            const int64_t lb = int64_t{b->velocity_x} * b->velocity_x + int64_t{b->velocity_y} * b->velocity_y;
            const bool opposed = dot < 0 && dot * dot * 4 > la * lb * 3;
            const int64_t closing = int64_t{b->x - a->x} * a->velocity_x + int64_t{b->y - a->y} * a->velocity_y;
            if (opposed && closing > 0) {
                if (++head_on.ticks >= TICKS_A_SECOND / 4)
                    report(MEN_MEET_HEAD_ON_AT_THE_FIRST_BOUNCE);
                return;
            }
        }
    }
}

// A person's press cuts the line-up short: the match goes on in the dark to
// the centre bounce.
void look_line_up_cut()
{
    if (line_up_state(w.state) && match_globals.pending_cut_state != -1)
        report(LINE_UP_CUT_SHORT);
}

// The person's first press comes in the captains' meeting or the toss, after
// the line-up a press would have cut short.
struct {
    bool pressed = false;
} first_press;

void look_press_in_the_meeting()
{
    const controller_record& pad = controllers[0];
    if (first_press.pressed || !pad.present || !pad.pressed)
        return;
    first_press.pressed = true;
    if (line_up_state(w.state) && w.state != PRE_MATCH)
        report(PERSON_PRESSES_IN_THE_CAPTAINS_MEETING);
}

// A person's man marks the ball on the goal line his team defends (his kick
// walks him back over it, out of the ground).
void look_mark_on_own_line()
{
    const MatchGlobals& m = match_globals;
    if (!entered(MARK) || !human(awarded_team()))
        return;
    const int32_t own_line = m.awarded_side == 2 ? -GOAL_LINE_X : GOAL_LINE_X;
    if (std::abs(m.mark_x - own_line) <= 512)
        report(PERSON_MARKS_ON_HIS_OWN_GOAL_LINE);
}

// A free kick's taker, fetching the ball, passes two men of the bench at
// once.
void look_taker_by_the_bench()
{
    const MatchGlobals& m = match_globals;
    const PlayerSlot* k = m.controlled_man_a;
    if (w.state != FREE_KICK || !k || !k->team)
        return;
    int near = 0;
    for (const TeamRecord& t : team_records)
        for (int i = GROUND_MEN; i < m.men_per_team; ++i)
            if (t.slots[i].busy_flag && distance(k, &t.slots[i]) <= 384)
                ++near;
    if (near >= 2)
        report(FREE_KICK_TAKER_PASSES_THE_BENCH);
}

// A person's man plays on from a mark after a set kick was played on earlier
// in the match.
struct {
    bool played_on_before = false;
    const PlayerSlot* taker = nullptr;
    bool persons = false;
} play_on_again;

void look_play_on_again()
{
    auto& p = play_on_again;
    const MatchGlobals& m = match_globals;
    if (entered(MARK) || entered(FREE_KICK)) {
        p.taker = m.controlled_man_a;
        p.persons = w.state == MARK && human(awarded_team());
    }
    const bool played_on = (entered(PLAY_ON) || entered(ADVANTAGE)) &&
                           (w.prev == MARK || w.prev == FREE_KICK || w.prev == MARK_KICK_PENDING) && p.taker &&
                           m.ball_holder == p.taker;
    if (!played_on)
        return;
    if (p.persons && p.played_on_before)
        report(PERSON_PLAYS_ON_FROM_A_MARK_AFTER_A_PLAY_ON);
    p.played_on_before = true;
    p.taker = nullptr;
}

// In a person's match men square up at a free kick, and the free kick goes
// on (the detail says after how long).
struct {
    bool at_free_kick = false;
    int32_t from = 0;
} squaring_up;

void look_squaring_up()
{
    auto& s = squaring_up;
    if (entered(FIGHT_PENDING)) {
        s.at_free_kick = in_persons_match() && (match_globals.return_match_state == FREE_KICK || w.prev == FREE_KICK);
        s.from = w.tick;
    }
    if (s.at_free_kick && w.prev == FIGHT_PENDING && w.state == FREE_KICK) {
        char detail[48];
        std::snprintf(detail, sizeof detail, "back after %.1f s", (w.tick - s.from) / double(TICKS_A_SECOND));
        report(SQUARING_UP_AT_A_FREE_KICK, detail);
    }
    if (w.state != FIGHT_PENDING && w.state != FIGHT)
        s.at_free_kick = false;
}

// The computer kicks out and the person's team answers with its plan: the
// kick-out forms.
void look_answered_kick_out()
{
    const TeamRecord* k = awarded_team();
    if (kick_out_forming(w.state) && w.prev == KICK_OUT_SETUP && k && !human(k) && human(k->other_team))
        report(PERSON_ANSWERS_A_KICK_OUT);
}

// A ball-up is set up in the dark of a person's cut and made ready.
struct {
    bool cut = false;
} ball_up_cut;

void look_ball_up_cut()
{
    if (entered(BALL_UP_SETUP))
        ball_up_cut.cut = false;
    if (w.state == BALL_UP_SETUP && match_globals.pending_cut_state != -1)
        ball_up_cut.cut = true;
    if (ball_up_cut.cut && entered(BALL_UP_READY))
        report(BALL_UP_CUT_SHORT);
}

// The person's kick-out in the eighth plan: his kicker runs out of the goal
// square with the ball and plays on.
struct {
    const PlayerSlot* kicker = nullptr;
} own_kick_out;

void look_kick_to_himself()
{
    const MatchGlobals& m = match_globals;
    if (entered(KICK_OUT_FORMING_PLAN_7) && human(awarded_team()))
        own_kick_out.kicker = m.controlled_man_a;
    if (own_kick_out.kicker && entered(PLAY_ON) && m.ball_holder == own_kick_out.kicker)
        report(PERSON_KICKS_OUT_TO_HIMSELF);
    if (w.state != KICK_OUT_FORMING_PLAN_7)
        own_kick_out.kicker = nullptr;
}

// A free kick for a ball out on the full, its mark on the boundary line.
void look_free_kick_on_the_line()
{
    const MatchGlobals& m = match_globals;
    if (!entered(FREE_KICK) || m.free_kick_kind != FREE_KICK_OUT_ON_THE_FULL)
        return;
    if (std::abs(m.mark_y) >= boundary_half_width(m.mark_x) - 128)
        report(FREE_KICK_ON_THE_BOUNDARY_LINE);
}

// A mark or free kick within its taker's kicking range of goal, kicked as
// the set kick (not played on) and through for a goal.
struct {
    const PlayerSlot* taker = nullptr;
    bool in_range = false, kicked = false;
} set_shot;

void look_set_shot()
{
    auto& p = set_shot;
    const MatchGlobals& m = match_globals;
    if (entered(MARK) || entered(FREE_KICK)) {
        p = {};
        p.taker = m.controlled_man_a;
        p.in_range = p.taker && in_goal_range(p.taker, kick_range(p.taker), m.mark_x, m.mark_y);
    }
    if (!p.taker)
        return;
    if (!p.kicked && !m.ball_holder && m.last_kicker == p.taker && (ball_state.flight_flags & FLIGHT_KICKED))
        p.kicked = true;
    if (entered(GOAL) && p.kicked && p.in_range)
        report(GOAL_FROM_A_SET_SHOT);
    // Played on, taken by a man once kicked, or another stoppage: over.
    const bool stopped = w.state != w.prev && w.state != PLAY_ON && w.state != ADVANTAGE && w.state != SET_KICK_FLIGHT &&
                         w.state != MARK_KICK_PENDING && w.state != KICK_PENDING && w.state != SET_KICK_START &&
                         w.state != MARK && w.state != FREE_KICK;
    if ((!p.kicked && (w.state == PLAY_ON || w.state == ADVANTAGE)) || (p.kicked && m.ball_holder) || stopped)
        p = {};
}

// A person's team's mark played on by a run: from the mark to play on by
// way of the advantage, the ball still the marker's, the rules having heard
// he played on (the detail says how long after the mark).
struct {
    const PlayerSlot* taker = nullptr;
    int32_t from = 0;
} run_on;

void look_run_on()
{
    auto& r = run_on;
    const MatchGlobals& m = match_globals;
    if (entered(MARK)) {
        r.taker = human(awarded_team()) ? m.controlled_man_a : nullptr;
        r.from = w.tick;
    }
    if (!r.taker || w.state == MARK || w.state == ADVANTAGE)
        return;
    if (w.prev == ADVANTAGE && w.state == PLAY_ON && m.ball_holder == r.taker && m.played_on) {
        char detail[48];
        std::snprintf(detail, sizeof detail, "played on %.1f s after the mark", (w.tick - r.from) / double(TICKS_A_SECOND));
        report(PERSON_RUNS_ON_FROM_A_MARK, detail);
    }
    r.taker = nullptr;
}

// A set kick's taker sent for the ball is pushed back off the man standing
// on the mark, straight between him and the ball, and held there until he
// is turned round him: the situation comes the tick he first is. Pushed
// back every tick of the hold, he goes round the man on the mark; out of the
// man's reach a tick now and then between the pushes, he is held by his gait
// all the same (the detail says how long the hold ran and how many of its
// ticks had no push).
struct {
    const PlayerSlot* taker = nullptr;
    bool whole = false;        // the hold watched from its first push
    uint16_t ticks = 0;        // the hold's count at the last push
    int32_t out_of_reach = 0;  // ticks of the hold with no push
} held_taker;

bool fetching_for_set_kick(uint8_t n)
{
    return n == FREE_KICK || n == KICK_OUT_SETUP || kick_out_forming(n);
}

void look_taker_held()
{
    auto& h = held_taker;
    const MatchGlobals& m = match_globals;
    const PlayerSlot* k = m.controlled_man_a;
    const PlayerSlot* b = m.controlled_man_b;
    if (!k || k != h.taker) {
        h = {};
        h.taker = k;
    }
    if (!k || k->held_back_last != static_cast<uint32_t>(m.tick_counter_a))
        return; // not pushed back off a standing man this tick
    if (!k->held_back_ticks) {
        h.whole = true;
        h.out_of_reach = 0;
    } else if (k->held_back_ticks > h.ticks) {
        h.out_of_reach += k->held_back_ticks - h.ticks - 1;
    }
    h.ticks = k->held_back_ticks;
    if (!h.whole || !b || !m.taker_fetches_ball || m.ball_holder || !fetching_for_set_kick(w.state))
        return;
    // Pushed off the man on the mark (a body's spacing from him), who stands,
    // and turned round him.
    if (!is_standing_anim(b) || !length_below(k->x - b->x, k->y - b->y, BODY_SPACING + 4) || !k->separation_side ||
        !held_to_go_round(k, b))
        return;
    char detail[64];
    std::snprintf(detail, sizeof detail, "held %d ticks, %d of them out of his reach", h.ticks, h.out_of_reach);
    report(h.out_of_reach ? TAKER_HELD_BY_HIS_GAIT_GOES_ROUND : TAKER_GOES_ROUND_THE_MAN_ON_THE_MARK, detail);
}

// Each tick's looks (the person's press is looked at before the tick).
void (*const looks[])() = {
    look_fight_broken_off,  look_head_on,          look_line_up_cut,     look_mark_on_own_line,
    look_taker_by_the_bench, look_play_on_again,   look_squaring_up,     look_answered_kick_out,
    look_ball_up_cut,       look_kick_to_himself,  look_free_kick_on_the_line, look_set_shot,
    look_run_on,            look_taker_held,
};

} // namespace

const char* const situation_names[] = {
    "fight_broken_off_then_its_man_kicks_out",
    "men_meet_head_on_at_the_first_bounce",
    "line_up_cut_short",
    "person_presses_in_the_captains_meeting",
    "person_marks_on_his_own_goal_line",
    "free_kick_taker_passes_the_bench",
    "person_plays_on_from_a_mark_after_a_play_on",
    "squaring_up_at_a_free_kick",
    "person_answers_a_kick_out",
    "ball_up_cut_short",
    "person_kicks_out_to_himself",
    "free_kick_on_the_boundary_line",
    "goal_from_a_set_shot",
    "person_runs_on_from_a_mark",
    "taker_goes_round_the_man_on_the_mark",
    "taker_held_by_his_gait_goes_round",
};
const int situation_count = SITUATIONS;
static_assert(sizeof situation_names / sizeof situation_names[0] == SITUATIONS);

int situation_index(const char* name)
{
    for (int i = 0; i < SITUATIONS; ++i)
        if (!std::strcmp(situation_names[i], name))
            return i;
    return -1;
}

bool situation_reached(int index) { return index >= 0 && index < SITUATIONS && w.seen[index]; }

void situations_start(std::FILE* out, uint32_t seed)
{
    w = Watch{};
    w.out = out;
    w.seed = seed;
    w.state = w.prev = match_globals.match_state;
    fight_at_throw_in = {};
    first_press = {};
    play_on_again = {};
    squaring_up = {};
    ball_up_cut = {};
    own_kick_out = {};
    head_on = {};
    set_shot = {};
    run_on = {};
    held_taker = {};
}

void situations_before_tick() { look_press_in_the_meeting(); }

void situations_after_tick(int32_t ticks_run)
{
    w.prev = w.state;
    w.state = match_globals.match_state;
    w.tick = ticks_run;
    w.played = w.played || w.state == PLAY_ON;
    for (auto look : looks)
        look();
}
