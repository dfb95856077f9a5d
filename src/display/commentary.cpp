// Commentary.
#include "display/commentary.h"
#include "match/match_flow.h"

#include "league/league_data.h"
#include "match/ground.h"
#include "match/match_records.h"
#include "match/rule_queries.h"
#include "platform/crt_rand.h"
#include "platform/fatal_error.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/sound.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// Speaks the match: a call names a phrase group and the men concerned, and commentate plays the
// group's next phrase, joined to a man's or club's name where it needs one, or holds the event
// until the voice is free. load_commentary must run first, for commentate turns away nearly
// everything while loaded is 0. commentary_fill_silence then moves the phrase clock, hands over
// the waiting event and fills long silences. One further event can be parked in pending_commentary
// for flush_pending_commentary. This state holds the clocks, the last things said and the waiting
// event those functions share.
CommentaryState commentary;
// Indexed by phrase group. A slot whose sound is negative is empty, and reset_commentary gives
// even a group with no resident phrase one empty slot, so that slot 0 can be read.
GroupSlots group_slots[PHRASE_GROUP_COUNT];
// Two blocks, one a side. With n men a block is 3 * n takes, three a man, and then ten club
// records; side 1 starts at 3 * n + 10. Changing the men per team moves the whole layout, so the
// names must be loaded again after it.
NameEntry name_entries[NAME_ENTRIES];
// The name_entries index of a man's first take, by side and line-up position, or -1 when his
// number has no spoken name. Takes 1 and 2 follow directly after it.
int32_t line_up_names[2][MAX_LINE_UP];
// Position i here matches slot i of the club's names group, which is why load_group fills the club
// groups in file order and not at random.
int32_t named_players[16][NAMED_PLAYERS];
NameEntry ball_zone_phrases[BALL_ZONE_PHRASES];
// A remark's chosen flag is set when it is picked and keeps it from being picked again until
// service_deferred_remarks has drawn a fresh phrase for its group.
SituationRemark situation_remarks[SITUATION_REMARKS];
// Room for one event: a later set_pending_commentary overwrites an earlier one that was not
// flushed.
CommentaryEvent pending_commentary;

