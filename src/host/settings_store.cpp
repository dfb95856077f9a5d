#include "host/settings_store.h"
#include "host/quoted.h"
#include "host/host_test_hooks.h"

#include "host/file_util.h"
#include "host/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace {

// Key names compare without regard to case, like the registry's.
struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const
    {
        size_t n = a.size() < b.size() ? a.size() : b.size();
        for (size_t i = 0; i < n; ++i) {
            int ca = std::tolower(static_cast<unsigned char>(a[i]));
            int cb = std::tolower(static_cast<unsigned char>(b[i]));
            if (ca != cb) return ca < cb;
        }
        return a.size() < b.size();
    }
};

struct Value {
    bool is_text = false;
    uint32_t number = 0;
    std::string text;
};

using Key = std::map<std::string, Value, NoCase>;
std::map<std::string, Key, NoCase> g_keys;
bool g_loaded = false;
std::string g_fault; // why the file there was not read; empty when it was, or when there is none
std::vector<HostSettingsLineFault> g_line_faults; // the lines of the file that could not be read
std::map<std::string, int, NoCase> g_key_lines;   // the line of each key's section in the file
std::map<std::string, std::map<std::string, int, NoCase>, NoCase> g_value_lines; // and of each value read
std::vector<std::string> g_named_keys; // the keys the store's owner reads (host_settings_name_keys)
std::set<std::string, NoCase> g_named_values; // and the names of the values it reads under them

// The file's lines in their order, as the next save writes them again: a
// person's comments and blank lines where they stood, and the place of each
// section and value line. A value is saved on its own line; one the file
// has no line for goes at the end of its section, and a new section at the
// end of the file.
struct LayoutLine {
    enum Kind { TEXT, SECTION, VALUE } kind;
    std::string text; // TEXT: the line as it was
    std::string key;  // SECTION and VALUE
    std::string name; // VALUE
};
std::vector<LayoutLine> g_layout;
bool g_writable = true;
bool g_held = false;    // the file could not be kept aside, and is not written over
bool g_holding = false; // changes wait for host_settings_end_changes
bool g_changed = false; // and some came
bool g_holds_settings = false; // a value of the owner's was read from the file (below)
std::string g_kept; // where the file was kept aside this run, said; empty until it is

// Keeps the file as it stands aside (host_settings_keep_bad_copy), for a
// file whose settings could not be used (unusable), or for one that read
// whole but is saved without its comments.
std::string keep_aside(bool unusable);
// The name of the copy kept aside that the file is a symbolic link to
// (through any links, there or not); empty when it is no such link.
std::string kept_copy_linked(const std::string& file);

// A store made read-only (the tests' stand-in for a folder that cannot be
// written) refuses a change as such a folder would.
bool read_only()
{
    errno = EROFS;
    return false;
}

