// The sample slots: loading, installing, playing and freeing sounds.
#include "platform/sound.h"

#include "host/clock.h"
#include "platform/fatal_error.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/settings_targets.h"
#include "platform/wave_file.h"

#include <cstring>
#include <string>

// A slot holds its sound in one of two ways. A PCM sample is the buffer in voice 0. An ADPCM
// sample has adpcm_data set, with the whole image in it, or just the header when adpcm_file names
// where the sound lies; its voices are copies of a decoded entry's buffer.
SampleSlot sample_slots[SAMPLE_SLOT_COUNT];
// Decoded ADPCM sounds, shared out among the slots. An entry names its slot in owner and the slot
// names its entry in decoded_entry, so a change to one side needs the other changed with it.
DecodedEntry decoded_entries[DECODED_ENTRY_COUNT];
int32_t volume_table[128];
// Set while the sound device is open; loading, playing and freeing turn back early when it is 0.
uint32_t sound_available = 0;
ActiveSoundLevels active_sound_levels;

namespace {

constexpr uint32_t SOUNDING = HOST_SOUND_PLAYING | HOST_SOUND_LOOPING;

bool slot_valid(int32_t slot) { return slot >= 0 && slot < SAMPLE_SLOT_COUNT; }

// Built byte by byte, so the image needs no alignment and the machine's byte order does not
// matter.
uint32_t get_u16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t get_u32(const uint8_t* p) { return get_u16(p) | (get_u16(p + 2) << 16); }

// A failed status query ends the game instead of counting as silent, since callers release or
// reuse a buffer on a false answer.
bool sounding(HostSoundBuffer* b, const char* op)
{
    uint32_t status = 0;
    if (host_sound_get_status(b, &status) != HOST_SOUND_OK) fatal_error_sub(FATAL_CANT_LOAD_WAV, 0, op, 0);
    return (status & SOUNDING) != 0;
}

// The header's bytes 0 to 3 hold the sound's byte count, 4 and 5 the rate, and 6 the flags read
// here.
HostSoundFormat image_format(const uint8_t* image)
{
    uint8_t flags = image[6];
    return HostSoundFormat{static_cast<uint16_t>(flags & SAMPLE_STEREO ? 2 : 1),
                           static_cast<uint16_t>(flags & SAMPLE_16BIT ? 16 : 8), get_u16(image + 4)};
}

HostSoundBuffer* make_buffer(const HostSoundFormat& format, uint32_t bytes, const char* op)
{
    HostSoundBuffer* b = host_sound_create_buffer(format, bytes);
    if (!b) fatal_error_sub(FATAL_SOUND_BUFFER, 0, op, 0);
    return b;
}

// A lock may hand back the range in two pieces, so the source is split at n1. The source must hold
// at least the requested number of bytes.
void fill_buffer(HostSoundBuffer* b, const uint8_t* src, uint32_t bytes, const char* op)
{
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (host_sound_lock(b, 0, bytes, &p1, &n1, &p2, &n2) != HOST_SOUND_OK) fatal_error_sub(FATAL_LOCK_SOUND_BUFFER, 0, op, 0);
    std::memcpy(p1, src, n1);
    if (n2) std::memcpy(p2, src + n1, n2);
    if (host_sound_unlock(b, p1, n1, p2, n2) != HOST_SOUND_OK) fatal_error_sub(FATAL_UNLOCK_SOUND_BUFFER, 0, op, 0);
}

// Slot -1 asks for the first free one. A named slot is emptied first, so whatever it held is gone
// even if the load that follows fails.
int32_t take_slot(int32_t slot, const char* op)
{
    if (slot == -1) return first_free_sample_slot();
    if (!slot_valid(slot)) fatal_error_sub(FATAL_SAMPLE_SLOTS_FULL, static_cast<uint32_t>(slot), op, 0);
    free_sample(slot);
    return slot;
}

void empty_entry(DecodedEntry& e)
{
    e.buffer = nullptr;
    e.owner = -1;
    std::memset(e.voice_in_use, 0, sizeof e.voice_in_use);
}

// Frees the stopped voices of an entry's owner; true when none still sounds.
bool quieten_entry(DecodedEntry& e)
{
    if (e.owner < 0) return true;
    SampleSlot& owner = sample_slots[e.owner];
    bool still = false;
    for (int32_t v = 0; v < SAMPLE_VOICES; ++v) {
        if (!e.voice_in_use[v] || !owner.voice[v]) continue;
        if (sounding(owner.voice[v], "play_sample")) {
            still = true;
        } else {
            // Stopped copies are released even when another voice still sounds and the answer is
            // false.
            host_sound_release(owner.voice[v]);
            owner.voice[v] = nullptr;
            e.voice_in_use[v] = 0;
        }
    }
    return !still;
}

// The first bytes of an ADPCM slot's sound decoded, from memory or from its
// file; false when the file no longer holds them.
bool decode_slot_sound(const SampleSlot& s, uint32_t bytes, int16_t* out)
{
    if (!s.adpcm_file) {
        // Each ADPCM byte yields two 16-bit samples, so out must have room for 2 * bytes of them:
        // 10 bytes fill 20 samples.
        decode_adpcm(s.adpcm_data + SAMPLE_IMAGE_HEADER, out, 2 * bytes);
        return true;
    }
    // At least one byte is asked for, because alloc_mem treats a zero size as fatal.
    auto* adpcm = static_cast<uint8_t*>(alloc_mem(bytes ? bytes : 1, "adpcm read buffer"));
    const bool read = read_file_part(s.adpcm_file, s.adpcm_offset + SAMPLE_IMAGE_HEADER, adpcm, bytes);
    if (read)
        decode_adpcm(adpcm, out, 2 * bytes);
    else
        report_refused_file("play_sample", data_file_on_disk(s.adpcm_file),
                            "the sample's " + std::to_string(bytes) + " bytes of sound from offset " +
                                std::to_string(s.adpcm_offset + SAMPLE_IMAGE_HEADER) +
                                " can no longer be read: it plays nothing");
    free_mem(adpcm);
    return read;
}

// The entry that holds this ADPCM slot's decoded sound, decoding it when it
// has none; -1 when every entry still sounds.
int32_t decoded_entry_of(int32_t slot)
{
    SampleSlot& s = sample_slots[slot];
    // The claim is checked from both sides: the entry must still have a buffer and still name this
    // slot, otherwise the stale index is dropped and the sound decoded again.
    if (s.decoded_entry >= 0) {
        const DecodedEntry& e = decoded_entries[s.decoded_entry];
        if (e.buffer && e.owner == slot) return s.decoded_entry;
        s.decoded_entry = -1;
    }
    int32_t taken = -1;
    // A filled entry whose voices have all stopped is taken first, and an empty one only when
    // every filled entry still sounds. A slot that loses its entry this way decodes again on its
    // next play.
    for (int32_t i = 0; i < DECODED_ENTRY_COUNT && taken < 0; ++i) {
        DecodedEntry& e = decoded_entries[i];
        if (!e.buffer || !quieten_entry(e)) continue;
        host_sound_release(e.buffer);
        // The old owner loses its claim, or it would play (and free) the
        // new owner's sound.
        if (e.owner >= 0) sample_slots[e.owner].decoded_entry = -1;
        empty_entry(e);
        taken = i;
    }
    for (int32_t i = 0; i < DECODED_ENTRY_COUNT && taken < 0; ++i)
        if (!decoded_entries[i].buffer) taken = i;
    if (taken < 0) return -1;

    const uint32_t count = get_u32(s.adpcm_data);
    // Two samples of two bytes come from each ADPCM byte, so 1000 bytes need 4000. The product
    // cannot overflow, as sample_image_fault refused larger counts when the sample was installed.
    const uint32_t bytes = 4 * count;
    auto* pcm = static_cast<uint8_t*>(alloc_mem(bytes, "adpcm decompression buffer"));
    auto* samples = reinterpret_cast<int16_t*>(pcm);
    if (!decode_slot_sound(s, count, samples)) {
        free_mem(pcm);
        return -1;
    }
    // The conversion runs in place, with pcm and samples naming the same memory. Each sample is
    // read whole before its own two bytes are written, so none is lost.
    for (uint32_t i = 0; i < 2 * count; ++i) { // the buffer holds little-endian bytes
        uint16_t v = static_cast<uint16_t>(samples[i]);
        pcm[2 * i] = static_cast<uint8_t>(v);
        pcm[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    HostSoundBuffer* b = make_buffer(image_format(s.adpcm_data), bytes, "play_sample");
    fill_buffer(b, pcm, bytes, "play_sample");
    free_mem(pcm);
    DecodedEntry& e = decoded_entries[taken];
    e.buffer = b;
    e.owner = slot;
    s.decoded_entry = taken;
    host_sound_stop(b);
    return taken;
}

// A voice made as a copy of the sample's sound.
HostSoundBuffer* duplicate_voice(SampleSlot& s, int32_t v, HostSoundBuffer* source)
{
    s.voice[v] = host_sound_duplicate(source);
    if (!s.voice[v]) fatal_error_sub(FATAL_SOUND_BUFFER, 0, "play_sample", 0);
    // The mark lets quieten_entry find this copy later. It needs a valid decoded_entry, which
    // play_sample ensures by calling decoded_entry_of first.
    if (s.adpcm_data) decoded_entries[s.decoded_entry].voice_in_use[v] = 1;
    return s.voice[v];
}

// A named voice is made if missing and cut off if playing. With -1 the order is an existing voice
// that has stopped, then a new copy, then the voice that started longest ago.
int32_t choose_voice(SampleSlot& s, int32_t voice, HostSoundBuffer* source)
{
    if (voice >= 0) {
        if (!s.voice[voice]) duplicate_voice(s, voice, source);
        host_sound_stop(s.voice[voice]);
        return voice;
    }
    for (int32_t v = 0; v < SAMPLE_VOICES; ++v)
        if (s.voice[v] && !sounding(s.voice[v], "play_sample")) return v;
    // A PCM sample's voice 0 is the source itself, so copies start at 1. An ADPCM source belongs
    // to the decoded entry, so voice 0 is a copy like the others.
    for (int32_t v = s.adpcm_data ? 0 : 1; v < SAMPLE_VOICES; ++v) {
        if (s.voice[v]) continue;
        duplicate_voice(s, v, source);
        return v;
    }
    int32_t oldest = 0;
    // On equal start times the lower voice number is the one cut off.
    for (int32_t v = 1; v < SAMPLE_VOICES; ++v)
        if (s.voice_start[v] < s.voice_start[oldest]) oldest = v;
    host_sound_stop(s.voice[oldest]);
    return oldest;
}

// Pan 1..127 across the field, from the volume scale: below 64 one side,
// from 64 the other.
int32_t pan_value(uint32_t pan)
{
    if (pan > 127) pan = 127;
    // Doubling keeps the index within 0 to 126. Pan 63 reads entry 126 and gives -40, pan 64 reads
    // the same entry and gives 40, and pan 127 reads entry 0 and gives 4961.
    if (pan < 64) return volume_table[2 * pan];
    return -volume_table[2 * (127 - pan)];
}

// A setter's voice, or nullptr when it has none to set.
HostSoundBuffer* setter_voice(int32_t slot, int32_t voice, const char* op)
{
    if (!sound_available) return nullptr;
    // An empty or invalid slot is fatal, while a voice number out of range is merely ignored
    // below. An ADPCM slot gets its voice 0 from play_sample.
    if (!slot_valid(slot) || !sample_slots[slot].voice[0]) fatal_error_sub(FATAL_NO_SAMPLE_IN_SLOT, static_cast<uint32_t>(slot), op, 0);
    if (voice < 0 || voice >= SAMPLE_VOICES) return nullptr;
    return sample_slots[slot].voice[voice];
}

uint32_t clamp_frequency(uint32_t hertz)
{
    return hertz < SAMPLE_RATE_LOWEST ? SAMPLE_RATE_LOWEST : (hertz > SAMPLE_RATE_HIGHEST ? SAMPLE_RATE_HIGHEST : hertz);
}

} // namespace

int32_t init_direct_sound()
{
    // A device that will not open is not fatal: sound_available stays 0 and the game runs on
    // silently.
    if (!host_sound_open()) return 1;
    sound_available = 1;
    if (!host_sound_set_primary_format(HostSoundFormat{1, 16, HOST_SOUND_RATE}))
        fatal_error_sub(FATAL_SOUND_BUFFER, 0, "Primary Buffer setformat", 0);
    // The slots are overwritten without releasing anything, so this must not run while samples are
    // loaded.
    for (SampleSlot& s : sample_slots) {
        std::memset(s.voice, 0, sizeof s.voice);
        std::memset(s.voice_start, 0, sizeof s.voice_start);
        s.adpcm_data = nullptr;
        s.adpcm_file = nullptr;
        s.adpcm_offset = 0;
        s.decoded_entry = -1;
    }
    for (DecodedEntry& e : decoded_entries) empty_entry(e);
    // Runs from -4961 at entry 0 up to 0 at entry 127, in near-equal steps: entry 63 is ((5000 *
    // 64) >> 7) - 5000 = -2500.
    for (int32_t i = 0; i < 128; ++i) volume_table[i] = ((5000 * (i + 1)) >> 7) - 5000;
    return 0;
}

void shutdown_direct_sound()
{
    if (!sound_available) return;
    // The stream's timer must not outlive the sound it refills.
    close_stream_wav();
    for (int32_t slot = 0; slot < SAMPLE_SLOT_COUNT; ++slot) free_sample(slot);
    host_sound_close();
    // Cleared last, because free_sample does nothing once it is 0.
    sound_available = 0;
}

// Never answers with a failure: when no slot is free the game ends, so callers use the result
// unchecked.
int32_t first_free_sample_slot()
{
    for (int32_t slot = 0; slot < SAMPLE_SLOT_COUNT; ++slot) {
        const SampleSlot& s = sample_slots[slot];
        if (!s.voice[0] && !s.voice[1] && !s.voice[2] && !s.adpcm_data) return slot;
    }
    fatal_error(FATAL_SAMPLE_SLOTS_FULL);
}

namespace {

// A WAV file's sound in a buffer of its own, read once; null with what is
// wrong in fault, and in result the wave reader's code (WAVE_OK when the
// file read but its sound cannot be played here).
HostSoundBuffer* wave_buffer(const char* file_name, std::string* fault, uint32_t* result)
{
    WaveFormat format{};
    uint8_t* data = nullptr;
    uint32_t size = 0;
    *result = wave_load_file(file_name, &format, &data, &size);
    HostSoundBuffer* b = nullptr;
    if (*result != WAVE_OK) {
        *fault = wave_result_text(*result);
    } else if (format.format_tag != WAVE_FORMAT_PCM) {
        *fault = "its sound is not PCM (format " + std::to_string(format.format_tag) + ")";
    } else {
        b = host_sound_create_buffer(HostSoundFormat{format.channels, format.bits_per_sample, format.samples_per_sec},
                                     size);
        if (!b)
            *fault = "its " + std::to_string(size) + " bytes of " + std::to_string(format.channels) + "-channel " +
                     std::to_string(format.bits_per_sample) + "-bit sound at " +
                     std::to_string(format.samples_per_sec) + " Hz cannot be played";
    }
    if (b) fill_buffer(b, data, size, "load_sample");
    // The reader's data is freed on each path, including the one where the file was read but its
    // format refused.
    if (data) free_mem(data);
    return b;
}

// The slot takes over the buffer and free_sample releases it later. The slot must already be
// empty, or the old voice 0 would be overwritten unreleased.
int32_t keep_wave(int32_t slot, HostSoundBuffer* b, uint32_t tag)
{
    SampleSlot& s = sample_slots[slot];
    s.voice[0] = b;
    s.tag = tag;
    s.adpcm_data = nullptr;
    s.decoded_entry = -1;
    return slot;
}

} // namespace

int32_t load_sample(const char* file_name, int32_t slot, uint32_t tag)
{
    if (!sound_available) return -1;
    slot = take_slot(slot, "load_sample");
    std::string fault;
    uint32_t result = WAVE_OK;
    HostSoundBuffer* b = wave_buffer(file_name, &fault, &result);
    // A file that cannot be read is reported with its name and the reader's reason; one that was
    // read but cannot be played falls through to the sound buffer error.
    if (!b && result != WAVE_OK) {
        const std::string text = std::string("load_sample: ") + data_file_named(file_name) + "\n" + fault;
        fatal_error_sub(FATAL_CANT_LOAD_WAV, result, text.c_str(), 0);
    }
    if (!b) fatal_error_sub(FATAL_SOUND_BUFFER, 0, "load_sample", 0);
    return keep_wave(slot, b, tag);
}

int32_t load_sample_if_fit(const char* file_name, int32_t slot, uint32_t tag, std::string* fault)
{
    fault->clear();
    if (!sound_available) return -1;
    slot = take_slot(slot, "load_sample");
    uint32_t result = WAVE_OK;
    HostSoundBuffer* b = wave_buffer(file_name, fault, &result);
    // Fault holds the reason when there is no buffer. An empty fault with -1 means that sound is
    // off.
    return b ? keep_wave(slot, b, tag) : -1;
}

std::string sample_image_fault(const uint8_t* image, uint32_t image_size)
{
    if (image_size < SAMPLE_IMAGE_HEADER)
        return "the sample holds " + std::to_string(image_size) + " bytes, fewer than its " +
               std::to_string(SAMPLE_IMAGE_HEADER) + "-byte header";
    const uint32_t count = get_u32(image);
    if (count == 0) return "the sample holds no sound (a byte count of 0)";
    // The header size was checked above, so this subtraction cannot wrap round.
    if (count > image_size - SAMPLE_IMAGE_HEADER)
        return "the sample's " + std::to_string(count) + " bytes of sound run past the " +
               std::to_string(image_size - SAMPLE_IMAGE_HEADER) + " it holds";
    if (count > 0x0FFFFFFF / 4)
        return "the sample's " + std::to_string(count) + " bytes are more than a buffer takes";
    // What the sound's buffer will be refused for is said now, while the
    // game can do without the sound, not when it is first played.
    const HostSoundFormat format = image_format(image);
    if (format.rate < SAMPLE_RATE_LOWEST)
        return "the sample's rate of " + std::to_string(format.rate) + " samples a second is below the " +
               std::to_string(SAMPLE_RATE_LOWEST) + " a sound can be played at";
    // An ADPCM sample is tested at its decoded size, since that is the buffer play_sample will ask
    // for.
    const uint32_t buffer_bytes = image[6] & SAMPLE_ADPCM ? 4 * count : count;
    if (!host_sound_buffer_possible(format, buffer_bytes))
        return "the sample's " + std::to_string(count) + " bytes of sound are too few to play";
    return {};
}

int32_t install_sample(const uint8_t* image, uint32_t image_size, int32_t slot, uint32_t tag)
{
    if (!sound_available) return -1;
    // The image's own byte count is believed only as far as the image goes.
    const uint32_t count = image_size >= SAMPLE_IMAGE_HEADER ? get_u32(image) : 0;
    if (!sample_image_fault(image, image_size).empty())
        fatal_error_sub(FATAL_SOUND_BUFFER, count, "install_sample", 0);
    slot = take_slot(slot, "install_sample");
    SampleSlot& s = sample_slots[slot];
    s.tag = tag;
    s.decoded_entry = -1;
    if (image[6] & SAMPLE_ADPCM) {
        // The slot keeps its own copy, and PCM sound is copied into its buffer, so the caller may
        // free the image once this returns.
        s.adpcm_data = static_cast<uint8_t*>(alloc_mem(SAMPLE_IMAGE_HEADER + count, "adpcm buffer"));
        std::memcpy(s.adpcm_data, image, SAMPLE_IMAGE_HEADER + count);
        return slot;
    }
    HostSoundBuffer* b = make_buffer(image_format(image), count, "install_sample");
    fill_buffer(b, image + SAMPLE_IMAGE_HEADER, count, "install_sample");
    host_sound_stop(b);
    s.voice[0] = b;
    return slot;
}

int32_t install_sample_file(const char* file_name, uint32_t offset, uint32_t image_size, int32_t slot, uint32_t tag)
{
    if (!sound_available) return -1;
    const std::string naming = std::string("install_sample_file: ") + data_file_named(file_name);
    // An image shorter than the header is not read at all; the size alone makes sample_image_fault
    // refuse it.
    uint8_t header[SAMPLE_IMAGE_HEADER] = {};
    if (image_size >= SAMPLE_IMAGE_HEADER && !read_file_part(file_name, offset, header, SAMPLE_IMAGE_HEADER))
        fatal_error_sub(FATAL_CANT_LOAD_WAV, offset, naming.c_str(), 0);
    const uint32_t count = image_size >= SAMPLE_IMAGE_HEADER ? get_u32(header) : 0;
    if (!sample_image_fault(header, image_size).empty())
        fatal_error_sub(FATAL_SOUND_BUFFER, count, naming.c_str(), 0);
    if (!(header[6] & SAMPLE_ADPCM)) {
        // A PCM sample's buffer is its sound: made now, as install_sample makes it.
        const uint32_t bytes = SAMPLE_IMAGE_HEADER + count;
        auto* image = static_cast<uint8_t*>(alloc_mem(bytes, "sample image"));
        if (!read_file_part(file_name, offset, image, bytes)) {
            free_mem(image);
            fatal_error_sub(FATAL_CANT_LOAD_WAV, offset, naming.c_str(), 0);
        }
        // The slot is passed on untouched, as install_sample takes and empties it itself.
        slot = install_sample(image, bytes, slot, tag);
        free_mem(image);
        return slot;
    }
    slot = take_slot(slot, "install_sample_file");
    SampleSlot& s = sample_slots[slot];
    s.tag = tag;
    s.decoded_entry = -1;
    // Only the header stays in memory. The sound is read from the file whenever it has to be
    // decoded, so the file must stay in place with the same contents.
    s.adpcm_data = static_cast<uint8_t*>(alloc_mem(SAMPLE_IMAGE_HEADER, "adpcm header"));
    std::memcpy(s.adpcm_data, header, SAMPLE_IMAGE_HEADER);
    const size_t name_bytes = std::strlen(file_name) + 1;
    // The name is copied because the caller's string may not last as long as the slot; free_sample
    // frees it.
    s.adpcm_file = static_cast<char*>(alloc_mem(static_cast<uint32_t>(name_bytes), "adpcm file name"));
    std::memcpy(s.adpcm_file, file_name, name_bytes);
    s.adpcm_offset = offset;
    return slot;
}

namespace {

// A sample image file's size and header, and what is wrong with them
// (empty when the image fits its file).
std::string read_image_header(const char* file_name, uint8_t header[SAMPLE_IMAGE_HEADER], uint32_t* size)
{
    *size = get_filelength(file_name);
    if (*size >= SAMPLE_IMAGE_HEADER && !read_file_part(file_name, 0, header, SAMPLE_IMAGE_HEADER))
        return "its header cannot be read";
    return sample_image_fault(header, *size);
}

} // namespace

std::string sample_image_file_fault(const char* file_name)
{
    uint8_t header[SAMPLE_IMAGE_HEADER] = {};
    uint32_t size = 0;
    return read_image_header(file_name, header, &size);
}

int32_t load_sample_image_file(const char* caller, const char* file_name, int32_t slot, uint32_t tag,
                               uint32_t* sound_bytes)
{
    uint8_t header[SAMPLE_IMAGE_HEADER] = {};
    uint32_t size = 0;
    const std::string fault = read_image_header(file_name, header, &size);
    if (!fault.empty()) refuse_data_file(caller, file_name, fault);
    // Filled in before installing, so the caller learns the size even when sound is off and the
    // result is -1.
    if (sound_bytes) *sound_bytes = get_u32(header);
    return install_sample_file(file_name, 0, size, slot, tag);
}

bool decode_sample_sound(int32_t slot, uint32_t bytes, int16_t* out)
{
    if (!slot_valid(slot) || !sample_slots[slot].adpcm_data) return false;
    const SampleSlot& s = sample_slots[slot];
    // Asking for more bytes than the header counts gives false before anything is read. On success
    // out receives 2 * bytes samples.
    return get_u32(s.adpcm_data) >= bytes && decode_slot_sound(s, bytes, out);
}

void free_sample(int32_t slot)
{
    if (!sound_available || !slot_valid(slot)) return;
    SampleSlot& s = sample_slots[slot];
    // The voices go first and the decoded buffer they were copied from after them.
    for (int32_t v = 0; v < SAMPLE_VOICES; ++v) {
        if (s.voice[v]) {
            if (sounding(s.voice[v], "free_sample")) host_sound_stop(s.voice[v]);
            host_sound_release(s.voice[v]);
            s.voice[v] = nullptr;
        }
        s.voice_start[v] = 0;
    }
    if (s.adpcm_data) free_mem(s.adpcm_data);
    s.adpcm_data = nullptr;
    if (s.adpcm_file) free_mem(s.adpcm_file);
    s.adpcm_file = nullptr;
    s.adpcm_offset = 0;
    if (s.decoded_entry >= 0) {
        DecodedEntry& e = decoded_entries[s.decoded_entry];
        // The entry may have passed to another slot, whose sound must not be released here.
        if (e.owner == slot) {
            if (e.buffer) host_sound_release(e.buffer);
            empty_entry(e);
        }
    }
    s.decoded_entry = -1;
}

int32_t play_sample(int32_t slot, int32_t voice, uint32_t frequency, uint32_t volume, uint32_t pan, int32_t loop)
{
    if (!sound_available) return -1;
    if (!slot_valid(slot)) fatal_error_sub(FATAL_NO_SAMPLE_IN_SLOT, static_cast<uint32_t>(slot), "play_sample", 0);
    // Voice -1 leaves the choice to choose_voice; other values out of range play nothing.
    if (voice < -1 || voice >= SAMPLE_VOICES) return -1;
    SampleSlot& s = sample_slots[slot];
    HostSoundBuffer* source = nullptr;
    if (!s.adpcm_data) {
        if (!s.voice[0]) fatal_error_sub(FATAL_NO_SAMPLE_IN_SLOT, static_cast<uint32_t>(slot), "play_sample", 0);
        source = s.voice[0];
    } else {
        int32_t entry = decoded_entry_of(slot);
        if (entry < 0) return -1;
        source = decoded_entries[entry].buffer;
    }
    voice = choose_voice(s, voice, source);
    HostSoundBuffer* b = s.voice[voice];
    // choose_voice compares these times when it has to cut off a voice.
    s.voice_start[voice] = host_time_ms();
    if (frequency != 0) host_sound_set_frequency(b, clamp_frequency(frequency));
    volume &= 0xFF;
    // Only the low byte counts, and 0 means full volume: 256 becomes 0 and then 127, as does 200.
    if (volume == 0 || volume > 127) volume = 127;
    host_sound_set_volume(b, volume_table[volume]);
    pan &= 0xFF;
    // Pan 0 sets nothing, as frequency 0 does above, so a voice used before keeps its earlier
    // value.
    if (pan != 0) host_sound_set_pan(b, pan_value(pan));
    host_sound_stop(b);
    host_sound_set_position(b, 0);
    host_sound_play(b, loop != 0);
    return voice;
}

// On 0 the buffer stays locked, and the caller must hand the same pointer and size to
// unlock_sample. A range that comes back in two pieces is unlocked again and refused, since the
// caller gets a single pointer.
int32_t lock_sample(int32_t slot, uint32_t bytes, void** data)
{
    if (!sound_available || !slot_valid(slot) || !sample_slots[slot].voice[0]) return -1;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (host_sound_lock(sample_slots[slot].voice[0], 0, bytes, data, &n1, &p2, &n2) != HOST_SOUND_OK) return -1;
    if (n1 == bytes) return 0;
    host_sound_unlock(sample_slots[slot].voice[0], *data, n1, p2, n2);
    return -1;
}

int32_t unlock_sample(int32_t slot, void* data, uint32_t bytes)
{
    if (!sound_available || !slot_valid(slot) || !sample_slots[slot].voice[0]) return -1;
    return host_sound_unlock(sample_slots[slot].voice[0], data, bytes, nullptr, 0) == HOST_SOUND_OK ? 0 : -1;
}

void stop_sample(int32_t slot)
{
    if (!sound_available || !slot_valid(slot)) return;
    for (HostSoundBuffer* b : sample_slots[slot].voice)
        if (b && sounding(b, "stop_sample")) host_sound_stop(b);
}

void set_sample_frequency(int32_t slot, int32_t voice, uint32_t hertz)
{
    if (HostSoundBuffer* b = setter_voice(slot, voice, "set_sample_frequency"))
        host_sound_set_frequency(b, clamp_frequency(hertz));
}

void set_sample_volume(int32_t slot, int32_t voice, uint32_t volume)
{
    // Here 0 is the quietest entry, -4961, not full volume as in play_sample; values above 127 are
    // held at 127.
    if (HostSoundBuffer* b = setter_voice(slot, voice, "set_sample_volume"))
        host_sound_set_volume(b, volume_table[volume > 127 ? 127 : volume]);
}

void set_sample_pan(int32_t slot, int32_t voice, int32_t pan)
{
    // The value goes to the host as it is, without the 1 to 127 scale that play_sample converts
    // through pan_value.
    if (HostSoundBuffer* b = setter_voice(slot, voice, "set_sample_pan")) host_sound_set_pan(b, pan);
}

void apply_sound_settings(uint32_t commentary, uint32_t sfx, uint32_t crowd, uint32_t commentary_volume,
                          uint32_t sfx_volume, uint32_t crowd_volume)
{
    active_sound_levels.commentary = commentary;
    active_sound_levels.sfx = sfx;
    active_sound_levels.crowd = crowd;
    // Volumes are cut to one byte, so 256 would be stored as 0.
    active_sound_levels.commentary_volume = static_cast<uint8_t>(commentary_volume);
    active_sound_levels.sfx_volume = static_cast<uint8_t>(sfx_volume);
    active_sound_levels.crowd_volume = static_cast<uint8_t>(crowd_volume);
}

void nop_a(uint32_t, uint32_t) {}
void nop_b(uint32_t, uint32_t) {}
void nop_c(uint32_t, uint32_t) {}
