/*
 * Saves controller headers and a stream of 3-byte input records in numbered files, and reads them
 * back. HeaderWriter and HeaderReader are both driven by walk_record, which fixes the header
 * layout in one place. Writer and reader share recording_file_number, the stream file in use,
 * while recording_read_offset is the reader's place in it. begin_input_recording and
 * load_input_recording_header reset both, so one of them comes before the stream calls. Each
 * stream call opens and closes its file, so no handle is kept between calls.
 */
#include "platform/input_record.h"
#include "host/file_util.h"

#include "host/paths.h"
#include "platform/files.h"

#include <cstdio>
#include <cstring>
#include <string>

int32_t recording_file_number = 1;
uint32_t recording_read_offset;

namespace {

std::string recording_path(int32_t number)
{
    char name[40];
    // Number 7 gives input_record_00007.log. Even the longest int32_t, 11 characters with its
    // sign, fits in the 40 bytes.
    std::snprintf(name, sizeof name, "input_record_%05d.log", number);
    return host_user_file(name);
}

bool create_empty(int32_t number)
{
    std::FILE* f = host_open_for_writing(recording_path(number), "wb");
    if (!f) return false;
    return std::fclose(f) == 0;
}

long file_size(std::FILE* f)
{
    // This leaves the file position at the end, so callers seek again before they read or write.
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    return std::ftell(f);
}

// One walk over the header fields serves both directions, so that writer and
// reader cannot drift apart.
struct HeaderWriter {
    uint8_t* p;
    void word(uint32_t v)
    {
        // Low byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
        for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>(v >> (8 * i));
    }
    // In both structs signed words go by reference and unsigned words by pointer, so one call in
    // walk_record picks the right overload for writing and for reading.
    void word(const int32_t& v) { word(static_cast<uint32_t>(v)); }
    void word(const uint32_t* v) { word(*v); }
    void byte(const uint8_t& v) { *p++ = v; }
    void men(PlayerSlot* const*) { word(0u), word(0u), word(0u); }  // references mean nothing on disk
    void bytes(const uint8_t* v, size_t n) { std::memcpy(p, v, n), p += n; }
};

struct HeaderReader {
    const uint8_t* p;
    uint32_t take()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(*p++) << (8 * i);
        return v;
    }
    void word(int32_t& v) { v = static_cast<int32_t>(take()); }
    void word(uint32_t* v) { *v = take(); }
    void byte(uint8_t& v) { v = *p++; }
    void men(PlayerSlot** m)
    {
        m[0] = m[1] = m[2] = nullptr;
        // Steps over the three zero words the writer put here, so that the fields after them are
        // read from the right place.
        p += 12;
    }
    void bytes(uint8_t* v, size_t n) { std::memcpy(v, p, n), p += n; }
};

template <typename Io, typename Record>
void walk_record(Io& io, Record& c)
{
    // The order of these calls is the file format. A field added, moved or resized changes it, and
    // the sum must stay within RECORDING_RECORD_BYTES, because neither struct checks the end of
    // its buffer.
    io.word(&c.group_words[0]);
    io.word(&c.group_words[1]);
    io.word(c.index);
    io.word(c.present);
    io.word(c.kind);
    io.word(c.side);
    io.word(&c.spare_a);
    io.word(c.menu_scratch);
    for (auto& m : c.button_map) io.byte(m);
    io.byte(c.dirs);
    io.byte(c.raw_dirs);
    io.byte(c.prev_dirs);
    io.byte(c.prev_raw_dirs);
    io.word(c.axis_x);
    io.word(c.axis_y);
    io.word(&c.spare_b[0]);
    io.word(&c.spare_b[1]);
    io.word(&c.buttons);
    io.word(&c.prev_buttons);
    for (auto& h : c.button_hold) io.word(h);
    for (auto& d : c.dir_count) io.word(d.held), io.word(d.idle);
    io.word(&c.pressed);
    io.word(&c.released);
    io.byte(c.dirs_pressed);
    io.byte(c.dirs_released);
    io.byte(c.raw_dirs_pressed);
    io.byte(c.raw_dirs_released);
    io.word(&c.dir_flags);
    io.men(c.men);
    io.bytes(c.rest, sizeof c.rest);
}

} // namespace

void put_recording_record(uint8_t* bytes, const controller_record& record)
{
    HeaderWriter w{bytes};
    walk_record(w, record);
}

void get_recording_record(const uint8_t* bytes, controller_record* record)
{
    HeaderReader r{bytes};
    walk_record(r, *record);
}

void reset_recording_file_number() { recording_file_number = 1; }

