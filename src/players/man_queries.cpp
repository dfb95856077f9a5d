#include "players/man_queries.h"

#include "match/formation.h"
#include "match/game_maths.h"
#include "model/anim_table.h"
#include "players/locomotion.h"
#include "players/movement.h"
#include "players/team_ai.h"
#include "model/skeleton.h"
#include "match/ball.h"
#include "match/ball_contacts.h"
#include "match/proposals.h"
#include "players/contact_tables.h"
#include "match/match_flow.h"
#include "match/match_setup.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

bool between(uint32_t a, uint32_t lo, uint32_t hi) { return a >= lo && a <= hi; }

constexpr uint32_t jumpspoil_contacts[] = {
    ANIM_PART2_RUNNING_JUMPSPOIL_FORWARDS, ANIM_PART2_RUNNING_JUMPSPOIL_OVERHEAD,
    ANIM_PART2_RUNNING_JUMPSPOIL_LEFT, ANIM_PART2_RUNNING_JUMPSPOIL_RIGHT,
    ANIM_PART2_STANDING_JUMPSPOIL_FORWARDS, ANIM_PART2_STANDING_JUMPSPOIL_OVERHEAD,
    ANIM_PART2_STANDING_JUMPSPOIL_LEFT, ANIM_PART2_STANDING_JUMPSPOIL_RIGHT};

bool is_jumpspoil_part(uint32_t a)
{
    return std::find(std::begin(jumpspoil_contacts), std::end(jumpspoil_contacts), a) != std::end(jumpspoil_contacts);
}

constexpr uint8_t STRIKE_EVENT = '&';
constexpr int32_t NEAR = 169; // search box and contact reach

bool in_play_other(const PlayerSlot* man, const PlayerSlot* other) { return other && other != man; }

// A man off the ground (seated on the bench, or gone off hurt) is not run
// into: the bench men sit 256 apart, too close for a runner put back from
// each to pass between, and one who comes round behind their row, after a
// ball beyond the line, would be walled in there, his set kick waiting on him.
bool on_ground_other(const PlayerSlot* man, const PlayerSlot* other)
{
    return in_play_other(man, other) && !other->busy_flag;
}

} // namespace

namespace {

// The standing animations, a bit each:
// asked of most men several times a tick, one test where the chain of
// compares took a dozen.
constexpr uint64_t standing_bits(uint32_t base)
{
    uint64_t bits = 0;
    for (uint32_t a = base; a < base + 64; ++a)
        if (a == ANIM_STAND || a == ANIM_STAND_WITHBALL || a == ANIM_UMPIRE_STAND ||
            (a >= ANIM_STANDING_TURN_LEFT_90 && a <= ANIM_STANDING_TURN_180) || a == ANIM_FIELD_JUDGE_START_GAME ||
            (a >= ANIM_PLAYER_IDLE_SWAY && a <= ANIM_PLAYER_IDLE_WB_3))
            bits |= uint64_t{1} << (a - base);
    return bits;
}
constexpr uint64_t standing_anims[4] = {standing_bits(0), standing_bits(64), standing_bits(128), standing_bits(192)};

} // namespace

bool is_standing_anim(const PlayerSlot* man)
{
    const uint32_t a = man->primary_animation;
    return a < 256 && (standing_anims[a >> 6] >> (a & 63) & 1);
}

bool is_walking_backwards(const PlayerSlot* man)
{
    const uint32_t a = man->primary_animation;
    return a == ANIM_WALK_BACKWARDS_NB || a == ANIM_WALK_BACKWARDS_WB || a == ANIM_BACKSTEP;
}

bool is_kick_along_ground(const PlayerSlot* man)
{
    return between(man->primary_animation, ANIM_RUN_KICK_ALONG_GROUND, ANIM_STATIC_KICK_ALONG_GROUND);
}
bool is_picking_up(const PlayerSlot* man)
{
    return between(man->primary_animation, ANIM_STANDING_PICKUP, ANIM_RUNNING_PICKUP);
}
bool is_running_slap(const PlayerSlot* man)
{
    return between(man->primary_animation, ANIM_RUNNING_SLAP_LEFT, ANIM_RUNNING_SLAP_FORWARD_LOW);
}

