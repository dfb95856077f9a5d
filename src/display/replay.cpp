// The replay buffer: recording, applying, seeking, playback steps and files.
#include "display/replay.h"
#include "match/match_flow.h"

#include "display/camera_presets.h"
#include "display/commentary.h"
#include "display/replay_screen.h"
#include "match/match_records.h"
#include "model/anim_table.h"
#include "model/paf.h"
#include "platform/fatal_error.h"
#include "players/anim_driver.h"
#include "platform/controllers.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "players/anim_names.h"

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Every frame record lives in one array and every list node in another. A node is either on the
// free list or in the list from head (oldest) to tail (newest), whose length is count; current is
// the playback cursor into that list.
ReplayBuffer replay_buffer;
// Recording counts down all three; step_replay counts down only the second and third.
int32_t replay_countdowns[3];
ReplayPlayback replay_playback;

namespace {

// Writes the low byte first, one byte at a time, so the layout does not depend on the host's byte
// order and an offset need not be aligned.
void put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v)
{
    put16(p, static_cast<uint16_t>(v));
    put16(p + 2, static_cast<uint16_t>(v >> 16));
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The high half is widened before the shift; shifted as a plain int, a set top bit would run into
// the sign.
uint32_t get32(const uint8_t* p) { return get16(p) | static_cast<uint32_t>(get16(p + 2)) << 16; }

// The node must not be in the list already, since both its links are overwritten. The caller sets
// its frame.
void append_node(ReplayNode* node)
{
    ReplayBuffer& b = replay_buffer;
    node->in_use = 1;
    node->next = nullptr;
    node->prev = b.tail;
    if (b.tail)
        b.tail->next = node;
    else
        b.head = node;
    b.tail = node;
    ++b.count;
}

// Only takes the node out of the list. Its frame stays marked in use and current may still point
// at it, so the caller deals with both.
void unlink_node(ReplayNode* node)
{
    ReplayBuffer& b = replay_buffer;
    if (node->prev)
        node->prev->next = node->next;
    else
        b.head = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        b.tail = node->prev;
    node->next = node->prev = nullptr;
    --b.count;
}

// Answers null when the free list is empty. The node's next link still points into the free list
// until append_node overwrites it.
ReplayNode* take_pool_node()
{
    ReplayBuffer& b = replay_buffer;
    ReplayNode* node = b.free_list;
    if (node) b.free_list = node->next;
    return node;
}

// Scans from the first slot for one whose in-use byte is zero, and does not claim it: the caller
// must set RF_IN_USE or the next call finds the same slot.
uint8_t* free_frame_slot()
{
    ReplayBuffer& b = replay_buffer;
    for (uint32_t i = 0; i < b.capacity; ++i) {
        uint8_t* f = b.frames + static_cast<size_t>(i) * REPLAY_FRAME_SIZE;
        if (f[RF_IN_USE] == 0) return f;
    }
    return nullptr;
}

// Overwrites the pool and frame pointers without freeing them, so the caller must first free the
// old arrays or keep a copy of their addresses. With 0 frames both arrays are null and recording
// does nothing.
void build_pool(uint32_t frames)
{
    ReplayBuffer& b = replay_buffer;
    b.pool = frames ? static_cast<ReplayNode*>(alloc_mem(frames * sizeof(ReplayNode), "replay_buffer.replay_node"))
                    : nullptr;
    // Zeroed as it is taken: the frames not yet recorded hold no memory, so
    // the menus do not pay for the match's replay.
    b.frames = frames ? static_cast<uint8_t*>(alloc_zeroed_mem(frames * REPLAY_FRAME_SIZE, "replay_buffer.replay_node"))
                      : nullptr;
    b.free_list = nullptr;
    // Built from the last node back, so that the free list hands out pool[0] first. The test
    // before the decrement lets the unsigned counter stop at 0 without wrapping.
    for (uint32_t i = frames; i-- > 0;) {
        b.pool[i] = ReplayNode{0, nullptr, b.free_list, nullptr};
        b.free_list = &b.pool[i];
    }
    b.count = 0;
    b.head = b.tail = b.current = nullptr;
    b.capacity = frames;
    forget_replay_marks();
}

void count_down(int32_t& v)
{
    if (v > 0) --v;
}

// Finds which table the pointer lies in by comparing addresses. The flag becomes 0 or 1 for a team
// and REPLAY_HOLDER_OFFICIAL for an official; on -1 it is not written, so callers must test the
// index before reading it.
int32_t man_table_index(const PlayerSlot* man, uint8_t* team_flag)
{
    for (int t = 0; t < 2; ++t)
        if (man >= team_records[t].slots && man < team_records[t].slots + TEAM_SLOTS) {
            *team_flag = static_cast<uint8_t>(t);
            return static_cast<int32_t>(man - team_records[t].slots);
        }
    if (man >= official_slots && man < official_slots + OFFICIAL_COUNT) {
        *team_flag = REPLAY_HOLDER_OFFICIAL;
        return static_cast<int32_t>(man - official_slots);
    }
    return -1;
}

// The primary must be a real animation row, while the secondary may also be 0xFFFF, the mark for
// none.
bool man_entry_valid(const uint8_t* e)
{
    const uint16_t primary = get16(e + 30), secondary = get16(e + 28);
    if (primary >= ANIM_ROW_COUNT) return false;
    return secondary == 0xFFFF || secondary < ANIM_ROW_COUNT;
}

} // namespace

