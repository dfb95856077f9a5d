/*
 * Builds the animation table that the rest of the program reads, from a constant table in which
 * each row gives a file or another row's data, an on-start effect and an event script as short
 * text. load_animations loads the files, links the sharing rows to them, parses the text and notes
 * contact and release frames; free_animations undoes the loading. The lookups below it read the
 * constant table directly, so names, files and scripts can be had before anything is loaded.
 * Scripts are expanded once, on first need, and the table's rows then point into that store.
 * Unreadable text or an unplayable file ends the game with a message.
 */
#include "model/anim_table.h"

#include "platform/fatal_error.h"
#include "platform/files.h"
#include "platform/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Rows below ANIM_PLAYED_ROWS match kRows by number; the ANIM_BLEND_ROWS rows after them hold
// blend animations made at load. Being static, the table starts zeroed, so a row's data is null
// until load_animations fills it. The data pointer may be shared between rows: only a row with
// owns_data set, or a blend row, stands for something to free.
AnimationRow animation_table[ANIM_ROW_COUNT];

namespace {

// Where a row's animation comes from.
struct AnimData {
    // Null for a row that shares another's data and for a row with no animation at all. When it is
    // set, source is -1, and load_animations relies on that split: its first pass takes the rows
    // with a file, its second the rows with a source.
    const char* file; // its own file under "3d display\pafs\"
    // A row number of 0 or more, or -1 for no source, since 0 is itself a real row. The row named
    // here must have a file of its own. Sources are followed one step only, so a row that pointed
    // at another sharing row would find no file through animation_file_read, and its data would
    // depend on which of the two came first in the table.
    int16_t source;   // or the row whose data it shares
    // Belongs to the row and not to the data, so two rows can play one loaded animation with
    // different settings. Rows 12 and 13 share one animation, with mirror 0 for row 12 and 1 for
    // row 13. It is also separate from the "M" of the on-start text, which sets a flag in the
    // start effect: changing one does not change the other.
    uint8_t mirror;
};
// The small makers here keep file and source from both being set. They are constexpr, so kRows is
// built from constants and needs no code to run at start-up before a lookup may use it.
constexpr AnimData own(const char* file) { return {file, -1, 0}; }
// For a file whose own row plays it mirrored. Row 338 is made this way, and row 341 shares its
// data through row(338) and so gets mirror 0: the sharing row does not take over the mirror
// setting of its source.
constexpr AnimData own_mirrored(const char* file) { return {file, -1, 1}; }
// Shares the source's animation as it stands. Most placeholder rows use row(96), so they all point
// at the one animation loaded from "temp.paf". The number is narrowed to 16 bits, which holds
// every row number used in the table.
constexpr AnimData row(int n) { return {nullptr, static_cast<int16_t>(n), 0}; }
// Shares the data and sets mirror on the sharing row alone. The source may come later in the
// table, as with row 14, which mirrors row 15, because load_animations loads every file before it
// links any sharing row.
constexpr AnimData mirror_of(int n) { return {nullptr, static_cast<int16_t>(n), 1}; }
// A row number that is kept but has nothing to play. Such a row must give null for its on-start
// text and its events as well; has_animation then keeps load_animations from reading them, and the
// row's data stays null in the animation table.
constexpr AnimData none() { return {nullptr, -1, 0}; }

// One row as written by hand, from which load_animations makes an AnimationRow. The entries must
// stay in row order with none left out, because the lookups index kRows by row number while the
// loading passes go by the row field, and the two have to agree. A row with an animation needs
// both an on-start text, if only "-", and an event script, since the loader parses the first and
// walks the second without testing either for null.
struct AnimRowSource {
    // Must equal the entry's own position in kRows. It picks the slot in animation_table,
    // g_effects and g_scripts, while animation_events and the other lookups use the position, so a
    // mismatch would give a row someone else's script or file.
    int16_t row;
    // Handed out by animation_name, and not used in loading. The text is a literal that lasts for
    // the whole run, so a caller may keep the pointer.
    const char* name;  // null for rows 375 on
    // A sharing row must give one, because the fallback is made from data.file, which is null
    // there. A row with its own file may still give one to be shown under another name: row 131
    // plays "L_tackle_idle.paf" under the label "L_idlesway".
    const char* label; // null: the file name without ".paf"
    // Made by one of the five helpers above. For the mirrored rows this holds the mirror setting,
    // while the "M" in on_start is parsed on its own, so a new mirrored row has to state each of
    // the two it wants.
    AnimData data;
    // On start: "->n" follow-on, "2nd->n" secondary follow-on, "catch->n"
    // catch follow-on, "M" mirrored-side bit, "stop" clears his motion,
    // "stop+" his wanted speed too, "-" nothing.
    const char* on_start;
    // Event script, frame 0 first: "a*n" is n frames of event a.
    const char* events;
};

// clang-format off
const AnimRowSource kRows[ANIM_PLAYED_ROWS] = {
    // row  name                                                                   label                              data                                                     on start            events
    {  0, "STAND",                                                               nullptr,                           own("L_idlesway.paf"),                                   "->0",              "1*64"},
    {  1, "WALK",                                                                nullptr,                           own("L_walk_nb.paf"),                                    "->1",              "1*20"},
    {  2, "JOG",                                                                 nullptr,                           own("L_jog_nb.paf"),                                     "->2",              "1*15"},
    {  3, "RUN",                                                                 nullptr,                           own("L_run_nb.paf"),                                     "->3",              "1*12"},
    {  4, "SPRINT",                                                              nullptr,                           own("L_sprint_nb.paf"),                                  "->4",              "1*11"},
    {  5, "STAND_WITHBALL",                                                      nullptr,                           own("L_idle23wb.paf"),                                   "->0",              "1*112"},
    {  6, "WALK_WITHBALL",                                                       nullptr,                           own("L_walk_wb.paf"),                                    "->1",              "1*19"},
    {  7, "JOG_WITHBALL",                                                        nullptr,                           own("L_jog_wb.paf"),                                     "->2",              "1*16"},
    {  8, "RUN_WITHBALL",                                                        nullptr,                           own("L_run_wb.paf"),                                     "->3",              "1*11"},
    {  9, "SPRINT_WITHBALL",                                                     nullptr,                           own("L_sprint_wb.paf"),                                  "->4",              "1*11"},
    { 10, "GETUP",                                                               "temp",                            row(96),                                                 "->0",              "1"},
    { 11, "STATIC_HANDBALL_FORWARD",                                             nullptr,                           own("L_handball3.paf"),                                  "-",                "0*14 3 0*20 1"},
    { 12, "STATIC_HANDBALL_LEFT",                                                nullptr,                           own("L_handball4.paf"),                                  "-",                "0*16 3 0*18 1"},
    { 13, "STATIC_HANDBALL_RIGHT",                                               "L_handball4",                     mirror_of(12),                                           "M",                "0*16 3 0*18 1"},
    { 14, "STATIC_HANDBALL_OVER_LEFT_SHOULDER",                                  "L_handball5",                     mirror_of(15),                                           "M",                "0*10 3 0*16 1"},
    { 15, "STATIC_HANDBALL_OVER_RIGHT_SHOULDER",                                 nullptr,                           own("L_handball5.paf"),                                  "-",                "0*10 3 0*16 1"},
    { 16, "RUN_HANDBALL_FORWARD",                                                nullptr,                           own("L_handball1.paf"),                                  "-",                "0*11 3 0*6 1"},
    { 17, "RUN_HANDBALL_LEFT",                                                   "L_handball2",                     mirror_of(18),                                           "M",                "0*9 3 0*20 1"},
    { 18, "RUN_HANDBALL_RIGHT",                                                  nullptr,                           own("L_handball2.paf"),                                  "-",                "0*9 3 0*20 1"},
    { 19, "RUN_HANDBALL_OVER_LEFT_SHOULDER",                                     nullptr,                           own("L_handball2.paf"),                                  "-",                "0*9 3 0*20 1"},
    { 20, "RUN_HANDBALL_OVER_RIGHT_SHOULDER",                                    "L_handball2",                     mirror_of(19),                                           "M",                "0*9 3 0*20 1"},
    { 21, "STATIC_KICK",                                                         nullptr,                           own("L_kick6.paf"),                                      "->0",              "0*10 15 0*9 3 0*23"},
    { 22, "RUNNING_KICK",                                                        nullptr,                           own("L_kick1.paf"),                                      "->3",              "0*7 15 0 3 0*10"},
    { 23, "OVERHEAD_KICK",                                                       nullptr,                           own("L_kick6.paf"),                                      "->2",              "0*10 15 0*10 3 0*22"},
    { 24, "KICKSET",                                                             nullptr,                           own("L_kick3.paf"),                                      "->0",              "0*39 15 0*6 3 0*40"},
    { 25, "FALLFOR",                                                             "temp",                            row(96),                                                 "->10",             "2"},
    { 26, "DIVETACKLE",                                                          "temp",                            row(96),                                                 "->10",             "2"},
    { 27, "HANDOFF_LEFT",                                                        nullptr,                           none(),                                                  nullptr,            nullptr},
    { 28, "HANDOFF_RIGHT",                                                       nullptr,                           none(),                                                  nullptr,            nullptr},
    { 29, "ON_GROUND_INJURED",                                                   nullptr,                           own("L_mtackle4.paf"),                                   "->29",             "0*59"},
    { 30, "ON_GROUND_PROTECT",                                                   "temp",                            row(96),                                                 "->10",             "0"},
    { 31, "STOOP_PICKUP",                                                        nullptr,                           none(),                                                  nullptr,            nullptr},
    { 32, "STAND_PICKUP",                                                        nullptr,                           none(),                                                  nullptr,            nullptr},
    { 33, "RUN_STOOP",                                                           nullptr,                           none(),                                                  nullptr,            nullptr},
    { 34, "START_JUMP_CATCH",                                                    nullptr,                           none(),                                                  nullptr,            nullptr},
    { 35, "ACTUAL_JUMP_CATCH",                                                   nullptr,                           none(),                                                  nullptr,            nullptr},
    { 36, "END_JUMP_CATCH",                                                      nullptr,                           none(),                                                  nullptr,            nullptr},
    { 37, "START_SCREAMER",                                                      nullptr,                           none(),                                                  nullptr,            nullptr},
    { 38, "ACTUAL_SCREAMER",                                                     nullptr,                           none(),                                                  nullptr,            nullptr},
    { 39, "END_SCREAMER",                                                        nullptr,                           none(),                                                  nullptr,            nullptr},
    { 40, "STANDING_CHEST_CATCH",                                                nullptr,                           own("L_catch1.paf"),                                     "-",                "0*21 16 0*29 1"},
    { 41, "STANDING_FINGER_CATCH",                                               nullptr,                           own("L_catch11.paf"),                                    "-",                "0*20 16 0*36 1"},
    { 42, "STANDING_LOW_CATCH",                                                  nullptr,                           own("L_catch4.paf"),                                     "-",                "0*19 16 0*24 1"},
    { 43, "RUNNING_CHEST_CATCH",                                                 nullptr,                           own("L_catch5.paf"),                                     "-",                "0*10 16 0*10 1"},
    { 44, "RUNNING_FINGER_CATCH",                                                nullptr,                           own("L_catch12.paf"),                                    "-",                "0*13 16 0*5 1 0*2"},
    { 45, "RUNNING_LOW_CATCH",                                                   nullptr,                           own("L_catch8.paf"),                                     "-",                "0*14 16 0*10 1"},
    { 46, "STANDING_SLAP_LEFT",                                                  nullptr,                           own("L_hitout5.paf"),                                    "-",                "0*9 20 0*26 1"},
    { 47, "STANDING_SLAP_RIGHT",                                                 "L_hitout5",                       mirror_of(46),                                           "M",                "0*9 20 0*26 1"},
    { 48, "STANDING_SLAP_OVERHEAD",                                              nullptr,                           own("L_hitout6.paf"),                                    "-",                "0*16 20 0*26 1"},
    { 49, "STANDING_SLAP_FORWARD",                                               nullptr,                           own("L_hitout4.paf"),                                    "-",                "0*9 20 0*15 1"},
    { 50, "STANDING_SLAP_LEFT_HIGH",                                             nullptr,                           own("L_hitout11.paf"),                                   "-",                "0*17 20 0*20 1"},
    { 51, "STANDING_SLAP_RIGHT_HIGH",                                            nullptr,                           own("L_hitout11.paf"),                                   "M",                "0*17 20 0*20 1"},
    { 52, "STANDING_SLAP_OVERHEAD_HIGH",                                         nullptr,                           own("L_hitout12.paf"),                                   "-",                "0*19 20 0*22 1"},
    { 53, "STANDING_SLAP_FORWARD_HIGH",                                          nullptr,                           own("L_hitout10.paf"),                                   "-",                "0*19 20 0*17 1"},
    { 54, "RUNNING_SLAP_LEFT",                                                   "L_hitout2",                       mirror_of(55),                                           "M",                "0*10 20 0*12 1"},
    { 55, "RUNNING_SLAP_RIGHT",                                                  nullptr,                           own("L_hitout2.paf"),                                    "-",                "0*10 20 0*12 1"},
    { 56, "RUNNING_SLAP_OVERHEAD",                                               nullptr,                           own("L_hitout3.paf"),                                    "-",                "0*5 20 0*10 1"},
    { 57, "RUNNING_SLAP_FORWARD",                                                nullptr,                           own("L_hitout1.paf"),                                    "-",                "0*6 20 0*10 1"},
    { 58, "RUNNING_SLAP_LEFT_HIGH",                                              "L_hitout8",                       mirror_of(59),                                           "M",                "0*9 20 0*12 1"},
    { 59, "RUNNING_SLAP_RIGHT_HIGH",                                             nullptr,                           own("L_hitout8.paf"),                                    "-",                "0*9 20 0*12 1"},
    { 60, "RUNNING_SLAP_OVERHEAD_HIGH",                                          nullptr,                           own("L_hitout9.paf"),                                    "-",                "0*10 20 0*12 1"},
    { 61, "RUNNING_SLAP_FORWARD_HIGH",                                           nullptr,                           own("L_hitout7.paf"),                                    "-",                "0*10 20 0*11 1"},
    { 62, "RUNNING_SLAP_FORWARD_LOW",                                            nullptr,                           own("L_hitout13.paf"),                                   "-",                "0*12 20 0*5 1"},
    { 63, "DIVE_PASS",                                                           "temp",                            row(96),                                                 "->10",             "2"},
    { 64, "JUMP_MIS",                                                            "temp",                            row(96),                                                 "->0",              "1"},
    { 65, "DIVE_CATCH",                                                          "temp",                            row(96),                                                 "->10",             "2"},
    { 66, "FALLBACK_NO_BALL",                                                    "temp",                            row(96),                                                 "->10",             "2"},
    { 67, "FALLBACK",                                                            "temp",                            row(96),                                                 "->10",             "2"},
    { 68, "FALLSIDE_LEFT",                                                       "temp",                            row(96),                                                 "->10",             "2"},
    { 69, "JUMP_OVER",                                                           "temp",                            row(96),                                                 "->3",              "1"},
    { 70, "STUMBLEBACK",                                                         "temp",                            row(96),                                                 "->3",              "1"},
    { 71, "STUMBLEFORWARD",                                                      "temp",                            row(96),                                                 "->3",              "1"},
    { 72, "KICK_TAP",                                                            nullptr,                           none(),                                                  nullptr,            nullptr},
    { 73, "TAPDIVE_LEFT",                                                        "temp",                            row(96),                                                 "->10",             "2"},
    { 74, "TAPDIVE_RIGHT",                                                       "temp",                            row(96),                                                 "->10",             "2"},
    { 75, "FALLSIDE_RIGHT",                                                      "temp",                            row(96),                                                 "->10",             "2"},
    { 76, "FOUL_TRIP",                                                           nullptr,                           none(),                                                  nullptr,            nullptr},
    { 77, "FALLSIDE_NO_BALL_LEFT",                                               "temp",                            row(96),                                                 "->10",             "2"},
    { 78, "FALLSIDE_NO_BALL_RIGHT",                                              "temp",                            row(96),                                                 "->10",             "2"},
    { 79, "SMOTHER",                                                             "temp",                            row(96),                                                 "->10",             "2"},
    { 80, "FALL_NO_BALL",                                                        "temp",                            row(96),                                                 "->10",             "2"},
    { 81, "GETUP_WITH_BALL",                                                     "temp",                            row(96),                                                 "->3",              "1"},
    { 82, "UMPIRE_STAND",                                                        nullptr,                           own("goaljudge_tmp.paf"),                                "->82",             "0*19"},
    { 83, "REF_THROW_RIGHT",                                                     "temp",                            row(96),                                                 "->83",             "0"},
    { 84, "REF_PENALTY_RIGHT",                                                   "temp",                            row(96),                                                 "->84",             "0"},
    { 85, "REF_FREE_KICK",                                                       "temp",                            row(96),                                                 "->85",             "0"},
    { 86, "CHARGE_DOWN",                                                         nullptr,                           own("K_chgedown.paf"),                                   "->0",              "0*14"},
    { 87, "REF_FALL",                                                            "temp",                            row(96),                                                 "->0",              "1"},
    { 88, "TOUCHJUDGE_FOUL_RIGHT",                                               "temp",                            row(96),                                                 "->88",             "0"},
    { 89, "TOUCHJUDGE_TOUCH_RIGHT",                                              "temp",                            row(96),                                                 "->89",             "0"},
    { 90, "TOUCHJUDGE_GOAL",                                                     "temp",                            row(96),                                                 "->90",             "0"},
    { 91, "TOUCHJUDGE_TURN",                                                     "temp",                            row(96),                                                 "->91",             "1"},
    { 92, "JUMP_CELEBRATE",                                                      "temp",                            row(96),                                                 "->3",              "1"},
    { 93, "BENT_RUN",                                                            nullptr,                           own("L_run_nb.paf"),                                     "->93",             "1*12"},
    { 94, "STUMBLEBACK_NO_BALL",                                                 "temp",                            row(96),                                                 "->3",              "1"},
    { 95, "STUMBLE_NO_BALL",                                                     "temp",                            row(96),                                                 "->3",              "1"},
    { 96, "FALL_NO_BALL_PRO",                                                    nullptr,                           own("temp.paf"),                                         "->10",             "2"},
    { 97, "FALLBACK_NO_BALL_PRO",                                                "temp",                            row(96),                                                 "->10",             "2"},
    { 98, "FALLSIDE_NO_BALL_LEFT_PRO",                                           "temp",                            row(96),                                                 "->10",             "2"},
    { 99, "FALLSIDE_NO_BALL_RIGHT_PRO",                                          "temp",                            row(96),                                                 "->10",             "2"},
    {100, "INJURED_ROLL",                                                        "temp",                            row(96),                                                 "->10",             "0"},
    {101, "TOUCHJUDGE_TOUCH_LEFT",                                               "temp",                            row(96),                                                 "->89",             "0"},
    {102, "REF_PENALTY_LEFT",                                                    "temp",                            row(96),                                                 "->84",             "0"},
    {103, "REF_THROW_LEFT",                                                      "temp",                            row(96),                                                 "->83",             "0"},
    {104, "TOUCHJUDGE_FOUL_LEFT",                                                "temp",                            row(96),                                                 "->88",             "0"},
    {105, "DROP_KICK",                                                           nullptr,                           none(),                                                  nullptr,            nullptr},
    {106, "UNFOLD_STRETCHER",                                                    "temp",                            row(96),                                                 "->0",              "0"},
    {107, "LIFT_PLAYER",                                                         "temp",                            row(96),                                                 "->0",              "0"},
    {108, "LOWER_PLAYER",                                                        "temp",                            row(96),                                                 "->0",              "0"},
    {109, "DUMMY",                                                               "temp",                            row(96),                                                 "->109",            "0"},
    {110, "WAIT_INJURY_PTB",                                                     "temp",                            row(96),                                                 "->0",              "1"},
    {111, "HOLD_ONTO_PLAYER",                                                    nullptr,                           own("L_tackle7_make.paf"),                               "->151",            "0*46 31"},
    {112, "RELEASE_PLAYER",                                                      "temp",                            row(96),                                                 "->10",             "1"},
    {113, "DUMMY_PASS",                                                          "temp",                            row(96),                                                 "->3",              "1"},
    {114, "REF_WARNING",                                                         "temp",                            row(96),                                                 "->0",              "5"},
    {115, "REF_CALLMEDICS",                                                      "temp",                            row(96),                                                 "->0",              "5"},
    {116, "REF_SENDOFF",                                                         "temp",                            row(96),                                                 "->0",              "5"},
    {117, "MEDIC_UNFOLDING_STRETCHER",                                           "temp",                            row(96),                                                 "->0",              "1"},
    {118, "MEDIC_LIFTING_PLAYER",                                                "temp",                            row(96),                                                 "->0",              "1"},
    {119, "MEDIC_LOWERING_PLAYER",                                               "temp",                            row(96),                                                 "->0",              "1"},
    {120, "REF_RESTART_PLAY",                                                    "temp",                            row(96),                                                 "->0",              "1"},
    {121, "STANDING_TURN_LEFT_90",                                               nullptr,                           own("L_turn1_left.paf"),                                 "->0",              "0*24 6"},
    {122, "STANDING_TURN_RIGHT_90",                                              "L_turn1_left",                    mirror_of(121),                                          "->0 M",            "0*24 7"},
    {123, "STANDING_TURN_180",                                                   nullptr,                           own("L_turn2.paf"),                                      "->0",              "0*36 8"},
    {124, "RUNNING_TURN_LEFT_45",                                                "L_turn5_right",                   mirror_of(125),                                          "->3 M",            "0*20 9"},
    {125, "RUNNING_TURN_RIGHT_45",                                               nullptr,                           own("L_turn5_right.paf"),                                "->3",              "0*20 10"},
    {126, "RUNNING_TURN_LEFT_90",                                                nullptr,                           own("L_turn8_left.paf"),                                 "->3",              "0*26 11"},
    {127, "RUNNING_TURN_RIGHT_90",                                               "L_turn8_left",                    mirror_of(126),                                          "->3 M",            "0*26 12"},
    {128, "RUNNING_TURN_180",                                                    nullptr,                           own("L_turn3.paf"),                                      "->3",              "0*48 13"},
    {129, "REF_BOUNCE_BALL",                                                     nullptr,                           none(),                                                  nullptr,            nullptr},
    {130, "NOWT",                                                                nullptr,                           none(),                                                  nullptr,            nullptr},
    {131, "TACKLED_STAND_RELEASE_BALL",                                          "L_idlesway",                      own("L_tackle_idle.paf"),                                "->0",              "0*2 3 1 0*34"},
    {132, "TACKLED_STAND_KEEP_BALL",                                             "L_idlesway",                      own("L_tackle_idle.paf"),                                "->0",              "0*9 23 0*28"},
    {133, "TACKLED_STAND_NO_BALL",                                               "L_idlesway",                      own("L_tackle_idle.paf"),                                "->0",              "0*9 23 0*28"},
    {134, "TACKLED_GROUND_RELEASE_BALL",                                         nullptr,                           own("L_mtackle4.paf"),                                   "->10",             "0*4 3 0*54"},
    {135, "TACKLED_GROUND_NO_BALL",                                              nullptr,                           own("L_mtackle4.paf"),                                   "->10",             "0*59"},
    {136, "TACKLED_GROUND_INJURED",                                              nullptr,                           own("L_tackle7_make.paf"),                               "->29",             "0*28 21 0*18"},
    {137, "TACKLE_STAND",                                                        nullptr,                           own("L_idlesway.paf"),                                   "->0",              "0*64"},
    {138, "TACKLE_NO_CALLBACK",                                                  nullptr,                           own("L_mtackle4.paf"),                                   "->0",              "0*32 1 0*25 1"},
    {139, "TACKLE_STAND_PIN_ARMS",                                               nullptr,                           own("L_mtackle4.paf"),                                   "->0",              "0*44 14 0*13 1"},
    {140, "RUN_BOUNCE_BALL",                                                     nullptr,                           own("L_run_nb.paf"),                                     "->3",              "0 3 0*10"},
    {141, "LTURN",                                                               nullptr,                           none(),                                                  nullptr,            nullptr},
    {142, "RUN_KICK_ALONG_GROUND",                                               nullptr,                           own("L_kick2.paf"),                                      "->3",              "0*7 27 0*8"},
    {143, "STATIC_KICK_ALONG_GROUND",                                            "temp",                            row(96),                                                 "->0",              "3"},
    {144, "POO",                                                                 nullptr,                           none(),                                                  nullptr,            nullptr},
    {145, "SIDESTEP_LEFT",                                                       nullptr,                           own("stepl_nz.paf"),                                     "->0",              "0*48 1"},
    {146, "SIDESTEP_RIGHT",                                                      nullptr,                           own("stepr_nz.paf"),                                     "->0",              "0*48 1"},
    {147, "WALK_BACKWARDS",                                                      nullptr,                           none(),                                                  nullptr,            nullptr},
    {148, "FALL_FORWARDS_FROM_JUMP",                                             nullptr,                           own("L_tackle6_receive.paf"),                            "->151",            "0*34 53 0*20"},
    {149, "FALL_BACKWARDS_FROM_JUMP",                                            nullptr,                           own("L_tackle5_receive.paf"),                            "->150",            "0*14 53 0*27"},
    {150, "GETUP_FACEUP",                                                        nullptr,                           own("L_getup4b.paf"),                                    "stop ->0",         "0*93 1"},
    {151, "GETUP_FACEDOWN",                                                      nullptr,                           own("L_getup1a_old.paf"),                                "stop ->0",         "0*55 1"},
    {152, "UMPIRE_IDLE1",                                                        nullptr,                           own("goaljudge_tmp.paf"),                                "-",                "0*19"},
    {153, "UMPIRE_IDLE2",                                                        nullptr,                           own("goaljudge_tmp.paf"),                                "-",                "0*19"},
    {154, "UMPIRE_IDLE3",                                                        nullptr,                           own("goaljudge_tmp.paf"),                                "-",                "0*19"},
    {155, "GOALJUDGE_STAND",                                                     nullptr,                           own("L_ump_idle1.paf"),                                  "->155",            "0*70 22"},
    {156, "GOALJUDGE_TAPS_POST",                                                 nullptr,                           own("L_gump_post.paf"),                                  "->155",            "0*92 22"},
    {157, "GOALJUDGE_ABOUT_TO_SIGNAL",                                           nullptr,                           own("L_gump_about.paf"),                                 "->155",            "0"},
    {158, "GOALJUDGE_SIGNALS_GOAL_SCORED",                                       nullptr,                           own("L_gump_goal.paf"),                                  "->155",            "0*25 37 0*45 22"},
    {159, "GOALJUDGE_SIGNALS_BEHIND_SCORED",                                     nullptr,                           own("L_gump_point.paf"),                                 "->155",            "0*88 22"},
    {160, "GOALJUDGE_SIGNALS_GOAL_MISSED",                                       nullptr,                           own("goaljudge_tmp.paf"),                                "->155",            "0*18 22"},
    {161, "GOALJUDGE_SIGNALS_OUT_LEFT",                                          nullptr,                           own("L_gump_oob1.paf"),                                  "->155",            "0*87 22"},
    {162, "GOALJUDGE_SIGNALS_OUT_RIGHT",                                         nullptr,                           own("L_gump_oob1.paf"),                                  "->155",            "0*87 22"},
    {163, "GOALJUDGE_SIGNALS_TOUCHED_OUT_LEFT",                                  nullptr,                           own("L_gump_oob2.paf"),                                  "->155",            "0*118 22"},
    {164, "GOALJUDGE_SIGNALS_TOUCHED_OUT_RIGHT",                                 nullptr,                           own("L_gump_oob2.paf"),                                  "->155",            "0*118 22"},
    {165, "FIELD_JUDGE_COIN_TOSS",                                               nullptr,                           own("L_ump_ct.paf"),                                     "->0",              "0*79 43 0*34 42 0*129 46 22"},
    {166, "FIELD_JUDGE_SIGNALS_HIGH_TACKLE",                                     nullptr,                           own("L_fump_ht.paf"),                                    "->0",              "0*118 26"},
    {167, "FIELD_JUDGE_BALL_UP",                                                 nullptr,                           own("L_ballup1_5.paf"),                                  "->0",              "35 0*42 3 0*32"},
    {168, "FIELD_JUDGE_SIGNALS_NO_BOUNCE",                                       nullptr,                           own("L_fump_nb.paf"),                                    "->0",              "0*117 26"},
    {169, "FIELD_JUDGE_SIGNALS_THROW",                                           nullptr,                           own("L_fump_throw.paf"),                                 "->0",              "0*111 26"},
    {170, "FIELD_JUDGE_SIGNALS_ILLEGAL_SHEPHERD",                                nullptr,                           own("L_fump_is.paf"),                                    "->0",              "0*99 26"},
    {171, "FIELD_JUDGE_SIGNALS_LATE_TACKLE",                                     nullptr,                           own("L_fump_lt.paf"),                                    "->0",              "0*107 26"},
    {172, "FIELD_JUDGE_SIGNALS_PLAY_ON",                                         nullptr,                           own("L_fump_po.paf"),                                    "->0",              "0*19 51 0*100 26"},
    {173, "FIELD_JUDGE_SIGNALS_BALL_UP",                                         nullptr,                           own("L_fump_bu2.paf"),                                   "->0",              "0*95 22"},
    {174, "FIELD_JUDGE_SIGNALS_FREE_KICK_LEFT",                                  nullptr,                           own("fump_fk1_left.paf"),                                "->0",              "0*109 26"},
    {175, "FIELD_JUDGE_SIGNALS_FREE_KICK_RIGHT",                                 nullptr,                           own("L_fump_fk1_right.paf"),                             "->0",              "0*120 26"},
    {176, "FIELD_JUDGE_START_GAME",                                              nullptr,                           own("L_fump_sg.paf"),                                    "->0",              "0*49 48 0*70 22"},
    {177, "FIELD_JUDGE_END_QUARTER",                                             nullptr,                           own("L_fump_eq.paf"),                                    "->0",              "0*44 48 0*74 26"},
    {178, "FIELD_JUDGE_TIME_ON_OFF",                                             nullptr,                           own("L_fump_too.paf"),                                   "->0",              "0*105 26"},
    {179, "FIELD_JUDGE_ALL_CLEAR_GOAL",                                          nullptr,                           own("L_fump_acg.paf"),                                   "->0",              "0*74 45 0*3 22"},
    {180, "FIELD_JUDGE_ALL_CLEAR_BEHIND",                                        nullptr,                           own("L_fump_acb.paf"),                                   "-",                "0*39 45 0*37 26"},
    {181, "FIELD_JUDGE_ALL_CLEAR_BALL_TOUCHED",                                  nullptr,                           own("L_fump_acbt.paf"),                                  "->0",              "0*39 45 0*79 26"},
    {182, "FIELD_JUDGE_ALL_CLEAR_HIT_POST",                                      nullptr,                           own("L_fump_achp.paf"),                                  "->0",              "0*39 45 0*76 26"},
    {183, "FIELD_JUDGE_SIGNALS_THROW_IN",                                        nullptr,                           own("L_fump_ti.paf"),                                    "->0",              "0*39 47 0*66 22"},
    {184, "FIELD_JUDGE_SIGNALS_PUSH_IN_BACK",                                    nullptr,                           own("L_fump_pb.paf"),                                    "->0",              "0*121 26"},
    {185, "FIELD_JUDGE_SIGNALS_HOLDING_THE_MAN",                                 nullptr,                           own("L_fump_hm.paf"),                                    "->0",              "0*97 26"},
    {186, "FIELD_JUDGE_SIGNALS_HOLDING_THE_BALL",                                nullptr,                           own("L_fump_hb.paf"),                                    "->0",              "0*137 26"},
    {187, "BOUNDARY_JUDGE_SIGNALS_OUT_OF_BOUNDS",                                nullptr,                           own("L_bump_oob1.paf"),                                  "->0",              "0*114 22"},
    {188, "BOUNDARY_JUDGE_SIGNALS_OUT_OF_BOUNDS_ON_FULL",                        nullptr,                           own("L_bump_oob2.paf"),                                  "->0",              "0*112 26"},
    {189, "BOUNDARY_JUDGE_SIGNALS_TOUCHED_PRIOR_TO_GOING_OUT_OF_BOUNDS_ON_FULL", nullptr,                           own("L_bump_oob3.paf"),                                  "->0",              "0*102 26"},
    {190, "BOUNDARY_JUDGE_SIGNALS_CENTRE_SQUARE_INFRINGEMENT",                   nullptr,                           own("L_bump_csi.paf"),                                   "->0",              "0*99 26"},
    {191, "BOUNDARY_JUDGE_THROWIN_BALL",                                         nullptr,                           own("L_bump_ti.paf"),                                    "->0",              "0*36 3 0*38 22"},
    {192, "TEST_ANIM",                                                           "Init_TestAnim",                   row(96),                                                 "->192",            "1"},
    {193, "BOUNCE_BALL",                                                         nullptr,                           own("L_bounce.paf"),                                     "->3",              "0*3 29 0*4 36 0*3 30 0*5 1"},
    {194, "PLAYER_IDLE_SWAY",                                                    nullptr,                           own("L_idlesway.paf"),                                   "->0",              "1*64"},
    {195, "PLAYER_IDLE_NB_1",                                                    nullptr,                           own("L_idle1.paf"),                                      "->0",              "1*107"},
    {196, "PLAYER_IDLE_NB_2",                                                    nullptr,                           own("L_idle2.paf"),                                      "->0",              "1*102"},
    {197, "PLAYER_IDLE_NB_3",                                                    nullptr,                           own("L_idle3.paf"),                                      "->0",              "1*114"},
    {198, "PLAYER_IDLE_NB_4",                                                    nullptr,                           own("L_idle4.paf"),                                      "->0",              "1*109"},
    {199, "PLAYER_IDLE_NB_5",                                                    nullptr,                           own("L_idle5.paf"),                                      "->0",              "1*84"},
    {200, "PLAYER_IDLE_NB_6",                                                    nullptr,                           own("L_idle6.paf"),                                      "->0",              "1*82"},
    {201, "PLAYER_IDLE_NB_7",                                                    nullptr,                           own("L_idle17.paf"),                                     "->0",              "1*99"},
    {202, "PLAYER_IDLE_NB_8",                                                    nullptr,                           own("L_idle8.paf"),                                      "->0",              "1*115"},
    {203, "PLAYER_IDLE_NB_9",                                                    nullptr,                           own("L_idle9.paf"),                                      "->0",              "1*81"},
    {204, "PLAYER_IDLE_NB_10",                                                   nullptr,                           own("L_idle11.paf"),                                     "->0",              "1*90"},
    {205, "PLAYER_IDLE_NB_11",                                                   nullptr,                           own("L_idle11.paf"),                                     "->0",              "1*90"},
    {206, "PLAYER_IDLE_NB_12",                                                   nullptr,                           own("L_idle12.paf"),                                     "->0",              "1*103"},
    {207, "PLAYER_IDLE_NB_13",                                                   nullptr,                           own("L_idle13.paf"),                                     "->0",              "1*108"},
    {208, "PLAYER_IDLE_NB_14",                                                   nullptr,                           own("L_idle14.paf"),                                     "->0",              "1*87"},
    {209, "PLAYER_IDLE_NB_15",                                                   nullptr,                           own("L_idle15.paf"),                                     "->0",              "1*87"},
    {210, "PLAYER_IDLE_NB_16",                                                   nullptr,                           own("L_idle16.paf"),                                     "->0",              "1*92"},
    {211, "PLAYER_IDLE_NB_17",                                                   nullptr,                           own("L_idle17.paf"),                                     "->0",              "1*99"},
    {212, "PLAYER_IDLE_NB_18",                                                   nullptr,                           own("L_idle18.paf"),                                     "->0",              "1*102"},
    {213, "PLAYER_IDLE_NB_19",                                                   nullptr,                           own("L_idle19.paf"),                                     "->0",              "1*96"},
    {214, "PLAYER_IDLE_NB_20",                                                   nullptr,                           own("L_idle20.paf"),                                     "->0",              "1*98"},
    {215, "PLAYER_IDLE_NB_21",                                                   nullptr,                           own("L_idle21.paf"),                                     "->0",              "1*92"},
    {216, "PLAYER_IDLE_WB_1",                                                    nullptr,                           own("L_idle22wb.paf"),                                   "->0",              "1*172"},
    {217, "PLAYER_IDLE_WB_2",                                                    nullptr,                           own("L_idle23wb.paf"),                                   "->0",              "1*112"},
    {218, "PLAYER_IDLE_WB_3",                                                    nullptr,                           own("L_idle24wb.paf"),                                   "->0",              "1*112"},
    {219, "PART1_STANDING_OUTSTRETCHED_JUMPCATCH",                               nullptr,                           own("L_part1_standing_outstretched_jumpcatch.paf"),      "->220",            "0*16 17"},
    {220, "PART2_STANDING_OUTSTRETCHED_JUMPCATCH",                               nullptr,                           own("L_part2_standing_outstretched_jumpcatch.paf"),      "->273 catch->221", "0*6"},
    {221, "PART3_STANDING_OUTSTRETCHED_JUMPCATCH",                               nullptr,                           own("L_part3_standing_outstretched_jumpcatch.paf"),      "->222",            "24 0*3"},
    {222, "PART4_STANDING_OUTSTRETCHED_JUMPCATCH",                               nullptr,                           own("L_part4_standing_outstretched_jumpcatch.paf"),      "->0",              "0*15 1"},
    {223, "PART1_RUNNING_OUTSTRETCHED_JUMPCATCH",                                nullptr,                           own("L_part1catch7.paf"),                                "->224",            "0 17"},
    {224, "PART2_RUNNING_OUTSTRETCHED_JUMPCATCH",                                nullptr,                           own("L_part2catch7.paf"),                                "->225 catch->225", "0*7"},
    {225, "PART3_RUNNING_OUTSTRETCHED_JUMPCATCH",                                nullptr,                           own("L_part3catch7.paf"),                                "->226",            "24 0"},
    {226, "PART4_RUNNING_OUTSTRETCHED_JUMPCATCH",                                nullptr,                           own("L_part4catch7.paf"),                                "->8",              "0*9 1"},
    {227, "PART1_STANDING_JUMPCATCH_TO_CHEST",                                   nullptr,                           own("L_part1_standing_jumpcatch_to_chest.paf"),          "->228",            "0*11 17"},
    {228, "PART2_STANDING_JUMPCATCH_TO_CHEST",                                   nullptr,                           own("L_part2_standing_jumpcatch_to_chest.paf"),          "->277 catch->229", "0*5"},
    {229, "PART3_STANDING_JUMPCATCH_TO_CHEST",                                   nullptr,                           own("L_part3_standing_jumpcatch_to_chest.paf"),          "->230",            "24 0*5"},
    {230, "PART4_STANDING_JUMPCATCH_TO_CHEST",                                   nullptr,                           own("L_part4_standing_jumpcatch_to_chest.paf"),          "->5",              "0*25 1"},
    {231, "PART1_RUNNING_JUMPCATCH_TO_CHEST",                                    nullptr,                           own("L_part1_running_jumpcatch_to_chest.paf"),           "->232",            "0 17"},
    {232, "PART2_RUNNING_JUMPCATCH_TO_CHEST",                                    nullptr,                           own("L_part2_running_jumpcatch_to_chest.paf"),           "->279 catch->233", "0"},
    {233, "PART3_RUNNING_JUMPCATCH_TO_CHEST",                                    nullptr,                           own("L_part3_running_jumpcatch_to_chest.paf"),           "->234",            "24 0*6"},
    {234, "PART4_RUNNING_JUMPCATCH_TO_CHEST",                                    nullptr,                           own("L_part4_running_jumpcatch_to_chest.paf"),           "->8",              "0*11 1"},
    {235, "PART3_TEMP_NO_BALL",                                                  "temp",                            row(96),                                                 "->236",            "24"},
    {236, "PART4_TEMP_NO_BALL",                                                  nullptr,                           own("L_idlesway.paf"),                                   "->236",            "1 0*63"},
    {237, "RUNNING_KICK_LEFT",                                                   "L_kick4",                         mirror_of(238),                                          "->3 M",            "0*10 15 0 3 0*19"},
    {238, "RUNNING_KICK_RIGHT",                                                  nullptr,                           own("L_kick4.paf"),                                      "->3",              "0*10 15 0 3 0*19"},
    {239, "STANDING_PICKUP",                                                     nullptr,                           own("L_pickup1a.paf"),                                   "->0",              "0*13 25 0*15 1"},
    {240, "WALKING_PICKUP",                                                      nullptr,                           own("L_pickup1b.paf"),                                   "->0",              "0*20 25 0*13 1"},
    {241, "RUNNING_PICKUP",                                                      nullptr,                           own("L_pickup2.paf"),                                    "->2",              "0*9 25 0*14 1"},
    {242, "PART1_STANDING_JUMPSPOIL",                                            nullptr,                           own("part1_standing_jumpspoil.paf"),                     "->243",            "0*11 17"},
    {243, "PART2_STANDING_JUMPSPOIL",                                            nullptr,                           own("part2_standing_jumpspoil.paf"),                     "->244",            "0*4 44 0*5"},
    {244, "PART3_STANDING_JUMPSPOIL",                                            nullptr,                           own("part3_standing_jumpspoil.paf"),                     "->0",              "0*14 1"},
    {245, "MAKE_CONTEST_SHOVE_BACK",                                             "temp",                            row(96),                                                 "->0",              "1"},
    {246, "MAKE_CONTEST_SHOVE_BACK_LEFT_SIDE",                                   "temp",                            row(96),                                                 "->0",              "1"},
    {247, "MAKE_CONTEST_SHOVE_BACK_RIGHT_SIDE",                                  "temp",                            row(96),                                                 "->0",              "1"},
    {248, "MAKE_CONTEST_SHOVE_BACK_SLIGHT_LEFT_SIDE",                            "temp",                            row(96),                                                 "->0",              "1"},
    {249, "MAKE_CONTEST_SHOVE_BACK_SLIGHT_RIGHT_SIDE",                           "temp",                            row(96),                                                 "->0",              "1"},
    {250, "MAKE_CONTEST_SHOVE_THROUGH_FORWARDS",                                 "temp",                            row(96),                                                 "->0",              "1"},
    {251, "RECEIVE_CONTEST_SHOVE_BACK",                                          "temp",                            row(96),                                                 "->0",              "1"},
    {252, "RECEIVE_CONTEST_SHOVE_BACK_LEFT_SIDE",                                "temp",                            row(96),                                                 "->0",              "1"},
    {253, "RECEIVE_CONTEST_SHOVE_BACK_RIGHT_SIDE",                               "temp",                            row(96),                                                 "->0",              "1"},
    {254, "RECEIVE_CONTEST_SHOVE_BACK_SLIGHT_LEFT_SIDE",                         "temp",                            row(96),                                                 "->0",              "1"},
    {255, "RECEIVE_CONTEST_SHOVE_BACK_SLIGHT_RIGHT_SIDE",                        "temp",                            row(96),                                                 "->0",              "1"},
    {256, "RECEIVE_CONTEST_SHOVE_THROUGH_FORWARDS",                              "temp",                            row(96),                                                 "->0",              "1"},
    {257, "WALK_BACKWARDS_NB",                                                   nullptr,                           own("L_walk3.paf"),                                      "->0",              "0*19"},
    {258, "WALK_BACKWARDS_WB",                                                   nullptr,                           own("L_walk3b.paf"),                                     "->0",              "0*19"},
    {259, "RECEIVE_SPECCY_1A",                                                   nullptr,                           own("L_speccy1a.paf"),                                   "->0",              "0*64"},
    {260, "PART1_SPECCY_2B",                                                     nullptr,                           own("part1_speccy_2b.paf"),                              "->261",            "0*5 17"},
    {261, "PART2_SPECCY_2B",                                                     nullptr,                           own("part2_speccy_2b.paf"),                              "->262 catch->262", "0*12"},
    {262, "PART3_SPECCY_2B",                                                     nullptr,                           own("part3_speccy_2b.paf"),                              "->263",            "24 0*5"},
    {263, "PART4_SPECCY_2B",                                                     nullptr,                           own("part4_speccy_2b.paf"),                              "->0",              "0*15 1"},
    // Event 28 on frames 5 to 16: the bump homes on where its man will be
    // at its contact frame, 18, which the run does not reach, so the
    // running bump floors nobody.
    {264, "RUNNING_FORWARDS_BUMP",                                               nullptr,                           own("L_runbump_low2.paf"),                               "->3",              "0*5 28*12 0*10 1"},
    {265, "STANDING_RECEIVE_BUMP_FROM_REAR",                                     nullptr,                           own("L_tackle6_receive.paf"),                            "->151",            "0*22 32 0*11 53 0*19 31"},
    {266, "STANDING_RECEIVE_BUMP_FROM_LEFT",                                     nullptr,                           own("L_tackle6_receive.paf"),                            "->151",            "0*22 32 0*11 53 0*19 31"},
    {267, "STANDING_RECEIVE_BUMP_FROM_RIGHT",                                    "L_tackle6_receive",               mirror_of(266),                                          "->151 M",          "0*22 32 0*11 53 0*19 31"},
    {268, "STANDING_RECEIVE_BUMP_FROM_FRONT",                                    nullptr,                           own("L_tackle5_receive.paf"),                            "->29",             "0*3 32 0*10 53 0*14 21 0*11 31"},
    {269, "RUNNING_RECEIVE_BUMP_FROM_REAR",                                      nullptr,                           own("L_tackle7_rcve.paf"),                               "->151",            "0*2 32 0*23 53 0*18 31"},
    {270, "RUNNING_RECEIVE_BUMP_FROM_LEFT",                                      "L_bump4",                         mirror_of(271),                                          "->151 M",          "0*3 32 0*10 53 0*25 31"},
    {271, "RUNNING_RECEIVE_BUMP_FROM_RIGHT",                                     nullptr,                           own("L_bump4.paf"),                                      "->151",            "0*3 32 0*10 53 0*25 31"},
    {272, "RUNNING_RECEIVE_BUMP_FROM_FRONT",                                     nullptr,                           own("L_bump5.paf"),                                      "->150",            "0*7 32 0*8 53 0*33 31"},
    {273, "PART3_STANDING_OUTSTRETCHED_JUMPCATCH_FAIL",                          nullptr,                           own("L_part3_standing_outstretched_jumpcatch_fail.paf"), "->274",            "24 0*3"},
    {274, "PART4_STANDING_OUTSTRETCHED_JUMPCATCH_FAIL",                          nullptr,                           own("L_part4_standing_outstretched_jumpcatch_fail.paf"), "->0",              "0*15 1"},
    {275, "PART3_RUNNING_OUTSTRETCHED_JUMPCATCH_FAIL",                           nullptr,                           own("L_part3catch7_fail.paf"),                           "->276",            "24 0"},
    {276, "PART4_RUNNING_OUTSTRETCHED_JUMPCATCH_FAIL",                           nullptr,                           own("L_part4catch7_fail.paf"),                           "->3",              "0*9 1"},
    {277, "PART3_STANDING_JUMPCATCH_TO_CHEST_FAIL",                              nullptr,                           own("L_part3_standing_jumpcatch_to_chest_fail.paf"),     "->278",            "24 0*5"},
    {278, "PART4_STANDING_JUMPCATCH_TO_CHEST_FAIL",                              nullptr,                           own("L_part4_standing_jumpcatch_to_chest_fail.paf"),     "->0",              "0*24 1"},
    {279, "PART3_RUNNING_JUMPCATCH_TO_CHEST_FAIL",                               nullptr,                           own("L_part3_running_jumpcatch_to_chest_fail.paf"),      "->280",            "24 0*6"},
    {280, "PART4_RUNNING_JUMPCATCH_TO_CHEST_FAIL",                               nullptr,                           own("L_part4_running_jumpcatch_to_chest_fail.paf"),      "->3",              "0*5 1"},
    {281, "DO_TACKLE",                                                           nullptr,                           own("L_mtackle4a.paf"),                                  "->282",            "33*11"},
    {282, "HOLD_TACKLE",                                                         nullptr,                           own("hold_tackle.paf"),                                  "->283",            "33*48 14"},
    {283, "END_TACKLE",                                                          nullptr,                           own("L_mtackle4_end.paf"),                               "->0",              "0*9 1"},
    {284, "DO_FAIL_TACKLE",                                                      nullptr,                           own("L_mtackle4a.paf"),                                  "->282",            "33*10 34"},
    {285, "INJURY1",                                                             nullptr,                           own("L_injury1.paf"),                                    "->285",            "0*83 49"},
    {286, "INJURY2",                                                             nullptr,                           own("L_injury2.paf"),                                    "->286",            "0*91 49"},
    {287, "INJURY3",                                                             nullptr,                           own("L_injury3.paf"),                                    "->287",            "0*95 49"},
    {288, "TAKE_JAB_TO_HEAD1",                                                   nullptr,                           own("L_punched1a.paf"),                                  "->0",              "0*29 39 1"},
    {289, "TAKE_JAB_TO_HEAD2",                                                   nullptr,                           own("L_punched1b.paf"),                                  "->0",              "0*29 39 1"},
    {290, "TAKE_HOOK_TO_HEAD1",                                                  nullptr,                           own("L_punched2a.paf"),                                  "->0",              "0*33 39 1"},
    {291, "TAKE_HOOK_TO_HEAD2",                                                  nullptr,                           own("L_punched2b.paf"),                                  "->0",              "0*47 39 1"},
    {292, "TAKE_LOW_PUNCH_WHILST_DOUBLED_OVER",                                  nullptr,                           own("L_punched4.paf"),                                   "->0",              "0*37 1"},
    {293, "TAKE_LOW_RECOVER",                                                    nullptr,                           own("L_fight6a.paf"),                                    "->0",              "0*32 39 1"},
    {294, "TAKE_LOW_RETREAT",                                                    nullptr,                           own("L_fight6b.paf"),                                    "->0",              "0*29 39 1"},
    {295, "KNOCKOUT",                                                            nullptr,                           own("L_punched5.paf"),                                   "->313",            "0*47"},
    {296, "UPPERCUT",                                                            nullptr,                           own("L_fight1.paf"),                                     "->0",              "40*12 38 40*16 1"},
    {297, "HOOK_NOSTEP",                                                         nullptr,                           own("L_fight2b.paf"),                                    "->0",              "40*20 38 40*28 1"},
    {298, "HOOK_WITHSTEP",                                                       nullptr,                           own("L_fight2a.paf"),                                    "->0",              "40*13 38 40*13 1"},
    {299, "JAB_WITHSTEP",                                                        nullptr,                           own("L_fight3a.paf"),                                    "->0",              "40*10 38 40*6 1"},
    {300, "JAB_NOSTEP",                                                          nullptr,                           own("L_fight3b.paf"),                                    "->0",              "40*17 38 40*14 1"},
    {301, "LOW_KICK",                                                            nullptr,                           own("L_fight4a.paf"),                                    "->0",              "40*32 38 40*20 1"},
    {302, "LOW_KNEE",                                                            nullptr,                           own("L_fight4b.paf"),                                    "->0",              "40*32 38 40*20 1"},
    {303, "HEADBUTT",                                                            nullptr,                           own("L_fight5a.paf"),                                    "->0",              "40*26 38 40*19 1"},
    {304, "GRABBING_HEADBUTT",                                                   nullptr,                           own("L_fight5b.paf"),                                    "->0",              "40*32 38 40*24 1"},
    {305, "DIRTY_GROUND_KICK",                                                   nullptr,                           own("L_fight7a.paf"),                                    "->0",              "40*18 38 40*19 1"},
    {306, "DIRTY_BIG_GROUND_KICK",                                               nullptr,                           own("L_fight7b.paf"),                                    "->0",              "40*23 38 40*27 1"},
    {307, "BODY_STAMP",                                                          nullptr,                           own("L_fight8.paf"),                                     "->0",              "40*28 38 40*21 1"},
    {308, "LOW_PUNCH_WITHSTEP",                                                  nullptr,                           own("L_fight9a.paf"),                                    "->0",              "40*13 38 40*9 1"},
    {309, "LOW_PUNCH_NOSTEP",                                                    nullptr,                           own("L_fight9a.paf"),                                    "->0",              "40*13 38 40*9 1"},
    {310, "AGGRO_RACK_OFF_MATE_1",                                               nullptr,                           own("L_aggro3b.paf"),                                    "2nd->310",         "0*18 38 0*22 1"},
    {311, "AGGRO_RACK_OFF_MATE_2",                                               nullptr,                           own("L_aggro4b.paf"),                                    "2nd->311",         "0*18 38 0*22 1"},
    {312, "BACKSTEP",                                                            nullptr,                           own("L_backstep.paf"),                                   "->0",              "0*6 1"},
    {313, "ONGROUND_FACEUP",                                                     nullptr,                           own("onground_faceup.paf"),                              "->150",            "0*60"},
    {314, "LIMBS_TWEENING",                                                      nullptr,                           own("tween_anim.paf"),                                   "-",                "0"},
    {315, "STANDING_PUTDOWN",                                                    nullptr,                           none(),                                                  nullptr,            nullptr},
    {316, "GOALJUDGE_WALK_BACKWARDS",                                            nullptr,                           own("L_walkback.paf"),                                   "->0",              "0*16 1"},
    {317, "HANDSHAKE",                                                           nullptr,                           own("L_mceleb2.paf"),                                    "->0",              "0*43 1"},
    {318, "COIN_GAZE",                                                           nullptr,                           own("L_ptoss.paf"),                                      "->0",              "0*70 1"},
    {319, "CELEBRATE",                                                           nullptr,                           none(),                                                  nullptr,            nullptr},
    {320, "CELEB_RUNNING_HUG",                                                   nullptr,                           own("L_goalceleb1.paf"),                                 "->3",              "0*28 1"},
    {321, "CELEB_GROUP_HUG1",                                                    nullptr,                           own("L_mceleb1a.paf"),                                   "->0",              "0*107 1"},
    {322, "CELEB_GROUP_HUG2",                                                    nullptr,                           own("L_mceleb1b.paf"),                                   "->0",              "0*107 1"},
    {323, "CELEB_PUNCH_AIR",                                                     nullptr,                           own("L_goalceleb2.paf"),                                 "->3",              "0*30 1"},
    {324, "CELEB_PAT_HEAD",                                                      nullptr,                           own("L_goalceleb3.paf"),                                 "->3",              "0*16 1"},
    {325, "CELEB_PAT_BACK",                                                      nullptr,                           own("L_goalceleb4.paf"),                                 "->3",              "0*24 1"},
    {326, "CELEB_RUNNING_CLAP",                                                  nullptr,                           own("L_goalceleb5.paf"),                                 "->3",              "0*23 1"},
    {327, "CELEB_ARMS_UP_RUNNING",                                               nullptr,                           own("L_goalceleb6.paf"),                                 "->3",              "0*24 1"},
    {328, "CELEB_ARMS_UP_WALKING",                                               nullptr,                           own("L_mceleb3.paf"),                                    "->0",              "0*60 1"},
    {329, "CELEB_ARMS_UP_TURNING",                                               nullptr,                           own("L_mceleb4.paf"),                                    "->0",              "0*65 1"},
    {330, "CELEB_PASS_TROPHY",                                                   nullptr,                           own("L_mceleb5.paf"),                                    "->3",              "0*71 1"},
    {331, "PART1_RUNNING_JUMPSPOIL_FORWARDS",                                    nullptr,                           own("L_part1_running_jumpspoil_forwards.paf"),           "->332",            "0*4 17"},
    {332, "PART2_RUNNING_JUMPSPOIL_FORWARDS",                                    nullptr,                           own("L_part2_running_jumpspoil_forwards.paf"),           "->333",            "0*3 44 0*5"},
    {333, "PART3_RUNNING_JUMPSPOIL_FORWARDS",                                    nullptr,                           own("L_part3_running_jumpspoil_forwards.paf"),           "->2",              "0*7"},
    {334, "PART1_RUNNING_JUMPSPOIL_OVERHEAD",                                    nullptr,                           own("L_part1_running_jumpspoil_forwards.paf"),           "->335",            "0*4 17"},
    {335, "PART2_RUNNING_JUMPSPOIL_OVERHEAD",                                    nullptr,                           own("L_part2_running_jumpspoil_overhead.paf"),           "->336",            "0*3 44 0*6"},
    {336, "PART3_RUNNING_JUMPSPOIL_OVERHEAD",                                    nullptr,                           own("L_part3_running_jumpspoil_overhead.paf"),           "->2",              "0*6"},
    {337, "PART1_RUNNING_JUMPSPOIL_LEFT",                                        nullptr,                           own("L_part1_running_jumpspoil_forwards.paf"),           "->338",            "0*4 17"},
    {338, "PART2_RUNNING_JUMPSPOIL_LEFT",                                        nullptr,                           own_mirrored("L_part2_running_jumpspoil_left.paf"),      "->339 M",          "0*3 44 0*6"},
    {339, "PART3_RUNNING_JUMPSPOIL_LEFT",                                        nullptr,                           own_mirrored("L_part3_running_jumpspoil_left.paf"),      "->2 M",            "0*7"},
    {340, "PART1_RUNNING_JUMPSPOIL_RIGHT",                                       nullptr,                           own("L_part1_running_jumpspoil_forwards.paf"),           "->341",            "0*4 17"},
    {341, "PART2_RUNNING_JUMPSPOIL_RIGHT",                                       "L_part2_running_jumpspoil_left",  row(338),                                                "->342",            "0*3 44 0*6"},
    {342, "PART3_RUNNING_JUMPSPOIL_RIGHT",                                       "L_part3_running_jumpspoil_left",  mirror_of(339),                                          "->2 M",            "0*7"},
    {343, "PART1_STANDING_JUMPSPOIL_FORWARDS",                                   nullptr,                           own("L_part1_standing_jumpspoil_forwards.paf"),          "->344",            "0*11 17"},
    {344, "PART2_STANDING_JUMPSPOIL_FORWARDS",                                   nullptr,                           own("L_part2_standing_jumpspoil_forwards.paf"),          "->345",            "0*4 44 0*3"},
    {345, "PART3_STANDING_JUMPSPOIL_FORWARDS",                                   nullptr,                           own("L_part3_standing_jumpspoil_forwards.paf"),          "stop+ ->0",        "0*13"},
    {346, "PART1_STANDING_JUMPSPOIL_OVERHEAD",                                   nullptr,                           own("L_part1_standing_jumpspoil_forwards.paf"),          "->347",            "0*11 17"},
    {347, "PART2_STANDING_JUMPSPOIL_OVERHEAD",                                   nullptr,                           own("L_part2_standing_jumpspoil_overhead.paf"),          "->348",            "0*4 44 0*3"},
    {348, "PART3_STANDING_JUMPSPOIL_OVERHEAD",                                   nullptr,                           own("L_part3_standing_jumpspoil_overhead.paf"),          "stop+ ->0",        "0*14"},
    {349, "PART1_STANDING_JUMPSPOIL_LEFT",                                       nullptr,                           own("L_part1_standing_jumpspoil_left.paf"),              "->350",            "0*8 17"},
    {350, "PART2_STANDING_JUMPSPOIL_LEFT",                                       nullptr,                           own("L_part2_standing_jumpspoil_left.paf"),              "->351",            "0*4 44 0*3"},
    {351, "PART3_STANDING_JUMPSPOIL_LEFT",                                       nullptr,                           own("L_part3_standing_jumpspoil_left.paf"),              "stop+ ->0",        "0*17"},
    {352, "PART1_STANDING_JUMPSPOIL_RIGHT",                                      "L_part1_standing_jumpspoil_left", mirror_of(349),                                          "->353 M",          "0*8 17"},
    {353, "PART2_STANDING_JUMPSPOIL_RIGHT",                                      "L_part2_standing_jumpspoil_left", mirror_of(350),                                          "->354 M",          "0*4 44 0*3"},
    {354, "PART3_STANDING_JUMPSPOIL_RIGHT",                                      "L_part3_standing_jumpspoil_left", mirror_of(351),                                          "stop+ ->0 M",      "0*17"},
    {355, "START_MARK_SPOIL",                                                    nullptr,                           own("L_mark_spoil_start.paf"),                           "2nd->356",         "0*30"},
    {356, "HOLD_MARK_SPOIL",                                                     nullptr,                           own("L_mark_spoil_hold.paf"),                            "2nd->356",         "0*40"},
    {357, "FINISH_MARK_SPOIL",                                                   nullptr,                           own("L_mark_spoil_finish.paf"),                          "-",                "0*29 1"},
    {358, "ARGUE_PROTEST",                                                       nullptr,                           none(),                                                  nullptr,            nullptr},
    {359, "ARGUE_EXP",                                                           nullptr,                           none(),                                                  nullptr,            nullptr},
    {360, "ARGUE_WHY",                                                           nullptr,                           own("L_argue1.paf"),                                     "2nd->360",         "0*58 1"},
    {361, "ARGUE_OH_CMON",                                                       nullptr,                           own("L_argue2.paf"),                                     "2nd->361",         "0*65 1"},
    {362, "ARGUE_OH_FUCK_OFF",                                                   nullptr,                           own("L_argue3.paf"),                                     "2nd->362",         "0*118 1"},
    {363, "ARGUE_HUH",                                                           nullptr,                           own("L_argue4.paf"),                                     "2nd->363",         "0*78 1"},
    {364, "ARGUE_NOT_GUILTY",                                                    nullptr,                           own("L_argue8.paf"),                                     "2nd->364",         "0*161 1"},
    {365, "ARGUE_ELBOW_PLAYER",                                                  nullptr,                           own("L_argue5.paf"),                                     "2nd->365",         "0*119 1"},
    {366, "ARGUE_EXPLAIN",                                                       nullptr,                           own("L_argue6.paf"),                                     "2nd->366",         "0*159 1"},
    {367, "ARGUE_TOUCHED_ARM",                                                   nullptr,                           own("L_argue7.paf"),                                     "2nd->367",         "0*114 1"},
    {368, "ARGUE_I_WAS_PULLED",                                                  nullptr,                           own("L_argue9.paf"),                                     "2nd->368",         "0*137 1"},
    {369, "AGGRO_TAKE_UP_FIGHTING_STANCE",                                       nullptr,                           own("L_aggro1a.paf"),                                    "2nd->369",         "0*44 1"},
    {370, "AGGRO_RECEIVE_SHOVE_BACK",                                            nullptr,                           own("L_aggro3a.paf"),                                    "2nd->370",         "0*41 31"},
    {371, "AGGRO_RECEIVE_SHOVE_SIDE_LEFT",                                       nullptr,                           own("L_aggro4a.paf"),                                    "2nd->371",         "0*41 31"},
    {372, "QUICKSTEP_LEFT",                                                      nullptr,                           own("L_walk4.paf"),                                      "->0",              "0*32 1"},
    {373, "QUICKSTEP_RIGHT",                                                     "L_walk4",                         mirror_of(372),                                          "->0 M",            "0*32 1"},
    {374, "DATA_TEST",                                                           "L_ump_ct",                        mirror_of(165),                                          "->0",              "0*79 43 0*34 42 0*129 46 22"},
    {375, nullptr,                                                               nullptr,                           own("L_tackle7_make.paf"),                               "->151",            "0*5 28*15 0*26 31"},
    {376, nullptr,                                                               nullptr,                           none(),                                                  nullptr,            nullptr},
    {377, nullptr,                                                               nullptr,                           own("kick_to_self.paf"),                                 "->2",              "0*29 52 0*28 1"},
};
// clang-format on

const char kPafDir[] = "3d display\\pafs\\";
// A byte a frame of the longest animation the reader takes, and the end.
const int kLongestScript = PAF_LAST_FRAME + 1;

// The parsed on-start text of each row. animation_table rows hold pointers into this array, so it
// has to be static: the pointers outlast load_animations. Rows without an animation keep a null
// on_start and their entry here is not filled.
AnimStartEffect g_effects[ANIM_PLAYED_ROWS];
// Every row's event script, expanded once for the table and for what its
// rows ask of their animations, with its frames (the bytes before the end).
uint8_t g_scripts[ANIM_PLAYED_ROWS][kLongestScript];
// The script length of each row in frames, without the end marker. The values mean something only
// after expand_scripts has run, so read them after a call to animation_events, as animation_script
// does. A row with no script stays at 0.
int16_t g_script_frames[ANIM_PLAYED_ROWS];
// Set once and not reset by free_animations. The scripts come from constant text, so a second load
// can use the same bytes, and the events pointers already given out stay valid throughout.
bool g_scripts_expanded = false;

// Ends the game over a row whose text can't be read. The callers are written for it not to return:
// parse_start does not move its pointer in the failing branch and would loop for good, and
// expand_script would go on to write events past the end of a row's buffer. That makes the
// noreturn mark a promise which fatal_error_sub has to keep.
[[noreturn]] void bad_row(int row, const char* what)
{
    // Room for the fixed words, the row number and the short reasons passed in here. snprintf cuts
    // a longer text to fit and still ends it with a null, so a long reason would lose its tail but
    // not overrun the array.
    char text[160];
    std::snprintf(text, sizeof text, "animation row %d: %s", row, what);
    // The row goes in twice, as the number that accompanies the error and inside the text, so that
    // either one is enough to find the entry in kRows. A bad row is reported with the same error
    // code as a bad animation file.
    fatal_error_sub(FATAL_BAD_ANIM_FILE, static_cast<uint32_t>(row), text, 0);
}

// Reads a row number at p for the arrows in parse_start. On success it stores the number in n and
// moves p past the last digit; on failure it leaves both as they were. The pointer is taken by
// reference so that the caller's scan carries on from where the number ended.
bool take_number(const char*& p, int& n)
{
    char* end;
    long v = std::strtol(p, &end, 10);
    // With no digits, strtol leaves end at p. The range test turns down negative numbers and
    // anything outside the animation table, and also numbers too large for a long, which strtol
    // returns as the largest long. The test runs before the narrowing to int, so a huge number
    // can't wrap round into a row that exists.
    if (end == p || v < 0 || v >= ANIM_ROW_COUNT) return false;
    n = static_cast<int>(v);
    // Moved only after every test has passed, so a failed read does not use up any text.
    p = end;
    return true;
}

// Turns an on-start text into its effect by taking one word at a time from the front, in any
// order. "->273 catch->221" gives follow_on 273 and follow_on_catch 221, leaving the secondary
// follow-on at -1 and the flags at 0. "stop+ ->0 M" gives follow_on 0 and three flags. A repeated
// arrow would overwrite the earlier number, while flags add up. The text must not be null.
AnimStartEffect parse_start(int row, const char* s)
{
    // The three follow-ons start at -1 because 0 is a real row, and is in fact a common follow-on.
    // A text of "-" therefore comes out as exactly this starting value.
    AnimStartEffect e{-1, -1, -1, 0};
    for (const char* p = s; *p;) {
        int n = 0;
        // Spaces only part the words, so extra ones do no harm. Each branch of this chain that
        // goes on must move p forward, or the loop would not end.
        if (*p == ' ') {
            ++p;
        } else if (!std::strncmp(p, "2nd->", 5) && (p += 5, take_number(p, n))) {
            // The comma in the test above steps over the five characters of the arrow before the
            // number is read, and the && makes sure that happens only when the arrow matched. The
            // narrowing to 16 bits follows the range check in take_number.
            e.follow_on_secondary = static_cast<int16_t>(n);
        } else if (!std::strncmp(p, "catch->", 7) && (p += 7, take_number(p, n))) {
            // Kept apart from the plain follow-on, so one text can name both ways on. Row 228 has
            // "->277 catch->229", where 277 is the first of the failed-catch rows and 229 the row
            // for a catch; row 224 names 225 for both.
            e.follow_on_catch = static_cast<int16_t>(n);
        } else if (!std::strncmp(p, "->", 2) && (p += 2, take_number(p, n))) {
            // The plain arrow can't be mistaken for the two longer ones, since the scan is always
            // at the start of a word and those begin with "2" and "c". A row may name itself, as
            // row 0 does with "->0", and so go on repeating.
            e.follow_on = static_cast<int16_t>(n);
        } else if (!std::strncmp(p, "stop+", 5)) {
            // Tested before plain "stop", which would match the same first four letters and leave
            // a "+" that no branch can read. It sets both flags, so code that asks only for
            // START_STOP sees the stop in either form.
            e.flags |= START_STOP | START_STOP_WANTED, p += 5;
        } else if (!std::strncmp(p, "stop", 4)) {
            // Sets START_STOP alone, as in "stop ->0" on rows 150 and 151, leaving his wanted
            // speed as it was.
            e.flags |= START_STOP, p += 4;
        } else if (*p == 'M') {
            // Only the start effect's flag. Whether the animation data is played mirrored comes
            // from AnimData and is copied to the row separately by load_animations.
            e.flags |= START_MIRROR_SIDE, ++p;
        } else if (*p == '-' && (p[1] == 0 || p[1] == ' ')) {
            // A dash on its own means no effect. The test above asks for a space or the end after
            // it, which tells it from the dash that starts an arrow.
            ++p;
        } else {
            // Reached by any word that no branch knows, which stops a slip in the table from
            // passing as a row with no effect. load_animations parses every row that has an
            // animation, so such a slip shows at the first load rather than when the row is first
            // played.
            bad_row(row, "unreadable on-start effect");
        }
    }
    return e;
}

// Expands "0*21 16 0*29 1" into event bytes ended by 50; the frame count.
int expand_script(int row, const char* s, uint8_t* out)
{
    // Counts the bytes written so far, which is also the frame number of the next event. In "0*21
    // 16 0*29 1" the 21 zeros take frames 0 to 20, event 16 falls on frame 21, the 29 zeros take
    // frames 22 to 50 and event 1 falls on frame 51. The end byte then goes to out[52] and the
    // result is 52.
    int n = 0;
    for (const char* p = s; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        char* end;
        long event = std::strtol(p, &end, 10);
        // An event with no "*n" after it lasts one frame, so "16" is the same as "16*1".
        long count = 1;
        // Refuses text without digits, event numbers outside 0 to 53, and the end marker itself.
        // The marker has to be refused inside a script because readers find the end by looking for
        // it: one in the middle would hide all the frames after it. The upper limit also means
        // every event fits in a byte.
        if (end == p || event < 0 || event > 53 || event == ANIM_SCRIPT_END) bad_row(row, "unreadable event script");
        p = end;
        if (*p == '*') {
            count = std::strtol(p + 1, &end, 10);
            // Refuses a star with no number after it and a count of zero or less. A count of zero
            // would drop the event without a word, and the script would come out shorter than the
            // table seems to say.
            if (end == p + 1 || count < 1) bad_row(row, "unreadable event script");
            p = end;
        }
        // Tested before writing, so the buffer can't be overrun by a long run. The test is >= and
        // not > because one byte has to be left for the end marker: a script may fill at most
        // kLongestScript - 1 bytes, which is PAF_LAST_FRAME frames.
        if (n + count >= kLongestScript) bad_row(row, "event script too long");
        // One byte for each frame, so that the event of frame f is simply the byte at f and a
        // player of the script need not know about runs.
        for (long i = 0; i < count; ++i) out[n++] = static_cast<uint8_t>(event);
    }
    // Always has room, since the length test above keeps n below kLongestScript. A text with no
    // events in it would give a script of just this byte and a length of 0.
    out[n] = ANIM_SCRIPT_END;
    return n;
}

// Fills the row's label, either from the text given in kRows or from the file name with its ending
// cut off, so "L_idlesway.paf" becomes "L_idlesway". The label is copied into the row, and nothing
// in the row points back to the local buffer. Call it only for rows that have a label or a file;
// load_animations checks has_animation first, and the sharing rows in the table all give a label.
void set_label(AnimationRow& r, const AnimRowSource& src)
{
    const char* text = src.label;
    // A working copy, because the file name is a constant literal and the ending is cut off by
    // writing a null into the text. It is declared outside the if so that it still exists when
    // text, which may point to it, is read at the end.
    char stem[100];
    if (!text) {
        std::snprintf(stem, sizeof stem, "%s", src.data.file);
        // Cuts at the first ".paf" found. A name without that ending is left whole. The match is
        // by exact case.
        if (char* dot = std::strstr(stem, ".paf")) *dot = 0;
        text = stem;
    }
    // Bounded by the size of the label in the row, so a name too long for it is cut short and
    // still ends in a null.
    std::snprintf(r.label, sizeof r.label, "%s", text);
}

// True for a row with its own file or a source, false for one made by none(). It goes by kRows and
// not by loaded data, so it can be asked at any time. For load_animations it is the guard that
// keeps null on-start texts and labels from being read.
bool has_animation(const AnimRowSource& s) { return s.data.file || s.data.source >= 0; }

// Expands the scripts of all rows at once, the first time one is wanted. Doing all of them
// together means a single flag is enough, and that a script with bad text ends the game at the
// first use of any script, whichever row was asked for.
void expand_scripts()
{
    // Besides saving work, this keeps bytes that are already being pointed at from being rewritten
    // on later calls.
    if (g_scripts_expanded) return;
    // Rows without events are passed over and keep a length of 0; animation_events returns null
    // for them, so their unused bytes are not handed out. The length and the script are stored
    // under the same row number, and animation_script needs the two to match.
    for (const AnimRowSource& s : kRows)
        if (s.events) g_script_frames[s.row] = static_cast<int16_t>(expand_script(s.row, s.events, g_scripts[s.row]));
    // Set only once the whole table has been expanded, so the flag stands for every row being
    // ready.
    g_scripts_expanded = true;
}

} // namespace

