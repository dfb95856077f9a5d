/*
 * Plays a movie from a chunk file, with its sound, and hands the display and sound back
 * afterwards. play_movie prepares the library and picks a file and quality level; stream_movie
 * reads the file through one stream buffer with separate taps for video and sound. Frames are
 * decoded into six buffers, queued by display time and shown when the clock, steered by the sound,
 * reaches them. Late frames are dropped or skipped, but time moves on for them too. A file that
 * fails the checks is named on stderr and left unplayed.
 */
#include "movie_engine/movie/movie.h"

#include "movie_engine/cmn/cpu.h"
#include "movie_engine/cmn/lib.h"
#include "movie_engine/cmn/memstd.h"
#include "movie_engine/cmn/stream.h"
#include "host/clock.h"
#include "host/quoted.h"
#include "host/render_device.h"
#include "movie_engine/mix/snd.h"
#include "movie_engine/win/grfreq.h"
#include "movie_engine/win/key.h"
#include "movie_engine/win/threads.h"
#include "movie_engine/win/timer.h"
#include "movie_engine/win/video.h"
#include "movie_engine/win/viddec.h"
#include "movie_engine/win/wind.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Cleared when stream_movie starts and left in place afterwards, so the result of the last movie
// can still be read.
MovieStats moviestats;

namespace {

// The first letter lands in the lowest byte, as in a little-endian word read from the file: 'M',
// 'A', 'D', 'k' gives 0x6B44414D.
constexpr uint32_t type4(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}
// The three types differ in what depends on them. A key frame needs no reference and becomes one,
// MAD_REF needs one and becomes the next, and MAD_DELTA needs one but is never referred to, so it
// alone can be dropped without harming later frames.
constexpr uint32_t MAD_KEY = type4('M', 'A', 'D', 'k');
constexpr uint32_t MAD_REF = type4('M', 'A', 'D', 'm');
constexpr uint32_t MAD_DELTA = type4('M', 'A', 'D', 'e');
constexpr uint32_t SOUND_MASK = 0xFFFF, SOUND_VALUE = 0x4353; // "SC"
// All the picture buffers there are, counting waiting frames, free ones and the reference.
constexpr int32_t QUEUE = 6;
constexpr uint32_t STREAM_BYTES = 0x100000;
// Counted from the start of the chunk, so it includes the 8 bytes of type and size.
constexpr int32_t HEADER = 24;

uint32_t (*movieclock)() = nullptr;
void (*moviedone)() = nullptr;
// These two flags outlive a single movie: the library and the sound system are started in full
// once and only brought back for later movies.
bool firstcalldone = false;
bool soundstarted = false;

uint32_t now() { return movieclock ? movieclock() : host_time_ms(); }

bool isvideo(uint32_t type) { return type == MAD_KEY || type == MAD_REF || type == MAD_DELTA; }

uint32_t le32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

struct Entry {
    uint32_t time;
    uint8_t* buffer;
};

// Borrowed, not owned. While it is null, TileOutput makes no textures and draws nothing.
HostRenderDevice* g_device = nullptr;

// The hardware output: each 64-pixel tile of the picture is converted into a
// 64 x 64 drawing window, loaded into its own texture and drawn as a
// screen-space quad, 64 or (doubled) 128 pixels a side, the last column and
// row trimmed to the picture.
struct TileOutput {
    static constexpr int32_t TILE = 64;
    WIND* window = nullptr;
    std::vector<HostTexture*> textures;
    int32_t x = 0, y = 0, width = 0, height = 0, size = TILE, columns = 0, rows = 0;

    bool open(int32_t px, int32_t py, int32_t w, int32_t h, int32_t level)
    {
        x = px, y = py, width = w, height = h;
        size = level ? 2 * TILE : TILE;
        // Rounded up, so a partly filled tile still gets a texture: 640 x 480 needs 10 columns and
        // 8 rows.
        columns = (w + TILE - 1) / TILE;
        rows = (h + TILE - 1) / TILE;
        window = createwindowadr(TILE, TILE, 16, libsettings.defaultmemclass);
        if (!window) return false;
        const HostPixelFormat rgb565{HOST_PF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0};
        // A texture that could not be made keeps its null place, so that r * columns + c still
        // finds the right tile.
        for (int32_t i = 0; g_device && i < columns * rows; ++i)
            textures.push_back(g_device->create_texture(TILE, TILE, rgb565));
        return true;
    }

