#include "lib/kit.h"

#include "host/file_util.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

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

bool kit_read_source(const KitContext& ctx, const char* relative, std::string& text, std::string& error)
{
    std::ifstream in(ctx.sources + "/" + relative, std::ios::binary);
    if (!in) {
        error = std::string("cannot read kit source ") + relative;
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}
