/*
 * Translates SDL's physical key positions into three numberings: the set-1 scan code with its
 * extended flag, a Windows virtual key, and the single-byte key code the game reads. The scan code
 * and the game code both come from one table, and the way back from a game code searches that same
 * table, so a row added or changed there moves all of them together. Virtual keys are worked out
 * separately, by arithmetic for runs of keys and from a second table for the rest. Nothing here
 * keeps state: both tables are constant, and a key without an entry gives false, zero or the
 * unknown scancode.
 */
#include "host/keymap.h"

namespace {

// One key's place in the set-1 numbering. Scan and extended identify a key only as a pair: 0x1C is
// Return when not extended and the keypad's Enter when extended.
struct KeyRow {
    SDL_Scancode key;
    // Stays below 0x80 in every row, which leaves the top bit free for key_code_of to mark
    // extended keys.
    uint8_t scan;
    bool extended;
};

// SDL key -> PC set-1 make code, as a Windows key message reports it.
const KeyRow key_table[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, false},
    {SDL_SCANCODE_1, 0x02, false},
    {SDL_SCANCODE_2, 0x03, false},
    {SDL_SCANCODE_3, 0x04, false},
    {SDL_SCANCODE_4, 0x05, false},
    {SDL_SCANCODE_5, 0x06, false},
    {SDL_SCANCODE_6, 0x07, false},
    {SDL_SCANCODE_7, 0x08, false},
    {SDL_SCANCODE_8, 0x09, false},
    {SDL_SCANCODE_9, 0x0A, false},
    {SDL_SCANCODE_0, 0x0B, false},
    {SDL_SCANCODE_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, 0x0D, false},
    {SDL_SCANCODE_BACKSPACE, 0x0E, false},
    {SDL_SCANCODE_TAB, 0x0F, false},
    {SDL_SCANCODE_Q, 0x10, false},
    {SDL_SCANCODE_W, 0x11, false},
    {SDL_SCANCODE_E, 0x12, false},
    {SDL_SCANCODE_R, 0x13, false},
    {SDL_SCANCODE_T, 0x14, false},
    {SDL_SCANCODE_Y, 0x15, false},
    {SDL_SCANCODE_U, 0x16, false},
    {SDL_SCANCODE_I, 0x17, false},
    {SDL_SCANCODE_O, 0x18, false},
    {SDL_SCANCODE_P, 0x19, false},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false},
    {SDL_SCANCODE_RETURN, 0x1C, false},
    {SDL_SCANCODE_LCTRL, 0x1D, false},
    {SDL_SCANCODE_A, 0x1E, false},
    {SDL_SCANCODE_S, 0x1F, false},
    {SDL_SCANCODE_D, 0x20, false},
    {SDL_SCANCODE_F, 0x21, false},
    {SDL_SCANCODE_G, 0x22, false},
    {SDL_SCANCODE_H, 0x23, false},
    {SDL_SCANCODE_J, 0x24, false},
    {SDL_SCANCODE_K, 0x25, false},
    {SDL_SCANCODE_L, 0x26, false},
    {SDL_SCANCODE_SEMICOLON, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, 0x28, false},
    {SDL_SCANCODE_GRAVE, 0x29, false},
    {SDL_SCANCODE_LSHIFT, 0x2A, false},
    {SDL_SCANCODE_BACKSLASH, 0x2B, false},
    {SDL_SCANCODE_NONUSHASH, 0x2B, false},
    {SDL_SCANCODE_Z, 0x2C, false},
    {SDL_SCANCODE_X, 0x2D, false},
    {SDL_SCANCODE_C, 0x2E, false},
    {SDL_SCANCODE_V, 0x2F, false},
    {SDL_SCANCODE_B, 0x30, false},
    {SDL_SCANCODE_N, 0x31, false},
    {SDL_SCANCODE_M, 0x32, false},
    {SDL_SCANCODE_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, 0x35, false},
    {SDL_SCANCODE_RSHIFT, 0x36, false},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_LALT, 0x38, false},
    {SDL_SCANCODE_SPACE, 0x39, false},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, false},
    {SDL_SCANCODE_F1, 0x3B, false},
    {SDL_SCANCODE_F2, 0x3C, false},
    {SDL_SCANCODE_F3, 0x3D, false},
    {SDL_SCANCODE_F4, 0x3E, false},
    {SDL_SCANCODE_F5, 0x3F, false},
    {SDL_SCANCODE_F6, 0x40, false},
    {SDL_SCANCODE_F7, 0x41, false},
    {SDL_SCANCODE_F8, 0x42, false},
    {SDL_SCANCODE_F9, 0x43, false},
    {SDL_SCANCODE_F10, 0x44, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, true},
    {SDL_SCANCODE_PAUSE, 0x45, false},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, false},
    {SDL_SCANCODE_KP_7, 0x47, false},
    {SDL_SCANCODE_KP_8, 0x48, false},
    {SDL_SCANCODE_KP_9, 0x49, false},
    {SDL_SCANCODE_KP_MINUS, 0x4A, false},
    {SDL_SCANCODE_KP_4, 0x4B, false},
    {SDL_SCANCODE_KP_5, 0x4C, false},
    {SDL_SCANCODE_KP_6, 0x4D, false},
    {SDL_SCANCODE_KP_PLUS, 0x4E, false},
    {SDL_SCANCODE_KP_1, 0x4F, false},
    {SDL_SCANCODE_KP_2, 0x50, false},
    {SDL_SCANCODE_KP_3, 0x51, false},
    {SDL_SCANCODE_KP_0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, 0x53, false},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false},
    {SDL_SCANCODE_F11, 0x57, false},
    {SDL_SCANCODE_F12, 0x58, false},
    {SDL_SCANCODE_KP_EQUALS, 0x59, false},
    {SDL_SCANCODE_F13, 0x64, false},
    {SDL_SCANCODE_F14, 0x65, false},
    {SDL_SCANCODE_F15, 0x66, false},
    {SDL_SCANCODE_F16, 0x67, false},
    {SDL_SCANCODE_F17, 0x68, false},
    {SDL_SCANCODE_F18, 0x69, false},
    {SDL_SCANCODE_F19, 0x6A, false},
    {SDL_SCANCODE_F20, 0x6B, false},
    {SDL_SCANCODE_F21, 0x6C, false},
    {SDL_SCANCODE_F22, 0x6D, false},
    {SDL_SCANCODE_F23, 0x6E, false},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70, false},
    {SDL_SCANCODE_INTERNATIONAL1, 0x73, false},
    {SDL_SCANCODE_F24, 0x76, false},
    {SDL_SCANCODE_INTERNATIONAL4, 0x79, false},
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B, false},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D, false},
    {SDL_SCANCODE_KP_COMMA, 0x7E, false},
    {SDL_SCANCODE_AUDIOPREV, 0x10, true},
    {SDL_SCANCODE_AUDIONEXT, 0x19, true},
    {SDL_SCANCODE_KP_ENTER, 0x1C, true},
    {SDL_SCANCODE_RCTRL, 0x1D, true},
    {SDL_SCANCODE_MUTE, 0x20, true},
    {SDL_SCANCODE_CALCULATOR, 0x21, true},
    {SDL_SCANCODE_AUDIOPLAY, 0x22, true},
    {SDL_SCANCODE_AUDIOSTOP, 0x24, true},
    {SDL_SCANCODE_VOLUMEDOWN, 0x2E, true},
    {SDL_SCANCODE_VOLUMEUP, 0x30, true},
    {SDL_SCANCODE_AC_HOME, 0x32, true},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, true},
    {SDL_SCANCODE_PRINTSCREEN, 0x37, true},
    {SDL_SCANCODE_RALT, 0x38, true},
    {SDL_SCANCODE_HOME, 0x47, true},
    {SDL_SCANCODE_UP, 0x48, true},
    {SDL_SCANCODE_PAGEUP, 0x49, true},
    {SDL_SCANCODE_LEFT, 0x4B, true},
    {SDL_SCANCODE_RIGHT, 0x4D, true},
    {SDL_SCANCODE_END, 0x4F, true},
    {SDL_SCANCODE_DOWN, 0x50, true},
    {SDL_SCANCODE_PAGEDOWN, 0x51, true},
    {SDL_SCANCODE_INSERT, 0x52, true},
    {SDL_SCANCODE_DELETE, 0x53, true},
    {SDL_SCANCODE_LGUI, 0x5B, true},
    {SDL_SCANCODE_RGUI, 0x5C, true},
    {SDL_SCANCODE_APPLICATION, 0x5D, true},
    {SDL_SCANCODE_POWER, 0x5E, true},
    {SDL_SCANCODE_SLEEP, 0x5F, true},
    {SDL_SCANCODE_AC_SEARCH, 0x65, true},
    {SDL_SCANCODE_AC_BOOKMARKS, 0x66, true},
    {SDL_SCANCODE_AC_REFRESH, 0x67, true},
    {SDL_SCANCODE_AC_STOP, 0x68, true},
    {SDL_SCANCODE_AC_FORWARD, 0x69, true},
    {SDL_SCANCODE_AC_BACK, 0x6A, true},
    {SDL_SCANCODE_COMPUTER, 0x6B, true},
    {SDL_SCANCODE_MAIL, 0x6C, true},
    {SDL_SCANCODE_MEDIASELECT, 0x6D, true},
};

