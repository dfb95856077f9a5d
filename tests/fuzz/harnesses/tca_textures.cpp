// A scene model read as the match scene reads it: the container, then the
// textures its meshes and skins name, bound to the scene's texture slots.
#include "fuzz/harness.h"

#include "display/match_scene.h"
#include "display/model_instances.h"
#include "lib/image_write.h"

#include <vector>

FUZZ_HARNESS(tca_textures)
{
    const std::vector<uint8_t> picture = kit_tga(kit_picture(4, 4, 0xFF808080));
    for (const char* name : {"3d display\\textures\\PLAYER.TGA", "3d display\\textures\\NECK.TGA"})
        fuzz_data_file(name, picture.data(), picture.size());
    fuzz_data_file("3d display\\tcas\\fuzz.tca", data, size);
    struct Release {
        ModelInstance instance{};
        ~Release()
        {
            ModelContainer* model = instance.owns_model ? instance.model : nullptr;
            free_model_instance(&instance);
            free_model_container(model);
            clear_texture_slots();
        }
    } release;
    load_model(&release.instance, "3d display\\tcas\\fuzz.tca", nullptr, nullptr);
}
