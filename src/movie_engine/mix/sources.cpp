// Sample sources for uncompressed data: one-shot and looped memory, the
// callback stream and the packet player. The plain set's sources turn their
// frames into floats; the MMX set's copy the bytes as they are.
#include "movie_engine/mix/mixer.h"
#include "movie_engine/mix/pktplay.h"

#include <cstring>

// Maps an 8-bit sample, read as signed, to a float on the 16-bit scale, so that both sample sizes
// mix at the same level: byte 0x7F gives 32512 and 0x80 gives -32768. It holds zeros until
// sndsourcesinit has run.
float snd8bittable[256];
// stream_fetch calls this with its state and the addresses of its data pointer and frame count. A
// non-zero result or a null data pointer cuts the current fetch short.
SndStreamRefill sndstreamrefill = nullptr;

namespace {

// bytes() steps through the source and outbytes() through the output, and they differ unless raw
// is set. A 16-bit stereo frame takes 4 bytes in and 8 out as floats, or 4 out when raw.
struct Format {
    uint8_t is16, stereo, raw;
    int32_t bytes() const { return (is16 ? 2 : 1) * (stereo ? 2 : 1); }
    int32_t samples() const { return stereo ? 2 : 1; }
    // Bytes of one decoded frame.
    int32_t outbytes() const { return raw ? bytes() : static_cast<int32_t>(sizeof(float)) * samples(); }
};

// Copies frames into the decoded buffer and moves past them.
void convert(const Format& f, const uint8_t* from, int32_t frames, uint8_t*& out)
{
    int32_t count = frames * f.samples();
    size_t outbytes = static_cast<size_t>(frames) * static_cast<size_t>(f.outbytes());
    if (f.raw) {
        std::memcpy(out, from, outbytes);
    } else if (f.is16) {
        float* to = reinterpret_cast<float*>(out);
        for (int32_t i = 0; i < count; ++i) {
            int16_t s;
            // Copied bytewise because the source may lie at an odd address.
            std::memcpy(&s, from + 2 * i, 2);
            to[i] = static_cast<float>(s);
        }
    } else {
        float* to = reinterpret_cast<float*>(out);
        for (int32_t i = 0; i < count; ++i) to[i] = snd8bittable[from[i]];
    }
    // out is a reference, so the caller's next convert or zero call continues behind these frames.
    out += outbytes;
}

void zero(const Format& f, uint8_t* to, int32_t frames)
{
    // The guard also keeps a negative count from turning into a huge size_t.
    if (frames > 0) std::memset(to, 0, static_cast<size_t>(frames) * static_cast<size_t>(f.outbytes()));
}

struct OneShot {
    const uint8_t* data;
    int32_t position, length;
    Format f;
};
// The position moves by the full n even when fewer frames are left, and that overshoot is what
// ends the voice. With length 1000, position 900 and n 256, 100 frames are copied, 156 are silent
// and the position becomes 1156; the next call returns -1.
int32_t oneshot_fetch(void* s, int32_t n, void* outp)
{
    auto* o = static_cast<OneShot*>(s);
    auto* out = static_cast<uint8_t*>(outp);
    if (o->position >= o->length) return -1;
    int32_t old = o->position;
    o->position += n;
    int32_t give = o->position >= o->length ? o->length - old : n;
    convert(o->f, o->data + static_cast<size_t>(old) * o->f.bytes(), give, out);
    zero(o->f, out, n - give);
    return 1;
}
int32_t oneshot_position(void* s) { return static_cast<OneShot*>(s)->position; }

struct Looped {
    const uint8_t* data;
    int32_t position, loopstart, loopend;
    Format f;
};
// Plays from frame 0, then repeats loopstart to loopend, where loopend is the last frame played
// and not one past it. With a loop of 100 to 299 and position 256, a fetch of 256 takes 44 frames
// to the loop end, 200 for a whole pass and 12 more, leaving position 112.
int32_t looped_fetch(void* s, int32_t n, void* outp)
{
    auto* l = static_cast<Looped*>(s);
    auto* out = static_cast<uint8_t*>(outp);
    while (n > 0) {
        int32_t take = l->loopend - l->position + 1;
        if (take > n) take = n;
        if (take <= 0) {
            l->position = l->loopstart;
            continue;
        }
        convert(l->f, l->data + static_cast<size_t>(l->position) * l->f.bytes(), take, out);
        n -= take;
        l->position += take;
        if (l->position > l->loopend) l->position = l->loopstart;
    }
    return 1;
}

struct Stream {
    const uint8_t* data;
    int32_t available, position;
    Format f;
};
// Joins as many refills as it takes to fill n frames. When a refill fails the rest is silent, yet
// the result is still 1; only a null data pointer makes the next call return -1.
int32_t stream_fetch(void* s, int32_t n, void* outp)
{
    auto* st = static_cast<Stream*>(s);
    auto* out = static_cast<uint8_t*>(outp);
    if (!st->data) return -1;
    bool early = false;
    while (n > 0) {
        if (st->position >= st->available) {
            if (!sndstreamrefill || sndstreamrefill(st, &st->data, &st->available) != 0 || !st->data) {
                early = true;
                break;
            }
            st->position = 0;
            continue;
        }
        int32_t take = st->available - st->position;
        if (take > n) take = n;
        convert(st->f, st->data + static_cast<size_t>(st->position) * st->f.bytes(), take, out);
        st->position += take;
        n -= take;
    }
    if (early) {
        zero(st->f, out, n);
        // Emptying the block makes the next fetch ask for data again instead of replaying old
        // frames.
        st->position = st->available = 0;
    }
    return 1;
}

struct Packet {
    const uint8_t* data;
    int32_t frames, position, player, handed;
    Format f;
};
// Returns the number of real frames delivered, or 0 with the output untouched when no packet is
// waiting. If 100 of 256 frames are found, the other 156 are zeroed, 100 is returned, and the next
// fetch reports those 100 as consumed.
int32_t packet_fetch(void* s, int32_t n, void* outp)
{
    auto* p = static_cast<Packet*>(s);
    auto* out = static_cast<uint8_t*>(outp);
    // What the last fetch handed out has been mixed by now.
    if (p->handed) {
        sndpktconsumed(p->player, p->handed);
        p->handed = 0;
    }
    while (n > 0) {
        if (p->position >= p->frames) {
            int32_t frames = 0;
            const uint8_t* next = sndpktnext(p->player, &frames);
            // The position stays at the end of the old packet, so a later fetch asks the player
            // again.
            if (!next) break;
            p->data = next, p->frames = frames, p->position = 0;
            continue;
        }
        int32_t take = p->frames - p->position;
        if (take > n) take = n;
        convert(p->f, p->data + static_cast<size_t>(p->position) * p->f.bytes(), take, out);
        p->position += take;
        p->handed += take;
        n -= take;
    }
    if (n > 0) {
        if (!p->handed) return 0;
        zero(p->f, out, n);
    }
    return p->handed;
}

template <int IS16, int STEREO, int RAW>
int32_t oneshot_init(int32_t, void* state, intptr_t a, intptr_t b, intptr_t, intptr_t, SndFetch* fetch,
                     SndPosition* position)
{
    auto* o = static_cast<OneShot*>(state);
    *o = {reinterpret_cast<const uint8_t*>(a), 0, static_cast<int32_t>(b), {IS16, STEREO, RAW}};
    *fetch = oneshot_fetch;
    *position = oneshot_position;
    return sizeof(OneShot);
}
template <int IS16, int STEREO, int RAW>
int32_t looped_init(int32_t, void* state, intptr_t a, intptr_t, intptr_t c, intptr_t d, SndFetch* fetch,
                    SndPosition* position)
{
    auto* l = static_cast<Looped*>(state);
    *l = {reinterpret_cast<const uint8_t*>(a), 0, static_cast<int32_t>(c), static_cast<int32_t>(d), {IS16, STEREO, RAW}};
    *fetch = looped_fetch;
    *position = nullptr;
    return sizeof(Looped);
}
// The data pointer starts as a marker so that the first fetch asks for data.
const uint8_t streammarker = 0;
// The marker byte is not read, since no frames are available yet; it only has to be non-null to
// pass the first test in stream_fetch.
template <int IS16, int STEREO, int RAW>
int32_t stream_init(int32_t, void* state, intptr_t, intptr_t, intptr_t, intptr_t, SndFetch* fetch,
                    SndPosition* position)
{
    auto* st = static_cast<Stream*>(state);
    *st = {&streammarker, 0, 0, {IS16, STEREO, RAW}};
    *fetch = stream_fetch;
    *position = nullptr;
    return sizeof(Stream);
}
template <int IS16, int STEREO, int RAW>
int32_t packet_init(int32_t voice, void* state, intptr_t, intptr_t, intptr_t, intptr_t, SndFetch* fetch,
                    SndPosition* position)
{
    auto* p = static_cast<Packet*>(state);
    *p = {nullptr, -1, 0, sndpktplayerofvoice(voice), 0, {IS16, STEREO, RAW}};
    *fetch = packet_fetch;
    *position = nullptr;
    return sizeof(Packet);
}

template <int IS16, int STEREO, int RAW>
void install(int group)
{
    sndcodectable[group + 0] = oneshot_init<IS16, STEREO, RAW>;
    sndcodectable[group + 1] = looped_init<IS16, STEREO, RAW>;
    sndcodectable[group + 2] = stream_init<IS16, STEREO, RAW>;
    sndcodectable[group + 3] = packet_init<IS16, STEREO, RAW>;
}

template <int RAW>
void installall()
{
    // Each format owns four consecutive slots, so 16-bit stereo looped memory is 12 + 1 = 13.
    install<0, 0, RAW>(0);
    install<0, 1, RAW>(4);
    install<1, 0, RAW>(8);
    install<1, 1, RAW>(12);
}

} // namespace

void sndsourcesinit(bool mmx)
{
    // Built for both sets: the sample converter the outside library calls
    // reads 8-bit data through it too.
    for (int b = 0; b < 256; ++b) snd8bittable[b] = static_cast<float>(static_cast<int8_t>(b)) * 256.0f;
    // Both sets share the same sixteen slots, so a later call with the other flag replaces them.
    if (mmx) installall<1>();
    else installall<0>();
}