// Decides which events of a script count as the contact for a row's contact_frame. load_animations
// asks this for every frame of every loaded row. Adding a number here changes the stored contact
// frame of each row whose script has that event, so look through kRows for it first.
bool is_contact_event(uint8_t e) { return e == 16 || e == 20 || e == 25 || e == 27; }
// The same for release_frame. The two sets have no number in common, so one frame can't be both. A
// script can hold several events of this set, as row 268 does with 32 and 21, and load_animations
// then keeps the last of them.
bool is_release_event(uint8_t e) { return e == 3 || e == 21 || e == 32 || e == 41; }

// Gives the frame at which a bump or a lunge is taken to meet its man. The number is not read from
// the event script and is separate from the table's contact_frame. In row 375, "0*5 28*15 0*26 31"
// puts event 28 on frames 5 to 19, and its contact frame, 12, lies inside that run. If either the
// script or the numbers here change, check them against each other.
int bump_contact_frame(int r)
{
    // A row number written out, because rows from 375 on have no name in the table. It has to be
    // changed if the lunge is ever moved to another row.
    const int kTackleLunge = 375; // the lunge of a tackle, L_tackle7_make's own row
    const int kLungeContact = 12, kBumpContact = 18;
    // Every row other than 375 gets 18, and r is not checked, so the caller is expected to ask
    // only about rows that bump.
    return r == kTackleLunge ? kLungeContact : kBumpContact;
}

