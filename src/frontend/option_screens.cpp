/*
 * Runs two option screens, one for the replay buffer size and one for sound. Each copies
 * user_settings into settings_scratch on opening, lets sliders and switches work on its own state
 * or the scratch copy, and writes the choices back when the confirming button is clicked. The
 * sound screen also previews levels as they change and puts the running ones back on a cancel.
 * prepare_option_screens must run before either opens, since it fills the shared button templates
 * that the entry tables point to.
 */
#include "frontend/option_screens.h"
#include "frontend/menu_pictures.h"

#include "frontend/control_events.h"
#include "frontend/controller_config.h"
#include "frontend/front_end_state.h"
#include "frontend/resources.h"
#include "frontend/screen_templates.h"
#include "platform/controllers.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/settings.h"
#include "platform/sound.h"
#include "screen/screen.h"
#include "display/replay.h"

#include <cstdio>
#include <cstring>

// The icon templates below keep the address of its text buffer, so the object must stay in place;
// resets assign over it.
ReplayBufferScreen replay_buffer_state;
SoundTestScreen sound_test_state;

namespace {

// The settings hold the buffer size in bytes and the slider holds it in kilobytes; this converts
// between them.
constexpr int32_t KILOBYTE = 1024;
constexpr int32_t SCREEN_MAX_KB = 8192;

ReplayBufferScreen& rb = replay_buffer_state;
SoundTestScreen& st = sound_test_state;

// Blank until prepare_option_screens fills them. The entry tables take just their addresses, so
// they can be set up earlier.
menu_icon g_decoration, g_play, g_back, g_sound_ok;

// Gives the same result as the sound screen's OK, but applies nothing.
void result_two(menu_screen*) { front_end_state.result = 2; }

// --- Replay buffer ---

menu_icon g_replay_title = text_template("Set Replay Buffer", 3);
menu_icon g_replay_caption = text_template("Current Replay Buffer Size :", 1);
// Points at the live buffer, so rewriting the text each frame is enough to change what the icon
// shows.
menu_icon g_replay_value = text_template(replay_buffer_state.text, 1);
// The order matters: centre_replay_texts picks the caption and the value by their indices 3 and 4.
menu_screen_entry g_replay_entries[7] = {
    {0, &g_decoration, -60, 55, nullptr},        {0, &g_decoration, 1596, 436, nullptr},
    {6, &g_replay_title, 20, 20, nullptr},       {6, &g_replay_caption, 175, 214, nullptr},
    {0, &g_replay_value, 210, 244, nullptr},     {7, &g_back, 50, 450, nullptr},
    {7, &g_play, 110, 450, nullptr},
};
constexpr const char* const* k_replay_pictures = MENU_PICTURES[MENU_PICTURE_CLUB];

void centre_replay_texts()
{
    for (int e : {3, 4})
        if (menu_icon* icon = g_replay_entries[e].copy) centre_icon_text_on_screen(icon);
}

// --- Sound ---

const char* const k_sample_files[3] = {"kob99_sfx\\commtest.wav", "kob99_sfx\\sfxtest.wav", "kob99_sfx\\crowd.wav"};

// Together with the highlight handler this shows focus by font. All states are written, so the
// font holds whichever state the icon enters next.
void switch_normal_font(icon_state_record*, menu_icon* icon, menu_screen*)
{
    for (auto& s : icon->states) s.image = 1;
}
void switch_highlight_font(icon_state_record*, menu_icon* icon, menu_screen*)
{
    // An inactive switch keeps its font, so it does not look selectable.
    if (icon->state == ICON_INACTIVE) return;
    for (auto& s : icon->states) s.image = 2;
}

menu_icon switch_template(char* text, IconFn click)
{
    menu_icon t = text_template(text, 1, ICON_FOCUSABLE);
    t.states[ICON_NORMAL].handler = switch_normal_font;
    t.states[ICON_FOCUSED].handler = switch_highlight_font;
    t.states[ICON_CLICKED].handler = click;
    return t;
}
// Has no focus font handlers, unlike the switches: on a test button font 2 means that the sample
// is playing, and a change of focus must not disturb that.
menu_icon test_template(IconFn click)
{
    menu_icon t = text_template("Test", 1, ICON_FOCUSABLE);
    t.states[ICON_CLICKED].handler = click;
    return t;
}

menu_icon g_sound_title = text_template("Sound Configuration", 3);
menu_icon g_switches[3] = {switch_template(sound_test_state.switch_text[0], toggle_commentary),
                           switch_template(sound_test_state.switch_text[1], toggle_effects),
                           switch_template(sound_test_state.switch_text[2], toggle_crowd)};
menu_icon g_volume_titles[3] = {text_template("Commentary Volume", 3), text_template("SFX Volume", 3),
                                text_template("Crowd Volume", 3)};
menu_icon g_tests[3] = {test_template(test_commentary), test_template(test_effects), test_template(test_crowd)};
// Other code finds the icons by index: switches at 3 + kind, tests at 9 + kind. Crowd, kind 2, is
// therefore entries 5 and 11, and moving a row means changing those sums.
menu_screen_entry g_sound_entries[14] = {
    {0, &g_decoration, -100, 55, nullptr},    {0, &g_decoration, 1596, 436, nullptr},
    {0, &g_sound_title, 20, 20, nullptr},     {2, &g_switches[0], 134, 135, nullptr},
    {3, &g_switches[1], 134, 260, nullptr},   {4, &g_switches[2], 134, 385, nullptr},
    {0, &g_volume_titles[0], 134, 80, nullptr}, {0, &g_volume_titles[1], 134, 205, nullptr},
    {0, &g_volume_titles[2], 134, 330, nullptr}, {2, &g_tests[0], 200, 135, nullptr},
    {3, &g_tests[1], 200, 260, nullptr},      {4, &g_tests[2], 200, 385, nullptr},
    {1, &g_back, 50, 450, nullptr},           {1, &g_sound_ok, 110, 450, nullptr},
};
constexpr const char* const* k_sound_pictures = MENU_PICTURES[MENU_PICTURE_SOUND_CONFIGURATION];

// Returns a pointer into the given record, so callers can change the setting through it. Any kind
// other than commentary and effects is taken as crowd.
uint32_t* switch_of(settings_record& s, int32_t kind)
{
    return kind == SOUND_COMMENTARY ? &s.commentary : (kind == SOUND_EFFECTS ? &s.sfx : &s.crowd);
}
uint32_t* level_of(settings_record& s, int32_t kind)
{
    return kind == SOUND_COMMENTARY ? &s.commentary_volume : (kind == SOUND_EFFECTS ? &s.sfx_volume : &s.crowd_volume);
}

// Scales a level by the master level, multiplying first to keep precision: 100 with a master of
// 128 gives 12800 / 255 = 50, and a master of 255 leaves the level unchanged.
uint32_t effective(const settings_record& s, uint32_t level) { return level * s.master_level / 255; }

void set_test_font(int32_t kind, uint8_t font)
{
    if (menu_icon* icon = g_sound_entries[9 + kind].copy)
        for (auto& s : icon->states) s.image = font;
}

// The slot stays loaded for the next test; just the voice is forgotten. A negative slot means
// there is no sample to stop.
void stop_test(int32_t kind)
{
    if (st.slots[kind] >= 0) stop_sample(st.slots[kind]);
    st.voices[kind] = -1;
}

void toggle_switch(int32_t kind)
{
    // Flipping the switch either way ends a running test, so the flag, the voice and the button's
    // font are all put back together.
    st.playing[kind] = 0;
    uint32_t* sw = switch_of(settings_scratch, kind);
    *sw = *sw == 0 ? 1 : 0;
    stop_test(kind);
    set_test_font(kind, 1);
}

// The sample starts when the flag has just turned on, the switch is on and the scaled volume is
// not zero. In every other case the test is stopped and the button returns to font 1.
void toggle_test(int32_t kind)
{
    st.playing[kind] = !st.playing[kind];
    const uint32_t volume = effective(settings_scratch, *level_of(settings_scratch, kind));
    if (st.playing[kind] && *switch_of(settings_scratch, kind) && volume != 0) {
        // This kind's voice is still -1 here, so the call skips it; play_sample passes the volume
        // for the new voice itself.
        apply_volume_levels(settings_scratch);
        if (st.slots[kind] >= 0) st.voices[kind] = play_sample(st.slots[kind], -1, 0, volume, 0, 1);
        set_test_font(kind, 2);
    } else {
        stop_test(kind);
        set_test_font(kind, 1);
    }
}

// Called on every frame, so a toggle needs to change just the setting and the word follows.
void write_switch_texts()
{
    for (int32_t k = 0; k < 3; ++k) {
        std::snprintf(st.switch_text[k], sizeof st.switch_text[k], "%s", *switch_of(settings_scratch, k) ? "on" : "off");
        if (menu_icon* icon = g_sound_entries[3 + k].copy) update_icon(icon);
    }
}

// The sliders are bound directly to the levels in settings_scratch, so the three handlers have no
// value to pass on and simply reapply all the levels.
void commentary_level_changed(icon_state_record*, menu_icon*, menu_screen*) { apply_volume_levels(settings_scratch); }
void effects_level_changed(icon_state_record*, menu_icon*, menu_screen*) { apply_volume_levels(settings_scratch); }
void crowd_level_changed(icon_state_record*, menu_icon*, menu_screen*) { apply_volume_levels(settings_scratch); }
const IconFn k_level_changed[3] = {commentary_level_changed, effects_level_changed, crowd_level_changed};

} // namespace

