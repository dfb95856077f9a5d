// The stall guard: a stoppage or restart that has stalled is finished by the match itself.
#include "match/stall_guard.h"

#include "match/banners.h"
#include "match/game_maths.h"
#include "match/kick_outs.h"
#include "match/man_behaviours.h"
#include "match/match_flow.h"
#include "match/officials.h"
#include "players/anim_driver.h"
#include "players/man_queries.h"
#include "players/movement.h"

#include <algorithm>
#include <cstdio>

namespace {

// Nearer their places (or the ball) by this much all told, some 2 m, the men
// waited on have made progress; a man who walks round his place without
// arriving comes no nearer.
constexpr int32_t MADE_WAY = 640;
// The most men a state waits on at once: both teams and the umpires.
constexpr int32_t MOST_AWAITED = 2 * TEAM_SLOTS + OFFICIAL_COUNT;

// Whom a state waits on.
enum StallAwaited : uint16_t {
    AWAIT_READY_MEN = 1 << 0,     // the men its readiness counts (men_in_place_for_state)
    AWAIT_TAKER = 1 << 1,         // the set kick's taker
    AWAIT_ON_MARK = 1 << 2,       // the man on the mark
    AWAIT_FIELD_UMPIRE = 1 << 3,  // the field umpire
    AWAIT_THROWER = 1 << 4,       // the boundary umpire who throws the ball in
    AWAIT_BALL_RETURNER = 1 << 5, // an umpire bringing the ball back for a kick-out
    AWAIT_CAPTAINS = 1 << 6,      // both captains
    AWAIT_VICE_CAPTAINS = 1 << 7, // both vice-captains
    AWAIT_BENCH_MEN = 1 << 8,     // men going off to the bench or on from it
};

// What a man is waited on for, each as the guard finishes it.
enum Need : uint8_t {
    NEED_EVENTS = 1 << 0,  // his animation's end: a signal, a toss, a turn, a kick
    NEED_BALL = 1 << 1,    // sent for the ball, to take it
    NEED_HOLD = 1 << 2,    // the ball in his hands, which the state's tick asks
    NEED_PLACE = 1 << 3,   // to stand at his place, as a restart counts it
    NEED_ARRIVED = 1 << 4, // to have arrived: his walk's own end, a stand short of it not counting
    NEED_FACING = 1 << 5,  // to face the way he wants
    NEED_SQUARE = 1 << 6,  // a kick-out's taker in his goal square, not stopped short of it
};
constexpr int NEED_KINDS = 7;
// A man on his way to his place may be in a turn on the way.
constexpr uint8_t TO_PLACE = NEED_EVENTS | NEED_PLACE;

// One thing a state waits on: whom, what for, and when (null: always).
struct StateWait {
    uint8_t states[8]; // the states (a 0 ends the list)
    uint16_t who;      // a StallAwaited
    uint8_t needs;     // Needs
    bool (*when)();
};

const MatchGlobals& M() { return match_globals; }

// Back from a fight in the state it broke into, a throw-in waits for its men
// to stand again as well.
bool back_from_fight() { return M().previous_match_state == FIGHT && M().match_state == M().return_match_state; }
// A quarter's first bounce after its siren waits for the men (the match's
// first does not); one after a goal only for the umpire.
bool bounce_after_siren() { return M().siren_pending && !(M().flow_flags & QUARTER_1); }

// What each state the guard watches waits on, as its tick checks it before it
// moves on: finishing all of a state's rows makes its tick go on, though
// what was finished may show the next thing it waits on (each a row here).
// A state not here waits on the ball's flight (a bounce, a kick, a throw, a
// score), on a fight's own limits, on the breaks' countdowns, or on a choice
// that the computer makes at once or a person makes: the guard leaves it
// alone.
constexpr StateWait state_waits[] = {
    // The line-up: the men on the ground at their places.
    {{PRE_MATCH}, AWAIT_READY_MEN, TO_PLACE, nullptr},
    // The captains walk to each other, step up, shake hands and step back,
    // each step once both have arrived and their animations ended.
    {{CAPTAINS_MEET}, AWAIT_CAPTAINS, NEED_EVENTS | NEED_ARRIVED, nullptr},
    // He faces the captains and tosses: its events decide the toss.
    {{COIN_TOSS_WAIT}, AWAIT_FIELD_UMPIRE, NEED_EVENTS | NEED_FACING, nullptr},
    // The winner's call ended, both captains and vice-captains back at their
    // places.
    {{AFTER_TOSS}, AWAIT_CAPTAINS, TO_PLACE, nullptr},
    {{AFTER_TOSS}, AWAIT_VICE_CAPTAINS, TO_PLACE, nullptr},
    // He walks to the ball, faces his way, takes it, steps back with it and
    // stands.
    {{CENTRE_BOUNCE_SETUP}, AWAIT_FIELD_UMPIRE, NEED_EVENTS | NEED_HOLD | NEED_PLACE | NEED_FACING, nullptr},
    {{CENTRE_BOUNCE_SETUP}, AWAIT_READY_MEN, TO_PLACE, bounce_after_siren},
    // The key men at their places, his start signal ended, and the men
    // going off arrived at the bench, facing the ground: the interchanges
    // count a man stopped short of his spot there as still on his way.
    {{BOUNCE_SIREN}, AWAIT_READY_MEN, TO_PLACE, nullptr},
    {{BOUNCE_SIREN}, AWAIT_FIELD_UMPIRE, NEED_EVENTS, nullptr},
    {{BOUNCE_SIREN}, AWAIT_BENCH_MEN, NEED_ARRIVED | NEED_FACING, nullptr},
    // His end-of-quarter signal.
    {{END_OF_PERIOD}, AWAIT_FIELD_UMPIRE, NEED_EVENTS, nullptr},
    // The taker at his stand, the men at their places.
    {{SET_KICK_START}, AWAIT_TAKER, TO_PLACE, nullptr},
    {{SET_KICK_START}, AWAIT_READY_MEN, TO_PLACE, nullptr},
    // The marking man at his stand, his leap or kick ended.
    {{MARK}, AWAIT_TAKER, TO_PLACE, nullptr},
    // A free kick's taker with the ball at his stand, fetching it first
    // when it lies loose; the man on the mark on it.
    {{FREE_KICK}, AWAIT_TAKER, TO_PLACE | NEED_BALL | NEED_HOLD, nullptr},
    {{FREE_KICK}, AWAIT_ON_MARK, TO_PLACE, nullptr},
    // The set kick leaves its taker's hands: back at his run-up's spot, he
    // turns to his aim and kicks.
    {{KICK_PENDING, MARK_KICK_PENDING, ADVANTAGE}, AWAIT_TAKER, TO_PLACE | NEED_HOLD | NEED_FACING, nullptr},
    // The ball-up men at their places.
    {{BALL_UP_SETUP, BALL_UP_READY, BALL_UP}, AWAIT_READY_MEN, TO_PLACE, nullptr},
    // He has the ball and faces his way.
    {{BALL_UP_READY}, AWAIT_FIELD_UMPIRE, NEED_EVENTS | NEED_HOLD | NEED_FACING, nullptr},
    // The boundary umpire signals (facing the field umpire), fetches the
    // ball and carries it to the line.
    {{OUT_OF_BOUNDS}, AWAIT_THROWER, NEED_EVENTS | NEED_FACING | NEED_HOLD | NEED_PLACE, nullptr},
    {{OUT_OF_BOUNDS}, AWAIT_READY_MEN, TO_PLACE, back_from_fight},
    // He turns his back to the throw.
    {{THROW_IN_SETUP}, AWAIT_THROWER, NEED_EVENTS | NEED_FACING, nullptr},
    // The kick-out's taker with the ball in the goal square, his turn ended:
    // he fetches it, or an umpire brings it back first and drops it. Stopped
    // short of the square by men standing in his way he counts in place, but
    // the plans wait for him in it.
    {{KICK_OUT_SETUP}, AWAIT_TAKER, TO_PLACE | NEED_BALL | NEED_SQUARE, nullptr},
    {{KICK_OUT_SETUP}, AWAIT_BALL_RETURNER, TO_PLACE | NEED_BALL, nullptr},
    // The plan's key men at their spots.
    {{KICK_OUT_FORMING_PLAN_1, KICK_OUT_FORMING_PLAN_2, KICK_OUT_FORMING_PLAN_3, KICK_OUT_FORMING_PLAN_4,
      KICK_OUT_FORMING_PLAN_5, KICK_OUT_FORMING_PLAN_6, KICK_OUT_FORMING_PLAN_0},
     AWAIT_READY_MEN,
     TO_PLACE,
     nullptr},
    // The kick leaves his foot: turned to his aim, his kick's release.
    {{KICK_OUT_KICKED_PLAN_1, KICK_OUT_KICKED_PLAN_2, KICK_OUT_KICKED_PLAN_3, KICK_OUT_KICKED_PLAN_4,
      KICK_OUT_KICKED_PLAN_5, KICK_OUT_KICKED_PLAN_6, KICK_OUT_KICKED_PLAN_0},
     AWAIT_TAKER,
     NEED_EVENTS | NEED_FACING,
     nullptr},
};

bool waits_in(const StateWait& w, int32_t state)
{
    for (uint8_t s : w.states)
        if (s && s == state)
            return true;
    return false;
}

// Whether the guard watches each state, by its number, from the table.
struct WatchedStates {
    bool watched[LAST_MATCH_STATE + 1];
};
constexpr WatchedStates watched_states = [] {
    WatchedStates by{};
    for (const StateWait& w : state_waits)
        for (uint8_t s : w.states)
            if (s)
                by.watched[s] = true;
    return by;
}();

struct Awaited {
    PlayerSlot* man;
    uint8_t needs; // the Needs not yet met
};

bool holds(const PlayerSlot* man)
{
    return match_globals.ball_holder == man || match_globals.umpire_with_ball == man;
}

bool sent_for_ball(const PlayerSlot* man)
{
    return is_umpire(man) ? man->action == UMP_FETCH : man->action == ACT_GO_FOR_BALL;
}

// A taker who aims his kick has his aim as his target: no place.
bool aims_kick(const PlayerSlot* man)
{
    return !is_umpire(man) && (man->action == ACT_SET_SHOT || man->action == ACT_KICK_FROM_MARK);
}

// Where an umpire's job has him stand, when not at his target: the field
// umpire stepping back from the ball at a centre bounce.
bool job_stand(const PlayerSlot* man, int16_t* x, int16_t* y)
{
    return is_umpire(man) && stepping_back_short(man, x, y);
}

bool at_place(const PlayerSlot* man)
{
    int16_t x, y;
    if (is_umpire(man))
        return man->arrived != 0 && !job_stand(man, &x, &y);
    return in_place(man);
}

uint8_t needs_of(const PlayerSlot* man, uint8_t wanted)
{
    uint8_t n = 0;
    if ((wanted & NEED_EVENTS) && ((man->man_flags & (MAN_BUSY | MAN_KICKING | MAN_HANDBALLING)) || man->turning))
        n |= NEED_EVENTS;
    if ((wanted & NEED_BALL) && sent_for_ball(man) && !holds(man))
        n |= NEED_BALL;
    if ((wanted & NEED_HOLD) && !holds(man))
        n |= NEED_HOLD;
    if ((wanted & NEED_PLACE) && !aims_kick(man) && !at_place(man))
        n |= NEED_PLACE;
    if ((wanted & NEED_ARRIVED) && !man->arrived)
        n |= NEED_ARRIVED;
    if ((wanted & NEED_FACING) && man->facing != static_cast<uint8_t>(man->wanted_facing))
        n |= NEED_FACING;
    if ((wanted & NEED_SQUARE) && !in_goal_square(man))
        n |= NEED_SQUARE;
    return n;
}

// The men the state waits on, each with what he is still waited for.
struct AwaitedList {
    Awaited men[MOST_AWAITED];
    int32_t count = 0;

