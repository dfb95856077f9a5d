// A sample file (a commentary phrase or a match effect): checked, installed
// with its sound left in the file, then played and decoded from the file.
#include "fuzz/harness.h"

#include "host/host_test_hooks.h"
#include "platform/sound.h"

#include <vector>

FUZZ_HARNESS(sample_file)
{
    if (size > 1u << 16) return;
    fuzz_data_file("KOB99_SFX\\FUZZ.LKA", data, size);
    host_sound_set_manual_output(true);
    if (init_direct_sound() != 0) return;
    struct Closed {
        ~Closed()
        {
            shutdown_direct_sound();
            host_sound_set_manual_output(false);
        }
    } closed;
    uint32_t bytes = 0;
    const int32_t slot = load_sample_image_file("fuzz", "KOB99_SFX\\FUZZ.LKA", -1, 0, &bytes);
    play_sample(slot, -1, 0, 127, 0, 0);
    std::vector<int16_t> out(2 * static_cast<size_t>(bytes) + 64);
    host_sound_mix(out.data(), 64);
    decode_sample_sound(slot, bytes, out.data());
    free_sample(slot);
}