bool is_sidestepping(const PlayerSlot* man)
{
    const uint32_t a = man->primary_animation;
    return a == ANIM_SIDESTEP_LEFT || a == ANIM_SIDESTEP_RIGHT || a == ANIM_QUICKSTEP_LEFT || a == ANIM_QUICKSTEP_RIGHT;
}

bool is_fight_move(const PlayerSlot* man)
{
    return between(man->primary_animation, ANIM_UPPERCUT, ANIM_LOW_PUNCH_NOSTEP);
}
bool is_kicking(const PlayerSlot* man) { return between(man->primary_animation, ANIM_STATIC_KICK, ANIM_KICKSET); }

bool is_jumpspoil_contact(const PlayerSlot* man)
{
    return (man->man_flags & MAN_AIRBORNE) && is_jumpspoil_part(man->primary_animation);
}

bool is_action_57_71(const PlayerSlot* man)
{
    return man->action >= FIRST_LEAP_ACTION && man->action <= LAST_LEAP_ACTION;
}

int32_t strike_frame(int32_t animation)
{
    uint8_t script[256];
    const int n = animation_script(animation, script);
    int i = 0;
    while (i < n && script[i] != STRIKE_EVENT) ++i;
    if (i == n) return animation_length(animation) / 50000; // no strike: its frame count
    while (i + 1 < n && script[i + 1] == STRIKE_EVENT) ++i;
    return i;
}

bool is_hit_by_blow(const PlayerSlot* man)
{
    const PlayerSlot* o = man->fight_opponent;
    if (!o || !is_fight_move(o)) return false;
    const auto a = static_cast<int32_t>(o->primary_animation);
    const int32_t frame = o->primary_position >> 16;
    if (animation_length(a) < 50000) return frame == 0;
    return frame <= strike_frame(a);
}

uint8_t anim_facing_offset(const PlayerSlot* man)
{
    const uint32_t a = man->primary_animation;
    int32_t turn = 0;
    if (animation_data(static_cast<int>(a)))
        turn = anim_turn_at(static_cast<int>(a), man->primary_position >> 16) * 256 / 16384;
    return static_cast<uint8_t>(man->facing + turn);
}

bool check_ball_touch(PlayerSlot* man)
{
    MatchGlobals& m = match_globals;
    if (m.ball_touched) return true;
    if (is_standing_anim(man) && int_abs(man->x - m.ball_spot_x) <= 42 && int_abs(man->y - m.ball_spot_y) <= 42) {
        m.ball_touched = 1;
        return true;
    }
    return false;
}

namespace {

template <typename Accept>
PlayerSlot* nearest_by_length(PlayerSlot* man, Accept accept)
{
    const MatchGlobals& m = match_globals;
    PlayerSlot* best = nullptr;
    int32_t best_d = INT32_MAX;
    for (int i = 0; i < m.active_men_count; ++i) {
        PlayerSlot* o = m.active_men[i];
        if (!in_play_other(man, o) || !accept(o)) continue;
        const int32_t d = vector_length(o->x - man->x, o->y - man->y);
        if (d < best_d) {
            best_d = d;
            best = o;
        }
    }
    return best;
}

} // namespace

PlayerSlot* nearest_player(PlayerSlot* man)
{
    PlayerSlot* o = nearest_by_length(man, [](const PlayerSlot*) { return true; });
    return o ? o : man;
}

PlayerSlot* nearest_opponent(PlayerSlot* man)
{
    PlayerSlot* o = nearest_by_length(man, [man](const PlayerSlot* x) { return x->side != man->side; });
    return o ? o : man;
}

