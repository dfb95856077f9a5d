/*
 * Streams chunked data from files or memory through one ring buffer to numbered taps. Requests
 * wait in a list; read_step fills the buffer for the current one, parse_chunks cuts the data into
 * chunks and filters pick their taps, and consumers take chunks with STREAM_get and return them
 * with STREAM_release, which frees space. File work runs as a chain: a step made under the
 * stream's lock returns a Pending, launch attaches its callback after the lock is dropped, and the
 * callback makes the next step. Filters must be set while the stream is idle, and STREAM_destroy
 * waits until no callback is left.
 */
#include "movie_engine/cmn/stream.h"

#include "movie_engine/cmn/lib.h"
#include "movie_engine/win/nfile.h"
#include "movie_engine/win/threads.h"
#include "movie_engine/win/timer.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

namespace {

const char* const SITE = "cmn\\stream";
// Chunk types reserved for the buffer's own marks; parse_chunks refuses them in incoming data.
constexpr uint32_t CHUNK_WRAP = 0xFFFFFFFF;
constexpr uint32_t CHUNK_RELEASED = 0xFFFFFFFE;
// The top byte of a buffered chunk's size holds its tap number while it is ready, so sizes have 24
// bits. Size 0x20 for tap 2 is stored as 0x02000020.
constexpr uint32_t SIZE_MASK = 0xFFFFFF;
constexpr int32_t NONE = -1;
// A request id keeps the slot index in its low byte, hence at most 256 requests.
constexpr int MAX_REQUESTS = 256, MAX_FILTERS = 16;

enum RequestKind : int32_t { KIND_FILE = 0, KIND_MEMORY = 1 };

// A slot is either in the request list, linked both ways, or on the free list, which uses only
// next.
struct Request {
    uint32_t id;
    int32_t state;
    int32_t prev, next;
    int32_t kind;
    char name[260];
    const uint8_t* memory;
    uint32_t startorlength; // file: start offset; memory: length
    // 0 means no end chunk: the request runs to the end of its file or memory.
    uint32_t endtype;
    uint64_t start;         // where its data begins in the stream
};

// The first filter with (type & mask) == value decides the tap, so the order of filters matters.
struct Filter {
    uint32_t mask, value;
    int32_t tap;
};

struct Stream;

} // namespace

// What callers hold as a handle. Any tap of a stream serves where a call concerns the whole
// stream.
struct StreamTap {
    Stream* stream;
    int32_t number;
    // Total size of the ready chunks not yet taken; when it is 0, first means nothing.
    uint32_t bytes;
    uint64_t first; // the first ready chunk
};

