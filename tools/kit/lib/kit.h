// The data kit: builds the game's own data set, file by file, in the formats
// the game reads. Each format has a writer in lib/ (tests make their fixtures
// with the same writers); each part of the data set is a step in tools/kit/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KitContext {
    std::string sources; // tools/kit/sources
    std::string out;     // the data directory being built
};

// A step writes one part of the data set; false (with a message) fails the build.
using KitStepFn = bool (*)(const KitContext& ctx, std::string& error);

struct KitStep {
    const char* name;
    int order; // steps run in ascending order, then by name
    KitStepFn run;
    std::vector<std::string> sources; // every source it reads, below the sources folder
    // For a step that reads sources: reads them as the step does and checks
    // what it makes of them, before any step writes. It runs as the step
    // does, but kit_write_file writes nothing, only checks each file as the
    // game's readers would: a step quick to run is its own check. False (with
    // a message naming the source) for a source the step would make a file
    // of that the game refuses, or would refuse itself.
    KitStepFn check = nullptr;
};

// Steps register themselves from the kit tool's own sources, with the
// sources each reads, and one that reads sources with its check:
//   KIT_SOURCE_STEP(language_text, 10, build_language_text, build_language_text, "texts/english.txt")
int kit_register(const KitStep& step);
const std::vector<KitStep>& kit_steps();
#define KIT_STEP(id, order, fn) static const int kit_step_##id = kit_register(KitStep{#id, order, fn, {}});
#define KIT_SOURCE_STEP(id, order, fn, check, ...) \
    static const int kit_step_##id = kit_register(KitStep{#id, order, fn, {__VA_ARGS__}, check});

// Runs the steps, each in its turn, and false with "<step>: <why>" in error
// at the first that fails. Every source the steps read is read first
// (kit_read_sources), and every step's check runs before the first step,
// so that a source that cannot be read, or that the game would refuse in
// what the kit makes of it, replaces nothing in the data directory.
bool kit_run_steps(const KitContext& ctx, const std::vector<const KitStep*>& steps, std::string& error);

// Writes bytes under the data directory at the game's name for the file
// ("front_en\lang\english.dat"), creating directories; the name keeps the
// spelling given. The file is written whole or not at all; false with
// "cannot write <path>: <the system's reason>" in error. Bytes the game would
// refuse as that file (kit_output_fault) are not written: false with the
// sources they were made from, the file and why in error. A step's check
// writes nothing.
bool kit_write_file(const KitContext& ctx, const char* game_name, const std::vector<uint8_t>& bytes,
                    std::string& error);
// Why the game's own readers refuse the bytes as the data file of that name
// (a language file they cannot take, a sample image, a file larger than any
// the game reads); empty when they take it.
std::string kit_output_fault(const char* game_name, const std::vector<uint8_t>& bytes);
// A file the game refuses for fault, said in error with what it is made
// from ("<source>" makes <file>, which the game refuses: <fault>); false.
bool kit_output_refused(const KitContext& ctx, const std::string& game_name, const std::string& fault,
                        std::string& error);
// Writes a file of the kit's at path, whole or not at all (errno says why
// not). First the temporaries of that file which a kit run killed as it
// wrote it left beside it go, said on the standard error; one a run still
// running writes stays, and so does every other file there, which may be
// the person's own.
bool kit_save_file(const std::string& path, const void* data, size_t size);
// The most bytes a source may hold: as much as the largest data file the
// game reads, which a source may become much as it is (the hints). One
// larger is refused before it is read.
constexpr uint64_t KIT_SOURCE_LIMIT = 64u << 20;
// A source's bytes: the ones kit_read_sources read, once it has run (a
// source the run's steps do not name is a fault of the kit's, said), else
// read from the sources folder now. False with "cannot read kit source
// "<path>": <why>" in error.
bool kit_read_source(const KitContext& ctx, const char* relative, std::string& text, std::string& error);
// A source that cannot be taken, said in error as "<path>": <why> (the why
// given in error: a parse error's "line 3: ...", say), its path as a
// message quotes it; false.
bool kit_source_refused(const KitContext& ctx, const char* relative, std::string& error);
// Reads every source of the steps before any of them runs, so that a
// source that cannot be read replaces nothing in the data directory: each
// must be a regular file, or a link to one (a FIFO is never waited on, a
// folder or a device never taken for a text). From then on a step reads
// only these. False with the first that cannot be read in error, as
// kit_read_source says it.
bool kit_read_sources(const KitContext& ctx, const std::vector<const KitStep*>& steps, std::string& error);

// Little-endian byte building for the writers.
struct ByteWriter {
    std::vector<uint8_t> bytes;
    void u8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) { u8(v), u8(v >> 8); }
    void u32(uint32_t v) { u16(v), u16(v >> 16); }
    void be16(uint32_t v) { u8(v >> 8), u8(v); }
    void be32(uint32_t v) { be16(v >> 16), be16(v); }
    void raw(const void* p, size_t n)
    {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    void text(const std::string& s, size_t width) // zero-padded fixed field
    {
        for (size_t i = 0; i < width; ++i) u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    }
};