namespace {

// Passed with the samples installed here. Stored low byte first, the number reads as the four
// letters beside it.
constexpr uint32_t PHRASE_TAG = 0x4D4D4F43; // "COMM"
// A club's names file: three takes of each guernsey number 0 to 41, then
// the club's ten records.
constexpr int32_t NUMBER_TAKE_RECORDS = 126;
// 126 + 10 = 136 records; side_names_fault rejects a file with fewer, and load_side_names passes
// over records beyond them.
constexpr int32_t NAME_RECORDS = NUMBER_TAKE_RECORDS + 10;
// 186 ticks are three seconds at 62 a second. Silence counts from the end of a phrase, so the same
// group can speak again three seconds after it finished.
constexpr int32_t REPEAT_SILENCE = 186;
// Ticks of pause kept after a phrase, about a third of a second, before the voice counts as free.
constexpr int32_t PHRASE_TAIL = 20;
// The gap a waiting event leaves after the phrase it waits for.
constexpr int32_t WAITING_GAP = 10;
// Times at 62 ticks a second. A filler breaks about four seconds of silence
// in open play, and six in a fight; situation remarks come at most every 30
// seconds of match clock, and a chosen remark's phrase is refreshed at most
// every 20.
constexpr int32_t FILLER_SILENCE = 249;
constexpr int32_t FIGHT_FILLER_SILENCE = 373;
constexpr int32_t REMARK_INTERVAL = 1860;
constexpr int32_t REMARK_REFRESH_INTERVAL = 1240;
// After a minute of match clock a remark needs no ball to judge it by: with
// neither a holder nor a carrier it is judged as zone 0.
constexpr int32_t REMARK_ANY_ZONE_CLOCK = 3720;
// A possession is remarked on once, when its holder is past this x toward
// the goal he attacks (15 x 256 past the centre).
constexpr int32_t FORWARD_LINE_X = 3841;
// The x the remarks split the ground at: the ball is "wide" of it for side
// 2 beyond it, for side 1 short of it; "own" for side 2 short of it.
constexpr int32_t REMARK_SPLIT_X = 5120;
// The margin classes of the score (score_margin_check as a byte).
constexpr int32_t MARGIN_CLOSE = 0, MARGIN_WIDE = 1, MARGIN_TRAILING = 255;

// The order matters: first_chosen_remark returns the lowest index, so earlier groups are refreshed
// before later ones.
const int32_t remark_groups[SITUATION_REMARKS] = {
    COMMENT_REMARK_DEFENCE_CLOSE,      COMMENT_REMARK_DEFENCE_CLOSE_EARLY, COMMENT_REMARK_ATTACK_WIDE,
    COMMENT_REMARK_ATTACK_WIDE_EARLY,  COMMENT_REMARK_DEFENCE_WIDE_B,      COMMENT_REMARK_MIDFIELD_CLOSE,
    COMMENT_REMARK_MIDFIELD_WIDE,      COMMENT_REMARK_NEVER_CHOSEN,        COMMENT_REMARK_ATTACK_WIDE_B,
    COMMENT_REMARK_ATTACK_CLOSE,       COMMENT_REMARK_ATTACK_CLOSE_EARLY,  COMMENT_REMARK_ATTACK_TRAILING,
    COMMENT_REMARK_DEFENCE_WIDE,       COMMENT_REMARK_DEFENCE_CLOSE_B,     COMMENT_REMARK_DEFENCE_TRAILING,
    COMMENT_REMARK_BOUNCE_WIDE,        COMMENT_REMARK_BOUNCE_CLOSE,        COMMENT_REMARK_BOUNCE_TRAILING,
    COMMENT_REMARK_THROW_IN_WIDE,      COMMENT_REMARK_THROW_IN_TRAILING,   COMMENT_REMARK_ON_TOP,
    COMMENT_REMARK_TRAILING,           COMMENT_REMARK_TRAILING_LAST_QUARTER};

// Gives 0 to n - 1. An n of 0 or less gives 0 without a draw, which keeps the modulo from dividing
// by zero; callers must then check that index 0 exists.
int32_t random_below(int32_t n) { return n > 0 ? crt_rand() % n : 0; }
int32_t random_bit() { return crt_rand() & 1; }
int32_t random16() { return ((crt_rand() << 8) ^ crt_rand()) & 0xFFFF; }

bool club_names_group(int32_t g) { return g >= COMMENT_CLUB_NAMES_FIRST && g <= COMMENT_CLUB_NAMES_LAST; }
bool club_players_group(int32_t g) { return g >= COMMENT_CLUB_PLAYERS_FIRST && g <= COMMENT_CLUB_PLAYERS_LAST; }

// Two separate conditions: sound_on asks whether there is sound at all, switched_on whether the
// commentary setting is on. Loading needs both.
bool sound_on() { return sound_available != 0; }
bool switched_on() { return active_sound_levels.commentary != 0; }
int32_t men_per_team() { return commentary.men_per_team; }
// The first name_entries index of a side's block. With 18 men, side 1 starts at 1 * (3 * 18 + 10)
// = 64; a negative team falls back to 0 so that the sum stays in range.
int32_t team_base(int32_t team) { return team < 0 ? 0 : team * (3 * men_per_team() + 10); }

// The club's number when it lies in 0 to 15, the range of the club tables here, else -1. Callers
// test for a negative result before they index with it.
int32_t club_of(int32_t team)
{
    if (team < 0 || team > 1 || !team_records[team].club) return -1;
    const int32_t c = team_records[team].club->number;
    return c >= 0 && c < 16 ? c : -1;
}

// Null for a team or man out of range, so an event can pass -1 for a man it does not name.
const PlayerSlot* man_of(int32_t team, int32_t man)
{
    if (team < 0 || team > 1 || man < 0 || man >= men_per_team() || man >= TEAM_SLOTS) return nullptr;
    return &team_records[team].slots[man];
}

// Gives the index of the man's first take, not a sound. The entry behind it may still be empty,
// which entry_at finds out.
int32_t name_of(int32_t team, int32_t man)
{
    if (team < 0 || team > 1 || man < 0 || man >= men_per_team() || man >= MAX_LINE_UP) return -1;
    return line_up_names[team][man];
}

std::string sfx_path(const char* base, const char* extension)
{
    return std::string("KOB99_SFX\\") + base + extension;
}

// Reads the sound's length from the first four bytes, low byte first. Fewer bytes than a header
// give 0, so the read stays inside the data.
uint32_t image_bytes(const uint8_t* image, uint32_t size)
{
    return size >= SAMPLE_IMAGE_HEADER ? (image[0] | image[1] << 8 | image[2] << 16 | static_cast<uint32_t>(image[3]) << 24)
                                       : 0;
}

// A phrase's file is there and holds its sound; when it does not, it is said
// once, and the phrase is not heard.
bool phrase_file_usable(const std::string& path)
{
    const char* const lost = "this commentary phrase is not heard";
    if (!data_file_there(path.c_str(), lost)) return false;
    const std::string fault = sample_image_file_fault(path.c_str());
    if (fault.empty()) return true;
    report_unusable_data_file(path.c_str(), fault, lost);
    return false;
}

// A sample file made a sound: the slot and its data's length in bytes. The
// sound itself is read from the file when it is played.
int32_t load_phrase_file(const char* path, uint32_t* length)
{
    // The totals grow only when a sound was made; a negative result goes back to the caller as an
    // empty slot.
    const int32_t sound = load_sample_image_file("load_phrase_file", path, -1, PHRASE_TAG, length);
    if (sound >= 0) {
        ++commentary.samples_loaded;
        commentary.bytes_loaded += *length;
    }
    return sound;
}

// Puts one sample of the group into a slot. The file is checked before the old sound is freed, so
// an unusable file leaves the slot as it was.
void load_into_slot(int32_t group, int32_t slot, int32_t sample)
{
    const PhraseGroup& g = phrase_group(group);
    if (sample < 0 || sample >= g.count) return;
    GroupSlots& gs = group_slots[group];
    if (slot >= static_cast<int32_t>(gs.slots.size())) return;
    const char* name = g.names[sample];
    char base[PHRASE_NAME_SIZE];
    // Copies a fixed number of characters and ends the string itself, so a name that fills its
    // whole field is still terminated.
    std::memcpy(base, name, PHRASE_NAME_SIZE - 1);
    base[PHRASE_NAME_SIZE - 1] = 0;
    const std::string path = sfx_path(base, ".LKA");
    if (!phrase_file_usable(path)) return;
    PhraseSlot& s = gs.slots[slot];
    // The old sound must go back before the slot is overwritten, or its handle would be lost.
    if (s.sound >= 0) free_sample(s.sound);
    s = PhraseSlot{};
    uint32_t length = 0;
    s.sound = load_phrase_file(path.c_str(), &length);
    s.kind = phrase_name_kind(name);
    s.length = length;
    s.index = static_cast<uint32_t>(sample);
    // The largest length is kept because load_commentary sizes the joining buffer from it.
    if (static_cast<int32_t>(length) > commentary.largest_phrase) commentary.largest_phrase = static_cast<int32_t>(length);
}

// Releasing a group's samples empties its slots: a later turn says nothing.
void release_group(int32_t group)
{
    for (PhraseSlot& s : group_slots[group].slots) {
        if (s.sound >= 0) free_sample(s.sound);
        s = PhraseSlot{};
    }
}

// k distinct samples of count, in draw order.
void draw_distinct(int32_t count, int32_t k, int32_t* out)
{
    // A sample already drawn is drawn again until a new one comes. k must not exceed count, or the
    // loop would not end; load_group caps it for that reason.
    for (int32_t i = 0; i < k; ++i) {
        int32_t s;
        bool fresh;
        do {
            s = random_below(count);
            fresh = true;
            for (int32_t j = 0; j < i; ++j) fresh = fresh && out[j] != s;
        } while (!fresh);
        out[i] = s;
    }
}

// Fills a group for this match by one of several rules: club groups in file order, opening and
// comparison groups by ground, time of day or club, and the rest with distinct random samples. The
// flag carries word of a ground's own opening from one call to the next.
void load_group(int32_t group, bool* ground_opening_loaded)
{
    GroupSlots& gs = group_slots[group];
    gs.cursor = 0;
    const int32_t count = phrase_group(group).count;
    const int32_t k = gs.resident;
    const int32_t time = match_globals.time_of_day;
    // Times 0 and 2 choose the groups and samples for lights; the other values choose those for
    // day.
    const bool light = time == 0 || time == 2;
    const int32_t club_a = club_of(0), club_b = club_of(1);
    if (club_names_group(group) || club_players_group(group)) {
        const int32_t club =
            club_players_group(group) ? group - COMMENT_CLUB_PLAYERS_FIRST : group - COMMENT_CLUB_NAMES_FIRST;
        // Only the two clubs playing are loaded. The other clubs' slots stay empty.
        if (club != club_a && club != club_b) return;
        for (int32_t i = 0; i < k; ++i) load_into_slot(group, i, i);
        return;
    }
    if (k <= 0) return;
    if (group == COMMENT_OPENING) {
        int32_t s;
        // Under lights sample 3 or 4, at time 1 samples 5 to 8, otherwise one of the first count -
        // 6. With 9 samples that last case draws from 0 to 2, and with 6 or fewer it takes 0.
        if (light) s = 3 + random_bit();
        else if (time == 1) s = 5 + random_below(4);
        else s = random_below(count - 6 > 0 ? count - 6 : 1);
        load_into_slot(group, 0, s);
        return;
    }
    if (group >= COMMENT_GROUND_4_OPENING && group <= COMMENT_GROUND_1_OPENING_LIGHTS) {
        // By ground (the kick-off variant): by day, under lights.
        static const int32_t pairs[5][2] = {{COMMENT_GROUND_0_OPENING, COMMENT_GROUND_0_OPENING_LIGHTS},
                                            {COMMENT_GROUND_1_OPENING, COMMENT_GROUND_1_OPENING_LIGHTS},
                                            {COMMENT_GROUND_2_OPENING, COMMENT_GROUND_2_OPENING_LIGHTS},
                                            {COMMENT_GROUND_3_OPENING, COMMENT_GROUND_3_OPENING_LIGHTS},
                                            {COMMENT_GROUND_4_OPENING, COMMENT_GROUND_4_OPENING_LIGHTS}};
        const int32_t ground = match_globals.kick_off_variant;
        // A ground without a pair of its own loads nothing here and leaves the flag clear, so a
        // plain opening is used.
        if (ground < 0 || ground > 4) return;
        if (group != (light ? pairs[ground][1] : pairs[ground][0])) return;
        load_into_slot(group, 0, random_below(count));
        *ground_opening_loaded = true;
        return;
    }
    if (group == COMMENT_PLAIN_OPENING || group == COMMENT_PLAIN_OPENING_LIGHTS) {
        // The ground groups must have been visited before this one, or the flag would not yet be
        // set and two openings would be loaded. load_commentary visits the groups in rising
        // number.
        if (*ground_opening_loaded || group != (light ? COMMENT_PLAIN_OPENING_LIGHTS : COMMENT_PLAIN_OPENING)) return;
        load_into_slot(group, 0, random_below(count));
        return;
    }
    if (group == COMMENT_CLUB_COMPARISON_A || group == COMMENT_CLUB_COMPARISON_B) {
        if (club_a < 0 || club_b < 0) return;
        // A takes the club with the larger order value, B the one with the smaller. With 5 for the
        // first club and 9 for the second, A loads the second club and B the first; on equal
        // values both load the second.
        const uint8_t a = match_globals.commentary_order[club_a], b = match_globals.commentary_order[club_b];
        int32_t club = club_a;
        if (group == COMMENT_CLUB_COMPARISON_A && a <= b) club = club_b;
        if (group == COMMENT_CLUB_COMPARISON_B && a >= b) club = club_b;
        // The group holds two samples a club, 16 apart: club 3 has samples 3 and 19.
        load_into_slot(group, 0, club + 16 * random_bit());
        return;
    }
    int32_t draws[64];
    // The smallest of the resident count, the group's samples and the 64 places in draws. Without
    // the middle limit draw_distinct could run out of new samples and loop for ever.
    const int32_t n = k < 64 ? (k < count ? k : count) : 64;
    draw_distinct(count, n, draws);
    for (int32_t i = 0; i < n; ++i) load_into_slot(group, i, draws[i]);
}

// What is wrong with a club's names file of size bytes: a record cut short
// is a file cut short, and a sound larger than a sample can be is spoilt;
// so is a file that ends before its club's records, even at a record's
// end, or one of nothing but empty records (all zeros). Empty when every
// record is whole.
std::string side_names_fault(const uint8_t* data, uint32_t size)
{
    // Walks the file as {length, format, sound} records and stops at the first fault. Since size -
    // at is at least 8 after the first check, the later subtractions cannot wrap below zero.
    uint32_t at = 0;
    int32_t records = 0;
    bool sound = false;
    for (int32_t record = 0; at < size; ++record, ++records) {
        const std::string which = "record " + std::to_string(record) + " at offset " + std::to_string(at);
        if (size - at < 8)
            return "the file ends " + std::to_string(size - at) + " bytes into " + which + "'s 8-byte header";
        const uint32_t length = image_bytes(data + at, size - at);
        // Compared by subtraction because at + 8 + length could overflow. With 40 bytes left the
        // sound may have 32.
        if (length > size - at - 8)
            return which + " has " + std::to_string(length) + " bytes of sound, more than the " +
                   std::to_string(size - at - 8) + " left in the file";
        if (const std::string fault = sample_image_fault(data + at, length + 8); length > 0 && !fault.empty())
            return which + ": " + fault;
        // One record with a sound is enough; single empty records are allowed and merely leave
        // that name unspoken.
        sound = sound || length > 0;
        at += 8 + length;
    }
    if (records < NAME_RECORDS)
        return "the file ends after " + std::to_string(records) + " records, where a club's names file holds " +
               std::to_string(NAME_RECORDS) + " (three takes of each number 0 to 41, then ten of the club)";
    if (!sound) return "none of its " + std::to_string(records) + " records holds a sound";
    return {};
}

// One side's spoken names from its club's TEAMnn.DAT.
void load_side_names(int32_t team, int32_t base)
{
    // Cleared before any early return, so a side whose file is missing or faulty has no names
    // instead of indices from the line-up before.
    for (int32_t& e : line_up_names[team]) e = -1;
    const int32_t club = club_of(team);
    if (club < 0) return;
    char file[32];
    // The file numbers start at 1: club 0 reads TEAM01.DAT.
    std::snprintf(file, sizeof file, "TEAM%02d", club + 1);
    const std::string path = sfx_path(file, ".DAT");
    const char* const lost = "the commentary does not say this club's players' names";
    if (!data_file_there(path.c_str(), lost)) return;
    uint32_t size = get_filelength(path.c_str());
    if (size == 0) {
        report_unusable_data_file(path.c_str(), "the file is empty", lost);
        return;
    }
    uint8_t* data = load_file(path.c_str(), &size);
    // Every record is checked before any is taken: a file cut short or
    // spoilt is said once and no name of the club is spoken, as when it is
    // missing.
    if (const std::string fault = side_names_fault(data, size); !fault.empty()) {
        // Freed before the report, since this path leaves the function.
        free_mem(data);
        report_unusable_data_file(path.c_str(), fault, lost);
        return;
    }
    // Which line-up position wears each number.
    int32_t wearer[42];
    for (int32_t& w : wearer) w = -1;
    for (int32_t i = 0; i < men_per_team() && i < MAX_LINE_UP; ++i) {
        const PlayerSlot& m = team_records[team].slots[i];
        if (!m.person) continue;
        const int32_t number = m.person->bytes[PLAYER_GUERNSEY];
        // A number above 41 has no takes in the file. When two men wear the same number, the first
        // in the line-up keeps it.
        if (number <= 41 && wearer[number] < 0) wearer[number] = i;
    }
    const int32_t n = men_per_team();
    // Men get their places in the order of their numbers in the file, not of the line-up. If the
    // lowest number worn is 3, by position 5, then records 9 to 11 go to base, base + 1 and base +
    // 2, and position 5 gets base.
    int32_t next_man = 0; // takes of men so far, in threes
    uint32_t at = 0;
    for (int32_t record = 0; at < size; ++record) {
        const uint32_t length = image_bytes(data + at, size - at);
        int32_t entry = -1;
        if (record < NUMBER_TAKE_RECORDS) {
            const int32_t number = record / 3, take = record % 3;
            const int32_t man = wearer[number];
            // The limit keeps the takes of men clear of the ten club records that begin at base +
            // 3 * n.
            if (man >= 0 && next_man < n) {
                // Set at take 0 because takes 1 and 2 find their entries from it. The place is
                // used up even when the record is empty.
                if (take == 0) line_up_names[team][man] = base + 3 * next_man;
                entry = line_up_names[team][man] + take;
                if (take == 2) ++next_man;
            }
        } else if (record < NAME_RECORDS) {
            // Record 126 goes to the first entry after the men's takes, record 135 to the tenth.
            entry = base + 3 * n + (record - NUMBER_TAKE_RECORDS);
        }
        if (entry >= 0 && entry < NAME_ENTRIES && length > 0) {
            // {u32 L, u32 format, L bytes} is a sample image of L bytes.
            NameEntry& e = name_entries[entry];
            if (e.sound >= 0) free_sample(e.sound);
            // Installed from its offset within the names file, header included, so the loaded copy
            // of the file can be freed at the end.
            e.sound = install_sample_file(path.c_str(), at, length + SAMPLE_IMAGE_HEADER, -1, PHRASE_TAG);
            e.length = length;
            if (e.sound >= 0) {
                ++commentary.samples_loaded;
                commentary.bytes_loaded += length;
            }
            if (static_cast<int32_t>(length) > commentary.largest_name) commentary.largest_name = static_cast<int32_t>(length);
        }
        // Eight header bytes and the sound. side_names_fault has already shown that these steps
        // stay within the file.
        at += 8 + length;
    }
    free_mem(data);
}

// Frees the sounds of both sides. line_up_names is not touched, so load_side_names has to rewrite
// it before the indices are used again.
void free_names()
{
    for (NameEntry& e : name_entries) {
        if (e.sound >= 0) free_sample(e.sound);
        e = NameEntry{};
    }
}

// Replaces the buffer that joined phrases are decoded into. It builds a silent 16-bit sample image
// at 22050 a second, installs it, and locks and unlocks it once so that a buffer that cannot be
// locked stops the program here.
void make_concat_buffer(uint32_t bytes, const char* lock_text, const char* unlock_text)
{
    if (commentary.concat_sound >= 0) free_sample(commentary.concat_sound);
    if (bytes < 4) bytes = 4;
    // The zeros after the header are silence, and they also clear the header byte not written
    // below.
    std::vector<uint8_t> image(size_t{SAMPLE_IMAGE_HEADER} + bytes, 0);
    image[0] = static_cast<uint8_t>(bytes), image[1] = static_cast<uint8_t>(bytes >> 8);
    image[2] = static_cast<uint8_t>(bytes >> 16), image[3] = static_cast<uint8_t>(bytes >> 24);
    image[4] = 22050 & 0xFF, image[5] = 22050 >> 8, image[6] = SAMPLE_16BIT;
    commentary.concat_sound = install_sample(image.data(), static_cast<uint32_t>(image.size()), -1, PHRASE_TAG);
    commentary.concat_bytes = bytes;
    void* data = nullptr;
    if (lock_sample(commentary.concat_sound, bytes, &data) != 0)
        fatal_error_sub(FATAL_CANT_LOAD_WAV, 0, lock_text, 0);
    if (unlock_sample(commentary.concat_sound, data, bytes) != 0)
        fatal_error_sub(FATAL_CANT_LOAD_WAV, 0, unlock_text, 0);
}

// The sample layer counts volume 0 as full; a commentary volume of 0 is
// silence (the timing still runs).
bool play_phrase_sound(int32_t sound)
{
    const int32_t volume = active_sound_levels.commentary_volume;
    if (sound < 0 || volume <= 0) return false;
    // The volume setting is capped at 127 before it is passed on.
    play_sample(sound, -1, 0, static_cast<uint32_t>(volume > 127 ? 127 : volume), 0, 0);
    return true;
}

// Starts a phrase unless it is the sound last started. The length is set either way, so the timing
// runs as though it had been spoken, as it does at volume 0.
void start_phrase(int32_t sound, uint32_t bytes)
{
    if (sound != commentary.last_sound) {
        play_phrase_sound(sound);
        commentary.last_sound = sound;
    }
    commentary.phrase_length = phrase_ticks(bytes);
}

// Groups whose samples play_slot releases once a phrase of another group has followed them. After
// that they say nothing until they are loaded again.
bool said_once_group(int32_t g)
{
    return (g >= COMMENT_UNDER_WAY && g <= COMMENT_MATCH_OVER) || g == COMMENT_PLAY_PHRASE_67 ||
           g == COMMENT_TOSS_WON ||
           (g >= COMMENT_COLOUR_SAID_ONCE_FIRST && g <= COMMENT_COLOUR_SAID_ONCE_LAST) ||
           (g >= COMMENT_OPENING && g <= COMMENT_GROUND_1_OPENING_LIGHTS) ||
           (g >= COMMENT_PLAIN_OPENING && g <= COMMENT_OPENING_SAID_ONCE_LAST) || g == COMMENT_OPENING_267;
}

// Turns an index into a loaded name, or null when it is out of range or empty; callers then speak
// the phrase without a name.
const NameEntry* entry_at(int32_t e) { return e >= 0 && e < NAME_ENTRIES && name_entries[e].sound >= 0 ? &name_entries[e] : nullptr; }

void join(int32_t first_sound, uint32_t first_bytes, const NameEntry* second)
{
    // Without a second part the phrase goes straight to the sample layer and the joining buffer is
    // not used.
    if (!second) {
        start_phrase(first_sound, first_bytes);
        return;
    }
    play_concatenated_sample(first_sound, first_bytes, second->sound, second->length);
    // The joined sound plays from the buffer, but the phrase's own sound is remembered, so the
    // checks against repeating it still work.
    commentary.last_sound = first_sound;
}

// Speaks one phrase by its kind. Kind 0 stands alone, 1 and 2 are followed by a man's name, 3, 6,
// 7, 9 and 10 by one of the club's ten records, and 8 is preceded by one.
void play_slot(int32_t group, const PhraseSlot& slot, int32_t team, int32_t name)
{
    CommentaryState& c = commentary;
    // The man named last is not named again at once. Returning here leaves the gap and the silence
    // count unchanged.
    if (name >= 0 && name == c.last_name) return;
    const int32_t b = team_base(team), n3 = 3 * men_per_team();
    switch (slot.kind) {
    case 0: {
        // The new phrase starts first and then the samples of the group before it are released.
        // The release is skipped when that group is both waiting and pending, since it is still to
        // be spoken.
        const int32_t before = c.last_group;
        start_phrase(slot.sound, slot.length);
        if (before >= 0 && before != group && said_once_group(before) &&
            !(before == c.waiting_group && before == pending_commentary.group))
            release_group(before);
        break;
    }
    case 1:
    case 2:
        // The kind is also the take: a man at entry 30 is read from 31 for kind 1 and from 32 for
        // kind 2. Take 0 is the one used for a name alone.
        if (slot.sound == c.last_sound) break;
        // A man without a spoken name: the phrase alone.
        join(slot.sound, slot.length, name >= 0 ? entry_at(name + slot.kind) : nullptr);
        if (name >= 0) c.last_name = name;
        break;
    case 3:
    case 6:
    case 7: {
        // The first six club records are two sets of three takes, and random_bit picks the set.
        // Kind 3 reads record 2 or 5, kind 6 record 1 or 4, kind 7 record 0 or 3.
        const int32_t take = slot.kind == 3 ? 2 : (slot.kind == 6 ? 1 : 0);
        join(slot.sound, slot.length, entry_at(b + n3 + 3 * random_bit() + take));
        break;
    }
    case 8: {
        // Here the club's tenth record comes first and the phrase second. The phrase is still what
        // last_sound remembers.
        const NameEntry* lead = entry_at(b + n3 + 9);
        if (lead) {
            play_concatenated_sample(lead->sound, lead->length, slot.sound, slot.length);
            c.last_sound = slot.sound;
        } else {
            start_phrase(slot.sound, slot.length);
        }
        break;
    }
    // Kind 9 picks record 7 or 8 at random and kind 10 takes record 6, which with the cases above
    // accounts for the ten.
    case 9: join(slot.sound, slot.length, entry_at(b + n3 + 7 + random_bit())); break;
    case 10: join(slot.sound, slot.length, entry_at(b + n3 + 6)); break;
    default: return;
    }
    c.gap = PHRASE_TAIL;
    // Counting starts below zero so that silence reaches 0 as the phrase ends. After a phrase of
    // 124 ticks a filler due at 249 comes 373 ticks from its start.
    c.silence = -c.phrase_length;
}

int32_t match_clock() { return match_globals.ticks_played; }

// Folds the score check into three classes: 1 is wide, -1 is trailing, and other results count as
// close.
int32_t margin_class()
{
    const int8_t m = score_margin_check(0);
    return m == 1 ? MARGIN_WIDE : (m == -1 ? MARGIN_TRAILING : MARGIN_CLOSE);
}

const PlayerSlot* holder() { return match_globals.ball_holder; }

// The zone a remark is judged by; false when there is none.
bool remark_zone(int32_t* zone)
{
    // The holder's own place comes first, then the ball's place seen from the side of the man who
    // last held it. Failing both, zone 0 stands in when the margin is not close, after the toss,
    // or late enough on the match clock.
    const PlayerSlot* h = holder();
    if (h) {
        *zone = field_zone(h->x, h->y, h->side);
        return true;
    }
    const PlayerSlot* carrier = match_globals.last_ball_holder;
    if (carrier) {
        *zone = field_zone(ball_whole_x(), ball_whole_y(), carrier->side);
        return true;
    }
    if (margin_class() != 0) {
        *zone = 0;
        return true;
    }
    if (match_globals.match_state == AFTER_TOSS || match_clock() >= REMARK_ANY_ZONE_CLOCK) {
        *zone = 0;
        return true;
    }
    return false;
}

bool remark_allowed()
{
    const int32_t state = match_globals.match_state;
    if (state == PLAY_ON) {
        int32_t zone = 0;
        if (!remark_zone(&zone)) return false;
        return zone != 13 && zone != 0 && zone != 1;
    }
    return remark_state(state) && state != PLAY_ON;
}

// The remark entry of a group when its flag is clear, else null.
SituationRemark* free_remark(int32_t group)
{
    for (SituationRemark& r : situation_remarks)
        if (r.group == group) return r.chosen ? nullptr : &r;
    // A group without an entry looks the same to the caller as one already chosen.
    return nullptr;
}

// Picks between two remarks that suit the same situation. Null means that both are taken, and then
// nothing is said.
SituationRemark* either(int32_t a, int32_t b)
{
    SituationRemark* ra = free_remark(a);
    SituationRemark* rb = free_remark(b);
    // The second when the first is taken; else either at random.
    if (!ra) return rb;
    if (!rb) return ra;
    return random_bit() ? ra : rb;
}

} // namespace