    void show(const uint8_t* frame)
    {
        if (!window || !g_device) return;
        // The tile window is used for drawing below, so the caller's current window is saved here
        // and put back at the end.
        WIND saved[2];
        copycurrentwindow(saved);
        const float scale = static_cast<float>(size) / TILE;
        g_device->begin_scene();
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c) {
                HostTexture* texture = textures[static_cast<size_t>(r * columns + c)];
                if (!texture) continue;
                lockwindow(window);
                // The negative offset slides the whole picture so that this tile's corner falls on
                // the window's origin.
                showvideoframe(-c * TILE, -r * TILE, frame, width, height, 0);
                g_device->write_texture(texture, reinterpret_cast<const uint16_t*>(windowshape(window) + 16));
                // Only the part inside the picture is drawn. At height 480 the last row has 480 -
                // 448 = 32 lines, so its quad is 32 high, or 64 doubled, and v ends at 0.5.
                const int32_t w = std::min(TILE, width - c * TILE), h = std::min(TILE, height - r * TILE);
                const float left = static_cast<float>(x + c * size), top = static_cast<float>(y + r * size);
                const float right = left + static_cast<float>(w) * scale, bottom = top + static_cast<float>(h) * scale;
                const float u = static_cast<float>(w) / TILE, v = static_cast<float>(h) / TILE;
                const HostTLVertex quad[4] = {
                    {left, top, 0.99998474f, 1.5259022e-05f, 0xFFFFFFFF, 0, 0, 0},
                    {right, top, 0.99998474f, 1.5259022e-05f, 0xFFFFFFFF, 0, u, 0},
                    {right, bottom, 0.99998474f, 1.5259022e-05f, 0xFFFFFFFF, 0, u, v},
                    {left, bottom, 0.99998474f, 1.5259022e-05f, 0xFFFFFFFF, 0, 0, v},
                };
                g_device->set_texture(0, texture);
                g_device->draw_primitive(HOST_TRIANGLE_FAN, quad, 4);
            }
        g_device->end_scene();
        g_device->present();
        setcurrentwindow(saved);
    }

    // The textures go back to the device that is set now, so it must still be the one that made
    // them. A second call finds nothing left to free.
    void close()
    {
        for (HostTexture* t : textures)
            if (t && g_device) g_device->release_texture(t);
        textures.clear();
        if (window) disposewindow(window);
        window = nullptr;
    }
};

struct Player {
    STREAMHANDLE video = nullptr, sound = nullptr;
    int32_t level = 0;
    int32_t width = 0, height = 0;
    // Milliseconds per frame in 16.16 fixed point: whole part in the upper half, fraction in the
    // lower.
    uint32_t period = 0;
    uint32_t time = 0, fraction = 0; // the next frame's display time
    uint8_t* reference = nullptr;
    // The first count entries wait for display, sorted by time; the rest are free. Entries are
    // only moved or swapped, so each buffer stays in the array exactly once and can be freed from
    // there.
    Entry queue[QUEUE] = {};
    int32_t count = 0;
    uint32_t start = 0;
    bool audioclock = false;
    int32_t soundid = -1;
    int32_t lastplayed = 0, drift = 0;
    bool stop = false;
    bool hardware = false;
    TileOutput tiles;

    void advance()
    {
        // Carrying the fraction keeps long movies in step. With period 0x0042AAAA, about 66.67 ms,
        // the time goes 0, 66, 133: the second step overflows the fraction and adds the extra
        // millisecond.
        uint32_t f = fraction + (period & 0xFFFF);
        time += (period >> 16) + (f >> 16);
        fraction = f & 0xFFFF;
    }