// Null for a number outside the named rows, so a caller must be ready for no name even when the
// row can be played: rows 375 and 377 have animations and no names. The limit is ANIM_NAMED_ROWS
// here, where the next two lookups use ANIM_PLAYED_ROWS.
const char* animation_name(int r) { return r >= 0 && r < ANIM_NAMED_ROWS ? kRows[r].name : nullptr; }
// The file as written in kRows, without its folder. Null has three causes: the number is out of
// range, the row has no animation, or it shares another row's. For a sharing row ask
// animation_source_row first, as animation_file_read does: row 10 gives null here, and its source,
// 96, gives "temp.paf".
const char* animation_file(int r) { return r >= 0 && r < ANIM_PLAYED_ROWS ? kRows[r].data.file : nullptr; }
// Returns -1 both for a row with its own file and for one with no animation, as well as for a
// number out of range, so -1 alone does not say that a row can be played. Row 13 gives 12 and row
// 12 gives -1.
int animation_source_row(int r) { return r >= 0 && r < ANIM_PLAYED_ROWS ? kRows[r].data.source : -1; }

// Tells which file stands behind a row, following a shared row to its source first. Row 13 goes to
// row 12 and so to "L_handball4.paf" in the animation folder, and paf_file_read_for then turns
// that path into the answer. A row with no animation, or a number out of range, gives an empty
// string. It works from kRows, so the table need not be loaded.
std::string animation_file_read(int r)
{
    // One step is enough, because every source in kRows is a row with a file. For a row without a
    // source r is left alone, and a bad number passes through to animation_file, which returns
    // null for it.
    if (const int source = animation_source_row(r); source >= 0) r = source;
    const char* file = animation_file(r);
    // The joined path is a temporary string, which lasts until the returned string has been built,
    // so its c_str is valid for the whole call.
    return file ? paf_file_read_for((std::string(kPafDir) + file).c_str()) : std::string();
}