// A byte holds two samples, so 22050 bytes last two seconds, or 124 ticks. The 64-bit product
// keeps lengths above some 34 million bytes from overflowing.
int32_t phrase_ticks(uint32_t bytes) { return static_cast<int32_t>(static_cast<uint64_t>(bytes) * 124 / 22050); }

bool remark_group(int32_t group)
{
    for (int32_t g : remark_groups)
        if (g == group) return true;
    return false;
}

// The match states in which choose_situation_remark may speak, apart from AFTER_TOSS, which it
// handles before asking here.
bool remark_state(int32_t state)
{
    return state == PLAY_ON || state == CENTRE_BOUNCE_SETUP || state == BALL_UP_SETUP || state == BEHIND ||
           state == OUT_OF_BOUNDS || state == FREE_KICK || state == MARK;
}

// Gives the index of the first remark waiting for a fresh phrase, or -1 when none is.
int32_t first_chosen_remark()
{
    for (int32_t i = 0; i < SITUATION_REMARKS; ++i)
        if (situation_remarks[i].chosen) return i;
    return -1;
}

void advance_phrase_clock(int32_t ticks) { commentary.phrase_clock += ticks; }

// Brings the tables and the state back to their start values. Sounds must be freed before the
// slots are assigned anew, since that drops their handles.
void reset_commentary()
{
    // Whatever is still loaded goes back to the sample layer first.
    if (commentary.loaded) free_commentary();
    else if (commentary.concat_sound >= 0) free_sample(commentary.concat_sound);
    for (int32_t g = 0; g < PHRASE_GROUP_COUNT; ++g) {
        GroupSlots& gs = group_slots[g];
        gs.resident = phrase_group_resident(g);
        gs.cursor = 0;
        // At least one slot a group, so code that reads slot 0 needs no size check after a reset.
        gs.slots.assign(static_cast<size_t>(gs.resident > 0 ? gs.resident : 1), PhraseSlot{});
    }
    for (NameEntry& e : name_entries) e = NameEntry{};
    for (NameEntry& e : ball_zone_phrases) e = NameEntry{};
    for (auto& side : line_up_names)
        for (int32_t& e : side) e = -1;
    for (int32_t i = 0; i < SITUATION_REMARKS; ++i) situation_remarks[i] = {remark_groups[i], 0};
    commentary = CommentaryState{};
    commentary.waiting_priority = -1;
    commentary.waiting_group = -1;
    commentary.last_group = -1;
    commentary.last_sound = -1;
    // Outside the index range and also different from -1, which stands for a man without a spoken
    // name.
    commentary.last_name = -100;
    commentary.last_zone = -100;
    commentary.last_remark_state = -1;
    commentary.club_group_said = -1;
    commentary.on_demand_group = -1;
    commentary.concat_sound = -1;
    pending_commentary = CommentaryEvent{};
}