    // Milliseconds since the start, nudged toward the sound's played time. Reading it can move
    // start, so two calls in a row may differ by more than the time between them.
    uint32_t clock()
    {
        uint32_t t = now() - start;
        if (!audioclock) return t;
        SndStreamStatus status{};
        // Only a count that has moved is compared; a repeated one would look like growing lag.
        if (SNDSTRM_requeststatus(soundid, &status) == 0 && status.played > lastplayed) {
            lastplayed = moviestats.soundplayed = status.played;
            // A decaying sum: an eighth leaks away at each reading, so a steady error of e settles
            // near 8e, and the limit of 264 answers to about 33 ms. If the sound is 40 ms ahead
            // each time, the sum runs 40, 75, 106 and so on, reaching 266 at the 13th reading; the
            // clock then jumps 33 ms forward. A brief jitter fades without a jump.
            drift += status.played - drift / 8 - static_cast<int32_t>(t);
            if (drift > 264 || drift < -264) {
                // Moving start as well makes the correction last; a negative drift wraps correctly
                // in unsigned arithmetic.
                start -= static_cast<uint32_t>(drift / 8);
                t += static_cast<uint32_t>(drift / 8);
                drift = 0;
            }
        }
        return t;
    }

    // A free buffer that is not the reference, or none.
    uint8_t* takefree()
    {
        // A shown frame may still be the reference for the next decode, so it is passed over even
        // though it lies in the free part. count is unchanged, so the buffer is not claimed until
        // insert.
        for (int32_t i = count; i < QUEUE; ++i)
            if (queue[i].buffer != reference) {
                std::swap(queue[i], queue[count]);
                return queue[count].buffer;
            }
        return nullptr;
    }

    // Queues the buffer that takefree handed out.
    void insert(uint8_t* buffer, uint32_t at)
    {
        // Decoding may have shown frames and shifted the array meanwhile, so the buffer is looked
        // up again from the present count.
        int32_t i = count;
        while (queue[i].buffer != buffer) ++i;
        Entry e{at, buffer};
        // The swap keeps the other free buffer from being overwritten by the new entry.
        std::swap(queue[i], queue[count]);
        int32_t j = count++;
        // Comparing the signed difference keeps the order right when the 32-bit time wraps; equal
        // times stay in order of arrival.
        while (j > 0 && static_cast<int32_t>(queue[j - 1].time - at) > 0) {
            queue[j] = queue[j - 1];
            --j;
        }
        queue[j] = e;
    }

    // Shows at most one picture, the newest one due, and retires the older ones with it. With
    // frames at 0, 66 and 133 and t at 140, only the last is drawn, shown grows by 1 and count
    // drops by 3.
    int showdue(uint32_t t)
    {
        if (!count || static_cast<int32_t>(t - queue[0].time) < 0) return 0;
        int32_t n = 1;
        while (n < count && static_cast<int32_t>(t - queue[n].time) >= 0) ++n;
        if (hardware) tiles.show(queue[n - 1].buffer);
        else showvideo(queue[n - 1].buffer);
        ++moviestats.shown;
        // Rotates the retired entries to the end of the array, where their buffers are free again
        // and the ones longest free are taken first.
        Entry shown[QUEUE];
        std::memcpy(shown, queue, sizeof(Entry) * n);
        std::memmove(queue, queue + n, sizeof(Entry) * (QUEUE - n));
        std::memcpy(queue + QUEUE - n, shown, sizeof(Entry) * n);
        count -= n;
        return 1;
    }

    void drain(STREAMHANDLE tap)
    {
        while (uint8_t* c = STREAM_get(tap)) STREAM_release(tap, c);
    }

    // The next video chunk, or none at the end of the stream. In the pre-roll
    // a stream stalled on sound alone also ends the search.
    uint8_t* nextvideo(bool preroll)
    {
        for (;;) {
            while (uint8_t* c = STREAM_get(video)) {
                // Before the first picture is known, a short frame is returned like any other, so
                // that stream_movie can report it.
                const StreamChunk h = streamchunkheader(c);
                // Once the picture is known, a frame too short for its own
                // header is dropped unread, as a late one is.
                if (isvideo(h.type) && width && h.size < HEADER) {
                    skip(c);
                    ++moviestats.skipped;
                    continue;
                }
                if (isvideo(h.type)) return c;
                STREAM_release(video, c);
            }
            // Tested only after the tap has been emptied, so the last chunks are not lost.
            if (STREAM_isendofstream(video)) return nullptr;
            // Video and sound share one buffer, so unread sound can fill it and keep further video
            // from loading. During the pre-roll nobody reads the sound yet and waiting would not
            // end; later the sound player frees the room, or this drain does when there is none.
            if (STREAM_state(video) == STREAM_STALLED && !STREAM_gettable(video)) {
                if (preroll) return nullptr;
                if (soundid < 0) drain(sound);
            }
            runsystemtasks(0);
            sleepthread(1);
        }
    }