// Copies a row's script to out, end marker included, and returns its length in frames. Pass null
// for out to ask for the length alone. The buffer needs the returned length plus one byte;
// kLongestScript bytes are enough for any row. With no script the result is 0 and out is not
// touched, so a caller must look at the result before reading the buffer.
int animation_script(int r, uint8_t* out)
{
    // Has to come before the length is read below, because this call is what expands the scripts
    // and fills in g_script_frames when no one has asked for a script yet. It also checks the
    // range of r for the rest of the function.
    const uint8_t* script = animation_events(r);
    if (!script) return 0;
    const int frames = g_script_frames[r];
    // One more than the frame count, to take the end marker along; without it a reader of the copy
    // would run past the last frame. For row 40 the count is 52, so 53 bytes are copied.
    if (out) std::memcpy(out, script, static_cast<size_t>(frames) + 1);
    return frames;
}

// Gives a pointer to the stored script of a row, ended by ANIM_SCRIPT_END, or null for a bad
// number or a row without events. The bytes belong to this module and last for the whole run, so
// callers may keep the pointer and must not free it. It works before load_animations and after
// free_animations.
const uint8_t* animation_events(int r)
{
    // The range is tested first, so kRows is not read outside its bounds. A row without events is
    // turned away here and not given its buffer of zero bytes, which has no end marker and would
    // send a reader on into the next row.
    if (r < 0 || r >= ANIM_PLAYED_ROWS || !kRows[r].events) return nullptr;
    // Costs only a test of a flag after the first call, so animation_events can be called freely,
    // as load_animations does for each row.
    expand_scripts();
    return g_scripts[r];
}