namespace {

// The widest box asked of the kept places; a wider one gives every man.
constexpr int32_t BAND_REACH = 4096;

// The men's places kept while a tick runs, by their places in the active
// list: a search's box is tested against every man at once from these two
// small arrays, not man by man from his record.
struct MenBands {
    bool kept = false;
    bool built = false;
    // A list the places cannot follow (an official, or one man twice)
    // gives every man.
    bool whole = false;
    int count = 0;
    uint64_t present = 0; // the places of the list that hold a man
    alignas(16) int16_t at_x[MAX_ACTIVE_MEN];
    alignas(16) int16_t at_y[MAX_ACTIVE_MEN];
    bool checking = false;
    int64_t misses = 0;
    uint32_t queries = 0; // counted in a build with checks, to scan one in eight
    uint32_t forgotten = 0; // times forgotten, so times the list may have changed
};
MenBands men_bands;
static_assert(MAX_ACTIVE_MEN % 16 == 0 && MAX_ACTIVE_MEN <= 64);

// An official's number, never a team man's.
bool is_official_number(const PlayerSlot* man) { return man->number >= TEAM_SLOTS; }

// The man's place in the list the places were kept from; -1 when it does not
// hold him.
int band_place_of(const PlayerSlot* man)
{
    const MenBands& b = men_bands;
    const PlayerSlot* const* list = match_globals.active_men;
    const int i = man->band_place;
    if (i >= 0 && i < b.count && list[i] == man) return i;
    // A record copied or swapped whole (an interchange) carries the place of
    // the man it came from.
    for (int k = 0; k < b.count; ++k)
        if (list[k] == man) return k;
    return -1;
}

uint64_t first_places(int n)
{
    if (n <= 0) return 0;
    return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
}

void build_men_bands()
{
    MenBands& b = men_bands;
    const MatchGlobals& m = match_globals;
    b.count = std::clamp<int>(m.active_men_count, 0, MAX_ACTIVE_MEN);
    b.whole = false;
    b.built = true;
    b.present = 0;
    for (int i = 0; i < b.count; ++i) {
        PlayerSlot* o = m.active_men[i];
        if (!o) continue; // never visited
        // Each man notes his place on his record. An official (whose moves
        // are not noted) or one man twice leaves a list the places cannot
        // follow; a place noted before this one that still holds him is the
        // same man twice.
        const int before = o->band_place;
        if (is_official_number(o) || (before >= 0 && before < i && m.active_men[before] == o)) {
            b.whole = true;
            return;
        }
        o->band_place = static_cast<int8_t>(i);
        b.at_x[i] = o->x;
        b.at_y[i] = o->y;
        b.present |= uint64_t{1} << i;
    }
}

// The places whose kept point lies within the box from (x0, y0), span wide
// on each axis, counted round the 16-bit ring: every man inside the box, and
// beside them only a man a whole ring away (the searches test the box
// again).
uint64_t places_in_box(const MenBands& b, uint16_t x0, uint16_t y0, uint16_t span)
{
    uint64_t in = 0;
#ifdef __SSE2__
    const __m128i lx = _mm_set1_epi16(static_cast<int16_t>(x0)), ly = _mm_set1_epi16(static_cast<int16_t>(y0));
    const __m128i sp = _mm_set1_epi16(static_cast<int16_t>(span)), zero = _mm_setzero_si128();
    // Inside where (at - low) wrapped to 16 bits is at most the span: the
    // saturating difference from the span is then 0.
    const auto inside = [&](int i) {
        const __m128i dx = _mm_sub_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(b.at_x + i)), lx);
        const __m128i dy = _mm_sub_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(b.at_y + i)), ly);
        return _mm_and_si128(_mm_cmpeq_epi16(_mm_subs_epu16(dx, sp), zero),
                             _mm_cmpeq_epi16(_mm_subs_epu16(dy, sp), zero));
    };
    for (int i = 0; i < MAX_ACTIVE_MEN; i += 16) {
        const auto bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(inside(i), inside(i + 8))));
        in |= static_cast<uint64_t>(bits) << i;
    }
#else
    for (int i = 0; i < MAX_ACTIVE_MEN; ++i)
        if (static_cast<uint16_t>(b.at_x[i] - x0) <= span && static_cast<uint16_t>(b.at_y[i] - y0) <= span)
            in |= uint64_t{1} << i;
#endif
    return in;
}

} // namespace

void keep_men_bands(bool on)
{
    men_bands.kept = on;
    men_bands.built = false;
}

void forget_men_bands()
{
    men_bands.built = false;
    ++men_bands.forgotten;
}

uint32_t men_bands_forgotten() { return men_bands.forgotten; }

void note_man_moved(const PlayerSlot* man)
{
    MenBands& b = men_bands;
    if (!b.built || b.whole) return;
    if (is_official_number(man)) return; // the officials are never in the list
    const int i = band_place_of(man);
    if (i < 0) return;
    b.at_x[i] = man->x;
    b.at_y[i] = man->y;
}