namespace {

// Buffer positions count on for ever: a position's place in the ring is the
// position modulo the buffer size, and a wrap moves it on to the next
// multiple, so that positions also order requests and chunks.
struct Stream {
    // Holds "STRM" while the stream is alive; STREAM_destroy clears it so that stream_of rejects
    // the handle.
    char magic[4];
    // The stream's own lock, made and destroyed with it.
    std::recursive_mutex lock;
    Request* requests;
    int32_t nrequests;
    Filter* filters;
    int32_t nfilters;
    StreamTap* taps;
    int32_t ntaps;
    uint8_t* data;
    uint32_t size;
    std::atomic<int32_t> state;
    int32_t normal, greedy;
    uint32_t greedylevel;
    int32_t greedystate;
    // Bytes handed to taps and not yet released, including chunks a consumer has taken.
    uint32_t inuse;
    // Ordered release <= parse <= write. Chunks still held lie from release to parse, and an
    // incomplete chunk lies from parse to write.
    uint64_t release, parse, write;
    // The head is the oldest request whose data may still be in the buffer, and current the one
    // being read.
    int32_t head, current, tail, freelist;
    char filename[260];
    int32_t handle;
    // Offset in the file or memory block where the next read begins.
    uint32_t position;
    uint32_t pendingop;
    // Bytes asked for by the last file read; fewer delivered means the end of the file.
    uint32_t readsize;
    bool ended; // the current request's end chunk was parsed
    std::atomic<int32_t> inflight; // file operations whose callbacks have not returned
};

// Shared by all streams, so ids differ between streams too until the counter wraps.
std::atomic<uint32_t> g_sequence{0};

struct Hold {
    explicit Hold(Stream* s) : hold(s->lock) {}
    std::lock_guard<std::recursive_mutex> hold;
};

uint32_t align8(uint32_t n) { return (n + 7) & ~7u; }

Stream* stream_of(STREAMHANDLE handle, const char* function)
{
    if (!handle || !handle->stream || std::memcmp(handle->stream->magic, "STRM", 4) != 0) {
        LIBFAIL(SITE, "%s - invalid stream handle\n", function);
        return nullptr;
    }
    return handle->stream;
}

// With a size of 1000, position 2300 lies at offset 300 in lap 2, and the next lap starts at 3000.
uint32_t ring(const Stream* s, uint64_t position) { return static_cast<uint32_t>(position % s->size); }
uint64_t lap(const Stream* s, uint64_t position) { return position / s->size; }
uint64_t next_lap(const Stream* s, uint64_t position) { return (lap(s, position) + 1) * s->size; }

// Copied out because chunk sizes need not be multiples of 4, so a header can stand at any address.
StreamChunk header_at(const Stream* s, uint64_t position)
{
    StreamChunk c;
    std::memcpy(&c, s->data + ring(s, position), sizeof c);
    return c;
}

void put_header(Stream* s, uint64_t position, StreamChunk c) { std::memcpy(s->data + ring(s, position), &c, sizeof c); }

// The chunk sizes a stream can carry.
bool size_ok(const Stream* s, uint32_t size) { return size >= 8 && size <= SIZE_MASK && size <= s->size - 8; }

int32_t read_priority(const Stream* s) { return s->greedystate ? s->greedy : s->normal; }

void set_greedy(Stream* s, int32_t greedy)
{
    if (s->greedystate == greedy) return;
    s->greedystate = greedy;
    // The file operation already under way is given the new priority too.
    if (s->state.load() == STREAM_READING && s->pendingop) FILE_setoppriority(s->pendingop, read_priority(s));
}

// Walks the release position over released chunks and wrap markers.
void advance_release(Stream* s)
{
    // Chunks may be released in any order, but space comes back in buffer order: the first chunk
    // still held stops the walk.
    while (s->release < s->parse) {
        StreamChunk c = header_at(s, s->release);
        if (c.type == CHUNK_WRAP) s->release = next_lap(s, s->release);
        else if (c.type == CHUNK_RELEASED) s->release += c.size & SIZE_MASK;
        else break;
    }
}

void free_request(Stream* s, int32_t index)
{
    Request& r = s->requests[index];
    if (r.prev != NONE) s->requests[r.prev].next = r.next;
    else s->head = r.next;
    if (r.next != NONE) s->requests[r.next].prev = r.prev;
    else s->tail = r.prev;
    if (s->current == index) s->current = NONE;
    // The old id stays in the slot; request_of rejects it by the state.
    r.state = STREAMREQ_FREE;
    r.next = s->freelist;
    r.prev = NONE;
    s->freelist = index;
}

// Requests at the head whose successor has started and whose data has all
// been released.
void recycle_requests(Stream* s)
{
    while (s->head != NONE && s->head != s->current) {
        Request& r = s->requests[s->head];
        // The last request is kept, because its end is the parse position, which a later request
        // may still need as its start.
        if (r.next == NONE) break;
        const Request& n = s->requests[r.next];
        // The comparison relies on the state values being ordered, with every started state at
        // STREAMREQ_READING or above.
        if (n.state < STREAMREQ_READING || s->release < n.start) break;
        free_request(s, s->head);
    }
}

// The end of a request's data: where the next one began, or the parse position.
uint64_t request_end(const Stream* s, const Request& r)
{
    if (r.next != NONE && s->requests[r.next].state >= STREAMREQ_READING) return s->requests[r.next].start;
    return s->parse;
}

void find_first(Stream* s, StreamTap& tap, uint64_t from)
{
    uint64_t at = from;
    while (at < s->parse) {
        StreamChunk c = header_at(s, at);
        if (c.type == CHUNK_WRAP) {
            at = next_lap(s, at);
            continue;
        }
        // A chunk already taken has tap number 0 and is passed over.
        if (c.type != CHUNK_RELEASED && static_cast<int32_t>(c.size >> 24) == tap.number) {
            tap.first = at;
            return;
        }
        at += c.size & SIZE_MASK;
    }
    tap.first = 0;
}

// Only marks the chunk; the space returns when advance_release reaches it.
void release_in_place(Stream* s, uint64_t at, uint32_t size)
{
    put_header(s, at, StreamChunk{CHUNK_RELEASED, size});
}

// Cuts the data read so far into chunks and hands them to their taps.
void parse_chunks(Stream* s)
{
    // Without a current request r is null, and whatever is parsed is released unseen.
    Request* r = s->current != NONE ? &s->requests[s->current] : nullptr;
    while (!s->ended && s->write - s->parse >= 8) {
        StreamChunk c = header_at(s, s->parse);
        // The wrap and released marks are the buffer's own: a file chunk of
        // either type would be skipped by the taps' walks, or refused by its
        // release and held for ever, stalling the stream.
        const bool reserved = c.type == CHUNK_WRAP || c.type == CHUNK_RELEASED;
        if (!size_ok(s, c.size) || reserved) {
            if (reserved)
                LIBFAIL(SITE, "STREAM - invalid chunk file (reserved chunk type)\n");
            else
                LIBFAIL(SITE, "STREAM - invalid chunk file (chunk too large)\n");
            s->write = s->parse; // nothing further of this request can be trusted
            s->ended = true;
            return;
        }
        // An incomplete chunk stays between parse and write until a later read completes it.
        if (s->write - s->parse < c.size) return;
        int32_t tap = 1;
        for (int32_t i = 0; i < s->nfilters; ++i)
            if ((c.type & s->filters[i].mask) == s->filters[i].value) {
                tap = s->filters[i].tap;
                break;
            }
        if (tap == STREAM_TAPABORT) LIBFAIL(SITE, "STREAM - chunk received at abort tap\n");
        bool cancelled = !r || r->state == STREAMREQ_CANCELLED;
        bool ends = r && r->endtype != 0 && c.type == r->endtype;
        // Drop and abort taps lie below 1. Their chunks, like those of a cancelled request, are
        // released at once and never count as in use.
        if (tap < 1 || cancelled) {
            release_in_place(s, s->parse, c.size);
        } else {
            put_header(s, s->parse, StreamChunk{c.type, c.size | static_cast<uint32_t>(tap) << 24});
            StreamTap& t = s->taps[tap - 1];
            // An empty tap starts at this chunk; otherwise its first chunk is an earlier one and
            // stays.
            if (t.bytes == 0) t.first = s->parse;
            t.bytes += c.size;
            bool below = s->inuse < s->greedylevel;
            s->inuse += c.size;
            // Greedy reading ends when the level is crossed upwards: at level 1000, going from 900
            // to 1100 switches it off. With a level of 0 nothing is ever below, so it does not
            // switch by itself.
            if (below && s->inuse >= s->greedylevel) set_greedy(s, 0);
        }
        s->parse += c.size;
        if (ends) {
            s->write = s->parse; // bytes read past the end chunk are not the request's
            s->ended = true;
        }
    }
}

void on_read(uint32_t id, int32_t state, uintptr_t word);
void on_open(uint32_t id, int32_t state, uintptr_t word);
void on_close(uint32_t id, int32_t state, uintptr_t word);

// What a locked step leaves to do once the lock is dropped.
struct Pending {
    uint32_t id = 0;
    FileCallback callback = nullptr;
};

void finish_request(Stream* s);
Pending start_next(Stream* s);

// Ends the current request and begins the next, if any.
Pending next_request(Stream* s)
{
    finish_request(s);
    // finish_request turns the stream idle when nothing is queued, and then there is nothing to
    // start.
    if (s->state.load() == STREAM_IDLE) return {};
    return start_next(s);
}

// One reading step, under the lock. A memory request is copied and parsed in
// place, so the step loops until it must wait for a file, stalls or ends.
Pending read_step(Stream* s)
{
    for (;;) {
        advance_release(s);
        recycle_requests(s);
        if (s->current == NONE) {
            s->state.store(STREAM_IDLE);
            return {};
        }
        Request& r = s->requests[s->current];
        uint32_t space = 0;
        // In the same lap the free space runs on to the buffer's end; once write is a lap ahead,
        // it ends at the release position.
        if (lap(s, s->write) == lap(s, s->release)) {
            uint32_t w = ring(s, s->write);
            space = s->size - w - 8;
            if (w + 8 > s->size || space < STREAM_READSIZE) {
                // Move the incomplete tail to the buffer's start behind a wrap marker.
                uint32_t tail = static_cast<uint32_t>(s->write - s->parse);
                // With nothing held, the tail may land over the old data, and memmove copes if it
                // overlaps itself. Otherwise it must end before the release offset.
                bool empty = s->release == s->parse;
                // A tail already at the start has nowhere better to go.
                if (ring(s, s->parse) != 0 && (empty || ring(s, s->release) > tail)) {
                    // With size 1000, parse 900 and write 950, the 50-byte tail goes to offset 0,
                    // the marker to 900, parse becomes 1000 and write 1050.
                    uint64_t start = next_lap(s, s->parse);
                    std::memmove(s->data, s->data + ring(s, s->parse), tail);
                    put_header(s, s->parse, StreamChunk{CHUNK_WRAP, 8});
                    // A request without a parsed chunk yet begins in the moved tail, so its start
                    // must move along, or later position comparisons would be wrong.
                    if (r.start >= s->parse) r.start = start + (r.start - s->parse);
                    if (empty) s->release = start;
                    s->parse = start;
                    s->write = start + tail;
                }
                space = lap(s, s->write) == lap(s, s->release) ? s->size - ring(s, s->write) - 8
                                                                 : ring(s, s->release) - ring(s, s->write) - 1;
            }
        } else {
            // One byte stays free, so that write never reaches the release offset a full lap
            // ahead.
            space = ring(s, s->release) - ring(s, s->write) - 1;
        }
        // With nothing held, a chunk too big for a full read still moves on.
        uint32_t want = STREAM_READSIZE;
        if (space < STREAM_READSIZE) {
            // A stall ends when STREAM_release runs read_step again. With nothing held no release
            // would come, so any smaller space is used instead.
            if (s->release != s->parse || space == 0) {
                s->state.store(STREAM_STALLED);
                return {};
            }
            want = space;
        }
        if (r.kind == KIND_FILE) {
            s->readsize = want;
            // Counted before the operation starts, so that STREAM_destroy cannot see 0 while a
            // callback is still due.
            s->inflight.fetch_add(1);
            uint32_t id = FILE_read(s->handle, static_cast<int32_t>(s->position), s->data + ring(s, s->write),
                                    want, read_priority(s), reinterpret_cast<uintptr_t>(s));
            if (!id) {
                s->inflight.fetch_sub(1);
                LIBFAIL(SITE, "STREAM - unable to initiate file read\n");
                return next_request(s);
            }
            s->pendingop = id;
            return {id, on_read};
        }
        // Memory can fill all the free space at once, since a copy has no read size to keep to.
        uint32_t left = r.startorlength - s->position;
        uint32_t bytes = left < space ? left : space;
        std::memcpy(s->data + ring(s, s->write), r.memory + s->position, bytes);
        s->position += bytes;
        s->write += bytes;
        parse_chunks(s);
        if (r.state == STREAMREQ_CANCELLED || s->ended || s->position >= r.startorlength) return next_request(s);
    }
}

// Ends the current request and makes the next queued one current.
void finish_request(Stream* s)
{
    // A cancelled request keeps its state.
    if (s->current != NONE && s->requests[s->current].state == STREAMREQ_READING)
        s->requests[s->current].state = STREAMREQ_COMPLETE;
    // The write position may hold a partial chunk of the finished request:
    // it is not the next request's.
    s->write = s->parse;
    s->ended = false;
    int32_t next = s->current != NONE ? s->requests[s->current].next : NONE;
    while (next != NONE && s->requests[next].state != STREAMREQ_QUEUED) next = s->requests[next].next;
    if (next == NONE) {
        // The finished request stays current, and so in the table, until its
        // data has been released.
        s->state.store(STREAM_IDLE);
        return;
    }
    s->current = next;
}

// Picks the request to read and begins it; under the lock.
Pending start_next(Stream* s)
{
    int32_t pick = NONE;
    // finish_request has usually made the next queued request current already. Otherwise the
    // search goes on after the current one, or from the head if there is none.
    if (s->current != NONE && s->requests[s->current].state == STREAMREQ_QUEUED) pick = s->current;
    else if (s->current != NONE) {
        for (pick = s->requests[s->current].next; pick != NONE && s->requests[pick].state != STREAMREQ_QUEUED;)
            pick = s->requests[pick].next;
    } else {
        for (pick = s->head; pick != NONE && s->requests[pick].state != STREAMREQ_QUEUED;)
            pick = s->requests[pick].next;
    }
    if (pick == NONE) {
        s->state.store(STREAM_IDLE);
        return {};
    }
    s->current = pick;
    Request& r = s->requests[pick];
    r.state = STREAMREQ_READING;
    // finish_request has set write back to parse, so a request begins on a chunk boundary.
    r.start = s->write;
    s->ended = false;
    s->state.store(STREAM_READING);
    if (r.kind == KIND_MEMORY) {
        s->position = 0;
        return read_step(s);
    }
    // A file stays open after its request, so another request for the same name only sets the
    // position.
    if (s->handle && std::strcmp(s->filename, r.name) == 0) {
        s->position = r.startorlength;
        return read_step(s);
    }
    // Copied before the old file is closed, because on_close opens whatever name stands here.
    std::memcpy(s->filename, r.name, sizeof s->filename);
    s->inflight.fetch_add(1);
    uint32_t id = 0;
    FileCallback callback = nullptr;
    if (s->handle) {
        id = FILE_close(s->handle, read_priority(s), reinterpret_cast<uintptr_t>(s));
        callback = on_close;
        s->handle = 0;
        if (!id) LIBFAIL(SITE, "STREAM - unable to initiate file close\n");
    } else {
        id = FILE_open(s->filename, FILEMODE_READ, read_priority(s), reinterpret_cast<uintptr_t>(s));
        callback = on_open;
        if (!id) LIBFAIL(SITE, "STREAM - unable to initiate file open\n");
    }
    // The operation did not start and no callback will come, so its count is taken back and the
    // next request is tried.
    if (!id) {
        s->inflight.fetch_sub(1);
        s->filename[0] = 0;
        return next_request(s);
    }
    s->pendingop = id;
    return {id, callback};
}

// Runs what a step left to do: the callback may come at once, on this
// thread, and steps on from there.
void launch(Pending p)
{
    if (p.id) FILE_callbackop(p.id, p.callback);
}

Pending after_read(Stream* s, uint32_t bytes, bool failed)
{
    // A current request must exist whenever a read is under way; STREAM_kill keeps one for this
    // reason.
    Request& r = s->requests[s->current];
    s->position += bytes;
    s->write += bytes;
    parse_chunks(s);
    // A file whose length is an exact multiple of the read size ends with one more read, of 0
    // bytes.
    bool end_of_file = failed || bytes < s->readsize;
    if (r.state == STREAMREQ_CANCELLED || end_of_file || s->ended) return next_request(s);
    return read_step(s);
}

void on_read(uint32_t id, int32_t state, uintptr_t word)
{
    auto* s = reinterpret_cast<Stream*>(word);
    uint32_t bytes = static_cast<uint32_t>(FILE_completeop(id));
    Pending next;
    {
        Hold hold(s);
        s->pendingop = 0;
        // A failed read counts as 0 bytes and ends the request; chunks parsed before it stay
        // available.
        next = after_read(s, state == 1 ? bytes : 0, state != 1);
    }
    launch(next);
    // Last of all, since the stream may be destroyed once the count is 0. A follow-up operation
    // has added its own count by now.
    s->inflight.fetch_sub(1);
}

void on_open(uint32_t id, int32_t, uintptr_t word)
{
    auto* s = reinterpret_cast<Stream*>(word);
    int32_t handle = FILE_completeop(id);
    Pending next;
    {
        Hold hold(s);
        s->pendingop = 0;
        s->handle = handle;
        Request& r = s->requests[s->current];
        if (!handle) {
            LIBFAIL(SITE, "STREAM - unable to open file '%s'\n", s->filename);
            s->filename[0] = 0;
            next = next_request(s);
        } else if (r.state == STREAMREQ_CANCELLED) {
            // The request ends, but the file stays open for a later one of the same name.
            next = next_request(s);
        } else {
            s->position = r.startorlength;
            next = read_step(s);
        }
    }
    launch(next);
    s->inflight.fetch_sub(1);
}

void on_close(uint32_t id, int32_t, uintptr_t word)
{
    auto* s = reinterpret_cast<Stream*>(word);
    FILE_completeop(id);
    Pending next;
    {
        Hold hold(s);
        // The open gets its own count, as this callback gives back the one taken for the close.
        s->inflight.fetch_add(1);
        uint32_t open = FILE_open(s->filename, FILEMODE_READ, read_priority(s), word);
        if (open) {
            s->pendingop = open;
            next = {open, on_open};
        } else {
            s->inflight.fetch_sub(1);
            LIBFAIL(SITE, "STREAM - unable to initiate file open\n");
            s->filename[0] = 0;
            next = next_request(s);
        }
    }
    launch(next);
    s->inflight.fetch_sub(1);
}

uint32_t new_request(Stream* s, int32_t kind, const char* name, const void* memory, uint32_t value,
                     uint32_t endtype)
{
    Pending next;
    uint32_t id = 0;
    {
        Hold hold(s);
        // 0 tells the caller that every slot is taken, including those of finished requests whose
        // data is still held.
        if (s->freelist == NONE) return 0;
        int32_t index = s->freelist;
        Request& r = s->requests[index];
        // Read before the slot is cleared below, which wipes the free list link.
        s->freelist = r.next;
        uint32_t seq = g_sequence.fetch_add(256) + 256;
        // The sequence skips 0 when it wraps, so no id is below 256 and 0 can mean failure.
        if (seq == 0) seq = g_sequence.fetch_add(256) + 256;
        r = Request{};
        // Sequence 0x300 in slot 5 gives id 0x305. A reused slot gets a new sequence, so ids of
        // its earlier requests no longer match.
        r.id = (seq & ~0xFFu) | static_cast<uint32_t>(index);
        r.state = STREAMREQ_QUEUED;
        r.kind = kind;
        // The cleared record supplies the final 0; names are cut at 259 characters.
        if (name) std::strncpy(r.name, name, sizeof r.name - 1);
        r.memory = static_cast<const uint8_t*>(memory);
        r.startorlength = value;
        r.endtype = endtype;
        r.prev = s->tail;
        r.next = NONE;
        if (s->tail != NONE) s->requests[s->tail].next = index;
        else s->head = index;
        s->tail = index;
        id = r.id;
        // Only an idle stream needs a start; otherwise the request is found when the current one
        // finishes.
        if (s->state.load() == STREAM_IDLE) {
            s->state.store(STREAM_READING);
            next = start_next(s);
        }
    }
    launch(next);
    return id;
}

Request* request_of(Stream* s, uint32_t id)
{
    uint32_t index = id & 0xFF;
    if (id == 0 || index >= static_cast<uint32_t>(s->nrequests)) return nullptr;
    Request& r = s->requests[index];
    return r.id == id && r.state != STREAMREQ_FREE ? &r : nullptr;
}

// Takes every ready chunk in [from, to) off its tap and releases it.
void drop_ready(Stream* s, uint64_t from, uint64_t to)
{
    // Chunk boundaries can only be followed from a known one, so the walk begins at the release
    // position even if from lies later.
    uint64_t at = s->release;
    bool touched = false;
    while (at < s->parse) {
        StreamChunk c = header_at(s, at);
        if (c.type == CHUNK_WRAP) {
            at = next_lap(s, at);
            continue;
        }
        uint32_t size = c.size & SIZE_MASK;
        int32_t tap = static_cast<int32_t>(c.size >> 24);
        // Chunks a consumer has already taken have tap number 0 and stay valid until released.
        if (c.type != CHUNK_RELEASED && tap > 0 && at >= from && at < to) {
            s->taps[tap - 1].bytes -= size;
            s->inuse -= size;
            release_in_place(s, at, size);
            touched = true;
        }
        at += size;
    }
    if (touched)
        for (int32_t i = 0; i < s->ntaps; ++i) find_first(s, s->taps[i], s->release);
}

} // namespace