// Whether a change may be made: one the save would refuse (a store made
// read-only, a file that could not be kept aside) is refused before it
// touches the store, so that a run of changes is written whole or not at
// all, never half.
bool may_change()
{
    if (!g_writable) return read_only();
    if (g_held) {
        errno = EACCES;
        return false;
    }
    return true;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// Whether a section's path (as normalise leaves it), or a value's name, is
// one the file's read gives back as it was saved: none may hold a line end
// or have a blank or a tab at either end, which the read trims. A name
// neither holds "=" nor opens with "[" or "#", which the read would take for
// something else; a path holds no "\" after another, which would make a
// section above it whose path ends in "\", which the read takes off. Any
// other byte, a NUL among them, stands as it is.
bool reads_back(const std::string& text, bool is_name)
{
    if (text.find_first_of("\n\r") != std::string::npos) return false;
    if (!text.empty() && (blank(text.front()) || blank(text.back()))) return false;
    if (!is_name) return text.find("\\\\") == std::string::npos;
    return !text.empty() && text.find('=') == std::string::npos && text[0] != '[' && text[0] != '#';
}

std::string normalise(const std::string& key)
{
    std::string k = key;
    for (char& c : k)
        if (c == '/') c = '\\';
    while (!k.empty() && k.back() == '\\') k.pop_back();
    return k;
}

// The file's bytes, at most SETTINGS_FILE_LIMIT of them: false (with the
// reason in g_fault) for a file that is not a regular one, cannot be read
// or is larger than that; false and no fault when there is none.
bool read_file(std::string* text)
{
    std::string why;
    std::FILE* f = host_open_for_reading(host_settings_file(), &why);
    if (!f) {
        if (!host_not_there(errno)) g_fault = why;
        return false;
    }
    text->resize(SETTINGS_FILE_LIMIT + 1);
    const size_t got = std::fread(text->data(), 1, text->size(), f);
    const bool failed = std::ferror(f) != 0;
    const int error = errno;
    std::fclose(f);
    text->resize(got);
    if (failed) {
        g_fault = std::strerror(error);
        return false;
    }
    if (got > SETTINGS_FILE_LIMIT) {
        g_fault = "it is larger than any settings file (over " + std::to_string(SETTINGS_FILE_LIMIT) + " bytes)";
        text->clear();
        return false;
    }
    return true;
}

// Spaces and tabs off both ends: a person may put them round a name, "="
// or a value.
std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A section's line as the save writes it, in the form the read gives back
// as the same path: one whose path ends in a blank or a tab (read from
// "[Other \]", whose last "\" the read takes off) keeps a "\" after it,
// as "[Other ]" would be read as "Other", another section.
std::string section_text(const std::string& key)
{
    return "[" + key + (!key.empty() && blank(key.back()) ? "\\" : "") + "]";
}

// A value as a person writes it: decimal whatever its leading zeros ("010"
// is ten), a whole number of 32 bits. False with what is wrong otherwise.
bool read_number(const std::string& text, uint32_t* number, std::string* wrong)
{
    if (text.empty()) {
        *wrong = "there is no value after \"=\"";
        return false;
    }
    uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            *wrong = "\"" + host_settings_shown(text) + "\" is not a whole number";
            return false;
        }
        n = n * 10 + static_cast<uint64_t>(c - '0');
        if (n > 0xFFFFFFFFull) {
            *wrong = host_settings_shown(text) + " is larger than 4294967295";
            return false;
        }
    }
    *number = static_cast<uint32_t>(n);
    return true;
}

// A line that could not be read, kept to be named; the lines round it are
// read as they are. Its name and key are kept as a message shows them.
void note_line_fault(int line, const std::string& key, const std::string& name, const std::string& what)
{
    g_line_faults.push_back(HostSettingsLineFault{line, host_settings_shown(key), host_settings_shown(name), what});
}

bool same_text(const std::string& a, const std::string& b) { return !NoCase{}(a, b) && !NoCase{}(b, a); }

// Whether text names a key the store's owner reads, or a key above one: by
// its whole path or by a tail of it after a "\" ("KOB 99 dldemo\Sound",
// "Sound").
bool names_a_named_key(const std::string& text)
{
    const std::string asked = normalise(text);
    if (asked.empty()) return false;
    const auto named_by = [&](const std::string& path) {
        if (same_text(path, asked)) return true;
        for (size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1))
            if (same_text(path.substr(at + 1), asked)) return true;
        return false;
    };
    for (std::string above : g_named_keys)
        for (; !above.empty(); above.resize(above.rfind('\\') == std::string::npos ? 0 : above.rfind('\\')))
            if (named_by(above)) return true;
    return false;
}

// Whether key is one the store's owner reads, or one below such a key (a
// misspelt "Sonud" below the settings' own).
bool under_a_named_key(const std::string& key)
{
    for (const std::string& named : g_named_keys)
        if (key.size() >= named.size() && same_text(key.substr(0, named.size()), named) &&
            (key.size() == named.size() || key[named.size()] == '\\'))
            return true;
    return false;
}

// A line with no "=" that was a section line before its brackets were lost
// or put out of place: one holding a bracket, or a "\" or "/" of a key's
// path (no value line does), or one that names a key the store's owner
// reads, whatever marks stand round it ("Sound", "(Sound)", "<Video>").
bool mangled_section_line(const std::string& line)
{
    if (line.find_first_of("[]\\/") != std::string::npos) return true;
    constexpr const char* MARKS = "()[]{}<>\"' \t";
    const size_t first = line.find_first_not_of(MARKS);
    if (first == std::string::npos) return false;
    return names_a_named_key(line.substr(first, line.find_last_not_of(MARKS) - first + 1));
}

// The mark some editors put at the head of a UTF-8 text: no part of its first line.
constexpr const char* BYTE_ORDER_MARK = "\xEF\xBB\xBF";

