// The message banner, the clock and score panels and the HUD text pass.
#include "display/hud.h"
#include "match/match_flow.h"

#include "display/hud_draw.h"
#include "display/replay_screen.h"
#include "gl3d/sprite_queue.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "league/league_data.h"
#include "model/anim_table.h"
#include "platform/language.h"
#include "screen/screen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

// Keeps the match's message banner, clock panel and score panel in a few globals and turns them
// into text and sprite calls. A banner has to be opened before its lines are set, because text
// sent while none is up is dropped. From then on update_message_banner slides it by the ticks of
// the last frame, while step_banner_hold separately runs down the time it stands. draw_score_clock
// is the drawing pass: score, banner, clock, period label and last the overlays. The score panel
// rides on the clock panel's offset, so the two slide together.
HudTextSlot hud_text_slots[HUD_SLOTS];
MessageBanner message_banner;
ClockPanel clock_panel;
int32_t hud_pause_remembered;

namespace {

// Added to a line's y while the banner is down: a line at 413 then starts at 493, below the 480
// rows of the screen.
constexpr int32_t BANNER_DOWN = 80;
// The text banner slides up from behind the bottom panels and down behind
// them again: its lines are cut off at the panels' top edge (the caps stand
// from y 440), so that no word runs across the panels and their post.
constexpr int32_t BANNER_CLIP_WINDOW = 7;
constexpr uint16_t BOTTOM_PANELS_TOP = 440;
constexpr int32_t HOLD_PER_SECOND = 15360; // 60 ticks of 256
constexpr int32_t SCORE_PANEL_SPRITE = PANEL_SCORE;
constexpr int32_t BANNER_LEFT_SPRITE = PANEL_BANNER_LEFT, BANNER_RIGHT_SPRITE = PANEL_BANNER_RIGHT;
constexpr int32_t FIRST_BADGE_SPRITE = PANEL_BADGES;
// The score panel and the club banner carry texts: they go to the overlay
// queue, which is drawn before the texts, so the texts stand on them.
constexpr int32_t UNDER_TEXT = 32 | SPRITE_TO_OVERLAY;

// A copy that always fits the slot.
void copy_slot_text(int32_t slot, const char* text)
{
    std::snprintf(hud_text_slots[slot].text, HUD_TEXT_SIZE, "%s", text ? text : "");
}

int32_t frame_ticks() { return match_globals.ticks_last_frame; }

bool in_playback() { return replay_screen.playback || presentation::replay_playback_active(); }

} // namespace

void reset_hud()
{
    // Leaves the clock panel at step 0 and not shown, so no clock is drawn until init_clock_panel
    // starts its slide.
    std::memset(hud_text_slots, 0, sizeof hud_text_slots);
    message_banner = MessageBanner{};
    clock_panel = ClockPanel{};
    hud_pause_remembered = 0;
    set_fight_bars(0, 0, 0, 0);
}

// ---- Banner ----

namespace {

int32_t open_banner(int32_t duration, int32_t kind)
{
    MessageBanner& b = message_banner;
    // kind stays set until the slide down has finished, so a new banner is refused with 0 even
    // while the old one is leaving.
    if (b.kind) return 0;
    b.kind = kind;
    b.step = 1;
    b.offset = BANNER_DOWN;
    // The hold is filled in from duration when the slide up ends, so time spent sliding does not
    // shorten it.
    b.hold = 0;
    b.duration = duration;
    copy_slot_text(1, "");
    copy_slot_text(2, "");
    return 1;
}

} // namespace

int32_t open_message_banner(int32_t duration) { return open_banner(duration, 1); }
int32_t open_message_banner2(int32_t duration) { return open_banner(duration, 2); }

// Removes the banner at once, without a slide. offset and duration keep their old values, which
// the next open_banner overwrites.
void clear_message_banner()
{
    message_banner.kind = message_banner.step = message_banner.hold = 0;
    copy_slot_text(1, "");
    copy_slot_text(2, "");
}

void end_message_banner()
{
    MessageBanner& b = message_banner;
    // A banner still rising turns round from the offset it has reached; one already going down, or
    // idle, is left alone.
    if (b.step == 1 || b.step == 2) {
        b.hold = 0;
        b.step = 3;
    }
}

