// The software display's IFF pictures as its loaders take them: a ground
// texture pair, the shadow texture and a weather palette.
#include "fuzz/harness.h"

#include "platform/memory.h"
#include "swrender/sw_resources.h"

FUZZ_HARNESS(sw_pictures)
{
    const char* name = "game_gfx\\software\\fuzz.lbm";
    fuzz_data_file(name, data, size);
    fuzz_data_file(weather_palette_file(0), data, size);
    struct Release {
        uint8_t *first = nullptr, *second = nullptr, *shadow = nullptr;
        ~Release()
        {
            for (uint8_t* p : {first, second, shadow})
                if (p) free_mem(p);
        }
    } release;
    load_sw_weather_palette(0);
    uint8_t alpha[4][256];
    load_sw_shadow_texture(name, &release.shadow, alpha);
    load_sw_pitch_texture_pair(name, &release.first, name, &release.second);
}