void load()
{
    if (g_loaded) return;
    g_loaded = true;
    g_held = false;
    g_kept.clear();
    g_holds_settings = false;
    g_keys.clear();
    g_fault.clear();
    g_line_faults.clear();
    g_key_lines.clear();
    g_value_lines.clear();
    g_layout.clear();
    std::string text;
    if (!read_file(&text)) return;
    if (text.rfind(BYTE_ORDER_MARK, 0) == 0) text.erase(0, std::strlen(BYTE_ORDER_MARK));
    std::istringstream in(text);
    std::string raw, current;
    bool in_key = false;
    // The fault of a broken section line while its lines are passed over.
    size_t broken_section = std::string::npos;
    int line_number = 0;
    // The line each value of each section was first given on: the first
    // holds, and a later one is said and passed over (never read over it).
    std::map<std::string, std::map<std::string, int, NoCase>, NoCase> value_given;
    while (std::getline(in, raw)) {
        ++line_number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string line = trimmed(raw);
        if (line.empty() || line[0] == '#') {
            g_layout.push_back({LayoutLine::TEXT, raw, {}, {}});
            continue;
        }
        const size_t eq = line.find('=');
        const bool opens = line.front() == '[', closes = line.back() == ']';
        if (opens && closes) {
            const std::string key = normalise(trimmed(line.substr(1, line.size() - 2)));
            // A section given again: the first holds, and the repeat and
            // the lines under it are passed over as a broken section line's
            // are, said (the file kept aside): read into the first they
            // would replace what it says, and be saved there for good.
            if (const auto first = g_key_lines.find(key); first != g_key_lines.end()) {
                note_line_fault(line_number, "", line,
                                "the section came already at line " + std::to_string(first->second));
                g_line_faults.back().section_line = true;
                broken_section = g_line_faults.size() - 1;
                in_key = false;
                continue;
            }
            current = key;
            g_keys[current];
            g_key_lines.emplace(current, line_number);
            g_layout.push_back({LayoutLine::SECTION, {}, current, {}});
            in_key = true;
            broken_section = std::string::npos;
            continue;
        }
        // A section line without one of its brackets or both, or with them
        // out of place ("[...\Sound", "Sound]", "SOFTWARE/.../Sound",
        // "Sound", "]Sound[", "(Sound)", "...\Sound]x"): the lines under it
        // were meant for a section the line does not make, and read into the
        // one before they would be saved there for good. They are read into
        // none, up to the next section line: which section a damaged line
        // meant is not guessed. No value line ends in "]" without an "=".
        if (opens || (eq == std::string::npos && (closes || mangled_section_line(line)))) {
            note_line_fault(line_number, "", line,
                            opens    ? "a section line without its closing \"]\""
                            : closes ? "a section line without its opening \"[\""
                                     : "a section line not written between \"[\" and \"]\"");
            g_line_faults.back().section_line = true;
            broken_section = g_line_faults.size() - 1;
            in_key = false;
            continue;
        }
        if (broken_section != std::string::npos) {
            ++g_line_faults[broken_section].lines_under;
            continue;
        }
        // Without "=" the name is the first word, up to any mark no name
        // holds ("commentary_volume:50", "sfx_volume 90"), so that the
        // setting it meant is the one it costs, and no other.
        std::string name = trimmed(line.substr(0, eq == std::string::npos ? line.find_first_of(" \t") : eq));
        if (eq == std::string::npos) {
            const size_t mark = name.find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_");
            if (mark != std::string::npos && mark > 0) name.resize(mark);
        }
        if (!in_key) {
            note_line_fault(line_number, "", name, "it stands before any [section]");
            continue;
        }
        if (name.empty()) { // only "=" can stand first
            note_line_fault(line_number, current, name, "there is no name before \"=\"");
            continue;
        }
        // A value given again in its section: the first line holds.
        if (const auto [first, fresh] = value_given[current].emplace(name, line_number); !fresh) {
            note_line_fault(line_number, current, name,
                            "the value is given already at line " + std::to_string(first->second));
            continue;
        }
        // The value the line was meant for is saved on it again, read or not.
        g_layout.push_back({LayoutLine::VALUE, {}, current, name});
        if (eq == std::string::npos) {
            note_line_fault(line_number, current, name, "there is no \"=\" between a name and its value");
            continue;
        }
        const std::string rest = trimmed(line.substr(eq + 1));
        Value v;
        if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') {
            v.is_text = true;
            v.text = rest.substr(1, rest.size() - 2);
        } else if (std::string wrong; !read_number(rest, &v.number, &wrong)) {
            note_line_fault(line_number, current, name, wrong);
            continue;
        }
        g_keys[current][name] = v;
        g_value_lines[current].emplace(name, line_number);
    }
    // The owner's settings are what a copy kept aside keeps: a value under
    // one of its keys, or of one of its names under any key (the key's own
    // name misspelt). A file of other values alone ("[Other]" and "x=1")
    // holds none of them.
    g_holds_settings = false;
    for (const auto& [key, values] : g_value_lines)
        for (const auto& value : values)
            g_holds_settings = g_holds_settings || under_a_named_key(key) || g_named_values.count(value.first) != 0;
}