// Wipes the words but leaves kind, step and hold as they are, so the banner runs its course and
// still blocks a new one.
void blank_message_banner()
{
    if (!message_banner.kind) return;
    for (int32_t slot = 1; slot <= 2; ++slot) {
        // As many blanks as the slot holds.
        std::memset(hud_text_slots[slot].text, ' ', HUD_TEXT_SIZE - 1);
        hud_text_slots[slot].text[HUD_TEXT_SIZE - 1] = 0;
        hud_text_slots[slot].x = hud_text_slots[slot].y = 0;
    }
}

void renew_message_banner(int32_t duration)
{
    MessageBanner& b = message_banner;
    if (!b.kind) return;
    b.duration = duration;
    // While the banner is rising, the new duration is enough, since the hold is worked out from it
    // on arrival; a standing banner has its hold already and needs it set here.
    if (b.step == 2) b.hold = duration * HOLD_PER_SECOND;
    else if (b.step == 3) b.step = 1; // back up from where it had slid to, then the new hold
}

int32_t message_banner_busy() { return message_banner.kind != 0; }

int32_t prompt_shows(uint16_t text)
{
    const MessageBanner& b = message_banner;
    // The test on text keeps a 0 from matching a prompt_banner that is 0 because no prompt is set.
    return b.kind && (b.step == 1 || b.step == 2) && text && match_globals.prompt_banner == text;
}

void set_hud_text(int32_t x, int32_t y, const char* text, int32_t slot)
{
    if (!message_banner.kind || slot < 0 || slot >= HUD_SLOTS) return;
    copy_slot_text(slot, text);
    hud_text_slots[slot].x = x;
    hud_text_slots[slot].y = y;
}

// Lines are centred in a column 463 wide starting at x 100, and lines after the second are
// dropped. A single line goes half a line height lower, midway between the two rows: with h 16 it
// stands at 421, against 413 and 429 for a pair. draw_message_banner takes just the y from the
// slot and centres on x 320 itself.
void show_message(const char* text)
{
    // Laid out in the font the banner is drawn in, whatever the frame last
    // measured: a wider font breaks the line and puts the second one down
    // on the bottom panels.
    select_hud_font(1);
    TextBlock block{};
    const int32_t h = format_text_block(&block, text, 463);
    if (message_banner.kind && block.count > 0) {
        const int32_t w1 = hud_text_width(block.lines[0]);
        if (block.count >= 2) {
            const int32_t w2 = hud_text_width(block.lines[1]);
            set_hud_text((463 - w1) / 2 + 100, 413, block.lines[0], 1);
            set_hud_text((463 - w2) / 2 + 100, 413 + h, block.lines[1], 2);
        } else {
            set_hud_text((463 - w1) / 2 + 100, 413 + h / 2, block.lines[0], 1);
        }
    }
    // Released on every path, even when no banner is up or the text gave no lines.
    release_text_block(&block);
}

void place_centred_hud_text(const char* text, int32_t line)
{
    if (!message_banner.kind) return;
    select_hud_font(1);
    // Measured on a fixed string, so the spacing of the rows does not depend on the text being
    // placed.
    const int32_t h = hud_text_height("Very silly indeed");
    const int32_t w = hud_text_width(text);
    const int32_t screen_w = layer_screen_width();
    const bool wide = screen_w == 0 || screen_w == 640; // headless counts as the game's screen
    const int32_t x = wide ? (463 - w) / 2 + 100 : (230 - w) / 2 + 49;
    const int32_t top = wide ? 413 : 166;
    // 'E' puts a single line between the two rows, in slot 1; 1 and 2 pick a row and the slot of
    // the same number. Other values place nothing.
    if (line == 'E')
        set_hud_text(x, h / 2 + top, text, 1);
    else if (line == 1 || line == 2)
        set_hud_text(x, (line - 1) * h + top, text, line);
}