uint32_t frame_tick(const uint8_t* frame) { return get32(frame + RF_TICK); }

// Clears the capacity too, so record_replay_frame and load_replay_file do nothing until
// new_replay_node sizes the buffer again. reset_replay, by contrast, keeps the capacity.
void free_replay_node()
{
    ReplayBuffer& b = replay_buffer;
    if (b.pool) free_mem(b.pool);
    if (b.frames) free_mem(b.frames);
    b = ReplayBuffer{};
}

// Sizes the buffer by a byte budget. A first call just builds it; a later one carries over the
// newest frames that fit, in order.
void new_replay_node(uint32_t bytes)
{
    // Each frame is charged together with its node, and a remainder too small for another pair is
    // left out: a budget of ten and a half pairs gives 10 frames.
    const uint32_t f = bytes / (REPLAY_FRAME_SIZE + REPLAY_NODE_SIZE);
    ReplayBuffer& b = replay_buffer;
    if (!b.pool && !b.frames) {
        build_pool(f);
        return;
    }
    // Keeps the old arrays and list reachable while build_pool replaces the pointers; they are
    // freed only after the copy below.
    ReplayBuffer old = b;
    build_pool(f);
    ReplayNode* n = old.head;
    // Drops the oldest frames when the new buffer is smaller: with 500 recorded and room for 300,
    // the walk passes 200 nodes and the newest 300 are kept.
    for (uint32_t skip = old.count > f ? old.count - f : 0; skip > 0 && n; --skip) n = n->next;
    uint32_t slot = 0;
    for (; n && slot < f; n = n->next, ++slot) {
        uint8_t* to = b.frames + static_cast<size_t>(slot) * REPLAY_FRAME_SIZE;
        // The copy includes the in-use byte, so free_frame_slot sees these slots as taken without
        // further marking.
        std::memcpy(to, n->frame, REPLAY_FRAME_SIZE);
        ReplayNode* node = take_pool_node();
        node->frame = to;
        append_node(node);
    }
    b.recorded_ticks = old.recorded_ticks;
    b.current = b.head;
    if (old.pool) free_mem(old.pool);
    if (old.frames) free_mem(old.frames);
}

// Empties the buffer but keeps its size. Taking fresh zeroed memory also clears every in-use byte.
// Pointers to nodes or frames held elsewhere are dead after this.
void reset_replay()
{
    ReplayBuffer& b = replay_buffer;
    const uint32_t f = b.capacity;
    if (b.pool) free_mem(b.pool);
    if (b.frames) free_mem(b.frames);
    b.pool = nullptr;
    b.frames = nullptr;
    build_pool(f);
    b.recorded_ticks = 0;
}