// The store as the file's text, in the order of the layout (a file of its
// own, first, with a heading and every section in order), and the layout of
// that text. With comments false the person's comments and blank lines are
// left out.
std::string composed(std::vector<LayoutLine>* written, bool comments)
{
    std::string out;
    auto value_line = [&](const std::string& key, const std::string& name, const Value& v) {
        out += name + "=" + (v.is_text ? "\"" + v.text + "\"" : std::to_string(v.number)) + "\n";
        written->push_back({LayoutLine::VALUE, {}, key, name});
    };
    auto section_line = [&](const std::string& key) {
        out += section_text(key) + "\n";
        written->push_back({LayoutLine::SECTION, {}, key, {}});
    };
    if (g_layout.empty()) {
        out += "# KOB 99 settings\n";
        written->push_back({LayoutLine::TEXT, "# KOB 99 settings", {}, {}});
    }
    // The last line of each section still in the store, after which its
    // values that have no line of their own go.
    std::map<std::string, size_t, NoCase> last_line;
    for (size_t i = 0; i < g_layout.size(); ++i)
        if (g_layout[i].kind != LayoutLine::TEXT && g_keys.count(g_layout[i].key)) last_line[g_layout[i].key] = i;
    std::map<std::string, std::map<std::string, bool, NoCase>, NoCase> saved; // each value once
    for (size_t i = 0; i < g_layout.size(); ++i) {
        const LayoutLine& line = g_layout[i];
        if (line.kind == LayoutLine::TEXT) {
            if (comments) {
                out += line.text + "\n";
                written->push_back(line);
            }
            continue;
        }
        const auto key = g_keys.find(line.key);
        if (key == g_keys.end()) continue; // the section is gone, and its lines with it
        if (line.kind == LayoutLine::SECTION) {
            // A section the file has no line for that holds this one (the
            // settings' own, its line deleted) goes before it, as the
            // first save put it.
            for (size_t at = 0; (at = line.key.find('\\', at + 1)) != std::string::npos;) {
                const std::string parent = line.key.substr(0, at);
                if (!g_keys.count(parent) || last_line.count(parent)) continue;
                section_line(parent);
                for (const auto& [name, v] : g_keys.find(parent)->second) value_line(parent, name, v);
                last_line[parent] = g_layout.size(); // written: not again at the end
            }
            section_line(line.key);
        } else if (const auto v = key->second.find(line.name); v != key->second.end() && !saved[line.key][line.name]) {
            value_line(line.key, v->first, v->second);
            saved[line.key][line.name] = true;
        }
        if (last_line[line.key] != i) continue;
        for (const auto& [name, v] : key->second)
            if (!saved[line.key][name]) {
                value_line(line.key, name, v);
                saved[line.key][name] = true;
            }
    }
    for (const auto& [key, values] : g_keys) {
        if (last_line.count(key)) continue;
        section_line(key);
        for (const auto& [name, v] : values) value_line(key, name, v);
    }
    return out;
}

