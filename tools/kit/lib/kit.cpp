#include "lib/kit.h"

#include "host/file_util.h"
#include "host/quoted.h"
#include "platform/files.h"
#include "platform/language.h"
#include "platform/sound.h"

#include <strings.h>
#include <sys/stat.h>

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

static_assert(KIT_SOURCE_LIMIT == DATA_FILE_LIMIT, "a source holds no more than the game reads of a data file");

namespace {

// The step running (kit_run_steps), whose sources a file it makes was made
// from, and whether it runs as its check, writing nothing.
const KitStep* g_running = nullptr;
bool g_checking = false;

// What a file was made from, as a refusal of it names them: the sources of
// the step that made it, or the kit itself.
std::string made_from(const KitContext& ctx)
{
    std::string from;
    const std::vector<std::string> none;
    const std::vector<std::string>& sources = g_running ? g_running->sources : none;
    for (size_t i = 0; i < sources.size(); ++i)
        from += (i == 0 ? "" : i + 1 == sources.size() ? " and " : ", ") +
                host_quoted_path(ctx.sources + "/" + sources[i]);
    return from.empty() ? "the kit" : from;
}

bool ends_with(const std::string& name, const char* end)
{
    const size_t n = std::strlen(end);
    return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, end) == 0;
}

} // namespace

std::string kit_output_fault(const char* game_name, const std::vector<uint8_t>& bytes)
{
    const std::string name = game_name;
    if (bytes.size() > DATA_FILE_LIMIT)
        return "it would hold " + std::to_string(bytes.size()) + " bytes, more than the game reads of a data file (" +
               std::to_string(DATA_FILE_LIMIT) + ")";
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    if (strcasecmp(game_name, LANGUAGE_FILE) == 0) return language_file_fault(bytes.data(), size);
    if (ends_with(name, ".lka")) return sample_image_fault(bytes.data(), size);
    return {};
}

bool kit_output_refused(const KitContext& ctx, const std::string& game_name, const std::string& fault,
                        std::string& error)
{
    error = made_from(ctx) + (g_running && g_running->sources.size() > 1 ? " make " : " makes ") +
            host_shown(game_name) + ", which the game refuses: " + fault;
    return false;
}

bool kit_write_file(const KitContext& ctx, const char* game_name, const std::vector<uint8_t>& bytes,
                    std::string& error)
{
    if (const std::string fault = kit_output_fault(game_name, bytes); !fault.empty())
        return kit_output_refused(ctx, game_name, fault, error);
    if (g_checking) return true;
    std::string rel = game_name;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    const std::string path = ctx.out + "/" + rel;
    if (kit_save_file(path, bytes.data(), bytes.size())) return true;
    error = "cannot write " + host_quoted_path(path) + ": " + host_save_error_text(errno, path);
    return false;
}

bool kit_run_steps(const KitContext& ctx, const std::vector<const KitStep*>& steps, std::string& error)
{
    if (!kit_read_sources(ctx, steps, error)) return false;
    auto run = [&](const KitStep* step, KitStepFn fn, bool checking) {
        g_running = step;
        g_checking = checking;
        const bool ran = fn(ctx, error);
        g_running = nullptr;
        g_checking = false;
        if (!ran) error = std::string(step->name) + ": " + error;
        return ran;
    };
    for (const KitStep* step : steps)
        if (step->check && !run(step, step->check, true)) return false;
    std::error_code ec;
    if (!std::filesystem::create_directories(ctx.out, ec) && ec) {
        error = "cannot make " + host_quoted_path(ctx.out) + ": " + ec.message();
        return false;
    }
    // The first step that fails ends the build: a later one may read what
    // it did not write, and would only fail again for its reason.
    for (const KitStep* step : steps)
        if (!run(step, step->run, false)) return false;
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
                     removed == 1 ? "" : "s", host_quoted_path(path).c_str());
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
// it, only a regular file, and none larger than KIT_SOURCE_LIMIT, which is
// refused before it is read (and read no further than that, should it grow).
bool read_source_file(const KitContext& ctx, const std::string& relative, std::string& text, std::string& error)
{
    const std::string path = ctx.sources + "/" + relative;
    const std::string cannot = "cannot read kit source " + host_quoted_path(path) + ": ";
    std::string why;
    std::FILE* f = host_open_for_reading(path, &why);
    if (!f) {
        error = cannot + why;
        return false;
    }
    struct stat info{};
    const uint64_t size = ::fstat(::fileno(f), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
    text.clear();
    char chunk[65536];
    for (size_t n; size <= KIT_SOURCE_LIMIT && text.size() <= KIT_SOURCE_LIMIT &&
                   (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        text.append(chunk, n);
    const bool failed = std::ferror(f) != 0;
    const int read_error = errno;
    std::fclose(f);
    if (failed) {
        error = cannot + std::strerror(read_error);
        return false;
    }
    if (size > KIT_SOURCE_LIMIT || text.size() > KIT_SOURCE_LIMIT) {
        error = cannot + "it holds " + std::to_string(std::max<uint64_t>(size, text.size())) +
                " bytes, more than any source may (at most " + std::to_string(KIT_SOURCE_LIMIT) + ")";
        text.clear();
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

bool kit_source_refused(const KitContext& ctx, const char* relative, std::string& error)
{
    error = host_quoted_path(ctx.sources + "/" + relative) + ": " + error;
    return false;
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
