// Mixer control: voices started, ramped, mixed block by block and stopped;
// the mix buffer and the output converters.
#include "movie_engine/mix/mixer.h"

#include "movie_engine/cmn/cpu.h"
#include "movie_engine/cmn/lib.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Mixes the playing voices into one output stream, a block of up to 256 frames at a time.
// iSNDmixinit has to run first: it picks a kernel set and fills the codec table that iSNDmixstart
// draws on to build a voice's chain of function pointers. iSNDmix then cuts a request into blocks,
// and iSNDmixblock takes the voices in turn through fetch, resample and level mixing into the
// shared mix buffer before converting and clearing it. The decode and resample buffers are shared
// too, so two mixing calls must not overlap.
constexpr const char* SITE = "snd\\mixer";

// One kernel set: what the mixer installs in a voice by its source format
// (1, 2, 4, 8 at index 0..3), and the output stage.
struct KernelSet {
    SndLevelsInit levels[4];
    SndResamplerInit low[4];  // quality 25 or less
    SndResamplerInit high[4]; // above 25
    void (*convert)(int32_t format, int32_t n, void* mix, void* out);
    void (*clear)(void* mix, int32_t words);
    void (*endvoice)();
    // Plain frames take two words and MMX frames one, so frame 3 starts at byte 24 with a shift of
    // 1 and at byte 12 with a shift of 0.
    int32_t frameshift; // frame k of the mix buffer starts at 32-bit word k << frameshift
    bool mmx;
};

void plainconvert(int32_t format, int32_t n, void* mix, void* out) { sndconvert(format, n, static_cast<float*>(mix), out); }
void mmxconvert(int32_t format, int32_t n, void* mix, void* out)
{
    sndconvertmmx(format, n, static_cast<const int16_t*>(mix), out);
}
void plainclear(void* mix, int32_t words) { std::memset(mix, 0, 4 * static_cast<size_t>(words)); }
void mmxclear(void* mix, int32_t words)
{
    // As clear follows convert in iSNDmixblock, clearmmx runs once at the end of a block. The
    // endvoice slot makes the same call for a ramp mixed outside a block.
    std::memset(mix, 0, 4 * static_cast<size_t>(words));
    clearmmx();
}
void plainendvoice() {}

// Samples are floats here whatever the source width, so the 8-bit and 16-bit slots share kernels
// and only the channel count tells them apart.
const KernelSet PLAIN = {
    {sndlevelsmonoinit, sndlevelsstereoinit, sndlevelsmonoinit, sndlevelsstereoinit},
    {sndnearestmonoinit, sndneareststereoinit, sndnearestmonoinit, sndneareststereoinit},
    {sndlinearmonoinit, sndlinearstereoinit, sndlinearmonoinit, sndlinearstereoinit},
    plainconvert,
    plainclear,
    plainendvoice,
    1,
    false,
};
const KernelSet MMX = {
    {sndlevels8monoinit, sndlevels8stereoinit, sndlevels16monoinit, sndlevels16stereoinit},
    {sndlinear8monoinit, sndlinear8stereoinit, sndlinear16monoinit, sndlinear16stereoinit},
    {sndlinear8monoinit, sndlinear8stereoinit, sndlinear16monoinit, sndlinear16stereoinit},
    mmxconvert,
    mmxclear,
    clearmmx,
    0,
    true,
};

// The defaults agree with each other: format 8 takes 4 bytes a frame, so 256 frames make 1024
// bytes. A change of format must change blockbytes with it.
struct MixerState {
    int32_t format = 8;
    int32_t blockbytes = 1024;
    void (*freechannel)(int32_t) = nullptr;
    const KernelSet* kernels = &PLAIN;
};
MixerState mixer;

// The working buffers, each holding the set's own representation: the mix
// buffer (plain: L, R floats a frame; MMX: L, R half-scale words), the
// decoded samples (with room in front for the frames the resamplers put
// back) and the resampled ones.
alignas(16) uint8_t mixbuffer[2056];
alignas(16) uint8_t decodedarea[16744];
// The offset of 16 keeps the alignment and leaves room for two frames of the largest size, 8 bytes
// each.
uint8_t* const decoded = decodedarea + 16;
alignas(16) uint8_t resampled[2064];

// Frame k of the mix buffer.
uint8_t* mixframe(int32_t k) { return mixbuffer + (static_cast<size_t>(k) << mixer.kernels->frameshift) * 4; }

// Rounds to nearest and holds to the range; NaN gives 0.
inline int32_t saturate(float v, int32_t lo, int32_t hi)
{
    if (!(v == v)) return 0;
    float r = std::nearbyint(v);
    // The limits are tested while the value is still a float, because casting a float outside the
    // int32_t range is undefined.
    if (r <= static_cast<float>(lo)) return lo;
    if (r >= static_cast<float>(hi)) return hi;
    return static_cast<int32_t>(r);
}