namespace {

// Nothing under way or waiting: the voice starts the stretch of play silent.
void start_speaking_afresh()
{
    CommentaryState& c = commentary;
    c.phrase_clock = c.phrase_length = c.gap = 0;
    c.last_sound = -1;
    c.last_group = -1;
    c.waiting_priority = -1;
    c.last_name = -100;
    // From here commentate accepts events, so this must come after the samples and the joining
    // buffer are ready.
    c.loaded = 1;
    c.muted = 0;
}

} // namespace

// Loads the match's phrases, both sides' names, the ball zone phrases and the joining buffer, and
// then opens the voice. Gives 0, with nothing loaded, when sound or commentary is off.
int32_t load_commentary()
{
    CommentaryState& c = commentary;
    c.loaded = 0;
    if (!sound_on() || !switched_on()) return 0;
    c.largest_phrase = 0;
    for (int32_t club = 0; club < 16; ++club) {
        const PhraseGroup& g = phrase_group(COMMENT_CLUB_NAMES_FIRST + club);
        for (int32_t i = 0; i < NAMED_PLAYERS; ++i) {
            int32_t number = -1;
            if (i < g.count) {
                const char* name = g.names[i];
                // Reads a player's number from the sixth and seventh characters of the sample's
                // name, less one: digits 08 give 7. Names that are too short or lack the digits
                // give -1, which named_player_position cannot match.
                if (std::strlen(name) >= 7 && name[5] >= '0' && name[5] <= '9' && name[6] >= '0' && name[6] <= '9')
                    number = (name[5] - '0') * 10 + (name[6] - '0') - 1;
            }
            named_players[club][i] = number;
        }
    }
    // Must be settled before the names are loaded, since the place of an entry depends on it. A
    // count outside 1 to MAX_LINE_UP is replaced by MAX_LINE_UP.
    c.men_per_team = match_globals.men_per_team > 0 && match_globals.men_per_team <= MAX_LINE_UP
                         ? match_globals.men_per_team
                         : MAX_LINE_UP;
    bool ground_opening = false;
    for (int32_t g = 0; g < PHRASE_GROUP_COUNT; ++g) load_group(g, &ground_opening);
    reload_name_samples();
    for (int32_t z = 0; z < BALL_ZONE_PHRASES; ++z) {
        char base[24];
        // Files count from 1 and zones from 0, so zone 8 speaks P_01_09.
        std::snprintf(base, sizeof base, "P_01_%02d", z + 1);
        const std::string path = sfx_path(base, ".LKA");
        if (!phrase_file_usable(path)) continue;
        NameEntry& e = ball_zone_phrases[z];
        if (e.sound >= 0) free_sample(e.sound);
        e.sound = load_phrase_file(path.c_str(), &e.length);
        if (static_cast<int32_t>(e.length) > c.largest_phrase) c.largest_phrase = static_cast<int32_t>(e.length);
    }
    // Room for the longest phrase and the longest name together. A coded byte becomes two 16-bit
    // samples, hence the factor of 4: 1000 and 500 bytes need 6000.
    make_concat_buffer(static_cast<uint32_t>(c.largest_phrase + c.largest_name) * 4, "load_commentary 1",
                       "load_commentary 2");
    start_speaking_afresh();
    return 1;
}