// Covers the records only, in the order STREAM_create lays them out. The caller adds at least
// STREAM_MINBUFFER for data, and up to 7 bytes if the memory is not aligned to 8.
uint32_t STREAM_memrequired(int32_t requests, int32_t filters, int32_t taps)
{
    if (requests < 0 || filters < 0 || taps < 0) return 0;
    return align8(sizeof(Stream)) + align8(sizeof(Request) * requests) + align8(sizeof(Filter) * filters) +
           align8(sizeof(StreamTap) * taps);
}

STREAMHANDLE STREAM_create(int32_t requests, int32_t filters, int32_t taps, void* memory, uint32_t memorysize)
{
    uint32_t records = STREAM_memrequired(requests, filters, taps);
    auto base = reinterpret_cast<uintptr_t>(memory);
    // Bytes to skip to reach an 8-byte boundary: an address ending in 5 skips 3, an aligned one
    // none.
    uint32_t skew = static_cast<uint32_t>((8 - base % 8) % 8);
    if (!memory || memorysize < records + skew || memorysize - records - skew < STREAM_MINBUFFER) {
        LIBFAIL(SITE, "STREAM_create - stream buffer too small\n");
        return nullptr;
    }
    // The last request is never recycled, so with a single slot nothing could be queued after the
    // first.
    if (requests < 2) {
        LIBFAIL(SITE, "STREAM_create - a minimum of two requests is required\n");
        return nullptr;
    }
    if (requests > MAX_REQUESTS) {
        LIBFAIL(SITE, "STREAM_create - too many requests\n");
        return nullptr;
    }
    if (filters < 1 || filters > MAX_FILTERS) {
        LIBFAIL(SITE, "STREAM_create - invalid number of filters\n");
        return nullptr;
    }
    if (taps < 1 || taps > filters) {
        LIBFAIL(SITE, "STREAM_create - invalid number of taps\n");
        return nullptr;
    }
    auto* at = reinterpret_cast<uint8_t*>(base + skew);
    // Built in the caller's memory, which must outlive the stream; STREAM_destroy runs the
    // destructor but does not free it.
    auto* s = new (at) Stream{};
    at += align8(sizeof(Stream));
    s->requests = reinterpret_cast<Request*>(at);
    at += align8(sizeof(Request) * requests);
    s->filters = reinterpret_cast<Filter*>(at);
    at += align8(sizeof(Filter) * filters);
    s->taps = reinterpret_cast<StreamTap*>(at);
    at += align8(sizeof(StreamTap) * taps);
    for (int32_t i = 0; i < requests; ++i) {
        Request* r = new (&s->requests[i]) Request{};
        r->prev = NONE;
        r->next = i + 1 < requests ? i + 1 : NONE;
    }
    // Each filter starts out matching every type, so all chunks go to tap 1 until filters are set.
    for (int32_t i = 0; i < filters; ++i) new (&s->filters[i]) Filter{0, 0, 1};
    // Taps count from 1, because 0 in a chunk's size byte means that no tap holds it.
    for (int32_t i = 0; i < taps; ++i) new (&s->taps[i]) StreamTap{s, i + 1, 0, 0};
    s->nrequests = requests;
    s->nfilters = filters;
    s->ntaps = taps;
    s->data = at;
    s->size = memorysize - records - skew;
    s->normal = 150;
    s->greedy = 50;
    s->head = s->current = s->tail = NONE;
    s->freelist = 0;
    std::memcpy(s->magic, "STRM", 4);
    return &s->taps[0];
}