// The state is cleared before the callback, so freechannel already finds the voice idle.
void stopnow(int32_t voice)
{
    sndmixvoices[voice].state = 0;
    if (mixer.freechannel) mixer.freechannel(voice);
}

} // namespace

SndMixVoice sndmixvoices[SND_CHANNELS];
SndSourceInit sndcodectable[28];

int32_t sndmixformat() { return mixer.format; }
bool sndmixmmx() { return mixer.kernels->mmx; }
int32_t sndmixblockbytes() { return mixer.blockbytes; }

void sndconvert(int32_t format, int32_t n, float* mix, void* out)
{
    switch (format) {
    case 8: {
        auto* o = static_cast<int16_t*>(out);
        for (int32_t i = 0; i < 2 * n; ++i) o[i] = static_cast<int16_t>(saturate(mix[i], -32768, 32767));
        break;
    }
    case 4: {
        auto* o = static_cast<int16_t*>(out);
        for (int32_t i = 0; i < n; ++i)
            o[i] = static_cast<int16_t>(saturate((mix[2 * i] + mix[2 * i + 1]) * 0.5f, -32768, 32767));
        break;
    }
    case 2: {
        auto* o = static_cast<uint8_t*>(out);
        // The shift rounds down after clipping: 32767 gives 127 and then 255, -1 gives -1 and then
        // 127, and -32768 gives 0.
        for (int32_t i = 0; i < 2 * n; ++i) o[i] = static_cast<uint8_t>((saturate(mix[i], -32768, 32767) >> 8) + 128);
        break;
    }
    case 1: {
        auto* o = static_cast<uint8_t*>(out);
        // The factor is 1/512, half for the average of the two sides and 1/256 for the drop to 8
        // bits. With 25600 on both sides the sum 51200 becomes 100, stored as 228.
        for (int32_t i = 0; i < n; ++i)
            o[i] = static_cast<uint8_t>(saturate((mix[2 * i] + mix[2 * i + 1]) * 0.001953125f, -128, 127) + 128);
        break;
    }
    default: break;
    }
}

namespace {

// The sum is made in 32 bits, so two words cannot wrap before the clamp: 20000 + 20000 gives
// 32767.
inline int16_t addsat(int32_t a, int32_t b) { return static_cast<int16_t>(std::clamp(a + b, -32768, 32767)); }

} // namespace

void sndconvertmmx(int32_t format, int32_t n, const int16_t* mix, void* out)
{
    // Last frame first, as the kernels walk it; only the n frames given.
    switch (format) {
    case 8: {
        auto* o = static_cast<int16_t*>(out);
        for (int32_t i = 2 * n - 1; i >= 0; --i) o[i] = addsat(mix[i], mix[i]);
        break;
    }
    case 4: {
        auto* o = static_cast<int16_t*>(out);
        // Half-scale words need no division for mono: 8000 on each side stands for 16000 at full
        // scale, and their sum is already that average.
        for (int32_t i = n - 1; i >= 0; --i) o[i] = addsat(mix[2 * i], mix[2 * i + 1]);
        break;
    }
    case 2: {
        auto* o = static_cast<uint8_t*>(out);
        // The high byte of the signed word gets its top bit flipped to become unsigned: -256 is
        // 0xFF00, its high byte 0xFF, and the result 0x7F.
        for (int32_t i = 2 * n - 1; i >= 0; --i)
            o[i] = static_cast<uint8_t>((static_cast<uint16_t>(addsat(mix[i], mix[i])) >> 8) ^ 0x80);
        break;
    }
    case 1: {
        auto* o = static_cast<uint8_t*>(out);
        for (int32_t i = n - 1; i >= 0; --i)
            o[i] = static_cast<uint8_t>((static_cast<uint16_t>(addsat(mix[2 * i], mix[2 * i + 1])) ^ 0x8000) >> 8);
        break;
    }
    default: break;
    }
}

void iSNDmixinit(int32_t flags, void (*freechannel)(int32_t))
{
    // The kernel tables are built in, one set each: choosing the set is all
    // that is left of filling them (iSNDmixtablesinit).
    mixer.kernels = libcpu.mmx ? &MMX : &PLAIN;
    // Zeroed before the codec set-up, so an entry that none of it fills stays null and
    // iSNDmixstart can refuse it.
    std::memset(sndcodectable, 0, sizeof sndcodectable);
    sndsourcesinit(mixer.kernels->mmx);
    sndcomp7init(mixer.kernels->mmx);
    sndcomp9init(mixer.kernels->mmx);
    mixer.freechannel = freechannel;
    iSNDmixreinit(flags);
    for (SndMixVoice& v : sndmixvoices) v.state = 0;
    mixer.kernels->clear(mixbuffer, 2 * SND_BLOCK);
}

