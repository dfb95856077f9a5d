// IMA ADPCM encoding, the decoder's steps run forward.
#include "lib/adpcm_write.h"

#include <algorithm>
#include <cstddef>

#include "platform/sound.h"

// Packs 16-bit samples into 4-bit codes, two to a byte, and can put the sample header in front.
// The encoder advances the decoder's own state with each code, so the next difference is measured
// from what playback will have reached and rounding errors do not pile up.
std::vector<uint8_t> kit_adpcm_encode(const std::vector<int16_t>& pcm)
{
    // An odd sample count leaves the last low nibble zero.
    std::vector<uint8_t> out((pcm.size() + 1) / 2, 0);
    AdpcmState state;
    for (size_t i = 0; i < pcm.size(); ++i) {
        const int32_t step = adpcm_step_size(state);
        int32_t diff = pcm[i] - state.predictor;
        uint32_t n = 0;
        // Bit 8 is the sign. With step 7, a diff of -12 gives 8, then 4 (5 left), 2 (2 left) and
        // 1, so n is 15.
        if (diff < 0) n = 8, diff = -diff;
        if (diff >= step) n |= 4, diff -= step;
        if (diff >= step >> 1) n |= 2, diff -= step >> 1;
        if (diff >= step >> 2) n |= 1;
        // Step the predictor exactly as the decoder will.
        adpcm_advance(state, n);
        out[i / 2] |= static_cast<uint8_t>((i & 1) ? n : n << 4);
    }
    return out;
}

std::vector<uint8_t> kit_adpcm_sample(const std::vector<int16_t>& pcm, uint32_t rate)
{
    const std::vector<uint8_t> data = kit_adpcm_encode(pcm);
    const uint32_t n = static_cast<uint32_t>(data.size());
    // The 8-byte header, then the nibbles.
    std::vector<uint8_t> image(8 + data.size());
    const uint8_t header[8] = {static_cast<uint8_t>(n),       static_cast<uint8_t>(n >> 8),
                               static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 24),
                               static_cast<uint8_t>(rate),    static_cast<uint8_t>(rate >> 8),
                               0x06,                          0};
    std::copy(header, header + 8, image.begin());
    std::copy(data.begin(), data.end(), image.begin() + 8);
    return image;
}