// Loads the file of one row and returns the animation, which the caller then owns and must release
// with free_paf. It leaves animation_table alone, and load_animations does the storing. A row that
// shares its data gives null here, like a row with no animation, so sharing has to be settled by
// the caller.
PafAnimation* load_row_animation(int row)
{
    const char* file = animation_file(row);
    if (!file) return nullptr;
    // A writable array and not a string literal, since load_paf changes the path to that of the
    // file it read. The longest path made from the table is 64 characters, the folder's 16 and the
    // file name's 48.
    char path[160];
    std::snprintf(path, sizeof path, "%s%s", kPafDir, file);
    // From here on path holds the name that load_paf left in it, which may differ from the one
    // built above. The message below therefore names the file that was in fact read.
    PafAnimation* a = load_paf(path); // the path becomes the file read
    // One the game could load and not play (a gait that carries nobody
    // anywhere) ends it here, naming the file, for whichever row plays it.
    if (const char* why = anim_file_refusal(row, a)) {
        // Built before the animation is freed, as a string of its own, so the message does not
        // depend on the data that is about to go. It gives the file first and then the reason
        // returned by anim_file_refusal, where null would have meant that the row can play it.
        const std::string text = data_file_named(path) + ": " + why;
        free_paf(a);
        // Control must not come back from this call, because the animation has been freed by now
        // and the line after the if would return its pointer. The string behind c_str lasts until
        // the call is over.
        fatal_error_sub(FATAL_BAD_ANIM_FILE, static_cast<uint32_t>(row), text.c_str(), 0);
    }
    return a;
}