uint64_t men_maybe_within(int32_t x, int32_t y, int32_t r)
{
    MenBands& b = men_bands;
    const MatchGlobals& m = match_globals;
    uint64_t found;
    if (!b.kept) {
        found = first_places(std::min<int>(m.active_men_count, MAX_ACTIVE_MEN));
    } else {
        if (!b.built) build_men_bands();
        if (b.whole || r < 0 || r > BAND_REACH || x != static_cast<int16_t>(x) || y != static_cast<int16_t>(y)) {
            found = first_places(b.count);
        } else {
            found = places_in_box(b, static_cast<uint16_t>(x - r), static_cast<uint16_t>(y - r),
                                  static_cast<uint16_t>(2 * r)) &
                    b.present;
        }
    }
#ifdef NDEBUG
    if (b.checking)
#else
    // A build with checks scans one query in eight (every one while a test
    // counts): a man a move left out stays out of his band until his next
    // noted move, so the queries that miss him recur and one in eight finds
    // them, for an eighth of the scan's time in every match the tests play.
    if (b.checking || (++b.queries & 7) == 0)
#endif
        for (int i = 0; i < m.active_men_count; ++i) {
            const PlayerSlot* o = m.active_men[i];
            if (!o || int_abs(o->x - x) > r || int_abs(o->y - y) > r || (i < 64 && (found >> i & 1))) continue;
            ++b.misses;
            // A build with checks stops at the first man a move left out,
            // unless a test is counting them.
            if (!b.checking) {
                std::fprintf(stderr, "men's bands: %s %d moved without a note\n", o->team == &team_records[0] ? "home" : "away",
                             static_cast<int>(o->number));
                std::abort();
            }
        }
    return found;
}

void check_men_bands(bool on)
{
    men_bands.checking = on;
    men_bands.misses = 0;
}

int64_t men_bands_misses() { return men_bands.misses; }

PlayerSlot* nearest_player_ahead(PlayerSlot* man, int32_t* side)
{
    const MatchGlobals& m = match_globals;
    PlayerSlot* best = nullptr;
    int32_t best_d = INT32_MAX;
    int32_t s = 0;
    const int32_t mx = man->x, my = man->y;
    // The men the kept places give round him, in the first half of the list.
    uint64_t nearby = men_maybe_within(mx, my, NEAR) & first_places(m.active_men_count / 2);
    for (; nearby; nearby &= nearby - 1) {
        PlayerSlot* o = m.active_men[std::countr_zero(nearby)];
        if (!o) continue;
        // The kept places may give a man a whole 16-bit ring away: each side
        // is one unsigned compare, and only a man inside it is asked whether
        // he is the man or off the ground.
        const int32_t dx = o->x - mx, dy = o->y - my;
        if (static_cast<uint32_t>(dx + NEAR) > 2 * NEAR || static_cast<uint32_t>(dy + NEAR) > 2 * NEAR) continue;
        if (!on_ground_other(man, o)) continue;
        // His facing less the way to the man, as the search behind takes it:
        // the side then turns a bump round the man on the side he stands, off
        // the runner's line. Taken the other way round, each bump pushed him
        // back across the line, into the runner again.
        const int32_t diff = angle_diff(man->facing, vector_angle(dx, dy));
        if (int_abs(diff) > 63) continue;
        const int32_t d = approx_vector_length(dx, dy);
        if (d >= best_d) continue;
        best_d = d;
        best = o;
        if (int_abs(fixed_sin(static_cast<uint8_t>(diff), d)) < 256) s = diff >= 0 ? -1 : 1;
    }
    if (side) *side = s;
    return best;
}

PlayerSlot* nearest_player_behind(PlayerSlot* man)
{
    const bool high = man->z >= 85;
    return nearest_by_length(man, [man, high](const PlayerSlot* o) {
        if (!on_ground_other(man, o)) return false;
        const int32_t dx = o->x - man->x, dy = o->y - man->y;
        if (int_abs(dx) > NEAR || int_abs(dy) > NEAR) return false;
        if (high && o->z < 85) return false;
        return int_abs(angle_diff(man->facing + 128, vector_angle(dx, dy))) < 64;
    });
}