    // The display time advances although nothing is decoded, so the frames after it keep their
    // proper places.
    void skip(uint8_t* chunk)
    {
        advance();
        STREAM_release(video, chunk);
    }

    void decode(uint8_t* chunk, uint8_t* buffer, bool showing)
    {
        StreamChunk h = streamchunkheader(chunk);
        uint32_t bytes = h.size >= HEADER ? h.size - HEADER : 0;
        startvideoframe(chunk + HEADER, bytes, h.type != MAD_KEY, static_cast<int8_t>(chunk[21]));
        // Starting as drawn turns display off for the pre-roll, when the clock has not been set.
        bool drawn = !showing;
        for (int32_t my = 0; my < height / 16; ++my) {
            for (int32_t mx = 0; mx < width / 16; ++mx)
                decodevideoframe(reference, buffer, width, height, mx, my);
            // Looking for a due frame after each row of 16 lines keeps a slow decode from holding
            // up the display. One picture at most is shown per decoded frame, and it cannot be
            // this one, which is not queued yet.
            if (!drawn) drawn = showdue(clock()) != 0;
        }
        ++moviestats.decoded;
    }
};

void checkesc(Player& p)
{
    // 27 is the Esc key; the loops of stream_movie end on the stop flag.
    if (readkey() == 27) {
        p.stop = true;
        moviestats.escaped = 1;
    }
}

} // namespace

// Sorts the processor into tiers by clock rate, with lower limits for Intel: 150 MHz is in the
// second tier on Intel but in the lowest elsewhere. The second file is tested first, because a
// processor fast enough for it would also match the last line. An Intel at exactly 233 MHz still
// gets the first file.
MovieLevel choosemovielevel(uint64_t hz, bool intel, bool usefile2)
{
    const uint64_t low = intel ? 133000000 : 166000000, mid = intel ? 200000000 : 233000000,
                   file2 = intel ? 233000001 : 266000001;
    if (usefile2 && hz >= file2) return {0, 0, 1};
    if (hz < low) return {1, 1, 0};
    if (hz < mid) return {2, 0, 0};
    return {3, 0, 0};
}

void setmovieclock(uint32_t (*clock)()) { movieclock = clock; }
void setmoviedonehook(void (*hook)()) { moviedone = hook; }
// The flags for a started library and sound system stay as they are, since neither is shut down
// here.
void resetmovie()
{
    movieclock = nullptr;
    moviedone = nullptr;
    moviestats = {};
    g_device = nullptr;
}

// Must be set before a hardware movie starts, because the tile textures are made at that point.
void setmoviedevice(HostRenderDevice* device) { g_device = device; }

namespace {

// The game goes on without a movie it cannot play; it says which file and why.
void say_not_played(const char* file, const std::string& why)
{
    std::fprintf(stderr, "stream_movie: %s\n%s; it is not played\n", host_quoted_path(file).c_str(), why.c_str());
    std::fflush(stderr);
}

// Why the stream would refuse the file as a chunk file, or "" when it would
// not: its chunks are walked first, so that a damaged movie is named and left
// unplayed instead of ending the game in the middle. A stream buffer of
// capacity bytes holds a chunk of at most capacity - 8 bytes.
std::string chunk_file_fault(const char* file, uint32_t capacity)
{
    constexpr uint32_t largest_size = 0xFFFFFF; // the rest of the word is the stream's own
    constexpr uint32_t wrap_type = 0xFFFFFFFF, released_type = 0xFFFFFFFE;
    std::FILE* f = std::fopen(file, "rb");
    if (!f) return "the file cannot be read";
    std::string fault;
    // The size field counts its own 8-byte header, so at least 8 is required; anything less would
    // wrap size - 8 in the seek.
    const uint32_t most = std::min(largest_size, capacity - 8);
    for (uint64_t at = 0; fault.empty();) {
        uint8_t header[8];
        // A read of fewer than 8 bytes counts as the end of the file, so a few trailing bytes are
        // no fault.
        if (std::fread(header, 1, sizeof header, f) != sizeof header) break;
        const uint32_t type = le32(header), size = le32(header + 4);
        if (type == wrap_type || type == released_type)
            fault = "its chunk at byte " + std::to_string(at) + " has the type " + std::to_string(type) +
                    ", which the stream keeps for itself";
        else if (size < 8 || size > most)
            fault = "its chunk at byte " + std::to_string(at) + " claims " + std::to_string(size) +
                    " bytes, not 8 to " + std::to_string(most);
        else if (std::fseek(f, static_cast<long>(size - 8), SEEK_CUR) != 0)
            fault = "the file cannot be read";
        at += size;
    }
    std::fclose(f);
    return fault;
}

} // namespace