// Takes the voice up again after a break. When the phrases are still loaded only the names are
// read anew; otherwise everything is freed and loaded from the start.
int32_t resume_commentary()
{
    CommentaryState& c = commentary;
    if (!c.loaded || !sound_on() || !switched_on()) {
        free_commentary();
        return load_commentary();
    }
    // The phrases are the match's own; the men may have changed at the break.
    c.men_per_team = match_globals.men_per_team > 0 && match_globals.men_per_team <= MAX_LINE_UP
                         ? match_globals.men_per_team
                         : MAX_LINE_UP;
    reload_name_samples();
    start_speaking_afresh();
    return 1;
}

void reload_name_samples()
{
    // Both sides are freed first because a changed number of men moves side 1's block. The base
    // passed for side 1 has to agree with team_base.
    free_names();
    load_side_names(0, 0);
    load_side_names(1, 3 * men_per_team() + 10);
}

// Gives back the sounds held here and clears loaded, after which commentate says nothing but the
// sign-off. With sound off or nothing loaded it does nothing.
void free_commentary()
{
    CommentaryState& c = commentary;
    if (!sound_on() || !c.loaded) return;
    for (int32_t g = 0; g < PHRASE_GROUP_COUNT; ++g) release_group(g);
    free_names();
    for (NameEntry& e : ball_zone_phrases) {
        if (e.sound >= 0) free_sample(e.sound);
        e = NameEntry{};
    }
    if (c.concat_sound >= 0) free_sample(c.concat_sound);
    // Without this play_concatenated_sample would write to a freed buffer instead of making a new
    // one.
    c.concat_sound = -1;
    c.concat_bytes = 0;
    c.loaded = 0;
    c.samples_loaded = 0;
    c.bytes_loaded = 0;
}

// Decodes two sounds one after the other into the joining buffer and plays them as one, so no gap
// opens between phrase and name. The caller must record last_sound itself.
void play_concatenated_sample(int32_t first_sound, uint32_t first_bytes, int32_t second_sound, uint32_t second_bytes)
{
    CommentaryState& c = commentary;
    const uint32_t need = (first_bytes + second_bytes) * 4;
    // Names reloaded or phrases loaded since: a bigger buffer first.
    if (c.concat_sound < 0 || need > c.concat_bytes)
        make_concat_buffer(need, " play_concatenated_sample 2", "play_concatenated_sample 3");
    // The buffer may still be sounding from the last joined phrase, and it is about to be
    // overwritten.
    stop_sample(c.concat_sound);
    void* data = nullptr;
    if (lock_sample(c.concat_sound, c.concat_bytes, &data) != 0)
        fatal_error_sub(FATAL_CANT_LOAD_WAV, 0, " play_concatenated_sample 2", 0);
    int16_t* out = static_cast<int16_t*>(data);
    // Clears the whole buffer, since the rest of a longer phrase from before would otherwise be
    // heard after this one.
    std::memset(out, 0, c.concat_bytes);
    uint32_t at = 0;
    for (const auto& [sound, bytes] : {std::pair{first_sound, first_bytes}, std::pair{second_sound, second_bytes}}) {
        decode_sample_sound(sound, bytes, out + at);
        // Counted in 16-bit samples, two for a coded byte: after a first part of 100 bytes the
        // second starts at sample 200.
        at += bytes * 2;
    }
    if (unlock_sample(c.concat_sound, data, c.concat_bytes) != 0)
        fatal_error_sub(FATAL_CANT_LOAD_WAV, 0, "play_concatenated_sample 3", 0);
    const int32_t volume = active_sound_levels.commentary_volume;
    if (volume > 0 && play_sample(c.concat_sound, 0, 0, static_cast<uint32_t>(volume > 127 ? 127 : volume), 0, 0) < 0)
        fatal_error_sub(FATAL_CANT_LOAD_WAV, 0, "play_concatenated_sample 6", 0);
    // Set even at volume 0, so the voice is busy for as long as the phrase would have lasted.
    c.phrase_length = phrase_ticks(first_bytes + second_bytes);
}