namespace {

constexpr int32_t SQUARE = 6144;
constexpr int32_t SPOT_STEP = 384;
constexpr int32_t CORNER = 5888;

bool spot_taken(const PlayerSlot* man, int32_t x, int32_t y)
{
    const MatchGlobals& m = match_globals;
    for (int i = 0; i < m.active_men_count; ++i) {
        const PlayerSlot* o = m.active_men[i];
        if (o != man && int_abs(o->target_x - x) <= 191 && int_abs(o->target_y - y) <= 191) return true;
    }
    return false;
}

// One step round the square's edge.
void next_edge_spot(int32_t& x, int32_t& y)
{
    if (int_abs(x) > CORNER && int_abs(y) > CORNER) {
        if (x < 0 && y > 0) x += SPOT_STEP;
        else if (x > 0 && y > 0) y -= SPOT_STEP;
        else if (x > 0 && y < 0) x -= SPOT_STEP;
        else y += SPOT_STEP;
    } else if (int_abs(y) == SQUARE) {
        x += y >= 0 ? SPOT_STEP : -SPOT_STEP;
    } else {
        y += x >= 0 ? -SPOT_STEP : SPOT_STEP;
    }
}

} // namespace

void run_to_free_boundary_spot(PlayerSlot* man)
{
    const TeamRecord* team = man->team;
    if (!team || !team->formation_spots || man->number >= TEAM_SLOTS) return;
    const FormationSpot& home = team->formation_spots->spot[man->number];
    const int32_t x = home.x, y = home.y;
    if (int_abs(x) >= SQUARE || int_abs(y) >= SQUARE) {
        run_to_table_spot(man, team->formation_spots->spot);
        return;
    }
    int32_t sx, sy;
    if (int_abs(y) > int_abs(x)) {
        sx = x / SPOT_STEP * SPOT_STEP;
        sy = y < 0 ? -SQUARE : SQUARE;
    } else {
        sy = y / SPOT_STEP * SPOT_STEP;
        sx = x < 0 ? -SQUARE : SQUARE;
    }
    // The edge holds 128 spots; a full edge leaves the last one tried.
    for (int n = 0; n < 128 && spot_taken(man, sx, sy); ++n) next_edge_spot(sx, sy);
    post_man_message(man, ACT_MOVE_TO_POINT, nullptr, man->facing, clamp16(sx), clamp16(sy), 255);
}

void push_man(PlayerSlot* man, const PlayerSlot* from, int32_t a, int32_t d)
{
    man->x = clamp16(from->x + fixed_sin(static_cast<uint8_t>(a), d));
    man->y = clamp16(from->y + fixed_cos(static_cast<uint8_t>(a), d));
    note_man_moved(man);
}

namespace {

bool in_ground_class(const PlayerSlot* o) { return is_picking_up(o) || is_running_slap(o) || is_kick_along_ground(o); }

int32_t man_acceleration(const PlayerSlot* man)
{
    return skill_value(man, static_cast<int32_t>(std::clamp<int64_t>(profile_acceleration(man), INT32_MIN, INT32_MAX)),
                       11);
}

// Eases the speed towards the crossing cap by band x acceleration; a
// negative band steps away from it. Never below 0.
void ease_speed(PlayerSlot* man, int32_t band, int32_t accel)
{
    constexpr int64_t cap = 40 * 65536;
    const int64_t step = static_cast<int64_t>(band) * accel;
    int64_t s = man_speed_fixed(man);
    if (s < cap)
        s = std::min(s + step, cap);
    else if (s > cap)
        s = std::max(s - step, cap);
    set_man_speed_fixed(man, static_cast<int32_t>(std::clamp<int64_t>(s, 0, INT32_MAX)));
}

} // namespace