namespace {
// Shared by animations_loaded, load_animations and free_animations. It speaks of the animation
// table only; the expanded scripts have their own flag and outlive the table's data.
bool g_loaded = false;
}

// True from the start of load_animations, and not from its end, until the end of free_animations.
// Code that runs during the loading and asks this will be told yes while some rows are still
// empty.
bool animations_loaded() { return g_loaded; }

// Fills the whole table in five passes, and their order matters: files, then shared data, then
// labels, effects and scripts, then blend rows, and at the end the contact and release frames,
// which need the scripts in place. Call free_animations before loading a second time, because the
// table is wiped at the start and the pointers in it would be lost with their data still
// allocated.
void load_animations()
{
    // Set before any work is done, so it marks that loading has begun. A bad file or row does not
    // lead back here to clear it, as those end the game.
    g_loaded = true;
    // Gives each row null pointers, a mirror of 0 and no ownership, so the passes below set only
    // what differs. Rows made by none() are left like this. Clearing by memset means that
    // AnimationRow has to stay plain data: a member such as a std::string would be broken by it.
    std::memset(animation_table, 0, sizeof animation_table);
    // Rows with their own file first, so that every shared row finds its
    // source loaded. A file missing or not one the game can play ends the
    // game here, naming it, rather than in the middle of a match.
    for (const AnimRowSource& s : kRows) {
        // Leaves both the sharing rows and the rows with no animation for later. The test matches
        // the one in load_row_animation, which returns null for the same rows.
        if (!s.data.file) continue;
        AnimationRow& r = animation_table[s.row];
        // Rows that name the same file each make a call of their own: rows 18 and 19 both load
        // "L_handball2.paf" and each owns what it gets. To have one animation serve two rows, use
        // row() or mirror_of().
        r.data = load_row_animation(s.row);
        // Marks the row as the one that frees this data. A sharing row keeps the 0 from the wipe,
        // which is how free_animations comes to free each loaded animation once, however many rows
        // point to it.
        r.owns_data = 1;
    }
    for (const AnimRowSource& s : kRows) {
        // Source 0 would be a real row, so the test is for less than 0. Rows with a file and rows
        // with no animation both have -1 and are skipped.
        if (s.data.source < 0) continue;
        // Copies the pointer and not the animation, so a change made to the data through one row
        // shows in every row that shares it. Row 10 gets the pointer of row 96, which lies far
        // below it in the table and is there already only because the first pass has run to its
        // end.
        animation_table[s.row].data = animation_table[s.data.source].data;
    }
    for (const AnimRowSource& s : kRows) {
        // Rows made by none() have a null on-start text and neither label nor file, and
        // parse_start and set_label would read through those nulls. Their table rows keep the
        // zeroes from the wipe.
        if (!has_animation(s)) continue;
        AnimationRow& r = animation_table[s.row];
        // Taken from this row's own entry and not from its source. Row 342 is mirrored because it
        // was made with mirror_of(339), and not because row 339 is mirrored too.
        r.mirror = s.data.mirror;
        set_label(r, s);
        // Parsed again at each load, with the same outcome, since the text is constant. The effect
        // is stored in the static array first, because the row keeps only a pointer to it.
        g_effects[s.row] = parse_start(s.row, s.on_start);
        r.on_start = &g_effects[s.row];
        // The first of these calls expands the scripts of all rows; the later ones just look up a
        // pointer. A sharing row gets the script of its own entry, so it may time its events
        // differently from its source: row 96 has event 2, while row 10, on the same data, has
        // event 1.
        r.events = animation_events(s.row);
    }
    // Each blend row gets an animation of its own, so that two players blending at the same time
    // do not write over each other. The rows follow straight after the played ones, so
    // ANIM_ROW_COUNT has to cover ANIM_PLAYED_ROWS and ANIM_BLEND_ROWS together.
    for (int k = 0; k < ANIM_BLEND_ROWS; ++k) {
        AnimationRow& r = animation_table[ANIM_PLAYED_ROWS + k];
        // owns_data is left at 0 although the animation belongs to this row. free_animations frees
        // the blend rows in a loop of its own, so setting the mark here would have them freed
        // twice.
        r.data = new_blend_anim();
        std::snprintf(r.label, sizeof r.label, "blend anim for player %d", k);
    }
    // Finds the contact and release frames by reading the scripts, so kRows need not state them
    // and they can't drift from the events. Blend rows are outside this loop; they have no script
    // and keep the zeroes from the wipe.
    for (int n = 0; n < ANIM_PLAYED_ROWS; ++n) {
        AnimationRow& r = animation_table[n];
        // Zero stands for no such event. That is why the frames stored below are one higher than
        // the script's own count from 0: an event on the very first frame gives 1 and can still be
        // told from none.
        r.contact_frame = r.release_frame = 0;
        // A row without data has a null events pointer too, and the loop below would read through
        // it. In the other direction, each row in kRows that has an animation also has an event
        // script.
        if (!r.data) continue;
        // Goes by the end marker and not by a stored length, so it relies on expand_script having
        // closed each script with one and refused it anywhere before the end.
        for (int f = 0; r.events[f] != ANIM_SCRIPT_END; ++f) {
            // Row 43, "0*10 16 0*10 1", has event 16 on frame 10 and so gets contact_frame 11. The
            // loop does not stop at the first find, so a later contact event in the same script
            // would replace an earlier one. The field has 8 bits with a sign and holds up to 127;
            // the scripts in kRows that run longer than that have no contact or release event in
            // them.
            if (is_contact_event(r.events[f])) r.contact_frame = static_cast<int8_t>(f + 1);
            // The last release event wins as well. Row 268, "0*3 32 0*10 53 0*14 21 0*11 31", has
            // event 32 on frame 3, which gives 4 at first, and then event 21 on frame 29, which
            // leaves release_frame at 30.
            if (is_release_event(r.events[f])) r.release_frame = static_cast<int8_t>(f + 1);
        }
    }
}