// The leading number is the entry count and must match the array size, here 7 and on the sound
// screen 14.
menu_screen replay_buffer_screen = {7, SCREEN_MENU, k_replay_pictures, nullptr, 0, &g_replay_entries[5],
                                    replay_buffer_open, replay_buffer_close, replay_buffer_frame, nullptr,
                                    0, 0, 0, 0, 0, 0, g_replay_entries};
menu_screen sound_config_screen = {14, SCREEN_MENU, k_sound_pictures, nullptr, 0, &g_sound_entries[12],
                                   sound_test_menu, sound_test_close, sound_test_frame, nullptr,
                                   0, 0, 0, 0, 0, 0, g_sound_entries};

void prepare_option_screens()
{
    prepare_control_templates();
    common_button_templates(&g_play, &g_back, &g_decoration);
    // The handler sets no result, so this button relies on the result code it got from the common
    // template.
    g_play.states[ICON_CLICKED].handler = apply_replay_buffer;
    // Copied after the template is filled to take over its look; the result code and the click
    // handler are then replaced on the copy.
    g_sound_ok = g_play;
    g_sound_ok.result_code = 0; // its handler gives the result
    g_sound_ok.states[ICON_CLICKED].handler = apply_sound_settings;
}

control* create_option_slider(control_list* list, int32_t* value, int32_t minimum, int32_t maximum, int32_t x,
                              int32_t y, IconFn handler)
{
    // The last argument is a tenth of the range, in whole numbers: 0 to 127 gives 12.
    control* t = new_slider_template(value, minimum, maximum, x, y, (maximum - minimum) / 10);
    A_SLIDER_CONTROL::Callbacks& cb = slider_record(t)->callbacks;
    // One handler serves dragging, paging and the arrows. It may be null, as for the replay
    // slider, whose value is read every frame instead.
    cb.thumb_dragged = cb.paged_up = cb.paged_down = cb.decrease_clicked = cb.increase_clicked = handler;
    return add_from_template(list, nullptr, t);
}