bool save()
{
    if (!may_change()) return false;
    if (g_holding) {
        g_changed = true;
        return true;
    }
    std::vector<LayoutLine> written;
    std::string text = composed(&written, true);
    // No save makes a file its own read would refuse as too large. Comments
    // that would take it past that are left out, and the file as it was kept
    // aside first; a file too large even without them (sections of its own
    // beyond the game's, say) is left as it is, and the save refused.
    if (text.size() > SETTINGS_FILE_LIMIT) {
        std::vector<LayoutLine> bare;
        std::string without = composed(&bare, false);
        if (without.size() > SETTINGS_FILE_LIMIT) {
            std::fprintf(stderr,
                         "%s: even without its comments it would be larger than a settings file may be (over %zu "
                         "bytes), so it is left as it is.\n",
                         host_quoted_path(host_settings_file()).c_str(), SETTINGS_FILE_LIMIT);
            errno = EFBIG;
            return false;
        }
        const std::string kept = keep_aside(false);
        std::fprintf(stderr, "%s: with its comments it would be larger than a settings file may be (over %zu bytes), "
                             "so they are left out of it. %s\n",
                     host_quoted_path(host_settings_file()).c_str(), SETTINGS_FILE_LIMIT, kept.c_str());
        if (g_held) {
            errno = EACCES;
            return false;
        }
        written = std::move(bare);
        text = std::move(without);
    }
    g_layout = std::move(written);
    // A save never writes into a copy kept aside through a link to it (one
    // a person made to take his copy back, say): the next file that could
    // not be used would be kept there and then written over. The link is
    // replaced by a file of its own; the copy stays as it is.
    const std::string file = host_settings_file();
    if (const std::string kept = kept_copy_linked(file); !kept.empty()) {
        if (::unlink(file.c_str()) != 0) return false;
        std::fprintf(stderr,
                     "%s: it is a link to %s, the copy kept of a settings file that could not be used, which no save "
                     "writes into: the settings are saved in the link's place, and the copy stays as it is.\n",
                     host_quoted_path(file).c_str(), kept.c_str());
    }
    if (!host_replace_file(file, text.data(), text.size())) return false;
    g_kept.clear(); // the file kept is written over: a later one is another
    return true;
}

bool create_parents(const std::string& key)
{
    bool changed = false;
    for (size_t pos = 0; (pos = key.find('\\', pos + 1)) != std::string::npos;)
        if (g_keys.emplace(key.substr(0, pos), Key{}).second) changed = true;
    if (g_keys.emplace(key, Key{}).second) changed = true;
    return changed;
}

} // namespace

std::string host_settings_file() { return host_user_file(SETTINGS_STORE_FILE); }

std::string host_settings_shown(const std::string& text) { return host_shown(text, HOST_QUOTE_MOST); }

bool host_settings_key_exists(const std::string& key)
{
    load();
    return g_keys.count(normalise(key)) != 0;
}

bool host_settings_create_key(const std::string& key)
{
    load();
    if (!may_change()) return false;
    const std::string k = normalise(key);
    if (!reads_back(k, false)) {
        errno = EINVAL;
        return false;
    }
    if (create_parents(k)) return save();
    return true;
}

bool host_settings_delete_key(const std::string& key)
{
    load();
    if (!may_change()) return false;
    std::string k = normalise(key);
    bool found = false;
    for (auto it = g_keys.begin(); it != g_keys.end();) {
        const std::string& name = it->first;
        bool below = name.size() > k.size() && NoCase{}(name.substr(0, k.size()), k) == false &&
                     NoCase{}(k, name.substr(0, k.size())) == false && name[k.size()] == '\\';
        bool same = !NoCase{}(name, k) && !NoCase{}(k, name);
        if (same || below) {
            it = g_keys.erase(it);
            found = true;
        } else {
            ++it;
        }
    }
    return found ? save() : false;
}

bool host_settings_delete_value(const std::string& key, const std::string& name)
{
    load();
    if (!may_change()) return false;
    const auto k = g_keys.find(normalise(key));
    if (k == g_keys.end() || k->second.erase(name) == 0) return false;
    return save();
}

std::vector<std::string> host_settings_value_names(const std::string& key)
{
    load();
    std::vector<std::string> names;
    if (const auto k = g_keys.find(normalise(key)); k != g_keys.end())
        for (const auto& entry : k->second) names.push_back(entry.first);
    return names;
}

int host_settings_value_line(const std::string& key, const std::string& name)
{
    load();
    const auto k = g_value_lines.find(normalise(key));
    if (k == g_value_lines.end()) return 0;
    const auto found = k->second.find(name);
    return found == k->second.end() ? 0 : found->second;
}

void host_settings_name_keys(const std::vector<std::string>& keys, const std::vector<std::string>& values)
{
    std::vector<std::string> named;
    for (const std::string& key : keys) named.push_back(normalise(key));
    const std::set<std::string, NoCase> names(values.begin(), values.end());
    if (named == g_named_keys && names == g_named_values) return;
    g_named_keys = std::move(named);
    g_named_values = names;
    // A file read before it knew them is read again, at its next use.
    g_loaded = false;
}

