#include "host/quoted.h"

#include <cstdio>

namespace {

// Appends the bytes as a message shows them, whole escapes only, up to most
// characters; gives how many bytes it showed. Inside quote marks a quote
// mark and a backslash are escaped too.
size_t append_shown(std::string& shown, std::string_view bytes, size_t most, bool quoted)
{
    const size_t start = shown.size();
    size_t i = 0;
    for (; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        char escaped[8];
        if (quoted && (byte == '"' || byte == '\\')) std::snprintf(escaped, sizeof escaped, "\\%c", byte);
        else if (byte >= 0x20 && byte < 0x7F) std::snprintf(escaped, sizeof escaped, "%c", byte);
        else if (byte == 0) std::snprintf(escaped, sizeof escaped, "\\0");
        else if (byte == '\t') std::snprintf(escaped, sizeof escaped, "\\t");
        else if (byte == '\r') std::snprintf(escaped, sizeof escaped, "\\r");
        else if (byte == '\n') std::snprintf(escaped, sizeof escaped, "\\n");
        else std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        // Only whole escapes: a cut never leaves half of one.
        if (shown.size() - start + std::string_view(escaped).size() > most) break;
        shown += escaped;
    }
    return i;
}

std::string cut_mark(std::string_view bytes) { return "... (" + std::to_string(bytes.size()) + " bytes in all)"; }

} // namespace

std::string host_quoted(std::string_view bytes, size_t most)
{
    std::string shown = "\"";
    const size_t showed = append_shown(shown, bytes, most, true);
    shown += '"';
    if (showed < bytes.size()) shown += cut_mark(bytes);
    return shown;
}

std::string host_quoted_path(std::string_view path) { return host_quoted(path, HOST_QUOTE_PATH_MOST); }

std::string host_shown(std::string_view bytes, size_t most)
{
    std::string shown;
    if (append_shown(shown, bytes, most, false) < bytes.size()) shown += cut_mark(bytes);
    return shown;
}
