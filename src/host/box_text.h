// Inside the host only: the words of a message box laid out for the screen
// it shows on. The box on X draws each line of its message as it is given,
// however wide, and is as wide as its widest line and as tall as its lines.
#pragma once

#include <functional>
#include <string>

// The width, in a box's own measure, of a line of its words as its font
// draws them.
using HostBoxMeasure = std::function<int(const std::string& line)>;

// The gap the box on X leaves between two lines of its words, beyond the
// font's height.
constexpr int HOST_BOX_LINE_GAP = 2;

// A box on X is its widest line with a margin a line high each side of it
// (the line's height counting the gap the box leaves between lines).
constexpr int host_box_width(int widest_line, int line_height) { return widest_line + 2 * line_height; }

// How tall a box on X is with so many lines of words: two lines' room above
// them and one below, then its buttons, each twice its words' height, with
// as much again about them; a box is never less than HOST_BOX_LEAST_HEIGHT.
constexpr int HOST_BOX_LEAST_HEIGHT = 100;
constexpr int host_box_height(int lines, int line_height, int words_height)
{
    const int height = (lines + 2) * line_height + 4 * words_height;
    return height > HOST_BOX_LEAST_HEIGHT ? height : HOST_BOX_LEAST_HEIGHT;
}

// Where the box on X stands. Across, it is centred on centre_x. Down, it
// lies a third of the way down what a stretch `over` high, from anchor_y,
// leaves free of it: over the game's window, that is the window's height
// from where the box reckons the window's top; with no window, the screen.
struct HostBoxPlace {
    int screen_width, screen_height;
    int centre_x;
    int anchor_y, over;
};
int host_box_top(const HostBoxPlace& place, int box_height);

// How wide a line of a box's words may be in a box centred on a stretch of
// screen `room` wide: the box takes three quarters of it at the most, a
// measure read at a glance that stands well inside the screen.
int host_box_line_width(int room, int line_height);

// The most lines of words a box holds standing inside the screen, a line's
// height clear of its top and bottom (room for a window manager's title
// bar), its buttons on the screen with it.
int host_box_most_lines(const HostBoxPlace& place, int line_height, int words_height);

// The text laid out in lines no wider than `width` by `measure`: broken at a
// space, the space giving way to the line's end; inside a word only where
// the word alone is wider than a line, between whole characters (UTF-8), as
// much of it on each line as fits. The message's own line ends stay, and
// its words are as they were.
std::string host_wrap_box_text(const std::string& text, int width, const HostBoxMeasure& measure);

// The text laid out as host_wrap_box_text lays it out, in `most_lines` lines
// at the most (a line end at the very end begins no line, as the box counts
// them). One that takes more is shortened until it fits: first each word
// wider than a line (a long path, say), the widest first, its middle left
// out ("...") until it takes as many lines fewer as there were too many, or
// one, with a last line that says the whole message is on the standard
// error; then, when the lines are still too many, the lines in the middle,
// a line in their place saying how many they were and where they are.
std::string host_fit_box_text(const std::string& text, int width, int most_lines, const HostBoxMeasure& measure);

// The text laid out for a box that stands inside the screen at `place`,
// in lines of the box's font (line_height high, the gap included; its
// buttons' words words_height high).
std::string host_lay_out_box_text(const std::string& text, const HostBoxPlace& place, int line_height,
                                  int words_height, const HostBoxMeasure& measure);

// Where the box's own font cannot be measured (its process could not reach
// the display, say), a guess at it that no font the box on X draws in
// exceeds: every character as wide as the widest letters of a 12-point font
// at 100 dots an inch (16 pixels), its words as tall as its 21 and more.
// A box laid out by it is narrower than it need be, and inside the screen.
constexpr int HOST_BOX_GUESSED_CHARACTER_WIDTH = 16;
constexpr int HOST_BOX_GUESSED_WORDS_HEIGHT = 24;
int host_box_guessed_width(const std::string& line);

// The text laid out as host_lay_out_box_text lays it out, by that guess.
std::string host_lay_out_box_text_unmeasured(const std::string& text, const HostBoxPlace& place);