// Moves the banner 2 pixels a tick, so the full 80 take 40 ticks each way. The hold is not counted
// here: step 2 waits for step_banner_hold to bring it to 0.
void update_message_banner()
{
    MessageBanner& b = message_banner;
    const int32_t t = frame_ticks();
    switch (b.step) {
    case 1:
        if (b.offset > 0) b.offset = b.offset - 2 * t < 0 ? 0 : b.offset - 2 * t;
        // Tested after the move, so the frame that reaches 0 also starts the hold.
        if (b.offset <= 0) {
            b.hold = b.duration * HOLD_PER_SECOND;
            b.step = 2;
        }
        break;
    case 2:
        // During the coin toss wait the banner stays up even with its hold used up, and goes down
        // once the state changes.
        if (b.hold == 0 && match_globals.match_state != COIN_TOSS_WAIT) b.step = 3;
        break;
    case 3:
        b.offset += 2 * t;
        if (b.offset >= BANNER_DOWN) {
            b.offset = BANNER_DOWN;
            b.step = 0;
            // Clearing kind is what lets open_banner accept the next banner.
            b.kind = 0;
            copy_slot_text(1, "");
            copy_slot_text(2, "");
        }
        break;
    default: break;
    }
}

// Works from the same centring and offset as draw_message_banner, so it tests the lines where they
// stand in the current slide. Font 1 is left selected, so a caller measuring in another font must
// select it again.
bool crosses_prompt(int32_t x, int32_t y, int32_t w, int32_t h)
{
    const MessageBanner& b = message_banner;
    if (!match_globals.prompt_banner || b.kind != 1 || !b.step) return false;
    // A few pixels clear of its letters: a label's letters touching them
    // read as one word with them.
    constexpr int32_t CLEAR = 4;
    select_hud_font(1);
    for (int32_t slot = 1; slot <= 2; ++slot) {
        const char* text = hud_text_slots[slot].text;
        if (!*text) continue;
        const int32_t lw = hud_text_width(text), lx = 320 - lw / 2;
        const int32_t top = hud_text_slots[slot].y + b.offset;
        // Cut off at the panels' top edge, as it is drawn.
        const int32_t bottom = std::min(top + hud_text_height(text), static_cast<int32_t>(BOTTOM_PANELS_TOP));
        if (top < bottom && x < lx + lw + CLEAR && x + w > lx - CLEAR && y < bottom + CLEAR && y + h > top - CLEAR)
            return true;
    }
    return false;
}

// Takes 256 off per call and stops at 0: a duration of 3 gives 46080, which lasts 180 calls.
void step_banner_hold() { message_banner.hold = message_banner.hold > 256 ? message_banner.hold - 256 : 0; }

void draw_message_banner()
{
    const MessageBanner& b = message_banner;
    if (b.kind == 1) {
        // The font has to be selected before the widths are measured, or the lines would be
        // centred by another font's widths.
        select_hud_font(1);
        set_clip_window(BANNER_CLIP_WINDOW, 0, 0, BOTTOM_PANELS_TOP, SCREEN_WIDTH);
        for (int32_t slot = 1; slot <= 2; ++slot) {
            const HudTextSlot& s = hud_text_slots[slot];
            draw_hud_text(s.text, 320 - hud_text_width(s.text) / 2, s.y + b.offset, 1, BANNER_CLIP_WINDOW);
        }
    } else if (b.kind == 2) {
        draw_team_names();
    }
}

// ---- Clock, score and period texts ----

void init_clock_panel()
{
    // Starts out of sight at step 1; format_clock_text then brings it in.
    clock_panel.offset = -80;
    clock_panel.shown = 1;
    clock_panel.step = 1;
}

void clock_text(char* out, int32_t size)
{
    const MatchGlobals& g = match_globals;
    // Guards the division below against a quarter length of 0 or less.
    const double length = g.quarter_ticks > 0 ? g.quarter_ticks : 1;
    // Scales the quarter to 20 minutes of 60 seconds of 62 units, 74400 in all. An eighth of a
    // quarter gives 9300: 9300 / 3720 is 2 minutes, and 9300 / 62 = 150, modulo 60, is 30 seconds,
    // so "2:30".
    const int32_t v = static_cast<int32_t>(std::lround(g.period_clock / length * 74400.0));
    std::snprintf(out, static_cast<size_t>(size), "%d%s%02d", v / 3720, ":", (v / 62) % 60);
}

void draw_clock_text()
{
    char text[32];
    clock_text(text, sizeof text);
    draw_hud_text(text, 80, clock_panel.offset + 60, 1);
}