    void add(PlayerSlot* man, uint8_t wanted)
    {
        if (!man)
            return;
        const uint8_t n = needs_of(man, wanted);
        for (int32_t i = 0; i < count; ++i)
            if (men[i].man == man) {
                men[i].needs |= n;
                return;
            }
        if (n && count < MOST_AWAITED)
            men[count++] = {man, n};
    }

    void add_all(uint16_t who, uint8_t wanted)
    {
        MatchGlobals& m = match_globals;
        switch (who) {
        case AWAIT_READY_MEN: {
            PlayerSlot* ready[MOST_AWAITED];
            const int32_t n = men_awaited_for_state(m.match_state, ready, MOST_AWAITED);
            for (int32_t i = 0; i < n; ++i)
                add(ready[i], wanted);
            return;
        }
        case AWAIT_TAKER: add(m.controlled_man_a, wanted); return;
        case AWAIT_ON_MARK: add(m.controlled_man_b, wanted); return;
        case AWAIT_FIELD_UMPIRE: add(&official_slots[FIELD_UMPIRE], wanted); return;
        case AWAIT_THROWER: add(boundary_umpire_of_throw(), wanted); return;
        case AWAIT_BALL_RETURNER:
            for (PlayerSlot& u : official_slots)
                if (u.official_job == JOB_RETURN_BALL)
                    add(&u, wanted);
            return;
        case AWAIT_CAPTAINS:
            for (TeamRecord& team : team_records)
                add(team.captain, wanted);
            return;
        case AWAIT_VICE_CAPTAINS:
            for (TeamRecord& team : team_records)
                add(team.vice_captain, wanted);
            return;
        case AWAIT_BENCH_MEN:
            for (int i = 0; i < m.active_men_count; ++i)
                if (m.active_men[i]->number >= FIRST_BENCH_SLOT && m.active_men[i]->number < men_in_use())
                    add(m.active_men[i], wanted);
            return;
        default: return;
        }
    }
};

AwaitedList awaited_now(int32_t state)
{
    AwaitedList list;
    for (const StateWait& w : state_waits)
        if (waits_in(w, state) && (!w.when || w.when()))
            list.add_all(w.who, w.needs);
    return list;
}

// A person's press the rules wait on: a prompt he owes that asks for one
// (while his kick-out's men form he is told to wait, and the men are
// waited on), or his own set kick or kick-out kick with the ball in his
// man's hands, which goes as he presses (his mark sets no time on it). A
// free kick's or a kick-out's set-up waits on his men, not on him.
bool person_press_awaited()
{
    const MatchGlobals& m = match_globals;
    if (const uint16_t* owed = owed_prompt(); owed && owed[0] != TEXT_KICK_OUT_FORMING)
        return true;
    const PlayerSlot* taker = m.controlled_man_a;
    if (!taker || !taker->team || !taker->team->human_count || m.ball_holder != taker)
        return false;
    return state_in(m.match_state, {MARK, ADVANTAGE, KICK_PENDING, MARK_KICK_PENDING}) ||
           kick_out_kicked_state(m.match_state);
}

int32_t way_to_go(const Awaited& a)
{
    const PlayerSlot* man = a.man;
    int32_t way = 0;
    if (a.needs & (NEED_PLACE | NEED_ARRIVED)) {
        int16_t x = man->target_x, y = man->target_y;
        job_stand(man, &x, &y);
        way += approx_vector_length(x - man->x, y - man->y);
    }
    if (a.needs & (NEED_BALL | NEED_HOLD))
        way += approx_vector_length(ball_whole_x() - man->x, ball_whole_y() - man->y);
    if (a.needs & NEED_SQUARE)
        way += approx_vector_length(goal_square_x(man) - man->x, man->y);
    return way;
}

// Who holds the ball, the set kick's two men and the umpires' job steps: a
// change of any is progress.
uint32_t wait_key()
{
    const MatchGlobals& m = match_globals;
    uint32_t h = 2166136261u;
    auto mix = [&h](uint64_t v) { h = (h ^ static_cast<uint32_t>(v ^ (v >> 32))) * 16777619u; };
    mix(reinterpret_cast<uintptr_t>(m.ball_holder));
    mix(reinterpret_cast<uintptr_t>(m.umpire_with_ball));
    mix(reinterpret_cast<uintptr_t>(m.controlled_man_a));
    mix(reinterpret_cast<uintptr_t>(m.controlled_man_b));
    for (const PlayerSlot& u : official_slots)
        mix(uint64_t{u.official_job} << 8 | u.job_step);
    return h;
}

// The guard's line on standard error, built up a piece at a time (cut short
// at its room).
struct Said {
    char text[8192] = {};
    size_t length = 0;