namespace {

// Apart by this much, two men who ran together have parted.
constexpr int32_t PARTED = 768;
// Pushed back off a man standing in his way and come no nearer his target
// for this many ticks (two seconds), a runner is held by him.
constexpr int32_t HELD_BACK = 124;
// A hold lapses after this many ticks (half a second) with no push: a gait
// that carries him out of reach for a tick or a step leaves him held.
constexpr uint32_t HOLD_LAPSE = 31;
// Nearer his target by this much, a runner pushed back has made way.
constexpr int32_t MADE_WAY = BODY_SPACING / 4;

// A runner pushed back off a man standing in his way: the hold's record. It
// counts the ticks since he last came nearer his target, the ticks between
// pushes too (a step of his gait can leave him out of reach for a tick, and
// the push after it is still the same hold), and starts again when he has
// made way, when he stands farther off than when the hold began (sent
// elsewhere, or pushed off by another), or when the hold has lapsed.
void note_held_back(PlayerSlot* man)
{
    const auto now = static_cast<uint32_t>(match_globals.tick_counter_a);
    const int32_t d = std::clamp(approx_vector_length(man->target_x - man->x, man->target_y - man->y), 1, 65535);
    const uint32_t gap = now - man->held_back_last;
    const int32_t nearest = man->held_back_nearest;
    if (!nearest || gap > HOLD_LAPSE || d + MADE_WAY < nearest || d > nearest + BODY_SPACING) {
        man->held_back_ticks = 0;
        man->held_back_nearest = static_cast<uint16_t>(d);
    } else {
        man->held_back_ticks = static_cast<uint16_t>(std::min<uint32_t>(man->held_back_ticks + gap, 65535));
    }
    man->held_back_last = now;
}

// Off the way he runs by no more than this (45 degrees), a man run into
// stands in the runner's way; beyond it he stands at his shoulder.
constexpr int32_t IN_THE_WAY = 32;

bool in_runners_way(const PlayerSlot* man, int32_t to_o)
{
    return int_abs(angle_diff(static_cast<uint8_t>(man->wanted_facing), to_o)) <= IN_THE_WAY;
}

// Whether the push back off o would put the runner against another of the
// men he runs into (the first half of the list): no way round o.
bool no_way_round(const PlayerSlot* man, const PlayerSlot* o, int32_t to_o)
{
    const MatchGlobals& m = match_globals;
    const auto back = static_cast<uint8_t>(to_o + 128);
    const int32_t px = o->x + fixed_sin(back, BODY_SPACING), py = o->y + fixed_cos(back, BODY_SPACING);
    uint64_t nearby = men_maybe_within(px, py, NEAR) & first_places(m.active_men_count / 2);
    for (; nearby; nearby &= nearby - 1) {
        const PlayerSlot* w = m.active_men[std::countr_zero(nearby)];
        if (!w || w == o || !on_ground_other(man, w)) continue;
        const int32_t dx = w->x - px, dy = w->y - py;
        if (int_abs(dx) <= NEAR && int_abs(dy) <= NEAR && approx_vector_length(dx, dy) <= NEAR) return true;
    }
    return false;
}

// An opponent run into in open play holds it against the runner: once each
// time the runner comes onto him, not every tick they stay together.
void run_into_opponent(PlayerSlot* man, PlayerSlot* o)
{
    if (match_globals.match_state != PLAY_ON || !man->team || !o->team || man->team == o->team || man->ran_into == o)
        return;
    man->ran_into = o;
    raise_grudge(o, man, GRUDGE_TACKLE);
}

} // namespace

