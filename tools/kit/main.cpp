// kobkit: builds the game's data set.
//   kobkit --sources tools/kit/sources --out build/release/data [--only STEP]
//   kobkit --sources tools/kit/sources --builtin-font src/movie_engine/font/builtin_glyphs.inc
// The second form writes the engine library's built-in font image as C++
// initialiser text, from the same typeface.
#include "host/file_util.h"
#include "host/quoted.h"
#include "lib/fnt_write.h"
#include "lib/kit.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void usage() { std::fprintf(stderr, "usage: kobkit --sources DIR --out DIR [--only STEP]\n"); }

// The step --only names, checked before anything is written: a name no step
// has would build nothing and look like success.
bool known_step(const char* only)
{
    for (const KitStep& step : kit_steps())
        if (!std::strcmp(only, step.name)) return true;
    std::string names;
    for (const KitStep& step : kit_steps()) names += std::string(names.empty() ? "" : ", ") + step.name;
    std::fprintf(stderr, "kobkit: no step is named %s; the steps are %s\n", host_quoted(only).c_str(), names.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Past a file-size limit a write fails with EFBIG, which the kit names,
    // instead of the signal killing it with a temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    KitContext ctx;
    const char* only = nullptr;
    const char* builtin = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--sources") && i + 1 < argc)
            ctx.sources = argv[++i];
        else if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
            ctx.out = argv[++i];
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc)
            only = argv[++i];
        else if (!std::strcmp(argv[i], "--builtin-font") && i + 1 < argc)
            builtin = argv[++i];
        else {
            usage();
            return 2;
        }
    }
    // A sources folder that is not there is named before anything is made:
    // every step would fail on its first file, and only that file be named.
    if (!ctx.sources.empty()) {
        std::error_code ec;
        const auto kind = std::filesystem::status(ctx.sources, ec).type();
        if (kind != std::filesystem::file_type::directory) {
            std::fprintf(stderr, "kobkit: the sources folder %s %s\n", host_quoted_path(ctx.sources).c_str(),
                         kind == std::filesystem::file_type::not_found ? "is not there"
                         : ec                                          ? ("cannot be read: " + ec.message()).c_str()
                                                                       : "is not a folder");
            return 2;
        }
    }
    if (builtin && !ctx.sources.empty()) {
        std::string error;
        std::vector<KitGlyphBitmap> glyphs;
        if (!kit_read_glyphs(ctx, glyphs, error)) {
            std::fprintf(stderr, "kobkit: %s\n", error.c_str());
            return 1;
        }
        std::vector<uint8_t> image = kit_builtin_font_image(glyphs);
        std::string text = "// Made by kobkit --builtin-font from tools/kit/sources/fonts/glyphs.txt.\n";
        for (size_t i = 0; i < image.size(); ++i) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02x,%s", image[i], i % 16 == 15 ? "\n" : " ");
            text += byte;
        }
        text += "\n";
        if (!kit_save_file(builtin, text.data(), text.size())) {
            std::fprintf(stderr, "kobkit: cannot write %s: %s\n", host_quoted_path(builtin).c_str(),
                         host_save_error_text(errno, builtin).c_str());
            return 1;
        }
        return 0;
    }
    if (ctx.sources.empty() || ctx.out.empty()) {
        usage();
        return 2;
    }
    if (only && !known_step(only)) return 2;
    std::vector<const KitStep*> steps;
    for (const KitStep& step : kit_steps())
        if (!only || !std::strcmp(only, step.name)) steps.push_back(&step);
    // A source that cannot be read, or that the game would refuse in what
    // the kit makes of it, replaces nothing in the data directory.
    std::string error;
    if (!kit_run_steps(ctx, steps, error)) {
        std::fprintf(stderr, "kobkit: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