int STREAM_setfilter(STREAMHANDLE handle, int32_t filter, uint32_t mask, uint32_t value, int32_t tap)
{
    Stream* s = stream_of(handle, "STREAM_setfilter");
    if (!s) return 0;
    if (filter < 1 || filter > s->nfilters) return LIBFAIL(SITE, "STREAM_setfilter - invalid filter number\n");
    // The last filter has mask and value 0 and so catches each type the others let through.
    if (filter == s->nfilters && (mask || value)) return LIBFAIL(SITE, "STREAM_setfilter - last filter must be null\n");
    if ((tap < 1 && tap != STREAM_TAPDROP && tap != STREAM_TAPABORT) || tap > s->ntaps)
        return LIBFAIL(SITE, "STREAM_setfilter - invalid tap number\n");
    Hold hold(s);
    if (s->state.load() != STREAM_IDLE) return LIBFAIL(SITE, "STREAM_setfilter - stream must be idle to set filter\n");
    s->filters[filter - 1] = Filter{mask, value, tap};
    return 1;
}

void STREAM_setpriority(STREAMHANDLE handle, int32_t normal, int32_t greedy)
{
    if (Stream* s = stream_of(handle, "STREAM_setpriority")) {
        Hold hold(s);
        // Takes effect with the next file operation; one already running keeps its priority until
        // the greedy state changes.
        s->normal = normal;
        s->greedy = greedy;
    }
}