namespace {

// A position (16.16 frames) that names a frame its animation does not have:
// one after the first whose start lies at or past the animation's end, where
// the animation driver never leaves a man. Without the animation's data
// there is nothing to compare with.
bool beyond_last_frame(const PafAnimation* data, int32_t position)
{
    // Any position inside the first frame passes, whatever the animation's length, and so does a
    // negative one.
    if (!data || position < 0x10000) return false;
    // The mask drops the fraction, so a man part-way through his last frame passes: 0x000C8000
    // (frame 12.5) is judged by 0x000C0000, the start of frame 12.
    return anim_position_time(position & ~0xFFFF) >= paf_length(data);
}

// The file an animation is read from, and where, in brackets after its
// number; nothing for a row without a file.
std::string read_from(uint32_t animation)
{
    const std::string file = animation_file_read(static_cast<int>(animation));
    return file.empty() ? "" : " (" + file + ", " + quoted_path(data_file_on_disk(file.c_str())) + ")";
}

// The recorder met a man in a pose no animation has: an impossible state,
// which ends the game without a box (code 0). The standard error says who,
// and the file the animation was read from (one whose keys end early, or
// that has none, is where to look), and for a place carried over from the
// gait he changed from, that gait's file too: its cycle gave the place.
[[noreturn]] void end_over_impossible_pose(const PlayerSlot& m, const char* channel, uint32_t animation,
                                           int32_t position, const PafAnimation* data, uint32_t phase_from)
{
    std::string text = "capture_men_for_replay: man " + std::to_string(m.number) + "'s " + channel + " animation " +
                       std::to_string(animation) + read_from(animation) + " is at frame " +
                       std::to_string(position >> 16) + ", beyond its last frame (the animation lasts " +
                       std::to_string(paf_length(data)) + " microseconds)";
    // Zero means that no gait gave the place; the secondary channel's caller passes zero.
    if (phase_from)
        text += "; the frame came from the phase of animation " + std::to_string(phase_from) + read_from(phase_from) +
                ", the gait he changed from";
    // Written out before the fatal call, because that call does not return.
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    fatal_error_sub(FATAL_SILENT, static_cast<uint32_t>(position), text.c_str(), 0);
}

} // namespace

void capture_men_for_replay(const PlayerSlot* first, uint8_t* entries, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const PlayerSlot& m = first[i];
        uint8_t* e = entries + i * RF_MAN_SIZE;
        std::memset(e, 0, RF_MAN_SIZE);
        // Places are kept in 16 bits, in the order x, z, y, and apply_men extends the sign again:
        // -5 is stored as 0xFFFB and comes back as -5. A value outside -32768 to 32767 would not
        // survive the trip.
        put16(e + 0, static_cast<uint16_t>(m.x));
        put16(e + 2, static_cast<uint16_t>(m.z));
        put16(e + 4, static_cast<uint16_t>(m.y));
        put16(e + 6, m.facing);
        e[16] = m.animation_flags;
        e[17] = m.secondary_flags;
        // A held pose records no secondary; the primary is always written so
        // that a reused frame never keeps another tick's pose.
        const bool held = (m.animation_flags & 2) != 0;
        e[18] = held ? 1 : 0;
        // The frame check applies only to men whose animation is running; a held pose is recorded
        // at whatever position it has.
        if (!held) {
            if (beyond_last_frame(m.secondary_data, m.secondary_position))
                end_over_impossible_pose(m, "secondary", m.secondary_animation, m.secondary_position, m.secondary_data,
                                         0);
            const PafAnimation* primary = anim_data(m.primary_animation);
            if (beyond_last_frame(primary, m.primary_position))
                end_over_impossible_pose(m, "primary", m.primary_animation, m.primary_position, primary, m.phase_from);
        }
        // The data pointer decides whether there is a secondary, not its number. Without one the
        // number becomes 0xFFFF, which man_entry_valid accepts and apply_men reads as none.
        if (!held && m.secondary_data) {
            put32(e + 20, static_cast<uint32_t>(m.secondary_position));
            put16(e + 28, static_cast<uint16_t>(m.secondary_animation));
        } else {
            put32(e + 20, 0xFFFFFFFFu);
            put16(e + 28, 0xFFFF);
        }
        put32(e + 24, static_cast<uint32_t>(m.primary_position));
        put16(e + 30, static_cast<uint16_t>(m.primary_animation));
    }
}

