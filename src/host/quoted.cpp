#include "host/quoted.h"

#include <cstdint>
#include <cstdio>

namespace {

// The length of the UTF-8 character that begins at `at` and its code point,
// or 0 when the bytes there are not one: a stray or missing continuation
// byte, a longer form than the character needs, a surrogate's half, or a
// code point past U+10FFFF.
size_t utf8_character(std::string_view bytes, size_t at, uint32_t* code)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    uint32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, least = 0x80, *code = lead & 0x1Fu;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, least = 0x800, *code = lead & 0x0Fu;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, least = 0x10000, *code = lead & 0x07u;
    else return 0;
    if (at + length > bytes.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        *code = (*code << 6) | (byte(at + i) & 0x3Fu);
    }
    if (*code < least || *code > 0x10FFFF || (*code >= 0xD800 && *code <= 0xDFFF)) return 0;
    return length;
}

// A character past ASCII that a terminal does not simply print: a control
// (C1, which some terminals act on), a mark that turns the writing's
// direction or breaks the line, or one that takes no room (two names that
// differ only by it would look alike).
bool acts_on_the_terminal(uint32_t code)
{
    return (code >= 0x80 && code <= 0x9F) || code == 0x061C || (code >= 0x200B && code <= 0x200F) ||
           (code >= 0x2028 && code <= 0x202E) || (code >= 0x2060 && code <= 0x206F) || code == 0xFEFF;
}

// Appends the bytes as a message shows them, whole escapes and whole
// characters only, up to most characters; gives how many bytes it showed.
// Inside quote marks a quote mark and a backslash are escaped too.
size_t append_shown(std::string& shown, std::string_view bytes, size_t most, bool quoted)
{
    size_t characters = 0;
    size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        char escaped[8];
        std::string_view piece;
        size_t length = 1;
        uint32_t code = 0;
        if (byte >= 0x80 && (length = utf8_character(bytes, i, &code)) != 0 && !acts_on_the_terminal(code)) {
            // A letter of another script (é, ß, я): shown as itself.
            piece = bytes.substr(i, length);
        } else {
            length = 1;
            if (quoted && (byte == '"' || byte == '\\')) std::snprintf(escaped, sizeof escaped, "\\%c", byte);
            else if (byte >= 0x20 && byte < 0x7F) std::snprintf(escaped, sizeof escaped, "%c", byte);
            else if (byte == 0) std::snprintf(escaped, sizeof escaped, "\\0");
            else if (byte == '\t') std::snprintf(escaped, sizeof escaped, "\\t");
            else if (byte == '\r') std::snprintf(escaped, sizeof escaped, "\\r");
            else if (byte == '\n') std::snprintf(escaped, sizeof escaped, "\\n");
            else std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            piece = escaped;
        }
        // A character counts one, an escape as long as it is: a cut never
        // leaves half of either.
        const size_t counts = piece.size() > length ? piece.size() : 1;
        if (characters + counts > most) break;
        shown += piece;
        characters += counts;
        i += length;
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