// Advances the panel's slide and then draws the clock, so it should run once a frame. In sudden
// death it does neither. Step 0 clears shown, after which draw_score_clock stops calling it.
void format_clock_text()
{
    ClockPanel& c = clock_panel;
    const uint16_t flags = match_globals.flow_flags;
    if (flags & SUDDEN_DEATH) return;
    const int32_t t = frame_ticks();
    const bool time_on = flags & TIME_ON;
    switch (c.step) {
    case 0: c.shown = 0; break;
    case 1:
        if (c.offset >= 0) {
            c.offset = 0;
            c.step = 2;
        } else {
            const int32_t o = c.offset + (time_on ? 4 : 2) * t;
            // Clamped as 32 bits before it is narrowed to the 16-bit offset.
            c.offset = static_cast<int16_t>(o > 0 ? 0 : o);
        }
        break;
    case 3:
        if (c.offset >= -79) {
            const int32_t o = c.offset - 2 * t;
            c.offset = static_cast<int16_t>(o < -80 ? -80 : o);
        }
        if (c.offset < -79) {
            c.offset = -80;
            // Once out of sight the panel comes straight back in if time on is running and the
            // clock is not frozen; otherwise it goes to step 0 and is hidden.
            c.step = time_on && !(flags & CLOCK_FROZEN) ? 1 : 0;
        }
        break;
    default: break;
    }
    draw_clock_text();
}

void club_abbreviation(int32_t club, char* out, int32_t size)
{
    // Club numbers 0 to 15 serve directly as text numbers; any other number gives an empty result.
    const char* name = club >= 0 && club < 16 ? get_text(static_cast<uint16_t>(club)) : "";
    int32_t n = 0;
    // Non-letters are skipped, not counted, so "A. Bcd" gives "ABC". Stopping at size - 1 keeps
    // room for the terminator, which is written regardless, so size must be at least 1.
    for (const char* p = name ? name : ""; *p && n < 3 && n < size - 1; ++p)
        if (std::isalpha(static_cast<unsigned char>(*p))) out[n++] = static_cast<char>(std::toupper(*p));
    out[n] = 0;
}

void format_score_text()
{
    const int32_t state = match_globals.match_state;
    // The panel is left out during playback and through the kick-out states, as is the clock in
    // draw_score_clock.
    if (in_playback() || (state >= KICK_OUT_SETUP && state <= KICK_OUT_KICKED_LAST)) return;
    const int32_t o = clock_panel.offset;
    queue_hud_sprite(HUD_PANELS, SCORE_PANEL_SPRITE, 80, o + 4, UNDER_TEXT, 200, 256);
    char text[24];
    for (int32_t t = 0; t < 2; ++t) {
        const TeamRecord& team = team_records[t];
        std::snprintf(text, sizeof text, "%03d", team.points);
        draw_hud_text(text, 90, o + 8 + 24 * t, 1);
        // A team without a club passes -1 and gets an empty abbreviation.
        club_abbreviation(team.club ? team.club->number : -1, text, sizeof text);
        draw_hud_text(text, 2, o + 6 + 24 * t, 1);
    }
}

void draw_team_names()
{
    // Without 3D hardware the club banner draws nothing, neither sprites nor texts.
    if (!presentation::use_3d_hardware()) return;
    const int32_t o = message_banner.offset;
    queue_hud_sprite(HUD_PANELS, BANNER_LEFT_SPRITE, 110, o + 414, UNDER_TEXT, 200, 256);
    queue_hud_sprite(HUD_PANELS, BANNER_RIGHT_SPRITE, 287, o + 414, UNDER_TEXT, 200, 256);
    char text[24];
    for (int32_t t = 0; t < 2; ++t) {
        const TeamRecord& team = team_records[t];
        const int32_t club = team.club ? team.club->number : 0;
        const int32_t row = t == 0 ? 427 : 451;
        // The mask keeps the number within the sixteen badges, and the name below uses the same
        // one so that the two agree.
        queue_hud_sprite(HUD_PANELS, FIRST_BADGE_SPRITE + (club & 15), 179, o + (t == 0 ? 425 : 450), UNDER_TEXT, 200,
                         256);
        draw_hud_text(get_text(static_cast<uint16_t>(club & 15)), 214, o + row, 4);
        std::snprintf(text, sizeof text, "%d", team.goals);
        draw_hud_text(text, 353, o + row, 0);
        std::snprintf(text, sizeof text, "%d", team.behinds);
        draw_hud_text(text, 391, o + row, 0);
        // A goal counts six and a behind one: 10 goals and 8 behinds show 68.
        std::snprintf(text, sizeof text, "%d", team.goals * 6 + team.behinds);
        draw_hud_text(text, 431, o + row, 0);
    }
}