// Writes everything except the in-use byte, which belongs to the recorder. Only men_in_use entries
// of each team are written; the entries after them keep what the slot held before, which is zero
// in a fresh slot.
void fill_replay_frame(uint8_t* frame, uint32_t tick)
{
    put32(frame + RF_TICK, tick);
    put32(frame + RF_SIZE, REPLAY_FRAME_SIZE);
    const int n = men_in_use();
    capture_men_for_replay(team_records[0].slots, frame + RF_TEAM_A, n);
    capture_men_for_replay(team_records[1].slots, frame + RF_TEAM_B, n);
    capture_men_for_replay(official_slots, frame + RF_OFFICIALS, OFFICIAL_COUNT);
    put32(frame + RF_BALL + 0, static_cast<uint32_t>(ball_state.x));
    put32(frame + RF_BALL + 4, static_cast<uint32_t>(ball_state.z));
    put32(frame + RF_BALL + 8, static_cast<uint32_t>(ball_state.y));
    for (int i = 0; i < 3; ++i) put32(frame + RF_BALL_SPIN + 4 * i, static_cast<uint32_t>(ball_state.spin_angle[i]));
    put32(frame + RF_STATE, match_globals.match_state);
    // A reused frame still holds another tick's indices, so all four are cleared before those that
    // apply are set.
    frame[RF_OFFICIAL] = frame[RF_HOLDER] = frame[RF_HOLDER_TEAM] = frame[RF_CONTROLLED] = REPLAY_NONE;
    if (const PlayerSlot* u = match_globals.umpire_with_ball) {
        uint8_t t;
        const int32_t i = man_table_index(u, &t);
        if (i >= 0 && t == REPLAY_HOLDER_OFFICIAL) frame[RF_OFFICIAL] = static_cast<uint8_t>(i);
    }
    if (const PlayerSlot* h = match_globals.ball_holder) {
        uint8_t t;
        const int32_t i = man_table_index(h, &t);
        if (i >= 0) frame[RF_HOLDER] = static_cast<uint8_t>(i), frame[RF_HOLDER_TEAM] = t;
    }
    if (const PlayerSlot* c = match_globals.selected_man) {
        uint8_t t;
        const int32_t i = man_table_index(c, &t);
        // The low six bits hold the man's place and bit 6 his team: place 5 of team 1 is 5 + 64 =
        // 69.
        if (i >= 0 && t < 2) frame[RF_CONTROLLED] = static_cast<uint8_t>(i | t << 6);
    }
}

void record_replay_frame(uint32_t tick)
{
    ReplayBuffer& b = replay_buffer;
    if (b.capacity == 0 || !b.pool) return;
    ReplayNode* node;
    uint8_t* frame;
    // With the buffer full, the oldest node and its frame are recycled as the newest, so the list
    // keeps its length and no slot search is needed.
    if (b.count >= b.capacity) {
        node = b.head;
        unlink_node(node);
        frame = node->frame;
    } else {
        frame = free_frame_slot();
        node = take_pool_node();
        if (!frame || !node) return;
        // Only a fresh slot needs the mark; a recycled frame still carries it.
        frame[RF_IN_USE] = 1;
    }
    fill_replay_frame(frame, tick);
    node->frame = frame;
    // The cursor follows the newest frame, which also takes it off a node that has just been
    // recycled.
    b.current = node;
    append_node(node);
    ++b.recorded_ticks;
    for (int32_t& c : replay_countdowns) count_down(c);
}

// Guards the table lookups that applying a frame makes. Every team slot is checked, not only the
// men in use; an entry never recorded is all zeros and passes as animation row 0.
bool replay_frame_valid(const uint8_t* frame)
{
    for (int i = 0; i < TEAM_SLOTS; ++i)
        if (!man_entry_valid(frame + RF_TEAM_A + i * RF_MAN_SIZE) ||
            !man_entry_valid(frame + RF_TEAM_B + i * RF_MAN_SIZE))
            return false;
    for (int i = 0; i < OFFICIAL_COUNT; ++i)
        if (!man_entry_valid(frame + RF_OFFICIALS + i * RF_MAN_SIZE)) return false;
    const uint32_t state = get32(frame + RF_STATE);
    if (state < PLAY_ON || state > LAST_MATCH_STATE) return false;
    const uint8_t official = frame[RF_OFFICIAL];
    if (official != REPLAY_NONE && official >= OFFICIAL_COUNT) return false;
    const uint8_t holder = frame[RF_HOLDER], team = frame[RF_HOLDER_TEAM];
    // The team byte counts only when there is a holder, and it decides which table's size limits
    // the index.
    if (holder != REPLAY_NONE) {
        if (team < 2 && holder >= TEAM_SLOTS) return false;
        if (team == REPLAY_HOLDER_OFFICIAL && holder >= OFFICIAL_COUNT) return false;
        if (team > REPLAY_HOLDER_OFFICIAL) return false;
    }
    const uint8_t c = frame[RF_CONTROLLED];
    // Bit 7 must be clear and the low six bits must name a real slot: 69 reads as team 1, place 5.
    if (c != REPLAY_NONE && (c & 0x80 || (c & 0x3F) >= TEAM_SLOTS)) return false;
    return true;
}

