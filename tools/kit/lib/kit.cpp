#include "lib/kit.h"

#include "host/file_util.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

namespace {
std::vector<KitStep>& registry()
{
    static std::vector<KitStep> steps;
    return steps;
}
} // namespace

int kit_register(const KitStep& step)
{
    registry().push_back(step);
    return static_cast<int>(registry().size());
}

const std::vector<KitStep>& kit_steps()
{
    std::vector<KitStep>& steps = registry();
    std::sort(steps.begin(), steps.end(), [](const KitStep& a, const KitStep& b) {
        return a.order != b.order ? a.order < b.order : std::string(a.name) < b.name;
    });
    return steps;
}

bool kit_write_file(const KitContext& ctx, const char* game_name, const std::vector<uint8_t>& bytes,
                    std::string& error)
{
    std::string rel = game_name;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    std::string path = ctx.out + "/" + rel;
    if (!kit_save_file(path, bytes.data(), bytes.size())) {
        error = "cannot write " + path + ": " + host_save_error_text(errno, path);
        return false;
    }
    return true;
}

bool kit_save_file(const std::string& path, const void* data, size_t size)
{
    // A kill cannot be caught: a run killed as it wrote the file left its
    // temporary beside it, under a name no later run writes.
    const std::filesystem::path file(path);
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
    const std::string name = file.filename().string();
    if (const int removed = host_remove_stale_saves(folder, [&](const std::string& saved) { return saved == name; }))
        std::fprintf(stderr, "kobkit: removed %d unfinished file%s that an earlier run left beside %s\n", removed,
                     removed == 1 ? "" : "s", path.c_str());
    // Whole or not at all: written beside its name and renamed onto it, so
    // a failed write (a full disk, a file-size limit) leaves no file cut
    // short under its name and no temporary beside it.
    return host_replace_file(path, data, size);
}

namespace {

// The sources read before the run's steps (kit_read_sources), by path.
std::map<std::string, std::string> g_read_first;
bool g_sources_read_first = false;

// A source read whole, opened as the game opens its files: never waiting on
// it, and only a regular file.
bool read_source_file(const KitContext& ctx, const std::string& relative, std::string& text, std::string& error)
{
    const std::string path = ctx.sources + "/" + relative;
    std::string why;
    std::FILE* f = host_open_for_reading(path, &why);
    if (!f) {
        error = "cannot read kit source " + path + ": " + why;
        return false;
    }
    text.clear();
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
    const bool failed = std::ferror(f) != 0;
    const int read_error = errno;
    std::fclose(f);
    if (failed) {
        error = "cannot read kit source " + path + ": " + std::strerror(read_error);
        return false;
    }
    return true;
}

} // namespace

bool kit_read_source(const KitContext& ctx, const char* relative, std::string& text, std::string& error)
{
    if (!g_sources_read_first) return read_source_file(ctx, relative, text, error);
    const auto found = g_read_first.find(ctx.sources + "/" + relative);
    if (found == g_read_first.end()) {
        error = std::string("the kit reads the source ") + relative + ", which its step does not name (KIT_STEP)";
        return false;
    }
    text = found->second;
    return true;
}

bool kit_read_sources(const KitContext& ctx, const std::vector<const KitStep*>& steps, std::string& error)
{
    for (const KitStep* step : steps)
        for (const std::string& source : step->sources) {
            const std::string path = ctx.sources + "/" + source;
            if (g_read_first.count(path)) continue;
            std::string text;
            if (!read_source_file(ctx, source, text, error)) return false;
            g_read_first.emplace(path, std::move(text));
        }
    g_sources_read_first = true;
    return true;
}