int begin_input_recording()
{
    // The modes differ here, so the result is never 0 and cannot be taken for success.
    if (input_mode != INPUT_RECORDING) return input_mode - INPUT_RECORDING;
    uint8_t header[RECORDING_HEADER_BYTES];
    // Record i starts at i * 248, so record 2 is at byte 496.
    for (int i = 0; i < RECORDING_HEADER_RECORDS; ++i)
        put_recording_record(header + i * RECORDING_RECORD_BYTES, controllers[i]);
    std::FILE* f = host_open_for_writing(recording_path(0), "ab");
    if (!f) return RECORDING_FILE_ERROR;
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, since buffered bytes may reach the disk only then.
    ok = std::fclose(f) == 0 && ok;
    // A new stream must not run on into an older, longer one.
    for (int32_t n = 2; std::remove(recording_path(n).c_str()) == 0; ++n) {
    }
    reset_recording_file_number();
    recording_read_offset = 0;
    // File 1 is emptied rather than removed: write_input_records opens the current file with
    // "r+b", which does not create one.
    ok = create_empty(1) && ok;
    return ok ? 0 : RECORDING_FILE_ERROR;
}

int load_input_recording_header()
{
    if (input_mode != INPUT_PLAYBACK) return input_mode - INPUT_PLAYBACK;
    const std::string path = recording_path(0);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return RECORDING_FILE_ERROR;
    uint8_t header[RECORDING_HEADER_BYTES];
    size_t got = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    if (got != sizeof header) {
        // The player's own file: the match goes on live, but says why.
        report_refused_file("load_input_recording_header", path,
                            "the file holds " + std::to_string(got) + " bytes, fewer than a header's " +
                                std::to_string(RECORDING_HEADER_BYTES));
        return RECORDING_FILE_ERROR;
    }
    for (int i = 0; i < RECORDING_HEADER_RECORDS; ++i)
        get_recording_record(header + i * RECORDING_RECORD_BYTES, &controllers[i]);
    reset_recording_file_number();
    recording_read_offset = 0;
    return 0;
}

int write_input_records(const input_record* records, int n)
{
    if (n <= 0) return 1;
    std::FILE* f = host_open_for_writing(recording_path(recording_file_number), "r+b");
    long size = f ? file_size(f) : -1;
    // The size is tested before writing, so the records of one call are never split between files.
    // At 1,023 bytes, six records still go in and make 1,041; the next call starts a new file. A
    // file that cannot be opened also moves the stream on, and "w+b" empties whatever the next
    // number held.
    if (size < 0 || size > static_cast<long>(RECORDING_FILE_LIMIT)) {
        if (f) std::fclose(f);
        ++recording_file_number;
        f = host_open_for_writing(recording_path(recording_file_number), "w+b");
        if (!f) return 0;
    }
    uint8_t bytes[3 * MAX_FRAME_RECORDS];
    // Records beyond MAX_FRAME_RECORDS are dropped; the first ones are still written, but the
    // result is then 0.
    int count = n < MAX_FRAME_RECORDS ? n : MAX_FRAME_RECORDS;
    for (int i = 0; i < count; ++i) {
        bytes[3 * i] = records[i].actions;
        bytes[3 * i + 1] = records[i].dirs;
        bytes[3 * i + 2] = records[i].controller;
    }
    size_t want = static_cast<size_t>(3 * count);
    // The seek is needed because "r+b" starts at the front and would write over the earlier
    // records.
    bool ok = std::fseek(f, 0, SEEK_END) == 0 && std::fwrite(bytes, 1, want, f) == want;
    ok = std::fclose(f) == 0 && ok;
    return ok && count == n ? 1 : 0;
}

int read_input_record(input_record* out)
{
    std::FILE* f = std::fopen(recording_path(recording_file_number).c_str(), "rb");
    if (!f) return 0;
    long size = file_size(f);
    // A file read to its end moves the reader to the next number, once per call. When that file
    // does not exist the number stays on it, so later calls return 0 from the first open without
    // counting further.
    if (size < 0 || recording_read_offset >= static_cast<unsigned long>(size)) {
        std::fclose(f);
        ++recording_file_number;
        recording_read_offset = 0;
        f = std::fopen(recording_path(recording_file_number).c_str(), "rb");
        if (!f) return 0;
    }
    uint8_t bytes[3];
    size_t got = 0;
    if (std::fseek(f, static_cast<long>(recording_read_offset), SEEK_SET) == 0) got = std::fread(bytes, 1, 3, f);
    std::fclose(f);
    const uint32_t at = recording_read_offset;
    // The offset moves by what was really read. A 2-byte remnant therefore brings it to the file's
    // end, and the next call goes on to the next file.
    recording_read_offset += static_cast<uint32_t>(got);
    // A cut-off record at the end of a file is passed over, never half applied.
    if (got != 3) {
        if (got > 0)
            report_refused_file("read_input_record", recording_path(recording_file_number),
                                "the last record, at offset " + std::to_string(at) + ", holds " +
                                    std::to_string(got) + " of its 3 bytes: it is passed over");
        return 0;
    }
    *out = {bytes[0], bytes[1], bytes[2]};
    return 1;
}