    template <class... Args>
    void add(const char* format, Args... args)
    {
        if (length < sizeof text) {
            const int n = std::snprintf(text + length, sizeof text - length, format, args...);
            length = std::min(sizeof text, length + static_cast<size_t>(std::max(n, 0)));
        }
    }
    void put(const char* words) { add("%s", words); }

    void add_man(const PlayerSlot* man)
    {
        static const char* const umpires[OFFICIAL_COUNT] = {"the field umpire", "boundary umpire 1",
                                                            "boundary umpire 2", "goal umpire 1", "goal umpire 2"};
        const auto slot = man - official_slots;
        if (slot >= 0 && slot < OFFICIAL_COUNT)
            put(umpires[slot]);
        else
            add("%s man %d", man->team == &team_records[0] ? "home" : "away", static_cast<int>(man->number));
    }

    // What he was waited on for, or what was done.
    void add_needs(uint8_t needs, bool done)
    {
        static const char* const awaited[NEED_KINDS] = {
            "his animation's end", "to take the ball", "to hold the ball",           "to reach his place",
            "to arrive",           "to face his way",  "to stand in his goal square"};
        static const char* const finished[NEED_KINDS] = {"its events fired", "given the ball",  "given the ball",
                                                         "put in his place", "put in his place", "turned",
                                                         "put in his goal square"};
        const char* separator = "";
        for (int k = 0; k < NEED_KINDS; ++k)
            if (needs & (1 << k)) {
                add("%s%s", separator, (done ? finished : awaited)[k]);
                separator = ", ";
            }
    }
};

void put_in_place(PlayerSlot* man)
{
    int16_t x = man->target_x, y = man->target_y;
    job_stand(man, &x, &y);
    man->x = x;
    man->y = y;
    note_man_moved(man);
    if (is_umpire(man)) {
        clear_man_motion(man);
        man->moving = 0;
        man->arrived = 1;
    } else {
        arrive_at_target(man);
    }
}

// Finishes what the man is waited on for, in the order it comes in play:
// the animation he is in, the ball, his place, his facing. An animation
// whose events leave him busy (one that holds, or follows on) is over too:
// the state's tick asks only that he be free.
void finish(const Awaited& a)
{
    PlayerSlot* man = a.man;
    if (a.needs & NEED_EVENTS) {
        run_out_primary_animation(man);
        man->man_flags &= static_cast<uint16_t>(~(MAN_BUSY | MAN_KICKING | MAN_HANDBALLING));
        man->turning = 0;
    }
    if ((a.needs & (NEED_BALL | NEED_HOLD)) && !holds(man))
        give_ball_to(man);
    if (((a.needs & NEED_PLACE) && !at_place(man)) || ((a.needs & NEED_ARRIVED) && !man->arrived))
        put_in_place(man);
    if ((a.needs & NEED_SQUARE) && !in_goal_square(man)) {
        man->target_x = goal_square_x(man);
        man->target_y = 0;
        put_in_place(man);
    }
    if (a.needs & NEED_FACING)
        man->facing = static_cast<uint8_t>(man->wanted_facing);
}

void act(MatchGlobals::StallWatch& w, const AwaitedList& list, int32_t stalled)
{
    const MatchGlobals& m = match_globals;
    Said said;
    said.add("stall guard: %s at tick %d (clock %d) made no progress for %d s", match_state_name(m.match_state),
             static_cast<int>(m.tick_counter_a), static_cast<int>(m.period_clock), static_cast<int>(stalled / 62));
    ++w.acts;
    ++w.match_acts;
    if (list.count == 0)
        said.put(": none of what it waits on is the guard's to finish");
    for (int32_t i = 0; i < list.count; ++i) {
        const Awaited& a = list.men[i];
        said.put(i ? "; " : ": ");
        said.add_man(a.man);
        said.put(" awaited ");
        said.add_needs(a.needs, false);
        if (const int32_t way = way_to_go(a))
            said.add(" (%d units off)", static_cast<int>(way));
        finish(a);
        said.put(", ");
        said.add_needs(a.needs, true);
    }
    if (w.acts <= STALL_SAID_ACTS)
        std::fprintf(stderr, "%s\n", said.text);
    else if (w.acts == STALL_SAID_ACTS + 1)
        std::fprintf(stderr,
                     "stall guard: %s at tick %d still waits after %d acts; the guard finishes it again each second "
                     "with no progress, saying no more\n",
                     match_state_name(m.match_state), static_cast<int>(m.tick_counter_a), STALL_SAID_ACTS);
}

} // namespace