void STREAM_setgreedylevel(STREAMHANDLE handle, uint32_t bytes)
{
    Stream* s = stream_of(handle, "STREAM_setgreedylevel");
    if (!s) return;
    Hold hold(s);
    bool before = s->inuse < s->greedylevel;
    s->greedylevel = bytes;
    bool after = s->inuse < s->greedylevel;
    // Acts only when the new level changes which side of it the usage is on, so a state set by
    // hand otherwise stays.
    if (before != after) set_greedy(s, after);
}

void STREAM_setgreedystate(STREAMHANDLE handle, int32_t state)
{
    if (Stream* s = stream_of(handle, "STREAM_setgreedystate")) {
        Hold hold(s);
        set_greedy(s, state ? 1 : 0);
    }
}

STREAMHANDLE STREAM_taphandle(STREAMHANDLE handle, int32_t tap)
{
    Stream* s = stream_of(handle, "STREAM_taphandle");
    if (!s) return nullptr;
    if (tap < 1 || tap > s->ntaps) {
        LIBFAIL(SITE, "STREAM_taphandle - invalid tap number\n");
        return nullptr;
    }
    return &s->taps[tap - 1];
}

int32_t STREAM_tapnum(STREAMHANDLE tap) { return stream_of(tap, "STREAM_tapnum") ? tap->number : 0; }