// --- Replay buffer ---

void replay_buffer_open(menu_screen*)
{
    std::memcpy(&settings_scratch, &user_settings, sizeof settings_scratch);
    front_end_state.default_action = result_two;
    create_list(&rb.controls);
    rb.maximum = static_cast<int32_t>(largest_free_block(REPLAY_SIZE_MIN, KILOBYTE) / KILOBYTE);
    // These are kilobytes, so the usual lower end is 1024, one megabyte. With 600 free the range
    // is 0 to 600, with 20000 it is 1024 to 8192, and with exactly 1024 both ends meet and the
    // upper one becomes 1025.
    rb.minimum = rb.maximum < KILOBYTE ? 0 : KILOBYTE;
    if (rb.maximum > SCREEN_MAX_KB) rb.maximum = SCREEN_MAX_KB;
    // A slider needs a range to divide by.
    if (rb.maximum <= rb.minimum) rb.maximum = rb.minimum + 1;
    rb.value = static_cast<int32_t>(settings_scratch.replay_buffer_size / KILOBYTE);
    int32_t corrected = rb.value;
    // The upper limit is applied first, then the lower: a stored 16384 becomes 8192 when that is
    // the maximum.
    if (corrected > rb.maximum) corrected = rb.maximum;
    if (corrected < rb.minimum) corrected = rb.minimum;
    if (corrected != rb.value) {
        rb.value = corrected;
        // A corrected size goes into the live settings at once, so it stays even if the screen is
        // left without confirming.
        user_settings.replay_buffer_size = settings_scratch.replay_buffer_size = static_cast<uint32_t>(corrected) * KILOBYTE;
    }
    // The slider keeps the address of rb.value and moves it directly, so rb must outlive the
    // control list.
    create_option_slider(rb.controls, &rb.value, rb.minimum, rb.maximum, 320, 284, nullptr);
    draw_control_list(rb.controls);
    update_control_list(rb.controls);
    std::snprintf(rb.text, sizeof rb.text, "%ld k", static_cast<long>(rb.value));
    centre_replay_texts();
}