void guard_stalled_stoppage()
{
    MatchGlobals& m = match_globals;
    MatchGlobals::StallWatch& w = m.stall_watch;
    if (m.match_state > LAST_MATCH_STATE || !watched_states.watched[m.match_state]) {
        w.state = 0;
        return;
    }
    // A wait of two minutes is seen as well every eighth tick, at an eighth
    // of the cost to every tick of a stoppage.
    if (m.tick_counter_a & 7)
        return;
    if (person_press_awaited()) {
        w.state = 0;
        return;
    }
    const AwaitedList list = awaited_now(m.match_state);
    const uint32_t key = wait_key();
    int32_t way = 0;
    for (int32_t i = 0; i < list.count; ++i)
        way += way_to_go(list.men[i]);
    const int32_t now = m.tick_counter_a;
    if (w.state != m.match_state) {
        w = {m.match_state, key, list.count, way, now, 0, w.match_acts};
        return;
    }
    if (key != w.key) {
        w.key = key;
        w.fewest_left = list.count;
        w.least_way = way;
        w.since = now;
        return;
    }
    if (list.count < w.fewest_left || way + MADE_WAY < w.least_way) {
        w.fewest_left = std::min(w.fewest_left, list.count);
        w.least_way = std::min(w.least_way, way);
        w.since = now;
        return;
    }
    const int32_t stalled = now - w.since;
    if (stalled < (w.acts ? STALL_AGAIN_TICKS : STALL_TICKS))
        return;
    act(w, list, stalled);
    w.since = now;
}