uint32_t STREAM_queuefile(STREAMHANDLE handle, const char* name, uint32_t start, uint32_t endtype)
{
    Stream* s = stream_of(handle, "STREAM_queuefile");
    if (!s || !name) return 0;
    return new_request(s, KIND_FILE, name, nullptr, start, endtype);
}

// The memory is copied as space allows, not here, so it must stay valid until the request has been
// read. A length of 0 has it measured: chunks of 16 and 24 and an end chunk of 8 give 48.
uint32_t STREAM_queuemem(STREAMHANDLE handle, const void* memory, uint32_t length, uint32_t endtype)
{
    Stream* s = stream_of(handle, "STREAM_queuemem");
    if (!s || !memory) return 0;
    if (length == 0) {
        // Walk the chunks up to and including the first of the end type.
        auto* p = static_cast<const uint8_t*>(memory);
        for (;;) {
            StreamChunk c;
            std::memcpy(&c, p + length, sizeof c);
            // Without an end type nothing would stop the walk, so a length must then be given.
            if (endtype == 0 || !size_ok(s, c.size)) {
                LIBFAIL(SITE, "STREAM - invalid chunk file (chunk too large)\n");
                return 0;
            }
            length += c.size;
            if (c.type == endtype) break;
        }
    }
    return new_request(s, KIND_MEMORY, nullptr, memory, length, endtype);
}