namespace {

// The reverse of capture_men_for_replay. It writes over the live men, so their match poses are
// lost once a frame is applied.
void apply_men(PlayerSlot* first, const uint8_t* entries, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        PlayerSlot& m = first[i];
        const uint8_t* e = entries + i * RF_MAN_SIZE;
        m.x = static_cast<int16_t>(get16(e + 0));
        m.z = static_cast<int16_t>(get16(e + 2));
        m.y = static_cast<int16_t>(get16(e + 4));
        // Stored in 16 bits, but only the low 8 are taken back.
        m.facing = static_cast<uint8_t>(get16(e + 6));
        m.animation_flags = e[16];
        m.secondary_flags = e[17];
        const uint16_t secondary = get16(e + 28);
        // A held pose, the none mark and a row out of range all end as no secondary, with the
        // pointer, position and number cleared together.
        if (e[16] & 2 || secondary == 0xFFFF || secondary >= ANIM_ROW_COUNT) {
            m.secondary_data = nullptr;
            m.secondary_position = 0;
            m.secondary_animation = 0xFFFFFFFFu;
        } else {
            m.secondary_data = animation_data(secondary);
            m.secondary_position = static_cast<int32_t>(get32(e + 20));
            m.secondary_animation = secondary;
        }
        const uint16_t primary = get16(e + 30);
        m.primary_position = static_cast<int32_t>(get32(e + 24));
        // An unknown row falls back to the standing animation, so the number stored is one the
        // tables have.
        m.primary_animation = primary < ANIM_ROW_COUNT ? primary : uint16_t{ANIM_STAND};
        // Turning is not recorded; it is worked out from the primary row, which relies on the turn
        // animations being numbered in one unbroken run.
        m.turning = (primary >= ANIM_STANDING_TURN_LEFT_90 && primary <= ANIM_RUNNING_TURN_180) ? 1 : 0;
    }
}

} // namespace

// Puts a recorded tick into the live match state: men, ball, holders and match state. A null frame
// changes nothing, and each index is tested again before use, so an odd value leaves its pointer
// null.
void apply_replay_frame(const uint8_t* frame)
{
    if (!frame) return;
    const int n = men_in_use();
    apply_men(team_records[0].slots, frame + RF_TEAM_A, n);
    apply_men(team_records[1].slots, frame + RF_TEAM_B, n);
    apply_men(official_slots, frame + RF_OFFICIALS, OFFICIAL_COUNT);
    ball_state.x = static_cast<int32_t>(get32(frame + RF_BALL + 0));
    ball_state.z = static_cast<int32_t>(get32(frame + RF_BALL + 4));
    ball_state.y = static_cast<int32_t>(get32(frame + RF_BALL + 8));
    for (int i = 0; i < 3; ++i) ball_state.spin_angle[i] = static_cast<int32_t>(get32(frame + RF_BALL_SPIN + 4 * i));
    MatchGlobals& g = match_globals;
    g.umpire_with_ball = nullptr;
    g.ball_holder = nullptr;
    g.selected_man = nullptr;
    const uint8_t official = frame[RF_OFFICIAL];
    if (official < OFFICIAL_COUNT) g.umpire_with_ball = &official_slots[official];
    const uint8_t holder = frame[RF_HOLDER], team = frame[RF_HOLDER_TEAM];
    if (holder != REPLAY_NONE) {
        if (team < 2 && holder < TEAM_SLOTS) g.ball_holder = &team_records[team].slots[holder];
        if (team == REPLAY_HOLDER_OFFICIAL && holder < OFFICIAL_COUNT) g.ball_holder = &official_slots[holder];
    }
    const uint8_t c = frame[RF_CONTROLLED];
    if (c != REPLAY_NONE && (c & 0x3F) < TEAM_SLOTS) g.selected_man = &team_records[(c >> 6) & 1].slots[c & 0x3F];
    const uint32_t state = get32(frame + RF_STATE);
    // Copied on every frame, even when the state is the same, so the two differ only on the frame
    // where the state changes.
    g.previous_match_state = g.match_state;
    if (state >= PLAY_ON && state <= LAST_MATCH_STATE) g.match_state = static_cast<uint8_t>(state);
}

void apply_current_replay_frame()
{
    if (replay_buffer.current) apply_replay_frame(replay_buffer.current->frame);
}

void replay_first_node() { replay_buffer.current = replay_buffer.head; }
void replay_last_node() { replay_buffer.current = replay_buffer.tail; }

// Measured in ticks from the oldest frame kept, not in frames; 0 for an empty buffer or no cursor.
uint32_t replay_position()
{
    const ReplayBuffer& b = replay_buffer;
    if (!b.current || !b.head) return 0;
    return frame_tick(b.current->frame) - frame_tick(b.head->frame);
}