// Returns 0 when the movie is not played and 1 otherwise, also after Esc. *dropdelta is read all
// through and set to 1 if the video turns out to run in software mode, so the caller sees the
// change.
int32_t stream_movie(const char* file, int32_t* dropdelta, int hardware, int32_t level, uint32_t software)
{
    moviestats = {};
    moviestats.soundid = -1;
    auto* memory = static_cast<uint8_t*>(reservememadr("Stream Buffer", STREAM_BYTES,
                                                       static_cast<uint32_t>(libsettings.defaultmemclass)));
    if (!memory) return 0;
    // Bytes lost to reach an 8-byte boundary: an address ending in 3 loses 5, an aligned one none.
    // They come off the capacity, as does the stream's own bookkeeping.
    const uint32_t skew = static_cast<uint32_t>((8 - reinterpret_cast<uintptr_t>(memory) % 8) % 8);
    const std::string damage = chunk_file_fault(file, STREAM_BYTES - STREAM_memrequired(2, 2, 2) - skew);
    if (!damage.empty()) {
        say_not_played(file, damage);
        purgememadr(memory);
        return 0;
    }
    Player p;
    p.level = level;
    p.hardware = hardware != 0;
    p.video = STREAM_create(2, 2, 2, memory, STREAM_BYTES);
    if (!p.video) {
        purgememadr(memory);
        return 0;
    }
    p.sound = STREAM_taphandle(p.video, 2);
    // The filters come before the file is queued, so that chunks are sorted from the first one on.
    // A mask of 0 with value 0 fits every type, which makes the second filter the catch-all.
    STREAM_setfilter(p.video, 1, SOUND_MASK, SOUND_VALUE, 2);
    STREAM_setfilter(p.video, 2, 0, 0, 1);
    STREAM_queuefile(p.video, file, 0, 0);

    uint8_t* chunk = p.nextvideo(false);
    std::string fault = chunk ? "" : "the file holds no video chunk";
    if (chunk) {
        StreamChunk h = streamchunkheader(chunk);
        // Signed, so a size above 32767 reads as negative and is refused below.
        int16_t w, hgt;
        std::memcpy(&w, chunk + 16, 2);
        std::memcpy(&hgt, chunk + 18, 2);
        // Only pictures the buffers and the screen can hold.
        if (h.size < HEADER)
            fault = "its first video chunk holds " + std::to_string(h.size) + " bytes, fewer than its " +
                    std::to_string(HEADER) + "-byte header";
        else if (w <= 0 || hgt <= 0 || w % 16 != 0 || hgt % 16 != 0 || w > 640 || hgt > 480)
            fault = "its picture is " + std::to_string(w) + " x " + std::to_string(hgt) +
                    ", not whole 16-pixel blocks within 640 x 480";
        if (fault.empty()) {
            p.period = le32(chunk + 12);
            p.width = w;
            p.height = hgt;
        }
    }
    moviestats.width = p.width;
    moviestats.height = p.height;
    if (!fault.empty()) {
        say_not_played(file, fault);
        // The chunk goes back before the stream is destroyed, and the memory goes last because the
        // stream lives in it.
        if (chunk) STREAM_release(p.video, chunk);
        STREAM_destroy(p.video);
        purgememadr(memory);
        return 0;
    }
    int32_t x, y;
    // With a level set the picture is drawn at twice its size, so half of that is its plain width:
    // 320 on a 640 screen starts at 0, while undoubled it starts at 160.
    if (level) {
        x = displayinfo.width / 2 - p.width;
        y = displayinfo.height / 2 - p.height;
    } else {
        x = (displayinfo.width - p.width) / 2;
        y = (displayinfo.height - p.height) / 2;
    }
    // The doubling kernels read one cell past a row.
    int32_t framebytes = p.width * p.height * 2 + 4;
    for (int32_t i = 0; i < QUEUE; ++i) {
        p.queue[i].buffer = static_cast<uint8_t*>(
            reservememadr("YUVBUF", framebytes, static_cast<uint32_t>(libsettings.defaultmemclass)));
        std::memset(p.queue[i].buffer, 0, static_cast<size_t>(framebytes));
    }
    if (p.hardware) p.tiles.open(x, y, p.width, p.height, level);
    else setupvideo(x, y, p.width, p.height, level, static_cast<int>(software));

    // Pre-roll: decode ahead while there is room.
    while (chunk) {
        uint32_t type = streamchunkheader(chunk).type;
        // Frames before the first key frame cannot be decoded, but they still use up their display
        // time.
        if (type != MAD_KEY && !p.reference) { // nothing to refer to yet
            p.skip(chunk);
            ++moviestats.skipped;
            chunk = p.nextvideo(true);
            continue;
        }
        uint8_t* buffer = p.takefree();
        // With all buffers full the chunk stays in hand, and the main loop decodes it first.
        if (!buffer) break;
        p.decode(chunk, buffer, false);
        // Set only after decoding, which still reads the previous reference.
        if (type != MAD_DELTA) p.reference = buffer;
        STREAM_release(p.video, chunk);
        p.insert(buffer, p.time);
        p.advance();
        chunk = p.nextvideo(true);
    }

    PlayOptions options;
    SNDplayoptsinit(&options);
    int32_t soundbytes = SNDSTRM_memrequired(1, 30);
    void* overhead = reservememadr("Audio Overhead", soundbytes, static_cast<uint32_t>(libsettings.defaultmemclass));
    int32_t soundhandle = SNDSTRM_create(p.sound, &options, 1, 30, overhead, soundbytes);
    // Without a sound chunk at hand the movie plays silently on the system clock, and the loops
    // below must drain the sound tap themselves.
    if (soundhandle >= 0 && STREAM_gettable(p.sound))
        p.soundid = SNDSTRM_play(soundhandle, 0, STREAM_taprequestid(p.sound));
    if (p.soundid < 0) p.soundid = -1;
    moviestats.soundid = p.soundid;
    // Taken after the pre-roll, so the time spent decoding ahead does not make the first frames
    // late.
    p.start = now();
    p.audioclock = p.soundid >= 0;

    // The pre-roll may have ended on a stall rather than at the end of the file; now that sound is
    // being consumed or drained, waiting for video can succeed.
    if (!chunk && !STREAM_isendofstream(p.video)) chunk = p.nextvideo(false);
    while (!p.stop && chunk) {
        runsystemtasks(0);
        if (!p.hardware && getvideomode() == VIDEO_SOFTWARE) *dropdelta = 1;
        uint32_t t = p.clock();
        uint32_t type = streamchunkheader(chunk).type;
        // A delta frame less than 133 ms ahead of the clock is dropped, for example one due at 400
        // when t is 300. The frame after it is not put to this test again in the same pass.
        if (type == MAD_DELTA && (*dropdelta || static_cast<int32_t>(p.time - t) < 133)) {
            p.skip(chunk);
            ++moviestats.dropped;
            if (!(chunk = p.nextvideo(false))) break;
            type = streamchunkheader(chunk).type;
        }
        // Less than 67 ms ahead, dropping single frames is not enough. Later frames build on each
        // reference, so everything up to the next key frame is skipped; a key frame itself is
        // decoded however late it is.
        if (static_cast<int32_t>(p.time - t) < 67 || (type != MAD_KEY && !p.reference)) {
            while (chunk && streamchunkheader(chunk).type != MAD_KEY) {
                p.skip(chunk);
                ++moviestats.skipped;
                chunk = p.nextvideo(false);
            }
            if (!chunk) break;
            type = MAD_KEY;
        }
        uint8_t* buffer;
        // Buffers come free only by showing frames, so the wait has to keep the display going.
        while (!(buffer = p.takefree())) {
            p.showdue(p.clock());
            runsystemtasks(0);
            checkesc(p);
            if (p.stop) break;
            sleepthread(1);
        }
        if (p.stop) break;
        p.decode(chunk, buffer, true);
        if (type != MAD_DELTA) p.reference = buffer;
        STREAM_release(p.video, chunk);
        p.insert(buffer, p.time);
        // With no sound player the unread sound would fill the shared buffer and stop the video.
        if (p.soundid < 0) p.drain(p.sound);
        p.advance();
        checkesc(p);
        chunk = p.stop ? nullptr : p.nextvideo(false);
    }
    // Still held if Esc came while waiting for a buffer.
    if (chunk) STREAM_release(p.video, chunk);

    // The frames still queued, then the sound's end.
    while (!p.stop && p.count) {
        p.showdue(p.clock());
        runsystemtasks(0);
        checkesc(p);
        sleepthread(1);
    }
    while (!p.stop && p.soundid >= 0) {
        SndStreamStatus status{};
        SNDSTRM_requeststatus(p.soundid, &status);
        if (status.played > moviestats.soundplayed) moviestats.soundplayed = status.played;
        if (status.state == 3) break;
        // Video chunks left over must not block the room the remaining sound needs.
        p.drain(p.video);
        // Ends the wait even if state 3 is not reported: the file is read, no sound chunk waits
        // and nothing is buffered.
        if (STREAM_state(p.video) == STREAM_IDLE && !STREAM_gettable(p.sound) && status.buffered == 0) break;
        runsystemtasks(0);
        checkesc(p);
        sleepthread(1);
    }

    // The sound player reads from the stream and the stream lives in memory, so they go in this
    // order, with their memory after them.
    SNDSTRM_destroy(soundhandle);
    STREAM_destroy(p.video);
    purgememadr(memory);
    if (overhead) purgememadr(overhead);
    for (Entry& e : p.queue) purgememadr(e.buffer);
    if (p.hardware) p.tiles.close();
    else releasevideo();
    return 1;
}