// Returns the chunk with its header, in place in the buffer, or null when none is ready. The chunk
// holds its space until STREAM_release.
uint8_t* STREAM_get(STREAMHANDLE tap)
{
    Stream* s = stream_of(tap, "STREAM_get");
    if (!s) return nullptr;
    Hold hold(s);
    if (tap->bytes == 0) return nullptr;
    uint64_t at = tap->first;
    StreamChunk c = header_at(s, at);
    uint32_t size = c.size & SIZE_MASK;
    // Removing the tap number makes the tap's later searches pass this chunk over, and gives the
    // consumer the plain size.
    put_header(s, at, StreamChunk{c.type, size});
    tap->bytes -= size;
    if (tap->bytes) find_first(s, *tap, at + size);
    return s->data + ring(s, at);
}

// Chunks may come back in any order, but each must be the address STREAM_get returned, since its
// header is read there.
void STREAM_release(STREAMHANDLE tap, uint8_t* chunk)
{
    Stream* s = stream_of(tap, "STREAM_release");
    if (!s) return;
    uint8_t* p = chunk;
    if (!chunk || p < s->data || p + 8 > s->data + s->size) {
        LIBFAIL(SITE, "STREAM_release - chunk does not belong to specified stream\n");
        return;
    }
    Pending next;
    {
        Hold hold(s);
        StreamChunk c;
        std::memcpy(&c, p, sizeof c);
        if (c.type == CHUNK_RELEASED) {
            LIBFAIL(SITE, "STREAM_release - chunk has already been released\n");
            return;
        }
        uint32_t size = c.size & SIZE_MASK;
        c = StreamChunk{CHUNK_RELEASED, size};
        std::memcpy(p, &c, sizeof c);
        bool below = s->inuse < s->greedylevel;
        s->inuse = s->inuse >= size ? s->inuse - size : 0;
        if (!below && s->inuse < s->greedylevel) set_greedy(s, 1);
        // A stalled stream has no file operation pending to wake it, so the reading goes on from
        // here.
        if (s->state.load() == STREAM_STALLED) {
            s->state.store(STREAM_READING);
            next = read_step(s);
        }
    }
    launch(next);
}