// Linear search by SDL key. The pointer returned leads into the constant table, so it stays valid
// for the whole run and nobody frees it.
const KeyRow* find_row(SDL_Scancode key)
{
    for (const KeyRow& row : key_table)
        if (row.key == key) return &row;
    // Reached for SDL_SCANCODE_UNKNOWN too, as it has no row; callers must test for null before
    // reading the row.
    return nullptr;
}

// One key's virtual key in both states of Num Lock. The two values differ only for the keypad's
// digits and its period; all other rows repeat the same value.
struct VirtualKeyRow {
    SDL_Scancode key;
    uint8_t vk, vk_num_lock; // the second with Num Lock on
};

// Keys whose virtual key is not the next of a run (letters, digits, F keys).
const VirtualKeyRow virtual_key_table[] = {
    {SDL_SCANCODE_BACKSPACE, 0x08, 0x08},  {SDL_SCANCODE_TAB, 0x09, 0x09},
    {SDL_SCANCODE_RETURN, 0x0D, 0x0D},     {SDL_SCANCODE_KP_ENTER, 0x0D, 0x0D},
    {SDL_SCANCODE_LSHIFT, 0x10, 0x10},     {SDL_SCANCODE_RSHIFT, 0x10, 0x10},
    {SDL_SCANCODE_LCTRL, 0x11, 0x11},      {SDL_SCANCODE_RCTRL, 0x11, 0x11},
    {SDL_SCANCODE_LALT, 0x12, 0x12},       {SDL_SCANCODE_RALT, 0x12, 0x12},
    {SDL_SCANCODE_PAUSE, 0x13, 0x13},      {SDL_SCANCODE_CAPSLOCK, 0x14, 0x14},
    {SDL_SCANCODE_ESCAPE, 0x1B, 0x1B},     {SDL_SCANCODE_SPACE, 0x20, 0x20},
    {SDL_SCANCODE_PAGEUP, 0x21, 0x21},     {SDL_SCANCODE_PAGEDOWN, 0x22, 0x22},
    {SDL_SCANCODE_END, 0x23, 0x23},        {SDL_SCANCODE_HOME, 0x24, 0x24},
    {SDL_SCANCODE_LEFT, 0x25, 0x25},       {SDL_SCANCODE_UP, 0x26, 0x26},
    {SDL_SCANCODE_RIGHT, 0x27, 0x27},      {SDL_SCANCODE_DOWN, 0x28, 0x28},
    {SDL_SCANCODE_PRINTSCREEN, 0x2C, 0x2C}, {SDL_SCANCODE_INSERT, 0x2D, 0x2D},
    {SDL_SCANCODE_DELETE, 0x2E, 0x2E},     {SDL_SCANCODE_LGUI, 0x5B, 0x5B},
    {SDL_SCANCODE_RGUI, 0x5C, 0x5C},       {SDL_SCANCODE_APPLICATION, 0x5D, 0x5D},
    {SDL_SCANCODE_KP_0, 0x2D, 0x60},       {SDL_SCANCODE_KP_1, 0x23, 0x61},
    {SDL_SCANCODE_KP_2, 0x28, 0x62},       {SDL_SCANCODE_KP_3, 0x22, 0x63},
    {SDL_SCANCODE_KP_4, 0x25, 0x64},       {SDL_SCANCODE_KP_5, 0x0C, 0x65},
    {SDL_SCANCODE_KP_6, 0x27, 0x66},       {SDL_SCANCODE_KP_7, 0x24, 0x67},
    {SDL_SCANCODE_KP_8, 0x26, 0x68},       {SDL_SCANCODE_KP_9, 0x21, 0x69},
    {SDL_SCANCODE_KP_MULTIPLY, 0x6A, 0x6A}, {SDL_SCANCODE_KP_PLUS, 0x6B, 0x6B},
    {SDL_SCANCODE_KP_MINUS, 0x6D, 0x6D},   {SDL_SCANCODE_KP_PERIOD, 0x2E, 0x6E},
    {SDL_SCANCODE_KP_DIVIDE, 0x6F, 0x6F},  {SDL_SCANCODE_NUMLOCKCLEAR, 0x90, 0x90},
    {SDL_SCANCODE_SCROLLLOCK, 0x91, 0x91}, {SDL_SCANCODE_SEMICOLON, 0xBA, 0xBA},
    {SDL_SCANCODE_EQUALS, 0xBB, 0xBB},     {SDL_SCANCODE_COMMA, 0xBC, 0xBC},
    {SDL_SCANCODE_MINUS, 0xBD, 0xBD},      {SDL_SCANCODE_PERIOD, 0xBE, 0xBE},
    {SDL_SCANCODE_SLASH, 0xBF, 0xBF},      {SDL_SCANCODE_GRAVE, 0xC0, 0xC0},
    {SDL_SCANCODE_LEFTBRACKET, 0xDB, 0xDB}, {SDL_SCANCODE_BACKSLASH, 0xDC, 0xDC},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD, 0xDD}, {SDL_SCANCODE_APOSTROPHE, 0xDE, 0xDE},
};