bool decide_bump(PlayerSlot* man)
{
    if (is_umpire(man) || (man->man_flags2 & MAN2_TACKLED) || (man->man_flags & MAN_OUT_OF_PLAY)) return false;
    if (man->ran_into && approx_vector_length(man->ran_into->x - man->x, man->ran_into->y - man->y) > PARTED)
        man->ran_into = nullptr;
    const bool backwards = is_walking_backwards(man);
    if (!backwards && !is_fight_move(man) && (is_standing_anim(man) || man->speed == 0)) return false;
    int32_t search_side = 0;
    PlayerSlot* o = backwards ? nearest_player_behind(man) : nearest_player_ahead(man, &search_side);
    if (!o) return false;
    const int32_t dx = o->x - man->x, dy = o->y - man->y;
    if (approx_vector_length(dx, dy) > NEAR || ((man->man_flags & MAN_AIRBORNE) && is_jumpspoil_part(man->primary_animation))) {
        man->separation_side = 0;
        return false;
    }
    const int32_t a_man = man_acceleration(man), a_o = man_acceleration(o);
    if (o->action == ACT_SHEPHERD && o->side != man->side && man->speed > 14) set_man_speed_fixed(man, 14 * 65536);
    o->blocked = 1;

    const int32_t to_o = vector_angle(dx, dy);
    int32_t sep = 0;
    if (!is_fight_move(man)) {
        if (search_side == 0) {
            const int32_t to_target = vector_angle(man->target_x - o->x, man->target_y - o->y);
            sep = angle_diff(to_target - to_o - 128, 0) >= 0 ? 3 : -3;
        } else {
            sep = 3 * search_side;
        }
    }
    if (man->separation_side == 0) man->separation_side = static_cast<int16_t>(sep);

    if (backwards) {
        push_man(o, man, to_o, 180);
        man->separation_side = 0;
        return false;
    }
    // A team-mate standing or walking steps aside off the runner's line
    // rather than stop him dead: on a line-up 256 apart a man whose spot lies
    // beyond one, or two men walking the last units head on, could never
    // pass, and the men would never all arrive. He steps off on the side he
    // stands, the way the side word turns a bump: pushed across, he would
    // walk back over the line to his spot into the runner. Not a man the
    // avoidance has already stopped short of his place, at the runner's
    // shoulder: he is passed, the runner pushed round him. Stepped aside, he
    // would be carried back off his point past the runner, and two men bound
    // for places side by side would knock each other off them in turn. Right
    // in the runner's way, or with no way round him but into another man, he
    // steps aside.
    if (o->side == man->side && (!o->avoiding || in_runners_way(man, to_o) || no_way_round(man, o, to_o)) &&
        (is_standing_anim(o) || o->primary_animation == ANIM_WALK) && !holds_ball(o) &&
        o->action != ACT_RECEIVE_HANDBALL && !(man->man_flags & (MAN_BUSY | MAN_OUT_OF_PLAY))) {
        push_man(o, man, to_o + (man->separation_side < 0 ? -32 : 32), 180);
        return false;
    }
    if (in_ground_class(o)) {
        if (in_ground_class(man) && man->ball_distance < o->ball_distance) {
            push_man(o, man, to_o, 180);
            return false;
        }
    } else if (o->action != ACT_RECEIVE_HANDBALL) {
        if (!(man->man_flags & (MAN_BUSY | MAN_OUT_OF_PLAY)) && !is_standing_anim(o)) {
            const int32_t band = 5 - int_abs(angle_diff(man->facing, o->facing)) / 16;
            ease_speed(man, band, a_man);
            ease_speed(o, band, a_o);
            run_into_opponent(man, o);
            const bool both_contest = (man->man_flags & MAN_AIRBORNE) && (o->man_flags & MAN_AIRBORNE);
            if (holds_ball(man) && both_contest) {
                push_man(o, man, to_o, 180);
            } else {
                push_man(man, o, to_o - 128 + man->separation_side, 175);
                if (o->action != ACT_SHEPHERD && !(o->man_flags2 & MAN2_TACKLED))
                    push_man(o, man, to_o + man->separation_side, 180);
            }
            return true;
        }
    } else if (man->action == ACT_RECEIVE_HANDBALL && man->ball_distance < o->ball_distance) {
        push_man(o, man, to_o, 180);
        return false;
    }
    // Pushed straight back off a man who stands in his way, a runner whose
    // target lies all but straight beyond him makes no way round him: each
    // push puts him back on the spot the last one did, for as long as the
    // man stands (a taker sent for a ball lying beyond the man on the mark
    // would wait there for good). Come no nearer his target for two seconds,
    // whatever his gait did between the pushes, he is turned round the man
    // by the side word, as a bump turns two men in motion; not for a target
    // nearer the man than a body's spacing, which going round him would not
    // reach either.
    int32_t back = to_o + 128;
    if (is_standing_anim(o)) {
        note_held_back(man);
        if (held_to_go_round(man, o))
            back += man->separation_side;
    }
    push_man(man, o, back, BODY_SPACING);
    return false;
}

bool held_to_go_round(const PlayerSlot* man, const PlayerSlot* o)
{
    return man->held_back_ticks >= HELD_BACK && !length_below(man->target_x - o->x, man->target_y - o->y, BODY_SPACING);
}