// Finds the first frame at least `ticks` away from the cursor, or the last one in that direction,
// and answers the signed distance covered. From tick 100 with frames at 103 and 106, a seek of 4
// reaches 106 and answers 6. The cursor itself does not move, and `out` is left alone when there
// is no cursor.
int32_t replay_seek(int32_t ticks, ReplayNode** out)
{
    ReplayNode* n = replay_buffer.current;
    if (!replay_buffer.pool || !n) return 0;
    // Widened first because the lowest 32-bit value has no positive counterpart in 32 bits.
    const int64_t want = std::llabs(static_cast<int64_t>(ticks));
    const uint32_t start = frame_tick(n->frame);
    int64_t diff = 0;
    while (diff < want) {
        ReplayNode* next = ticks > 0 ? n->next : n->prev;
        if (!next) break;
        n = next;
        diff = std::llabs(static_cast<int64_t>(frame_tick(n->frame)) - start);
    }
    if (out) *out = n;
    return static_cast<int32_t>(static_cast<int64_t>(frame_tick(n->frame)) - start);
}

// Compares addresses only and never reads the node asked about, at the cost of a walk through the
// list.
bool replay_node_listed(const ReplayNode* node)
{
    for (const ReplayNode* n = replay_buffer.head; n; n = n->next)
        if (n == node) return true;
    return false;
}

// The node must be in the list. Its frame slot becomes free for recording, and a cursor on it
// becomes null, so the caller must choose a new one before playing on.
void release_replay_node(ReplayNode* node)
{
    ReplayBuffer& b = replay_buffer;
    // Has to come first: the next link is needed to close the gap before it is reused for the free
    // list.
    unlink_node(node);
    node->frame[RF_IN_USE] = 0;
    node->in_use = 0;
    node->frame = nullptr;
    node->next = b.free_list;
    b.free_list = node;
    if (b.current == node) b.current = nullptr;
}

// Moves the playback by `ticks` of elapsed time: the mode sets a rate, the rate adds to an
// accumulator, and whole ticks in it become a seek. Answers `time` advanced by the same number of
// ticks. The frame reached is not applied here; replay_match_tick does that afterwards.
double step_replay(int32_t ticks, double time)
{
    ReplayPlayback& p = replay_playback;
    ReplayBuffer& b = replay_buffer;
    p.countdown_ms -= static_cast<int32_t>(ticks * REPLAY_TICK_MS);
    const double k = ticks;
    // A running mode with no further frame in its direction falls back to mode 0, which adds
    // nothing.
    const bool has_next = b.current && b.current->next;
    const bool has_prev = b.current && b.current->prev;
    auto stop = [&] {
        p.rate = 0;
        p.mode = 0;
    };
    switch (p.mode) {
    case 1: p.rate = has_next ? k : 0; if (!has_next) stop(); break;
    case 2: p.rate = has_prev ? -k : 0; if (!has_prev) stop(); break;
    // A single step forward: clearing the accumulator keeps an old fraction from changing its
    // length, and mode 0 makes the next call a pause. At the newest frame the seek finds nothing
    // further and the cursor stays.
    case 3: p.rate = 1; p.accumulator = 0; p.mode = 0; break;
    case 6: p.rate = has_next ? 3 * k : 0; if (!has_next) stop(); break;
    case 8: p.rate = has_prev ? -3 * k : 0; if (!has_prev) stop(); break;
    // A third of normal speed: one-tick calls add 1/3 each, so the cursor moves on about every
    // third call.
    case 13: p.rate = has_next ? k / 3 : 0; if (!has_next) stop(); break;
    case 14: p.rate = -1; p.accumulator = 0; p.mode = 0; break;
    case 16: p.rate = has_prev ? -k / 3 : 0; if (!has_prev) stop(); break;
    default: p.rate = 0; break; // a pause adds nothing
    }
    p.accumulator += p.rate;
    if (p.accumulator >= 1 || p.accumulator <= -1) {
        // Rounds to the nearest whole tick and carries the difference, so slow play does not
        // drift. Five ticks at a third add 1.67: the seek is 2 and -0.33 is kept. The next call
        // reaches 1.33 and seeks 1, and the third reaches 2 and seeks 2, making 5 in all.
        const double r = std::nearbyint(p.accumulator);
        ReplayNode* reached = nullptr;
        replay_seek(static_cast<int32_t>(r), &reached);
        if (reached) b.current = reached;
        p.accumulator -= r;
    }
    // Runs for every elapsed tick in every mode, so the camera, the phrase clock and the
    // countdowns go on while the picture is paused.
    for (int32_t i = 0; i < ticks; ++i) {
        ++match_tick_record.tick_number;
        advance_phrase_clock(1);
        ++b.recorded_ticks;
        count_down(replay_countdowns[1]);
        count_down(replay_countdowns[2]);
        update_match_camera();
        time += REPLAY_TICK_MS;
    }
    // Once per call, however many ticks it covers.
    count_held_buttons();
    return time;
}

