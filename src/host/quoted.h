// Bytes from outside the program (a file, a script, a command line) as a
// message quotes them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The most characters a quote shows between its marks before it is cut.
constexpr size_t HOST_QUOTE_MOST = 80;

// The bytes in double quotes, each shown so that a terminal prints it and
// nothing of the message is cut, hidden or written over: printable ASCII as
// itself, and so a character past ASCII in valid UTF-8 (é, я), a quote mark
// and a backslash after a backslash, a NUL, a tab, a carriage return and a
// line feed as \0, \t, \r and \n, and any other byte (a control, a DEL,
// one that is not part of valid UTF-8) as \xNN; so too the bytes of a
// character that a terminal acts on or that takes no room (a C1 control, a
// mark that turns the writing or breaks the line, a zero-width space). A
// quote that would show more than most characters (an escape counting as
// long as it is) shows its start and then how long it is:
// "AAAA"... (500000 bytes in all).
std::string host_quoted(std::string_view bytes, size_t most = HOST_QUOTE_MOST);
// A path as host_quoted quotes it, cut only past the longest path the
// system opens (PATH_MAX), so that every path it can name is shown whole.
constexpr size_t HOST_QUOTE_PATH_MOST = 4096;
std::string host_quoted_path(std::string_view path);
// The same without the quote marks, and so with a quote mark and a
// backslash as themselves, for a message that sets the bytes off its own
// way ("[KEY]", "name=value"); cut only when most is given.
std::string host_shown(std::string_view bytes, size_t most = std::string_view::npos);