// Returns 0 only when a needed file cannot be opened; a movie refused by stream_movie or a missing
// display still gives 1. The second file is checked only if it may be used.
int32_t play_movie(const char* file1, const char* file2, uint32_t software, int32_t, int32_t usefile2)
{
    auto opens = [](const char* name) {
        if (!name) return false;
        std::FILE* f = std::fopen(name, "rb");
        if (f) std::fclose(f);
        return f != nullptr;
    };
    if (!opens(file1) || (usefile2 && !opens(file2))) return 0;
    // Set before initlibrary, which takes no size of its own; later movies pass the same mode to
    // initgraphics.
    libsettings.displaywidth = 640;
    libsettings.displayheight = 480;
    libsettings.displaydepth = 16;
    libsettings.displayoptions = 1;
    if (!firstcalldone) {
        initlibrary();
        firstcalldone = true;
    } else {
        initgraphics(640, 480, 16);
    }
    // Without a display the library has no main window, timer or file
    // system: the sound library would only abort, and there is nothing to
    // play into. The game's own window then says why.
    if (graphicsstate() == 7) {
        // The sound library forgets it was started when a movie gives it back.
        if (!soundstarted) {
            SNDinit(-1, -1);
            soundstarted = true;
        } else if (SNDreinit(-1, -1) == -10) {
            SNDinit(-1, -1);
        }
        MovieLevel choice = choosemovielevel(libcpuhz.load(), libcpu.intel, usefile2 != 0);
        // A local copy, because stream_movie may change it.
        int32_t drop = choice.dropdelta;
        stream_movie(choice.usefile2 ? file2 : file1, &drop, 0, choice.level, software);
    }
    // Runs whether or not the movie played, and the hook comes last, when sound and graphics have
    // been given back.
    SNDrestore();
    restoregraphics();
    if (moviedone) moviedone();
    return 1;
}