namespace {

// Copies an existing replay whole into the new file. Anything that is not a
// replay (a foreign header, or a length that is not whole frames) is refused:
// frames added to it could never be read back.
bool copy_old_replay(std::FILE* from, HostSave* to)
{
    uint8_t header[REPLAY_HEADER_SIZE];
    if (std::fread(header, 1, sizeof header, from) != sizeof header || get32(header) != REPLAY_FILE_FORMAT)
        return false;
    if (!save_piece(to, header, sizeof header)) return false;
    uint64_t frame_bytes = 0;
    // A piece may end inside a frame, so the length is judged on the total after the last read.
    uint8_t chunk[16 * REPLAY_FRAME_SIZE];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, from)) > 0; frame_bytes += got)
        if (!save_piece(to, chunk, got)) return false;
    // A read of nothing can mean the end or an error, hence the error test. A file with a header
    // and no frames is accepted.
    return !std::ferror(from) && frame_bytes % REPLAY_FRAME_SIZE == 0;
}

} // namespace

// Writes the frames from oldest to newest after a header, or after the old file's contents when
// appending. Answers 0 with nothing recorded or on any failure.
int32_t save_replay_file(const char* path, int32_t append)
{
    const ReplayBuffer& b = replay_buffer;
    if (!b.pool || b.count == 0 || !b.head) return 0;
    // The new file is written beside the old one and renamed over it, so a
    // failed write never costs the old replay; an append copies it first.
    std::FILE* old = append ? open_regular_file(path) : nullptr;
    // Only a missing file lets an append go on as a new file; after any other failure, going on
    // would replace a replay that could not be read.
    if (append && !old && errno != ENOENT) return 0;
    HostSave* f = begin_saving(path);
    bool ok = f != nullptr;
    if (ok && old) {
        ok = copy_old_replay(old, f);
    } else if (ok) {
        // Only a new file gets the current clubs; an append keeps the header it copied, with the
        // clubs of the first save.
        uint8_t header[REPLAY_HEADER_SIZE];
        put32(header, REPLAY_FILE_FORMAT);
        put32(header + 4, static_cast<uint32_t>(static_cast<int32_t>(game_settings.home_team)));
        put32(header + 8, static_cast<uint32_t>(static_cast<int32_t>(game_settings.away_team)));
        ok = save_piece(f, header, sizeof header);
    }
    if (old) std::fclose(old);
    for (const ReplayNode* n = b.head; ok && n; n = n->next)
        ok = save_piece(f, n->frame, REPLAY_FRAME_SIZE);
    // Reached whether the writing worked or not, since it is what completes or gives up the save.
    ok = finish_saving(f, ok);
    return ok ? 1 : 0;
}