void replay_buffer_frame(menu_screen*)
{
    // Reads the slider's value anew each frame; the text changes width with it, so it is centred
    // again afterwards.
    std::snprintf(rb.text, sizeof rb.text, "%ld k", static_cast<long>(rb.value));
    centre_replay_texts();
    update_control_list(rb.controls);
    read_keyboard_controller();
}

void apply_replay_buffer(icon_state_record*, menu_icon*, menu_screen*)
{
    // Back to bytes: 2048 on the slider is stored as 2097152.
    settings_scratch.replay_buffer_size = static_cast<uint32_t>(rb.value) * KILOBYTE;
    std::memcpy(&user_settings, &settings_scratch, sizeof user_settings);
    // Needed because the slider may go down to 0 when little memory is free. It comes before the
    // new node is made, so the node and the setting agree.
    if (user_settings.replay_buffer_size < REPLAY_SIZE_MIN) user_settings.replay_buffer_size = REPLAY_SIZE_MIN;
    new_replay_node(user_settings.replay_buffer_size);
}

void replay_buffer_close(menu_screen*)
{
    free_control_tree(&rb.controls);
    front_end_state.default_action = nullptr;
}

// --- Sound ---

void apply_volume_levels(const settings_record& s)
{
    // Takes the record as a parameter so that the same code can preview the scratch copy and
    // restore the live settings.
    const uint32_t levels[3] = {effective(s, s.commentary_volume), effective(s, s.sfx_volume), effective(s, s.crowd_volume)};
    active_sound_levels.commentary_volume = static_cast<uint8_t>(levels[0]);
    active_sound_levels.sfx_volume = static_cast<uint8_t>(levels[1]);
    active_sound_levels.crowd_volume = static_cast<uint8_t>(levels[2]);
    // Samples being tested follow the slider at once; a kind without a loaded sample or a running
    // voice is skipped.
    for (int32_t k = 0; k < 3; ++k)
        if (st.playing[k] && st.slots[k] >= 0 && st.voices[k] >= 0) set_sample_volume(st.slots[k], st.voices[k], levels[k]);
    // The fourth level, the master level and the further value drive nothing.
    nop_c(effective(s, s.fourth_level), 0);
    nop_b(s.master_level, 0);
    nop_a(s.drive_letter, 0);
}

control* create_volume_slider(control_list* list, int32_t* value, int32_t minimum, int32_t maximum, int32_t x,
                              int32_t y, IconFn handler, uint8_t group)
{
    control* c = create_option_slider(list, value, minimum, maximum, x, y, handler);
    A_SLIDER_CONTROL* s = slider_record(c);
    // Adds the repeat events to the plain slider's callbacks, so the level is also heard changing
    // while an arrow is held.
    s->callbacks.increase_repeat = s->callbacks.decrease_repeat = handler;
    // The volume sliders get 2, 3 and 4, the same numbers that the switch and test entries of
    // their kind carry in g_sound_entries.
    set_slider_icon_layers(&s->display, group, group, group, group);
    return c;
}

void create_volume_sliders(control_list* list)
{
    // Each slider sits 7 units below the y of its switch: 135, 260 and 385 become 142, 267 and
    // 392.
    const int32_t y[3] = {142, 267, 392};
    for (int32_t k = 0; k < 3; ++k)
        create_volume_slider(list, reinterpret_cast<int32_t*>(level_of(settings_scratch, k)), 0, 127, 334, y[k],
                             k_level_changed[k], static_cast<uint8_t>(2 + k));
}