void iSNDmixreinit(int32_t flags)
{
    // The first matching bit wins, so flags of 12 select format 8, not 4. The second number is 256
    // frames times the bytes in a frame.
    static constexpr int32_t ORDER[4][2] = {{8, 1024}, {2, 512}, {4, 512}, {1, 256}};
    for (auto& o : ORDER) {
        if (flags & o[0]) {
            mixer.format = o[0];
            mixer.blockbytes = o[1];
            return;
        }
    }
    LIBFAIL(SITE, "iSNDmixreinit - INVALID OUTPUT FORMAT.\n");
}

namespace {

void iSNDmixlevel(SndMixVoice& v)
{
    // The effect level is the mean of the two targets scaled by send/128: targets 100 and 60 with
    // a send of 64 give 80 * 64 >> 7 = 40.
    v.effectlevel = v.send ? (((v.targetleft + v.targetright) / 2) * v.send) >> 7 : 0;
    // iSNDmixsetvol also comes here for voices that were never started, whose setter is still
    // null.
    if (v.send_set_levels) v.send_set_levels(&v.sendlevels, v.effectlevel, v.effectlevel);
}

} // namespace

// Returns 0, -8 for a channel out of range, or -7 for a request it cannot serve. A bad format,
// compression or play type is refused before the voice is touched, so a sound already on the
// channel plays on.
int32_t iSNDmixstart(int32_t channel, int32_t format, int32_t compression, int32_t playtype, intptr_t a, intptr_t b,
                     intptr_t c, intptr_t d, int32_t left, int32_t right, uint32_t step, int32_t quality, int32_t send)
{
    if (channel < 0 || channel >= SND_CHANNELS) return -8;
    SndMixVoice& v = sndmixvoices[channel];
    int32_t slot;
    switch (format) {
    case 4: slot = 2; break;
    case 8: slot = 3; break;
    case 1: slot = 0; break;
    case 2: slot = 1; break;
    default: LIBFAIL(SITE, "iSNDmixstart - UNSUPPORTED SAMPLE FORMAT.\n"); return -7;
    }
    const KernelSet& set = *mixer.kernels;
    SndLevelsInit levels = set.levels[slot];
    SndResamplerInit resampler = quality > 25 ? set.high[slot] : set.low[slot];
    int32_t group = 4 * slot;
    if (compression == 7) {
        if (format != 4 && format != 8) {
            LIBFAIL(SITE, "iSNDmixstart - MALFORMED SAMPLE.\n");
            return -7;
        }
        group = format == 4 ? 16 : 20;
    } else if (compression == 9) {
        if (format != 4) {
            LIBFAIL(SITE, "iSNDmixstart - MALFORMED SAMPLE.\n");
            return -7;
        }
        group = 24;
    } else if (compression != 0) {
        LIBFAIL(SITE, "iSNDmixstart - UNSUPPORTED COMPRESSION TYPE.\n");
        return -7;
    }
    // Completes the table index. Uncompressed format 8 with play type 1 and d above 0 gives 12 + 1
    // = 13; compression 9 with play type 0 gives 24 + 3 = 27, the last entry.
    switch (playtype) {
    case 0: group += 3; break;
    case 1: group += d > 0 ? 1 : 0; break;
    case 2: group += 2; break;
    default: LIBFAIL(SITE, "iSNDmixstart - UNSUPPORTED PLAY TYPE.\n"); return -7;
    }
    // From here the old sound is given up without a freechannel call, and a missing codec leaves
    // the voice idle.
    v.state = 0;
    if (!sndcodectable[group]) {
        LIBFAIL(SITE, "iSNDmixstart - CODEC NOT INITED.\n");
        return -7;
    }
    // Cleared so that a source which sets no position function does not inherit the previous
    // sound's.
    v.position = nullptr;
    sndcodectable[group](channel, v.source, a, b, c, d, &v.fetch, &v.position);
    levels(&v.main, &v.main_mix, &v.main_set_levels);
    levels(&v.sendlevels, &v.send_mix, &v.send_set_levels);
    resampler(&v.resampler, &v.set_step, &v.input_needed, &v.resample);
    // The resampler's init has just filled set_step, so this cannot move up. Larger steps are held
    // to 0x80000, as in iSNDmixpitch.
    v.set_step(&v.resampler, step > 0x80000 ? 0x80000 : step);
    v.left = v.targetleft = static_cast<int8_t>(left);
    v.right = v.targetright = static_cast<int8_t>(right);
    v.stepleft = v.stepright = 0;
    v.send = static_cast<int8_t>(send);
    iSNDmixlevel(v);
    v.main_set_levels(&v.main, left, right);
    // Set last, because iSNDmixblock runs the chain of a voice whose state is not 0.
    v.state = 1;
    return 0;
}