bool host_settings_get_u32(const std::string& key, const std::string& name, uint32_t* value)
{
    load();
    auto k = g_keys.find(normalise(key));
    if (k == g_keys.end()) return false;
    auto v = k->second.find(name);
    if (v == k->second.end() || v->second.is_text) return false;
    if (value) *value = v->second.number;
    return true;
}

bool host_settings_set_u32(const std::string& key, const std::string& name, uint32_t value)
{
    load();
    if (!may_change()) return false;
    std::string k = normalise(key);
    if (!reads_back(k, false) || !reads_back(name, true)) {
        errno = EINVAL;
        return false;
    }
    create_parents(k);
    Value v;
    v.number = value;
    g_keys[k][name] = v;
    return save();
}

bool host_settings_get_string(const std::string& key, const std::string& name, std::string* value)
{
    load();
    auto k = g_keys.find(normalise(key));
    if (k == g_keys.end()) return false;
    auto v = k->second.find(name);
    if (v == k->second.end() || !v->second.is_text) return false;
    if (value) *value = v->second.text;
    return true;
}

bool host_settings_set_string(const std::string& key, const std::string& name, const std::string& value)
{
    load();
    if (!may_change()) return false;
    std::string k = normalise(key);
    if (value.find_first_of("\"\n\r") != std::string::npos || !reads_back(k, false) || !reads_back(name, true)) {
        errno = EINVAL;
        return false;
    }
    create_parents(k);
    Value v;
    v.is_text = true;
    v.text = value;
    g_keys[k][name] = v;
    return save();
}

void host_settings_begin_changes()
{
    load();
    g_holding = true;
    g_changed = false;
}

bool host_settings_end_changes()
{
    g_holding = false;
    if (!g_changed) return true;
    g_changed = false;
    return save();
}

void host_settings_reload()
{
    g_loaded = false;
    load();
}

void host_settings_set_writable(bool writable) { g_writable = writable; }

const std::string& host_settings_file_fault()
{
    load();
    return g_fault;
}

const std::vector<HostSettingsLineFault>& host_settings_line_faults()
{
    load();
    return g_line_faults;
}

std::vector<std::string> host_settings_keys()
{
    load();
    std::vector<std::string> keys;
    for (const auto& entry : g_keys) keys.push_back(entry.first);
    return keys;
}

int host_settings_key_line(const std::string& key)
{
    load();
    const auto found = g_key_lines.find(normalise(key));
    return found == g_key_lines.end() ? 0 : found->second;
}

namespace {

// The most names past "settings.cfg.bad" a file is kept under.
constexpr int KEPT_NAMES = 99;

// Why the name may not be replaced by a copy kept there (something the
// person may mean to keep: a read-only file, a folder, a link, a file with
// other names); empty when it may, or nothing is there.
std::string kept_name_refused(const std::string& path)
{
    struct stat info{};
    if (::lstat(path.c_str(), &info) != 0) return {};
    if (S_ISLNK(info.st_mode)) return "is a link";
    if (S_ISDIR(info.st_mode)) return "is a folder";
    if (!S_ISREG(info.st_mode)) return "is not a regular file";
    if ((info.st_mode & S_IWUSR) == 0) return "is read-only";
    if (info.st_nlink > 1) return "has other names (hard links)";
    return {};
}

} // namespace

bool host_settings_kept_name(const std::string& name)
{
    const std::string bad = SETTINGS_STORE_BAD_FILE;
    if (name.size() < bad.size() || !same_text(name.substr(0, bad.size()), bad)) return false;
    if (name.size() == bad.size()) return true;
    // ".N", N from 1 to KEPT_NAMES, as written.
    const std::string number = name.substr(bad.size() + 1);
    if (name[bad.size()] != '.' || number.empty() || number.size() > 2 || number[0] == '0' ||
        number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return std::stoi(number) <= KEPT_NAMES;
}

bool host_settings_file_held() { return g_held; }

namespace {

std::string kept_copy_linked(const std::string& file)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(file, ec))) return {};
    const fs::path target = fs::weakly_canonical(file, ec);
    if (ec || !host_settings_kept_name(target.filename().string())) return {};
    const fs::path folder = fs::weakly_canonical(fs::path(file).parent_path(), ec);
    return !ec && target.parent_path() == folder ? target.filename().string() : std::string();
}

} // namespace