// The way in for every event. In turn it loads a streamed phrase, obeys the control groups, queues
// the event if the voice is busy, and otherwise picks and plays a phrase. A priority counts only
// between events competing for the one waiting place.
void commentate(CommentaryGroup group, int32_t team1, int32_t man1, int32_t team2, int32_t man2, int32_t priority)
{
    CommentaryState& c = commentary;
    // The sign-off passes even when the commentary is muted, unloaded or switched off.
    if (group != COMMENT_SIGN_OFF && (!sound_on() || !c.loaded || c.muted || !switched_on())) return;
    // Groups from -4 to -1 are let through, so code that indexes the phrase groups has to come
    // after the negative ones are dealt with or check for them.
    if (group >= PHRASE_GROUP_COUNT || group < -4) return;
    // Names are looked up at once and queued as entry numbers.
    int32_t name1 = name_of(team1, man1), name2 = name_of(team2, man2);
    bool on_demand = false;
    // Streamed groups load one sample now.
    if (group >= 0 && phrase_group_streamed(group)) {
        const PhraseGroup& g = phrase_group(group);
        const int32_t s = random_below(g.count);
        if (group == c.last_group) return;
        char base[PHRASE_NAME_SIZE];
        std::memcpy(base, g.names[s], PHRASE_NAME_SIZE - 1);
        base[PHRASE_NAME_SIZE - 1] = 0;
        const std::string lka = sfx_path(base, ".LKA"), wav = sfx_path(base, ".WAV");
        if (file_exists(lka.c_str())) {
            // The previous on-demand sample goes first.
            if (c.on_demand_group >= 0) {
                // The old group's count goes to 0 before the new one's goes to 1. The order
                // matters when both are the same group, which would otherwise end with no resident
                // sample.
                release_group(c.on_demand_group);
                group_slots[c.on_demand_group].resident = 0;
            }
            group_slots[group].resident = 1;
            if (group_slots[group].slots.empty()) group_slots[group].slots.resize(1);
            load_into_slot(group, 0, s);
            c.on_demand_group = group;
            on_demand = true;
        } else if (file_exists(wav.c_str())) {
            // With no sample file, a sound file is streamed from disk instead. This path returns
            // early, so such a phrase does not wait for the voice.
            if (open_stream_wav(wav.c_str()) == 0) toggle_stream_wav();
            c.last_group = group;
            // Two bytes a sample at 22050 a second: a file of 44100 bytes counts as 62 ticks, one
            // second. That is taken off the silence so that fillers hold back meanwhile.
            const int32_t length = static_cast<int32_t>(static_cast<int64_t>(get_filelength(wav.c_str()) / 2) * 62 / 22050);
            c.silence -= length;
            return;
        } else {
            report_missing_data_file(lka.c_str(), "this commentary phrase is not heard");
            return;
        }
    }
    // Drop the waiting event, or end the delay once it has run.
    if (group == COMMENT_DROP_WAITING) {
        c.waiting_priority = -1;
        return;
    }
    if (group == COMMENT_DELAY_GATE) {
        // Too early: the delay stays requested until phrase_clock, set to 0 by the request, has
        // counted up to it.
        if (c.phrase_clock < c.delay_ticks) return;
        c.delay_requested = 0;
        return;
    }
    // The speaker busy: the event may wait.
    if (c.phrase_clock < c.phrase_length + c.gap) {
        if (group == COMMENT_SAY_WAITING) return;
        // An empty place takes an event of whatever priority. A held one gives way to an equal or
        // higher priority, unless the newcomer is of the group last spoken.
        if (c.waiting_priority < 0 || (priority >= c.waiting_priority && group != c.last_group)) {
            c.waiting_group = group;
            c.waiting_team1 = team1, c.waiting_team2 = team2;
            c.waiting_name1 = name1, c.waiting_name2 = name2;
            c.waiting_priority = priority;
            // One man is kept for the event: the first if he has a spoken name, else the second if
            // he has one, else none.
            c.waiting_man = name1 >= 0 ? man1 : (name2 >= 0 ? man2 : -1);
            // Shortens the pause for the event that waits. After a phrase of 124 ticks the voice
            // is free at 134 instead of 144.
            c.gap = WAITING_GAP;
        }
        return;
    }
    // Say the event that waited, if any.
    if (group == COMMENT_SAY_WAITING) {
        if (c.waiting_priority < 0) return;
        group = static_cast<CommentaryGroup>(c.waiting_group);
        team1 = c.waiting_team1, team2 = c.waiting_team2;
        name1 = c.waiting_name1, name2 = c.waiting_name2;
        // The waiting event kept a single man, so he stands in both places. The branches on named
        // players below then find him whichever they read.
        man1 = man2 = c.waiting_man;
        // Emptied before speaking, so the event is tried once and is gone even if it turns out to
        // have nothing to say.
        c.waiting_priority = -1;
        if (group < -1 || group >= PHRASE_GROUP_COUNT) return;
    }
    // Some groups draw fresh phrases before they speak.
    const bool refreshed = group == COMMENT_FIGHT_FILLER_B || group == COMMENT_REFRESHED_FILLER;
    // Asks for the full tail of 20 ticks, because a waiting event may have cut the gap to 10 and
    // refreshing frees the group's sounds.
    if (refreshed && c.phrase_clock >= c.phrase_length + PHRASE_TAIL) refresh_phrase_group(group);
    if (group == COMMENT_SPECTACULAR_MARK_B) refresh_phrase_group(group);
    // The ball's part of the ground.
    if (group == COMMENT_BALL_POSITION || group == COMMENT_BALL_POSITION_B) {
        if (group == c.last_group) return;
        // After a bounce the ball counts as already placed in zone 8, the centre, so the centre is
        // not announced.
        if (match_globals.previous_match_state == BOUNCE_IN_AIR) c.last_zone = 8;
        const PlayerSlot* h = holder();
        if (!h) return;
        const int32_t zone = field_zone(h->x, h->y, h->side);
        // Nothing is said for the zone last named, for zone 2, or for -1, the value field_zone
        // gives for the part of the ground without a phrase.
        if (zone == c.last_zone || zone == 2 || zone < 0 || zone >= BALL_ZONE_PHRASES) return;
        const NameEntry& e = ball_zone_phrases[zone];
        if (e.sound >= 0 && e.sound != c.last_sound) {
            play_phrase_sound(e.sound);
            c.last_sound = e.sound;
        }
        c.phrase_length = phrase_ticks(e.length);
        c.silence = -c.phrase_length;
        c.phrase_clock = 0;
        c.last_group = group;
        c.last_zone = zone;
        return;
    }
    // A name alone.
    if (group == COMMENT_NAME_ALONE) {
        const NameEntry* e = entry_at(name1);
        if (!e || name1 == c.last_name) return;
        if (e->sound != c.last_sound) {
            play_phrase_sound(e->sound);
            c.last_sound = e->sound;
        }
        c.phrase_length = phrase_ticks(e->length);
        c.gap = PHRASE_TAIL;
        // No group counts as the last one now, so the group spoken before the name may speak again
        // without waiting out the silence.
        c.last_group = -1;
        c.last_name = name1;
        c.silence = -c.phrase_length;
        return;
    }
    // The group's next phrase in turn.
    GroupSlots& gs = group_slots[group];
    if (gs.slots.empty()) return;
    // The turn moves on before it is used: a group of three just loaded speaks slots 1, 2, 0 and
    // so on. It moves even when the repeat check below then stops the phrase.
    if (gs.resident > 1) gs.cursor = static_cast<uint16_t>((gs.cursor + 1) % gs.resident);
    const int32_t index = gs.resident > 1 && gs.cursor < gs.slots.size() ? gs.cursor : 0;
    const PhraseSlot slot = gs.slots[static_cast<size_t>(index)];
    // Not the same group twice without a silence between.
    if (group == c.last_group && c.silence < REPEAT_SILENCE) return;
    // Timing starts here for the branches below, which set the length of what they play.
    c.phrase_clock = 0;
    // A named player's own phrase.
    if (group == COMMENT_GOAL_BY_NAMED_PLAYER || group == COMMENT_GOAL_BY_NAMED_CAPTAIN ||
        group == COMMENT_SPECTACULAR_MARK_BY_NAMED) {
        const PlayerSlot* man = man_of(team1, man1);
        const int32_t club = club_of(team1);
        // The man's position among his club's named players, or -1. Without one this event says
        // nothing.
        const int32_t k = man && man->person && club >= 0 ? named_player_position(club, man->person->bytes[PLAYER_GUERNSEY]) : -1;
        if (k < 0 || slot.sound < 0) return;
        const GroupSlots& names = group_slots[COMMENT_CLUB_NAMES_FIRST + club];
        // The same position finds the recording of his name, since load_group put sample i into
        // slot i.
        const PhraseSlot* spoken = k < static_cast<int32_t>(names.slots.size()) ? &names.slots[static_cast<size_t>(k)] : nullptr;
        if (slot.kind == 1 && spoken && spoken->sound >= 0) {
            play_concatenated_sample(slot.sound, slot.length, spoken->sound, spoken->length);
            c.last_sound = slot.sound;
        } else {
            start_phrase(slot.sound, slot.length);
        }
        return;
    }
    // A phrase about one of a club's named players.
    if (club_players_group(group)) {
        // The first man decides if there is one, else the second team's man. His club picks the
        // phrases, whichever club the group passed in belongs to.
        int32_t team = -1, man = -1;
        if (man1 >= 0) team = team1, man = man1;
        else if (team2 >= 0) team = team2, man = man2;
        const PlayerSlot* who = man_of(team, man);
        const int32_t club = club_of(team);
        int32_t k = who && who->person && club >= 0 ? named_player_position(club, who->person->bytes[PLAYER_GUERNSEY]) : -1;
        // Club 0 has no phrases for its first two named players, so its third, position 2, uses
        // slot 0.
        if (club == 0 && k >= 0) k = k < 2 ? -1 : k - 2;
        const GroupSlots* own = club >= 0 ? &group_slots[COMMENT_CLUB_PLAYERS_FIRST + club] : nullptr;
        // A man without a phrase of his own gets the general clubman phrase, which takes its own
        // turn and can carry his spoken name.
        if (k < 0 || !own || k >= static_cast<int32_t>(own->slots.size())) {
            GroupSlots& clubman = group_slots[COMMENT_GOAL_BY_CLUBMAN];
            if (clubman.resident > 1) clubman.cursor = static_cast<uint16_t>((clubman.cursor + 1) % clubman.resident);
            const PhraseSlot& s = clubman.slots[clubman.resident > 1 ? clubman.cursor : 0];
            const int32_t name = team == team1 ? name1 : name2;
            if (s.sound >= 0) play_slot(COMMENT_GOAL_BY_CLUBMAN, s, team, name);
            return;
        }
        const PhraseSlot& s = own->slots[static_cast<size_t>(k)];
        if (s.sound >= 0) start_phrase(s.sound, s.length);
        return;
    }
    // Any other phrase, with the name or club its kind asks for.
    int32_t team = -1, name = -1;
    // Kind 1 names the first man and kind 2 the second. Kind 3 speaks of the second team's club
    // and kinds 6 to 10 of the first's; other kinds pass neither team nor name.
    switch (slot.kind) {
    case 1: team = team1, name = name1; break;
    case 2: team = team2, name = name2; break;
    case 3: team = team2; break;
    case 6:
    case 7:
    case 8:
    case 9:
    case 10: team = team1; break;
    default: break;
    }
    if (slot.sound >= 0) play_slot(group, slot, team, name);
    // Recorded even when the slot was empty, so a group with nothing to say is held back like one
    // that spoke.
    c.last_group = group;
    if (on_demand) gs.resident = 0;
    // Starts the interval that commentary_fill_silence waits before the next situation remark.
    if (remark_group(group)) c.last_remark_time = match_clock();
}

void set_pending_commentary(CommentaryGroup group, int32_t team1, int32_t man1, int32_t team2, int32_t man2,
                            int32_t priority)
{
    pending_commentary = CommentaryEvent{group, team1, man1, team2, man2, priority};
}

