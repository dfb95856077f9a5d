// Inside the host only: the words of a message box laid out for the screen
// it shows on. The box on X draws each line of its message as it is given,
// however wide, and is as wide as its widest line.
#pragma once

#include <functional>
#include <string>

// The width, in a box's own measure, of a line of its words as its font
// draws them.
using HostBoxMeasure = std::function<int(const std::string& line)>;

// A box on X is its widest line with a margin a line high each side of it
// (the line's height counting the gap the box leaves between lines).
constexpr int host_box_width(int widest_line, int line_height) { return widest_line + 2 * line_height; }

// How wide a line of a box's words may be in a box centred on a stretch of
// screen `room` wide: the box takes three quarters of it at the most, a
// measure read at a glance that stands well inside the screen.
int host_box_line_width(int room, int line_height);

// The text laid out in lines no wider than `width` by `measure`: broken at a
// space, the space giving way to the line's end; inside a word only where
// the word alone is wider than a line, between whole characters (UTF-8), as
// much of it on each line as fits. The message's own line ends stay, and
// its words are as they were.
std::string host_wrap_box_text(const std::string& text, int width, const HostBoxMeasure& measure);
