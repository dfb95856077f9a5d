#include "host/quoted.h"

#include <cstdio>

std::string host_quoted(std::string_view bytes, size_t most)
{
    std::string shown = "\"";
    size_t i = 0;
    for (; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        char escaped[8];
        if (byte == '"' || byte == '\\') std::snprintf(escaped, sizeof escaped, "\\%c", byte);
        else if (byte >= 0x20 && byte < 0x7F) std::snprintf(escaped, sizeof escaped, "%c", byte);
        else if (byte == 0) std::snprintf(escaped, sizeof escaped, "\\0");
        else if (byte == '\t') std::snprintf(escaped, sizeof escaped, "\\t");
        else if (byte == '\r') std::snprintf(escaped, sizeof escaped, "\\r");
        else if (byte == '\n') std::snprintf(escaped, sizeof escaped, "\\n");
        else std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        // Only whole escapes: a cut never leaves half of one.
        if (shown.size() - 1 + std::string_view(escaped).size() > most) break;
        shown += escaped;
    }
    shown += '"';
    if (i < bytes.size()) shown += "... (" + std::to_string(bytes.size()) + " bytes in all)";
    return shown;
}