// Frees the animations and empties the data pointers, after which load_animations may be called
// again. Labels, effects, scripts and the noted frames are left as they were, since none of them
// is allocated by the load. Nothing may be playing from the table at this point, because any data
// pointer taken from a row goes bad here.
void free_animations()
{
    // Goes by owns_data, so the animation of row 96 is freed once although many rows point to it.
    // Until the last loop has run, the sharing rows still hold pointers to freed data, and so no
    // row's data may be read between the loops.
    for (AnimationRow& r : animation_table)
        if (r.owns_data && r.data) free_paf(r.data);
    // The blend animations go too: nothing plays them after shut-down.
    for (int k = 0; k < ANIM_BLEND_ROWS; ++k) free_paf(animation_table[ANIM_PLAYED_ROWS + k].data);
    // Comes after both freeing loops, because the blend loop still needs its pointers. Every row
    // is cleared, the sharing ones included, so no stale pointer is left behind, and with the
    // ownership marks gone the first loop would find nothing to free a second time.
    for (AnimationRow& r : animation_table) r.data = nullptr, r.owns_data = 0;
    // Cleared last, once the table is empty, so that animations_loaded says no only when the data
    // has gone. The flag for the expanded scripts is left alone on purpose: their bytes stay
    // usable and need no second expansion.
    g_loaded = false;
}