// Marks the event as none by its group alone; the other fields keep their old values.
void clear_pending_commentary() { pending_commentary.group = -1; }

// Restarts the phrase clock, so the delay runs from this call and COMMENT_DELAY_GATE compares
// against it.
void request_commentary_delay(int32_t ticks)
{
    commentary.delay_requested = 1;
    commentary.delay_ticks = ticks;
    commentary.phrase_clock = 0;
}

void flush_pending_commentary()
{
    // Works on a copy, because the pending event is cleared before commentate is called.
    CommentaryEvent e = pending_commentary;
    if (e.group == COMMENT_NAME_ALONE) return;
    pending_commentary.group = -1;
    if (commentary.delay_requested) {
        // With the waiting place emptied, this event can take it whatever its priority if the
        // voice is busy.
        commentary.waiting_priority = -1;
        commentate(COMMENT_DELAY_GATE, -1, -1, -1, -1, 1000);
        commentate(static_cast<CommentaryGroup>(e.group), e.team1, e.man1, e.team2, e.man2, e.priority);
        commentary.delay_requested = 0;
    } else {
        commentate(static_cast<CommentaryGroup>(e.group), e.team1, e.man1, e.team2, e.man2, e.priority);
    }
}

// Drops the pending and the waiting event, so neither is spoken late after unmuting. The samples
// stay loaded, and a phrase already sounding is not stopped here.
void mute_commentary()
{
    commentary.muted = 1;
    pending_commentary.group = -1;
    commentary.waiting_priority = -1;
}

void unmute_commentary() { commentary.muted = 0; }

// Uses the fixed tail and not the current gap, so the answer does not change when a waiting event
// shortens the gap.
bool commentary_within_phrase() { return commentary.phrase_clock < commentary.phrase_length + PHRASE_TAIL; }

// Starts no sound: it draws a fresh phrase into the group for a later commentate. While a phrase
// runs it does so only for COMMENT_SPECTACULAR_MARK_B.
void say_unless_speaking(CommentaryGroup group)
{
    if (group <= 0 || group >= PHRASE_GROUP_COUNT) return;
    if (group != COMMENT_SPECTACULAR_MARK_B && commentary_within_phrase()) return;
    refresh_phrase_group(group);
}

// Swaps the group's phrases for one that differs from slot 0. True means that slot 0 now holds a
// new sound; when no other sample is drawn or its file is unusable, the group stays unchanged and
// the result is false.
bool refresh_phrase_group(int32_t group)
{
    if (group < 0 || group >= PHRASE_GROUP_COUNT || !commentary.loaded) return false;
    GroupSlots& gs = group_slots[group];
    const int32_t k = gs.resident;
    const PhraseGroup& g = phrase_group(group);
    if (k <= 0 || gs.slots.empty()) return false;
    const int32_t current = gs.slots[0].sound >= 0 ? static_cast<int32_t>(gs.slots[0].index) : -1;
    int32_t tried[64];
    int32_t found = -1;
    // Tries no more samples than the group holds resident. A group with one resident phrase gets a
    // single draw, and if that is the current phrase the refresh fails.
    const int32_t draws = k < g.count ? k : g.count;
    for (int32_t i = 0; i < draws && i < 64 && found < 0; ++i) {
        int32_t s;
        bool fresh;
        do {
            s = random_below(g.count);
            fresh = true;
            for (int32_t j = 0; j < i; ++j) fresh = fresh && tried[j] != s;
        } while (!fresh);
        tried[i] = s;
        if (s != current) found = s;
    }
    if (found < 0) return false;
    char base[PHRASE_NAME_SIZE];
    std::memcpy(base, g.names[found], PHRASE_NAME_SIZE - 1);
    base[PHRASE_NAME_SIZE - 1] = 0;
    const std::string path = sfx_path(base, ".LKA");
    if (!phrase_file_usable(path)) return false;
    // Without room for the file the group stays as it was.
    if (!can_allocate(get_filelength(path.c_str()) + SAMPLE_IMAGE_HEADER)) return false;
    // Done only after the file and the memory have been checked, since it frees the whole group.
    // Slot 0 alone is filled again.
    release_group(group);
    load_into_slot(group, 0, found);
    return gs.slots[0].sound >= 0;
}

// Finds a number among the club's named players. Negative numbers are refused, as they would match
// the -1 of unused places.
int32_t named_player_position(int32_t club, int32_t squad_number)
{
    if (club < 0 || club >= 16 || squad_number < 0) return -1;
    for (int32_t i = 0; i < NAMED_PLAYERS; ++i)
        if (named_players[club][i] == squad_number) return i;
    return -1;
}

// Call this when two men change line-up positions, so that each keeps his spoken name. Only the
// indices are swapped; the sounds stay where they are.
void swap_name_sample_entries(int32_t team, int32_t i, int32_t j)
{
    if (team < 0 || team > 1) return;
    const int32_t n = men_per_team();
    if (i < 0 || j < 0 || i >= n || j >= n || i >= MAX_LINE_UP || j >= MAX_LINE_UP) return;
    const int32_t t = line_up_names[team][i];
    line_up_names[team][i] = line_up_names[team][j];
    line_up_names[team][j] = t;
}

// Sorts a place into a numbered zone as the given side sees it; 0 also stands for outside the
// field. The ground is cut into five columns along x and three rows along y, and the table gives
// each cell its number.
int32_t field_zone(int32_t x, int32_t y, int32_t side)
{
    if (!in_field(static_cast<int16_t>(x), static_cast<int16_t>(y))) return 0;
    // Whole units shifted to start from 0, on a length of 192 and a width of 128. A column is 192
    // / 5 = 38.4 units and a row 128 / 3.
    const double X = (x >> 8) + 96, Y = (y >> 8) + 64;
    int32_t column;
    bool far_end = false;
    if (X < 38.4) column = 4;
    else if (X < 76.8) column = 3;
    else if (X < 115.2) column = 2;
    else if (X < 153.6) column = 1;
    else if (X < 192) column = 0;
    else column = 2, far_end = true;
    int32_t row;
    bool wide = false;
    if (Y < 128.0 / 3) row = 0;
    else if (Y < 256.0 / 3) row = 1;
    else if (Y < 128) row = 2;
    else row = 1, wide = true;
    // Side 2 sees the ground turned round. At x = 20000, y = 0, X is 78 + 96 = 174, column 0 and
    // row 1: side 1 gets -1, and side 2, in column 4, gets 13. The far edges keep their fixed
    // middle column or row.
    if (side == 2) {
        if (!far_end) column = 4 - column;
        if (!wide) row = 2 - row;
    }
    // Indexed by column, then row. The centre has X = 96 and Y = 64, which is column 2, row 1 and
    // so zone 8 for both sides.
    static const int32_t zones[5][3] = {{11, -1, 12}, {9, 2, 10}, {6, 8, 7}, {3, 2, 4}, {0, 13, 1}};
    int32_t zone = zones[column][row];
    // Zone 5 is not in the table and comes up about once in 65536 calls, in the outer cells of the
    // middle column.
    if (column == 2 && row != 1 && random16() == 0) zone = 5;
    return zone;
}

// Another numbering, below zero, with 0 for outside the field. It rounds to the nearest line
// instead of cutting into cells: at the centre 2.5 rounds to 3 and 1.5 to 2, giving -1 - 9 - 2 =
// -12.
int32_t field_zone_index(int32_t x, int32_t y, int32_t side)
{
    if (!in_field(static_cast<int16_t>(x), static_cast<int16_t>(y))) return 0;
    if (side == 1) x = -x, y = -y;
    return -1 - 3 * static_cast<int32_t>(std::lround(((x >> 8) + 96) / 38.4)) -
           static_cast<int32_t>(std::lround(((y >> 8) + 64) * 3 / 128.0));
}

