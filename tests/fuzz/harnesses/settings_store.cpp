// The settings store's text file, read into the settings record and saved
// back, then read again as the next start reads it, with nothing done
// between: no value the first start took is lost, every section and value
// the save wrote is read back as it was (its path and its name among them),
// and a file the save wrote is one its own read takes whole, with nothing
// to keep aside.
#include "fuzz/harness.h"
#include "host/host_test_hooks.h"

#include "host/settings_store.h"
#include "platform/settings.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

namespace {

// Every value of the store by its section's path and its name, numbers and
// texts told apart, each as its bytes are.
using StoreValues = std::map<std::string, std::map<std::string, std::string>>;

StoreValues store_values()
{
    StoreValues values;
    for (const std::string& key : host_settings_keys()) {
        auto& section = values[key];
        for (const std::string& name : host_settings_value_names(key)) {
            uint32_t number = 0;
            std::string text;
            if (host_settings_get_u32(key, name, &number)) section[name] = "number " + std::to_string(number);
            else if (host_settings_get_string(key, name, &text)) section[name] = "text " + text;
        }
    }
    return values;
}

} // namespace

FUZZ_HARNESS(settings_store)
{
    namespace fs = std::filesystem;
    const fs::path file = fuzz_user_file("settings.cfg", data, size);
    host_settings_reload();
    settings_record first{}; // as the game's own starts: the defaults fill its words, not every byte
    load_settings(first);
    const bool saved = save_settings(first);
    // What the save wrote, as the store holds it.
    const StoreValues written = store_values();
    std::error_code ec;
    // Into settings.cfg, or into KOB.DAT when settings.cfg may not be written.
    const bool into_file = saved && !fs::exists(file.parent_path() / SETTINGS_FILE, ec);
    // What the first start kept aside goes, so that what the next one
    // keeps can be seen.
    fs::remove(file.parent_path() / SETTINGS_STORE_BAD_FILE, ec);

    host_settings_reload();
    settings_record second{};
    const bool whole = load_settings(second);
    // Only a file near the most a settings file may hold can leave too
    // little room for the values the save adds.
    if (size <= SETTINGS_FILE_LIMIT / 2 && !into_file) __builtin_trap(); // settings.cfg not written
    if (!saved) return;
    uint8_t before[SETTINGS_BYTES], after[SETTINGS_BYTES];
    settings_to_bytes(first, before);
    settings_to_bytes(second, after);
    if (std::memcmp(before, after, SETTINGS_BYTES) != 0) __builtin_trap(); // a value lost between two starts
    if (!whole) __builtin_trap();                                          // the save left one out
    if (into_file && (!host_settings_file_fault().empty() || !host_settings_line_faults().empty() ||
                      fs::exists(file.parent_path() / SETTINGS_STORE_BAD_FILE, ec)))
        __builtin_trap(); // the save wrote a file its own read refuses
    if (into_file && store_values() != written) __builtin_trap(); // a section or a value read back otherwise
    host_settings_reload();
}