// Folds scan code and extended flag into the game's one byte by setting the top bit for extended
// keys: Up is 0x48 extended, so 0x48 | 0x80 = 0xC8, while the keypad's 8 stays 0x48.
uint8_t key_code_of(const KeyRow& row)
{
    // Scan code 0x45 goes against the general rule: Num Lock, the extended row, keeps 0x45, and
    // Pause, the plain one, gets 0xC5. Without this line the two keys would swap codes.
    if (row.scan == 0x45) return row.extended ? 0x45 : 0xC5;
    return static_cast<uint8_t>(row.extended ? row.scan | 0x80 : row.scan);
}

} // namespace

// Either output pointer may be null when the caller wants only the other value. On false neither
// output is written, so the caller's variables keep what they held.
bool host_scan_code(SDL_Scancode key, uint8_t* scan, bool* extended)
{
    const KeyRow* row = find_row(key);
    if (!row) return false;
    if (scan) *scan = row->scan;
    if (extended) *extended = row->extended;
    return true;
}

// Works from the key's position, not the character it types, so the answer is that of a US layout
// whatever layout the user has. Left and right Shift, Ctrl and Alt share one value each; telling
// them apart takes the scan code.
uint8_t host_virtual_key(SDL_Scancode key, bool num_lock)
{
    // SDL numbers the letters in alphabetical order and their virtual keys are the capital ASCII
    // letters, so an offset is enough: Q lies 16 after A and gives 'A' + 16 = 'Q'.
    if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) return static_cast<uint8_t>('A' + (key - SDL_SCANCODE_A));
    if (key >= SDL_SCANCODE_1 && key <= SDL_SCANCODE_9) return static_cast<uint8_t>('1' + (key - SDL_SCANCODE_1));
    // SDL places 0 after 9, whereas ASCII has '0' before '1', so zero cannot join the run above.
    if (key == SDL_SCANCODE_0) return '0';
    if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F12) return static_cast<uint8_t>(0x70 + (key - SDL_SCANCODE_F1));
    // The virtual keys run on from F12 (0x7B) to F13 (0x7C), but SDL's scancodes leave a gap
    // between those two keys, which is why the function keys need two ranges. F24 gives 0x7C + 11
    // = 0x87.
    if (key >= SDL_SCANCODE_F13 && key <= SDL_SCANCODE_F24) return static_cast<uint8_t>(0x7C + (key - SDL_SCANCODE_F13));
    // With Num Lock off the keypad gives the navigation keys' values: its 7 reads 0x24, the same
    // as Home, and 0x67 with Num Lock on.
    for (const VirtualKeyRow& row : virtual_key_table)
        if (row.key == key) return num_lock ? row.vk_num_lock : row.vk;
    // Keys that have a scan code may still end here, such as the volume keys and the keypad's
    // equals sign.
    return 0;
}

// Zero is free to mean "no such key", since the lowest scan code in the table is 0x01.
uint8_t host_key_code(SDL_Scancode key)
{
    const KeyRow* row = find_row(key);
    return row ? key_code_of(*row) : 0;
}

// The reverse of host_key_code, with the first matching row winning. Backslash and the non-US hash
// key both carry 0x2B, so that code comes back as backslash, the earlier row; swapping the two
// rows would change the answer.
SDL_Scancode host_sdl_scancode(uint8_t key_code)
{
    // Zero is what host_key_code gives for an unmapped key, so it goes straight back to the
    // unknown scancode.
    if (key_code == 0) return SDL_SCANCODE_UNKNOWN;
    for (const KeyRow& row : key_table)
        if (key_code_of(row) == key_code) return row.key;
    return SDL_SCANCODE_UNKNOWN;
}
