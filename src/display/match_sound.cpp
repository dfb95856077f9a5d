// Match sound effects and the crowd.
#include "display/match_sound.h"

#include "match/game_maths.h"
#include "match/match_records.h"
#include "platform/crt_rand.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/sound.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Zero is not the idle state here: slot 0 is a real sample and a delay of 0 is due at once, so
// reset_match_sound has to put the -1 marks in.
MatchSound match_sound;

// Two clubs are neighbours when their bits overlap: clubs 3 and 9 both hold 4, while clubs 3 and 5
// hold 4 and 8 and share nothing.
const uint32_t club_region_bits[16] = {1, 1, 2, 4, 1, 8, 2, 16, 1, 4, 2, 1, 8, 16, 4, 2};

namespace {

// A random number is added to the first id, so the six chants must stay next to each other in the
// effect ids.
constexpr int32_t FIRST_CHANT = EFFECT_CHANT4, CHANT_COUNT = 6;
constexpr uint32_t EFFECT_TAG = 0x45464658; // "XFFE"

// The C runtime's random numbers, as the commentary's: the match's own would
// make a match heard play otherwise than one played without sound.
int32_t random_below(int32_t n) { return crt_rand() % n; }

bool sound_on() { return sound_available != 0; }

// The sample layer counts 0 as full: a level of 0 plays nothing at all.
// Above 127 (128 from a volume of 128 at the full setting) it plays at its
// loudest.
void play_at(int32_t sound, int32_t frequency, int32_t level)
{
    // A slot of -1 marks an effect that did not load. The frequency is held at 0 or above because
    // a negative one would turn into a huge unsigned rate.
    if (sound < 0 || level <= 0) return;
    play_sample(sound, -1, static_cast<uint32_t>(frequency > 0 ? frequency : 0), static_cast<uint32_t>(level), 0, 0);
}

int32_t crowd_level()
{
    // Before the first tick (or after a silence) the loop is at 0: use the
    // level this tick would give. At 0 itself the sample layer would play a
    // cheer at full volume, whatever the crowd's setting.
    const CrowdState& c = match_sound.crowd;
    if (c.volume > 0) return c.volume;
    const int32_t a = std::abs(static_cast<int32_t>(ball_state.x >> 16));
    const int32_t target = a / 768 + 97;
    // With a setting of 127 and the ball 7680 from the centre, the target is 10 + 97 = 107 and the
    // level (128 * 107 * 127) >> 14 = 106.
    const int32_t level = ((active_sound_levels.crowd_volume + 1) * target * 127) >> 14;
    return level > 127 ? 127 : level;
}

void play_crowd_effect(int32_t id) { play_at(match_effects[id].sound, 0, crowd_level()); }

// Asked for chants alone; cheers and boos play whatever the game type or pending cut.
bool chants_allowed() { return match_globals.game_type != 7 && match_globals.pending_cut_state == -1; }

} // namespace

// Forgets the slots without freeing them, so loaded samples must first go through
// free_match_effects and stop_crowd_loops.
void reset_match_sound()
{
    match_sound = MatchSound{};
    match_sound.scheduled.delay = -1;
    match_sound.crowd.sound = -1;
    match_sound.crowd.mode = match_sound.crowd.mode_applied = CROWD_STOPPED;
    for (MatchEffect& e : match_effects) e.sound = -1;
}

int32_t effect_volume(int32_t volume)
{
    if (volume <= 0 || volume > 255) volume = 127;
    // With a setting of 63 a volume of 127 becomes (64 * 127) >> 7 = 63; with a setting of 0 it
    // becomes 0, which play_at takes as silence.
    return ((active_sound_levels.sfx_volume + 1) * volume) >> 7;
}