void iSNDmixpitch(int32_t channel, uint32_t step)
{
    if (channel < 0 || channel >= SND_CHANNELS || !sndmixvoices[channel].state) return;
    SndMixVoice& v = sndmixvoices[channel];
    v.set_step(&v.resampler, step > 0x80000 ? 0x80000 : step);
}

// Sets only the targets for the main levels, which iSNDmixramp then approaches; the effect level
// jumps at once.
void iSNDmixsetvol(int32_t channel, int32_t left, int32_t right)
{
    if (channel < 0 || channel >= SND_CHANNELS) return;
    SndMixVoice& v = sndmixvoices[channel];
    v.targetleft = static_cast<int8_t>(left);
    v.targetright = static_cast<int8_t>(right);
    // An equal level also gets -1, which does no harm since iSNDmixramp moves a side only while it
    // differs from its target.
    v.stepleft = v.left < v.targetleft ? 1 : -1;
    v.stepright = v.right < v.targetright ? 1 : -1;
    iSNDmixlevel(v);
}

// Mixes single frames, moving each side one level a frame until both reach their targets, and
// returns the frames mixed. From 100/0 to 90/30 it takes 30 frames, the left side holding still
// after the tenth.
int32_t iSNDmixramp(int32_t voice, int32_t n)
{
    SndMixVoice& v = sndmixvoices[voice];
    int32_t done = 0;
    while ((v.left != v.targetleft || v.right != v.targetright) && done < n) {
        if (v.left != v.targetleft) v.left = static_cast<int8_t>(v.left + v.stepleft);
        if (v.right != v.targetright) v.right = static_cast<int8_t>(v.right + v.stepright);
        v.main_set_levels(&v.main, v.left, v.right);
        int32_t need = v.input_needed(&v.resampler, 1);
        // The frame is not counted when the source gives nothing, so iSNDmixblock asks the source
        // again from the same place and handles an ended sound there.
        if (v.fetch(v.source, need, decoded) <= 0) break;
        void* out = resampled;
        v.resample(&v.resampler, 1, decoded, &out);
        if (v.main_mix) v.main_mix(&v.main, 1, out, mixframe(done));
        ++done;
    }
    return done;
}

// n must not exceed SND_BLOCK, the size the working buffers are made for.
void iSNDmixblock(uint8_t* out, int32_t n)
{
    for (int32_t k = 0; k < SND_CHANNELS; ++k) {
        SndMixVoice& v = sndmixvoices[k];
        if (!v.state) continue;
        int32_t ramped = iSNDmixramp(k, n);
        int32_t rest = n - ramped;
        if (rest <= 0) continue;
        int32_t need = v.input_needed(&v.resampler, rest);
        int32_t got = v.fetch(v.source, need, decoded);
        // Only a negative count ends the voice. Zero adds nothing to this block and leaves it
        // playing.
        if (got < 0) {
            stopnow(k);
        } else if (got > 0) {
            void* res = resampled;
            v.resample(&v.resampler, rest, decoded, &res);
            if (v.main_mix) v.main_mix(&v.main, rest, res, mixframe(ramped));
        }
    }
    mixer.kernels->convert(mixer.format, n, mixbuffer, out);
    // Counted in plain frames of two words, which covers the smaller MMX frames as well. Without
    // it the next block would add to this one.
    mixer.kernels->clear(mixbuffer, 2 * n);
}

void iSNDmix(void* buffer, int32_t frames)
{
    auto* out = static_cast<uint8_t*>(buffer);
    while (frames > 0) {
        int32_t n = frames < SND_BLOCK ? frames : SND_BLOCK;
        iSNDmixblock(out, n);
        // Advances by a full block even after a short one, which can only be the last: 600 frames
        // go as 256, 256 and 88.
        out += mixer.blockbytes;
        frames -= n;
    }
}

void iSNDmixstop(int32_t channel)
{
    if (channel < 0 || channel >= SND_CHANNELS) return;
    SndMixVoice& v = sndmixvoices[channel];
    if (v.state) {
        iSNDmixsetvol(channel, 0, 0);
        // The fade stays in the mix buffer and is heard at the start of the next block. Levels are
        // 8-bit, so they differ by at most 255 and one block is long enough to reach zero.
        iSNDmixramp(channel, SND_BLOCK);
        mixer.kernels->endvoice();
    }
    // Reached for an idle voice too, so freechannel is called either way.
    stopnow(channel);
}