uint32_t STREAM_gettable(STREAMHANDLE tap)
{
    Stream* s = stream_of(tap, "STREAM_gettable");
    if (!s) return 0;
    Hold hold(s);
    return tap->bytes;
}

int32_t STREAM_state(STREAMHANDLE handle)
{
    Stream* s = stream_of(handle, "STREAM_state");
    return s ? s->state.load() : 0;
}

int STREAM_isendofstream(STREAMHANDLE tap)
{
    Stream* s = stream_of(tap, "STREAM_isendofstream");
    if (!s) return 0;
    Hold hold(s);
    // Also true before anything has been queued. Chunks taken but not released do not count.
    return s->state.load() == STREAM_IDLE && tap->bytes == 0;
}

uint32_t STREAM_buffersize(STREAMHANDLE handle)
{
    Stream* s = stream_of(handle, "STREAM_buffersize");
    return s ? s->size : 0;
}

uint32_t STREAM_bufferusage(STREAMHANDLE handle)
{
    Stream* s = stream_of(handle, "STREAM_bufferusage");
    if (!s) return 0;
    Hold hold(s);
    return s->inuse;
}

// Gives the request of the tap's next chunk, found by comparing positions, or 0 when none is
// ready.
uint32_t STREAM_taprequestid(STREAMHANDLE tap)
{
    Stream* s = stream_of(tap, "STREAM_taprequestid");
    if (!s) return 0;
    Hold hold(s);
    if (tap->bytes == 0) return 0;
    for (int32_t i = s->head; i != NONE; i = s->requests[i].next) {
        const Request& r = s->requests[i];
        if (r.state >= STREAMREQ_READING && tap->first >= r.start && tap->first < request_end(s, r)) return r.id;
    }
    return 0;
}

int32_t STREAM_requeststate(STREAMHANDLE handle, uint32_t id)
{
    Stream* s = stream_of(handle, "STREAM_requeststate");
    if (!s) return 0;
    Hold hold(s);
    Request* r = request_of(s, id);
    // 0 also answers for a finished request whose slot has been recycled, so a caller cannot rely
    // on seeing it complete.
    return r ? r->state : 0;
}

void STREAM_cancelrequest(STREAMHANDLE handle, uint32_t id)
{
    Stream* s = stream_of(handle, "STREAM_cancelrequest");
    if (!s) return;
    Hold hold(s);
    Request* r = request_of(s, id);
    if (!r || r->state == STREAMREQ_CANCELLED) return;
    if (r->state == STREAMREQ_QUEUED) {
        free_request(s, static_cast<int32_t>(r - s->requests));
        return;
    }
    // The request stays in the list, because its data still occupies the buffer; chunks parsed
    // from now on are released unseen.
    r->state = STREAMREQ_CANCELLED;
    drop_ready(s, r->start, request_end(s, *r));
}

void STREAM_kill(STREAMHANDLE handle)
{
    Stream* s = stream_of(handle, "STREAM_kill");
    if (!s) return;
    Hold hold(s);
    // Queued requests go; the one being read is cancelled and ends at its
    // next completion.
    for (int32_t i = s->head; i != NONE;) {
        int32_t next = s->requests[i].next;
        if (s->requests[i].state == STREAMREQ_QUEUED) free_request(s, i);
        i = next;
    }
    while (s->head != NONE && s->head != s->tail) free_request(s, s->head);
    if (s->tail != NONE && s->requests[s->tail].state != STREAMREQ_FREE) {
        // The tail stays as the current request, so that a callback still on its way finds one.
        s->requests[s->tail].state = STREAMREQ_CANCELLED;
        s->current = s->tail;
    }
    for (int32_t i = 0; i < s->ntaps; ++i) s->taps[i].bytes = 0;
    s->inuse = 0;
    for (uint64_t at = s->release; at < s->parse;) {
        StreamChunk c = header_at(s, at);
        if (c.type == CHUNK_WRAP) {
            at = next_lap(s, at);
            continue;
        }
        uint32_t size = c.size & SIZE_MASK;
        // Taken chunks are marked as well, so pointers from STREAM_get must not be used after
        // this.
        release_in_place(s, at, size);
        at += size;
    }
    // A stalled stream has no completion coming that would make it idle.
    if (s->state.load() == STREAM_STALLED) s->state.store(STREAM_IDLE);
}

void STREAM_destroy(STREAMHANDLE handle)
{
    Stream* s = stream_of(handle, "STREAM_destroy");
    if (!s) return;
    STREAM_kill(handle);
    // Both tests are needed: the state can be idle while a callback is still using the stream.
    while (s->state.load() == STREAM_READING || s->inflight.load() > 0) {
        if (isthread(LIB_MAINTHREAD)) runsystemtasks(0);
        sleepthread(1);
    }
    // Cleared only after the wait, so the handle is refused from here on, as long as the memory
    // stays readable.
    std::memset(s->magic, 0, 4);
    if (s->handle) syncclose(s->handle, 100);
    s->handle = 0;
    s->~Stream();
}