int32_t load_match_effects()
{
    if (!sound_on() || !active_sound_levels.sfx) return 0;
    for (MatchEffect& e : match_effects) {
        char path[64];
        std::snprintf(path, sizeof path, "KOB99_SFX\\%s.LKA", e.file);
        e.sound = -1;
        // A missing effect, or one whose file does not hold its sound, is
        // not heard, and said once.
        const char* const lost = "this sound effect is not heard";
        if (!data_file_there(path, lost)) continue;
        if (const std::string fault = sample_image_file_fault(path); !fault.empty()) {
            report_unusable_data_file(path, fault, lost);
            continue;
        }
        e.sound = load_sample_image_file("load_match_effects", path, -1, EFFECT_TAG, nullptr);
    }
    match_sound.scheduled.delay = -1;
    // Set even when some files were missing: those keep slot -1 and play_at passes over them.
    match_sound.effects_loaded = 1;
    return 1;
}

void free_match_effects()
{
    if (!match_sound.effects_loaded) return;
    for (MatchEffect& e : match_effects) {
        if (e.sound >= 0) free_sample(e.sound);
        e.sound = -1;
    }
    match_sound.effects_loaded = 0;
}

void play_effect(MatchEffectId id, int32_t frequency, int32_t volume)
{
    if (!match_sound.effects_loaded || id < 0 || id >= MATCH_EFFECT_COUNT) return;
    play_at(match_effects[id].sound, frequency, effect_volume(volume));
}

void stop_effect(int32_t id)
{
    if (!match_sound.effects_loaded || id < 0 || id >= MATCH_EFFECT_COUNT) return;
    if (match_effects[id].sound >= 0) stop_sample(match_effects[id].sound);
}

// There is one place to wait in, so a new effect replaces one still pending. The delay is in
// ticks, and a negative one never plays.
void schedule_effect(MatchEffectId id, int32_t frequency, int32_t volume, int32_t delay)
{
    match_sound.scheduled = ScheduledEffect{id, frequency, volume, delay};
}

void service_scheduled_effect()
{
    ScheduledEffect& s = match_sound.scheduled;
    if (s.delay < 0) return;
    s.delay -= match_globals.ticks_last_frame;
    // A delay of 10 at 4 ticks a frame goes 6, 2, -2 and plays on the third call. The -1 written
    // afterwards keeps it from playing again.
    if (s.delay < 1) {
        play_effect(s.id, s.frequency, s.volume);
        s.delay = -1;
    }
}

// Gives 15 to 30 steps of 62, so 930 to 1860 ticks until the next chant.
void restart_chant_timer() { match_sound.crowd.chant_timer = (random_below(16) + 15) * 62; }

int32_t start_crowd_loops()
{
    CrowdState& c = match_sound.crowd;
    if (!sound_on() || !active_sound_levels.crowd) return 0;
    if (c.sound >= 0) free_sample(c.sound);
    const char* const crowd = "KOB99_SFX\\CROWD.WAV";
    const char* const lost = "the crowd is not heard";
    c.sound = -1;
    if (data_file_there(crowd, lost)) {
        std::string fault;
        c.sound = load_sample_if_fit(crowd, -1, EFFECT_TAG, &fault);
        if (!fault.empty()) report_unusable_data_file(crowd, fault, lost);
    }
    c.target = 0;
    c.frequency = 0;
    c.mode = CROWD_RUNNING;
    // Must differ from CROWD_RUNNING, or the first CROWD_RUN would take the loop as already
    // playing and never start it.
    c.mode_applied = 0;
    c.volume = 0;
    restart_chant_timer();
    // Counts as loaded even without the loop's sample, since cheers, boos and chants come from the
    // effects table and can still be heard.
    c.loaded = 1;
    return 1;
}

void stop_crowd_loops()
{
    CrowdState& c = match_sound.crowd;
    if (!c.loaded) return;
    // Has to come before loaded is cleared, because crowd_react does nothing for a crowd that is
    // not loaded.
    crowd_react(CROWD_STOP);
    if (c.sound >= 0) free_sample(c.sound);
    c.sound = -1;
    c.loaded = 0;
}

// The loop keeps running at volume 0 and the mode is untouched, so the next CROWD_FOLLOW_BALL
// fades it in again.
void mute_crowd_loop()
{
    CrowdState& c = match_sound.crowd;
    if (c.sound >= 0) set_sample_volume(c.sound, 0, 0);
    c.volume = 0;
}