std::string host_settings_keep_bad_copy() { return keep_aside(true); }

namespace {

// What stands at path, through its links, when it is no file of settings
// that could be kept: a folder, or another node (a FIFO, a socket, a
// device, a link that leads round in a loop).
enum NodeThere { NO_NODE, FOLDER_THERE, OTHER_NODE_THERE };
NodeThere node_there(const std::string& path)
{
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0) return errno == ELOOP ? OTHER_NODE_THERE : NO_NODE;
    if (S_ISREG(info.st_mode)) return NO_NODE;
    return S_ISDIR(info.st_mode) ? FOLDER_THERE : OTHER_NODE_THERE;
}

std::string keep_aside(bool unusable)
{
    // Once kept, the file is as it was until the save writes over it.
    if (!g_kept.empty()) return g_kept;
    const std::string file = host_settings_file(), bad = host_user_file(SETTINGS_STORE_BAD_FILE);
    // A node holds no settings: it stays where it is, as no save replaces
    // it (the settings go elsewhere), and nothing is put in its place.
    // The start has named what it is.
    switch (node_there(file)) {
    case NO_NODE: break;
    case FOLDER_THERE: return "It is a folder, which is left where it is.";
    case OTHER_NODE_THERE: return "It is left where it is.";
    }
    // A copy of the file's bytes; or, for one too large to be a settings
    // file, or one that cannot be read, the file itself moved aside.
    std::string bytes;
    bool copy = false;
    if (std::FILE* f = host_open_for_reading(file)) {
        bytes.resize(SETTINGS_FILE_LIMIT + 1);
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
        copy = !std::ferror(f) && got <= SETTINGS_FILE_LIMIT;
        std::fclose(f);
        bytes.resize(got);
    } else if (host_not_there(errno)) {
        return {};
    }
    if (copy && bytes.empty()) return {}; // nothing to keep
    auto keep_new = [&](const std::string& name) {
        return copy ? host_write_new_file(name, bytes.data(), bytes.size()) : host_rename_new(file, name);
    };
    // settings.cfg.bad holds a file whose settings could not be used. A newer
    // such file replaces it, when it is one its owner may write; anything else
    // (a file of no settings, one too large to be one, one kept only for its
    // comments) goes under a free name and leaves it as it is.
    const bool replaces = unusable && copy && g_holds_settings;
    std::string refused;
    if (replaces) {
        refused = kept_name_refused(bad);
        if (refused.empty()) {
            if (host_replace_file(bad, bytes.data(), bytes.size()))
                return g_kept = std::string("The file is kept as ") + SETTINGS_STORE_BAD_FILE + ".";
            refused = "cannot be written: " + host_save_error_text(errno);
        }
        refused = std::string(SETTINGS_STORE_BAD_FILE) + " " + refused;
    } else if (keep_new(bad)) {
        return g_kept = std::string("The file is kept as ") + SETTINGS_STORE_BAD_FILE + ".";
    } else if (errno != EEXIST) {
        refused = std::string(SETTINGS_STORE_BAD_FILE) + " cannot be written: " + host_save_error_text(errno);
    } else if (const std::string why = kept_name_refused(bad); !why.empty()) {
        refused = std::string(SETTINGS_STORE_BAD_FILE) + " " + why;
    } else {
        refused = std::string(SETTINGS_STORE_BAD_FILE) +
                  ", kept before, is replaced only by a file of the settings that could not be used";
    }
    std::string failed = std::string(", and ") + SETTINGS_STORE_BAD_FILE + ".1 to ." + std::to_string(KEPT_NAMES) +
                         " are all taken";
    for (int n = 1; n <= KEPT_NAMES; ++n) {
        const std::string name = std::string(SETTINGS_STORE_BAD_FILE) + "." + std::to_string(n);
        if (keep_new(host_user_file(name.c_str()))) return g_kept = "The file is kept as " + name + " (" + refused + ").";
        if (errno == EEXIST) continue;
        failed = ", and " + name + " cannot be written: " + host_save_error_text(errno);
        break;
    }
    g_held = true;
    return "The file could not be kept (" + refused + failed +
           "), so it is left as it is: no save of this run writes over it.";
}

} // namespace