int32_t load_replay_file(const char* path)
{
    // Never waits: a FIFO chosen in the browser is refused at once.
    std::string why;
    std::FILE* f = open_regular_file(path, &why);
    if (!f) {
        // A file that does not exist is not reported; the answer 0 is all the caller gets.
        if (errno != ENOENT && errno != ENOTDIR) report_refused_file("load_replay_file", path, why);
        return 0;
    }
    // Every early exit from here to the last check goes through this or `refuse`, so the file is
    // closed on each of them.
    auto fail = [f] {
        std::fclose(f);
        return 0;
    };
    // A player's own file: refused with its name and why, the game goes on.
    auto refuse = [&](const std::string& why) {
        report_refused_file("load_replay_file", path, why);
        return fail();
    };
    if (std::fseek(f, 0, SEEK_END) != 0) return refuse("the file cannot be read");
    const long size = std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) return refuse("the file cannot be read");
    if (size < static_cast<long>(REPLAY_HEADER_SIZE + REPLAY_FRAME_SIZE))
        return refuse("the file holds " + std::to_string(size) +
                      " bytes, fewer than a header and one frame (" +
                      std::to_string(REPLAY_HEADER_SIZE + REPLAY_FRAME_SIZE) + ")");
    uint8_t header[REPLAY_HEADER_SIZE];
    if (std::fread(header, 1, sizeof header, f) != sizeof header) return refuse("the file cannot be read");
    const uint32_t club_a = get32(header + 4), club_b = get32(header + 8);
    if (get32(header) != REPLAY_FILE_FORMAT)
        return refuse("not a replay: its format word is " + std::to_string(get32(header)) + ", not " +
                      std::to_string(REPLAY_FILE_FORMAT));
    // The numbers are unsigned here, so a negative club written by the saver arrives as a huge
    // value and is refused as well.
    if (club_a >= 16 || club_b >= 16)
        return refuse("clubs " + std::to_string(club_a) + " and " + std::to_string(club_b) +
                      ": a club is numbered 0 to 15");
    // The whole file is read and checked before any of it is used: a refused
    // file leaves the next match's clubs and the replay in memory alone.
    ReplayBuffer& b = replay_buffer;
    // The division ignores an incomplete frame at the end of the file.
    const uint64_t whole = (static_cast<uint64_t>(size) - REPLAY_HEADER_SIZE) / REPLAY_FRAME_SIZE;
    if (b.capacity == 0) return fail();
    uint64_t frames = whole;
    // Keeps the newest frames when the file holds more than the buffer: with 1000 in the file and
    // room for 600, the first 400 are skipped. The message below counts from the start of the
    // file, so a bad sixth frame read is named as frame 405.
    if (whole > b.capacity) {
        const uint64_t skip = (whole - b.capacity) * REPLAY_FRAME_SIZE;
        if (std::fseek(f, static_cast<long>(skip), SEEK_CUR) != 0) return refuse("the file cannot be read");
        frames = b.capacity;
    }
    std::vector<uint8_t> read(static_cast<size_t>(frames) * REPLAY_FRAME_SIZE);
    if (!read.empty() && std::fread(read.data(), 1, read.size(), f) != read.size())
        return refuse("the file cannot be read");
    for (uint64_t i = 0; i < frames; ++i)
        if (!replay_frame_valid(read.data() + i * REPLAY_FRAME_SIZE))
            return refuse("frame " + std::to_string(whole - frames + i) +
                          " holds an animation, match state, official, ball holder or controlled man out of range");
    std::fclose(f);

    game_settings.home_team = static_cast<int8_t>(club_a);
    game_settings.away_team = static_cast<int8_t>(club_b);
    // Leaves at least `frames` free nodes and slots, because `frames` was limited to the capacity;
    // that is why the nodes taken below are not tested for null.
    reset_replay();
    for (uint64_t i = 0; i < frames; ++i) {
        uint8_t* frame = b.frames + i * REPLAY_FRAME_SIZE;
        std::memcpy(frame, read.data() + i * REPLAY_FRAME_SIZE, REPLAY_FRAME_SIZE);
        // The in-use byte and the size come from the file, so both are set afresh; a zero in-use
        // byte would let the recorder overwrite a listed frame.
        frame[RF_IN_USE] = 1;
        put32(frame + RF_SIZE, REPLAY_FRAME_SIZE);
        ReplayNode* node = take_pool_node();
        node->frame = frame;
        append_node(node);
        b.current = node;
    }
    return 1;
}

int32_t replay_match_playback;

void place_camera_at_ball(CameraPreset* c)
{
    // Drops the 16 fraction bits and scales by 25/64: a whole part of 256 becomes 100 units.
    const auto units = [](int32_t v) { return static_cast<int32_t>((v >> 16) * 0.390625); };
    // The axes change places here: the ball's z becomes the camera's y, and the ball's y its z.
    const int32_t x = units(ball_state.x), y = units(ball_state.z), z = units(ball_state.y);
    // Not the camera's position: a camera put on the ball itself sees nothing but grass.
    const std::ptrdiff_t n = c - camera_presets;
    // The preset's number is its distance from the start of the table; a preset that is not in the
    // table only has its point set.
    if (n >= 0 && n < CAMERA_PRESETS) setup_camera_preset(static_cast<int32_t>(n), x, y, z);
    else set_camera_point(c, x, y, z);
}

// Switching off only clears the flag: the men, the ball and the camera view stay as the replay
// left them.
void set_replay_match_playback(int32_t on)
{
    replay_match_playback = on;
    if (!on) return;
    ReplayBuffer& b = replay_buffer;
    b.current = b.head;
    // Clears any fraction and mode left from an earlier playback before normal forward play is
    // chosen.
    replay_playback = ReplayPlayback{};
    replay_playback.mode = 1;
    // Has to come before the cameras are placed, because they are set from the ball's position in
    // this first frame.
    apply_current_replay_frame();
    camera_view = VIEW_REPLAY_ORBIT;
    for (CameraPreset& c : camera_presets) place_camera_at_ball(&c);
    update_match_camera();
}

// Ignores the tick it is given and always moves by one. At the newest frame the mode drops to 0
// but replay_match_playback stays set, so the same frame is applied again on each call until the
// flag is cleared.
void replay_match_tick(uint32_t)
{
    step_replay(1, 0);
    apply_current_replay_frame();
}