void sound_test_menu(menu_screen*)
{
    input_reset();
    create_list(&st.controls);
    // Set in the live record before the copy, so both records start out equal; sound_test_close
    // takes any difference between them as an unconfirmed change. The full master level makes
    // effective return each level as it is.
    user_settings.fourth_level = 255;
    user_settings.master_level = 255;
    user_settings.drive_letter = 67;
    std::memcpy(&settings_scratch, &user_settings, sizeof settings_scratch);
    for (int32_t k = 0; k < 3; ++k) {
        // A negative slot stands for a sample that is not loaded, and the test code checks for it
        // before each use.
        st.slots[k] = load_sample(data_path(k_sample_files[k]), -1, 0);
        st.voices[k] = -1;
        st.playing[k] = 0;
    }
    // The scratch copy must be filled by now, because the sliders take their values from it.
    create_volume_sliders(st.controls);
    draw_control_list(st.controls);
    for (int32_t k = 0; k < 3; ++k)
        if (menu_icon* icon = g_sound_entries[3 + k].copy) icon->user_index = static_cast<uint8_t>(3 + k);
    write_switch_texts();
    apply_volume_levels(settings_scratch);
}

void sound_test_frame(menu_screen*)
{
    read_keyboard_controller();
    write_switch_texts();
    update_control_list(st.controls);
}

void toggle_commentary(icon_state_record*, menu_icon*, menu_screen*) { toggle_switch(SOUND_COMMENTARY); }
void toggle_effects(icon_state_record*, menu_icon*, menu_screen*) { toggle_switch(SOUND_EFFECTS); }
void toggle_crowd(icon_state_record*, menu_icon*, menu_screen*) { toggle_switch(SOUND_CROWD); }
void toggle_second_voice(icon_state_record*, menu_icon*, menu_screen*)
{
    settings_scratch.second_voice = settings_scratch.second_voice == 0 ? 1 : 0;
}
void test_commentary(icon_state_record*, menu_icon*, menu_screen*) { toggle_test(SOUND_COMMENTARY); }
void test_effects(icon_state_record*, menu_icon*, menu_screen*) { toggle_test(SOUND_EFFECTS); }
void test_crowd(icon_state_record*, menu_icon*, menu_screen*) { toggle_test(SOUND_CROWD); }

void apply_sound_settings(icon_state_record*, menu_icon*, menu_screen*)
{
    // The on and off switches reach the running levels here and not while they are toggled; the
    // volumes have already been applied during the preview.
    active_sound_levels.crowd = settings_scratch.crowd;
    active_sound_levels.sfx_volume = static_cast<uint8_t>(settings_scratch.sfx_volume);
    active_sound_levels.sfx = settings_scratch.sfx;
    active_sound_levels.commentary_volume = static_cast<uint8_t>(settings_scratch.commentary_volume);
    active_sound_levels.crowd_volume = static_cast<uint8_t>(settings_scratch.crowd_volume);
    active_sound_levels.commentary = settings_scratch.commentary;
    // Makes the two records equal, so the close hook sees no pending change and keeps the new
    // levels.
    std::memcpy(&user_settings, &settings_scratch, sizeof user_settings);
    front_end_state.result = 2;
}

void sound_test_close(menu_screen*)
{
    // Voices are stopped before their samples are freed, and the playing flags are cleared, so
    // restoring the levels afterwards touches no sample.
    for (int32_t k = 0; k < 3; ++k) {
        stop_test(k);
        if (st.slots[k] >= 0) free_sample(st.slots[k]);
        st.slots[k] = -1;
        st.playing[k] = 0;
    }
    // Left without OK, the running levels go back to the live settings':
    // Back is a cancel, and levels kept running would be heard for the rest
    // of the session yet lost at the next start, the settings never having
    // taken them.
    if (std::memcmp(&user_settings, &settings_scratch, sizeof user_settings) != 0) apply_volume_levels(user_settings);
    free_control_tree(&st.controls);
    front_end_state.default_action = nullptr;
}

void reset_option_screens()
{
    if (rb.controls) free_control_tree(&rb.controls);
    if (st.controls) free_control_tree(&st.controls);
    rb = ReplayBufferScreen{};
    st = SoundTestScreen{};
    // Zero would count as a loaded slot, so a cleared state needs -1 here.
    for (int32_t& s : st.slots) s = -1;
}