void crowd_react(CrowdReaction kind)
{
    CrowdState& c = match_sound.crowd;
    if (!sound_on() || !c.loaded) return;
    switch (kind) {
    case CROWD_CHEER: play_crowd_effect(EFFECT_CHEER1 + random_below(3)); break;
    case CROWD_BOO: play_crowd_effect(EFFECT_BOO + random_below(2)); break;
    case CROWD_CHANT:
        if (chants_allowed()) play_crowd_effect(FIRST_CHANT + random_below(CHANT_COUNT));
        break;
    case CROWD_FOLLOW_BALL: {
        const int32_t a = std::abs(static_cast<int32_t>(ball_state.x >> 16));
        c.frequency = a / 8 + 20715;
        c.target = a / 768 + 97;
        const int32_t ticks = match_globals.ticks_last_frame;
        if (c.mode >= 0) {
            int32_t level = ((active_sound_levels.crowd_volume + 1) * c.target * 127) >> 14;
            if (level > 127) level = 127;
            // The volume moves 2 a tick toward the level and stops on it: from 90 toward 96 at 2
            // ticks a frame it goes 94, then 96. The minimum of 1 keeps it moving on a frame of no
            // ticks.
            int32_t step = 2 * ticks;
            if (step < 1) step = 1;
            if (c.volume < level) c.volume = c.volume + step > level ? level : c.volume + step;
            else if (c.volume > level) c.volume = c.volume - step < level ? level : c.volume - step;
            if (c.sound >= 0) {
                set_sample_frequency(c.sound, 0, static_cast<uint32_t>(c.frequency));
                set_sample_volume(c.sound, 0, static_cast<uint32_t>(c.volume));
            }
        }
        c.chant_timer -= ticks;
        if (c.chant_timer < 1) {
            // Uses the loop's present volume, so a muted crowd does not chant. The timer restarts
            // even when chants are barred: that chant is skipped, not saved up.
            if (chants_allowed()) play_at(match_effects[FIRST_CHANT + random_below(CHANT_COUNT)].sound, 0, c.volume);
            restart_chant_timer();
        }
        break;
    }
    case CROWD_STOP:
        if (c.mode >= 0) {
            if (c.sound >= 0) stop_sample(c.sound);
            for (int32_t i = 0; i < CHANT_COUNT; ++i) stop_effect(FIRST_CHANT + i);
            // Relies on the cheers and boos being one unbroken run of ids from EFFECT_CHEER1 to
            // EFFECT_BOO2.
            for (int32_t i = EFFECT_CHEER1; i <= EFFECT_BOO2; ++i) stop_effect(i);
        }
        c.volume = 0;
        c.mode = c.mode_applied = CROWD_STOPPED;
        break;
    case CROWD_RUN:
        c.mode = CROWD_RUNNING;
        // Repeated CROWD_RUN calls leave a running loop alone instead of starting it over.
        // CROWD_STOP resets mode_applied, so a run after a stop starts it afresh.
        if (c.mode_applied != CROWD_RUNNING) {
            // The loop comes in at the crowd's own volume (0 after a
            // silence) and rises from there, never from full.
            if (c.sound >= 0 && play_sample(c.sound, 0, static_cast<uint32_t>(c.frequency), 127, 0, 1) >= 0)
                set_sample_volume(c.sound, 0, static_cast<uint32_t>(c.volume));
            c.mode_applied = CROWD_RUNNING;
        }
        break;
    default: break;
    }
}

void crowd_react_to_play(CrowdReaction event, int32_t flag)
{
    if (event != CROWD_CHEER) return;
    const int32_t a = game_settings.home_team, b = game_settings.away_team;
    const uint32_t ra = a >= 0 && a < 16 ? club_region_bits[a] : 0, rb = b >= 0 && b < 16 ? club_region_bits[b] : 0;
    // With the flag set, clubs 3 and 5 (4 & 8 = 0) draw a boo and clubs 3 and 9 a cheer; without
    // it there is always a cheer. A club outside 0 to 15 has no bits, so it shares a region with
    // nobody.
    crowd_react((ra & rb) == 0 && flag ? CROWD_BOO : CROWD_CHEER);
}