// The regular step of the voice: it runs the clocks and then tries, in order, the forward-line
// remark, the waiting event, a situation remark, a fight filler and the ball's position.
void commentary_fill_silence()
{
    CommentaryState& c = commentary;
    MatchGlobals& m = match_globals;
    // Comes before the early return, so a phrase under way finishes its time during a transition
    // or a pending cut, while the silence count stands still.
    advance_phrase_clock(1);
    if (m.closing_transition_running || m.opening_transition_running || m.pending_cut_state != -1) return;
    c.silence += m.ticks_last_frame;
    if (const PlayerSlot* h = holder()) {
        // The sign is turned for side 1, so that a larger value means further forward for either
        // side.
        c.territory = h->side == 1 ? -h->x : h->x;
        if (m.match_state == PLAY_ON && c.territory >= FORWARD_LINE_X && c.territory_remark) {
            commentate(COMMENT_INTO_FORWARD_LINE, h->team_index, h->number, -1, -1, 2);
            // Cleared whether or not the event was spoken. It is set again once a tick finds no
            // holder.
            c.territory_remark = 0;
        }
    } else {
        // A new possession may be remarked on once it reaches the forward half.
        c.territory_remark = 1;
    }
    if (c.waiting_priority >= 0) {
        // Offered again on each tick until the voice is free. Meanwhile no filler is considered,
        // so an event comes before idle talk.
        commentate(COMMENT_SAY_WAITING, -1, -1, -1, -1, 0);
        return;
    }
    if (remark_allowed() && c.silence >= FILLER_SILENCE && match_clock() - c.last_remark_time > REMARK_INTERVAL) {
        // The pending and the waiting event are dropped first so that they do not follow the
        // remark out of date.
        clear_pending_commentary();
        commentate(COMMENT_DROP_WAITING, -1, -1, -1, -1, 0);
        choose_situation_remark();
        return;
    }
    if (m.match_state == FIGHT && c.silence >= FIGHT_FILLER_SILENCE) {
        const int32_t r = random_below(5);
        // Of the five results, 0 and 1 give the first filler and 3 the second. On 2 and 4 nothing
        // is said, and as the silence still stands the draw is made again on the next tick.
        if (r <= 1) commentate(COMMENT_FIGHT_FILLER, -1, -1, -1, -1, 150);
        else if (r == 3) commentate(COMMENT_FIGHT_FILLER_B, -1, -1, -1, -1, 100);
        return;
    }
    if (m.match_state == PLAY_ON && c.silence >= FILLER_SILENCE) commentate(COMMENT_BALL_POSITION, -1, -1, -1, -1, 0);
}

// Picks a remark from the margin, the ball's zone, the last state of play and the quarter. It may
// find none, either because nothing fits or because the fitting remarks are still marked chosen.
void choose_situation_remark()
{
    CommentaryState& c = commentary;
    MatchGlobals& m = match_globals;
    const int32_t state = m.match_state;
    const int32_t p = margin_class();
    const TeamRecord& a = team_records[0];
    const TeamRecord& b = team_records[1];
    // The team spoken of is the one behind when the margin class is trailing, otherwise the one
    // ahead, and team B on level points. At 40 to 60 a trailing margin gives 0 and a wide one
    // gives 1.
    const int32_t f = p == MARGIN_TRAILING ? (a.points >= b.points ? 1 : 0) : (a.points <= b.points ? 1 : 0);
    // f is a team flag: 1 names team B.
    const int32_t f_side = team_records[f].side;
    const int32_t ball_x = ball_whole_x();
    const bool wide = (f_side == 2 && ball_x > REMARK_SPLIT_X) || (f_side == 1 && ball_x < REMARK_SPLIT_X);
    const bool own = f_side == 2 && ball_x < REMARK_SPLIT_X;
    if (state == AFTER_TOSS) {
        const int32_t ca = club_of(0), cb = club_of(1);
        const uint8_t sa = ca >= 0 ? m.commentary_order[ca] : 0, sb = cb >= 0 ? m.commentary_order[cb] : 0;
        CommentaryGroup group;
        int32_t flag;
        // The flag must name the club whose sample load_group chose. With order values 5 and 9, B
        // speaks of the first club, flag 0, and A of the second, flag 1.
        if (random_bit()) group = COMMENT_CLUB_COMPARISON_B, flag = sa >= sb ? 1 : 0;
        else group = COMMENT_CLUB_COMPARISON_A, flag = sa < sb ? 1 : 0;
        // Also opens the way for remarks outside open play, which are refused below while this is
        // negative.
        c.club_group_said = group;
        c.last_remark_state = state;
        commentate(group, flag, -1, flag, -1, 100);
        return;
    }
    if (!remark_state(state)) return;
    clear_pending_commentary();
    int32_t zone = 0;
    // The result is not needed: when no zone is found, zone keeps its 0.
    remark_zone(&zone);
    const int32_t previous = m.previous_match_state;
    SituationRemark* r = nullptr;
    auto pick = [&](int32_t g) { return free_remark(g); };
    if (previous == BOUNCE_IN_AIR && (zone == 8 || zone == 2)) {
        r = pick(p == MARGIN_WIDE ? COMMENT_REMARK_BOUNCE_WIDE
                        : (p == MARGIN_CLOSE ? COMMENT_REMARK_BOUNCE_CLOSE : COMMENT_REMARK_BOUNCE_TRAILING));
    } else if (previous == THROW_IN_IN_AIR && (zone == 3 || zone == 4 || zone == 5 || zone == 6 || zone == 7 || zone == 9 ||
                                  zone == 10)) {
        // With a close margin no remark fits a throw-in, and r stays null.
        if (p == MARGIN_WIDE) r = pick(COMMENT_REMARK_THROW_IN_WIDE);
        else if (p == MARGIN_TRAILING) r = pick(COMMENT_REMARK_THROW_IN_TRAILING);
    } else if (random_below(5) == 0 && p != MARGIN_CLOSE) {
        // Reached about one time in five when the margin is not close: a remark on the score
        // alone, wherever the ball is. In the last quarter the group meant for it is preferred
        // while it is free.
        if (p == MARGIN_WIDE) r = pick(COMMENT_REMARK_ON_TOP);
        else r = (m.flow_flags & QUARTER_4) && pick(COMMENT_REMARK_TRAILING_LAST_QUARTER)
                     ? pick(COMMENT_REMARK_TRAILING_LAST_QUARTER)
                     : pick(COMMENT_REMARK_TRAILING);
    } else {
        // The coin decides how zone 2 is treated: as midfield on 1, and with zones 3 and 4 on 0.
        const int32_t bit = random_bit();
        if (zone == 8 || (zone == 2 && bit == 1)) {
            if (p == MARGIN_WIDE) r = pick(COMMENT_REMARK_MIDFIELD_WIDE);
            else if (p == MARGIN_CLOSE) r = pick(COMMENT_REMARK_MIDFIELD_CLOSE);
        } else if (zone == 2 || zone == 3 || zone == 4 ||
                   (state != PLAY_ON && wide && (zone == 0 || zone == 1 || zone == 13))) {
            if (p == MARGIN_WIDE) r = either(COMMENT_REMARK_DEFENCE_WIDE, COMMENT_REMARK_DEFENCE_WIDE_B);
            else if (p == MARGIN_TRAILING) r = pick(COMMENT_REMARK_DEFENCE_TRAILING);
            else if ((m.flow_flags & QUARTER_1) && random16() == 0) r = pick(COMMENT_REMARK_DEFENCE_CLOSE_EARLY);
            else r = either(COMMENT_REMARK_DEFENCE_CLOSE, COMMENT_REMARK_DEFENCE_CLOSE_B);
        } else if (zone == 9 || zone == 10 || (state != PLAY_ON && own && (zone == 11 || zone == 12 || zone == 13))) {
            // Wide margins have an early version that may be used in the first quarter. With close
            // margins the early group joins the choice during the first two quarters.
            if (p == MARGIN_WIDE)
                r = (m.flow_flags & QUARTER_1) && random_bit()
                        ? pick(COMMENT_REMARK_ATTACK_WIDE_EARLY)
                        : either(COMMENT_REMARK_ATTACK_WIDE, COMMENT_REMARK_ATTACK_WIDE_B);
            else if (p == MARGIN_TRAILING) r = pick(COMMENT_REMARK_ATTACK_TRAILING);
            else if (m.flow_flags & (QUARTER_1 | QUARTER_2))
                r = either(COMMENT_REMARK_ATTACK_CLOSE_EARLY, COMMENT_REMARK_ATTACK_CLOSE);
            else r = pick(COMMENT_REMARK_ATTACK_CLOSE);
        }
    }
    if (!r) return;
    // Outside open play there is no second remark in the same state, none before the club
    // comparison has been chosen, and none from the centre zone. The test comes before the flag is
    // set, so a refused remark stays free.
    if (state != PLAY_ON && (state == c.last_remark_state || c.club_group_said < 0 || zone == 8)) return;
    r->chosen = 1;
    // An entry without a group is marked as chosen but says nothing.
    if (r->group != COMMENT_NO_GROUP) commentate(static_cast<CommentaryGroup>(r->group), f, -1, f, -1, 501);
    c.last_remark_state = state;
}

// Gives one chosen remark a fresh phrase and makes it available again. If the refresh fails the
// flag stays set, and a later call tries once more.
void service_deferred_remarks()
{
    CommentaryState& c = commentary;
    const int32_t i = first_chosen_remark();
    if (i < 0) return;
    const int32_t state = match_globals.match_state;
    // Waits for 1240 ticks of match clock since the last refresh, and works only while a phrase or
    // its tail is still running.
    if (match_clock() - c.last_refresh_time < REMARK_REFRESH_INTERVAL || !commentary_within_phrase()) return;
    if (state != CENTRE_BOUNCE_READY && state != THROW_IN_READY && state != BALL_UP_READY && state != KICK_OUT_SETUP) return;
    if (refresh_phrase_group(situation_remarks[i].group)) {
        situation_remarks[i].chosen = 0;
        c.last_refresh_time = match_clock();
    }
}