void draw_score_clock()
{
    const MatchGlobals& g = match_globals;
    // Runs during playback too, as does draw_overlay_by_state at the end; just the panels and
    // texts between them are held back.
    update_hud_countdown();
    if (!in_playback()) {
        format_score_text();
        if (message_banner.kind && message_banner.step) draw_message_banner();
        if (!(g.match_state >= KICK_OUT_SETUP && g.match_state <= KICK_OUT_KICKED_LAST)) {
            const uint16_t f = g.flow_flags;
            if (clock_panel.shown) format_clock_text();
            if (f & TIME_ON) draw_hud_text("TIME ON", 10, 455, 2);
            // The period label moves with the clock panel, except in time on with the clock
            // unfrozen, when it stays at 60 while the clock slides.
            const int32_t y = (f & TIME_ON) && !(f & CLOCK_FROZEN) ? 60 : clock_panel.offset + 60;
            if ((f & EXTRA_TIME) && !(f & SUDDEN_DEATH))
                draw_hud_text("EXT", 20, y, 2);
            else if (!(f & (EXTRA_TIME | SUDDEN_DEATH)))
                draw_hud_text(f & QUARTER_1 ? "1ST" : f & QUARTER_2 ? "2ND" : f & QUARTER_3 ? "3RD" : "4TH", 20, y, 2);
            if ((f & SUDDEN_DEATH) && !(f & CLOCK_FROZEN)) draw_hud_text("SUDDEN DEATH", 10, 10, 2);
        }
    }
    draw_overlay_by_state();
}

void pause_hud_flag()
{
    uint16_t& f = match_globals.flow_flags;
    // A clock that is not running is left alone and not remembered, so resume_hud_flag cannot
    // start one that this call did not stop.
    if (!(f & CLOCK_RUNNING)) return;
    hud_pause_remembered = 1;
    f = static_cast<uint16_t>((f & ~CLOCK_RUNNING) | CLOCK_STOPPED);
}

void resume_hud_flag()
{
    if (!hud_pause_remembered) return;
    hud_pause_remembered = 0;
    uint16_t& f = match_globals.flow_flags;
    f = static_cast<uint16_t>((f & ~CLOCK_STOPPED) | CLOCK_RUNNING);
}

void clear_period_end_state()
{
    MatchGlobals& g = match_globals;
    g.period_end_pending = 0;
    g.end_side_word = 0;
    g.siren_pending = 0;
    g.time_on_signalled = 0;
}

int32_t int_to_text(int32_t value, char* out)
{
    if (value < 0) value = 0;
    // The limit of 12 holds the largest value, ten digits and the terminator. Negative values have
    // become 0 above, and the number of characters is returned.
    return std::snprintf(out, 12, "%d", value);
}

int32_t printable_length(const char* text)
{
    int32_t n = 0;
    // The cast matters where char is signed: letters from 128 up would be negative and end the
    // count early.
    for (; text[n] && static_cast<unsigned char>(text[n]) >= 32; ++n) {}
    return n;
}

// Reverses in place the run before the first control character and leaves the rest: "AB\nCD"
// becomes "BA\nCD". An empty run gives j = -1 and nothing is swapped.
void reverse_printable(char* text)
{
    for (int32_t i = 0, j = printable_length(text) - 1; i < j; ++i, --j) std::swap(text[i], text[j]);
}

void draw_anim_names(const char* const* options, int32_t first)
{
    (void)options;
    for (int32_t k = -3; k <= 3; ++k) {
        int32_t row = first + k;
        // Clamping keeps seven lines on screen by repeating the end row: first = 0 lists 0, 0, 0,
        // 0, 1, 2, 3, with the chosen row in the middle at y 200.
        row = row < 0 ? 0 : (row > ANIM_ROW_COUNT - 1 ? ANIM_ROW_COUNT - 1 : row);
        const char* name = animation_name(row);
        char text[64];
        std::snprintf(text, sizeof text, "%d %s", row, name ? name : "");
        draw_hud_text(text, 10, 200 + 16 * k, 0);
    }
}
