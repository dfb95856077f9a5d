// Every animation file the table names, each made from one family of motion
// with its parameters. Travel is in ground units a frame (the locomotion
// rows at their gait's rate divisor x 3.1); reach targets in model units
// relative to the man (x to his right, y up, z ahead).
#include "anim_motion.h"
#include "host/host_test_hooks.h"

#include "host/paths.h"
#include "lib/anim_validator.h"
#include "lib/kit.h"
#include "lib/sw_figure.h"
#include "app/startup.h"
#include "model/anim_table.h"

#include <cstring>
#include <string>

namespace {

// Each speed is a gait's rate divisor times 3.1: walk 24.8, jog 55.8, run 77.5, and with the ball
// jog 46.5, run 80.6 and sprint 89.9 ground units a frame. kWalk, kJog and kRun also drive the
// running reaches, kicks, handballs and celebrations in the table, so changing one of them alters
// far more than its own cycle. The three with-ball speeds serve one locomotion row apiece. The
// turns spell out their own 22 * 3.1f and do not follow a change here.
const float kWalk = 8 * 3.1f, kJog = 18 * 3.1f, kRun = 25 * 3.1f, kJogBall = 15 * 3.1f, kRunBall = 26 * 3.1f,
            kSprintBall = 29 * 3.1f;
// Short names keep the table's columns narrow. The reach, kick-along-the-ground and spoil rows put
// one of them before the target, naming the part that must arrive there; the handball rows also
// give LH as a further value after their target. Rows that stop before this column leave the
// remaining fields at the defaults that Motion gives them.
const Effector H = EFF_HANDS, LH = EFF_LEFT_HAND, RH = EFF_RIGHT_HAND, LF = EFF_LEFT_FOOT;

// clang-format off
const Motion kMotions[] = {
    // file                                          family          a      b      c    d   flags                 effector  target x, y, z
    // Standing, idling and the locomotion cycles.
    {"L_idlesway.paf",                               FAM_IDLE,       0.05f, 1,     0,   0,  0},
    {"L_idle23wb.paf",                               FAM_IDLE,       0.04f, 2,     0,   1,  WITH_BALL},
    {"L_idle22wb.paf",                               FAM_IDLE,       0.05f, 3,     0,   2,  WITH_BALL},
    {"L_idle24wb.paf",                               FAM_IDLE,       0.06f, 2,     0,   3,  WITH_BALL},
    {"L_idle1.paf",                                  FAM_IDLE,       0.04f, 2,     0,   0,  0},
    {"L_idle2.paf",                                  FAM_IDLE,       0.06f, 1,     0,   1,  0},
    {"L_idle3.paf",                                  FAM_IDLE,       0.05f, 3,     0,   2,  0},
    {"L_idle4.paf",                                  FAM_IDLE,       0.07f, 2,     0,   3,  0},
    {"L_idle5.paf",                                  FAM_IDLE,       0.03f, 1,     0,   4,  0},
    {"L_idle6.paf",                                  FAM_IDLE,       0.05f, 2,     0,   5,  0},
    {"L_idle8.paf",                                  FAM_IDLE,       0.06f, 3,     0,   6,  0},
    {"L_idle9.paf",                                  FAM_IDLE,       0.04f, 1,     0,   7,  0},
    {"L_idle11.paf",                                 FAM_IDLE,       0.05f, 2,     0,   8,  0},
    {"L_idle12.paf",                                 FAM_IDLE,       0.07f, 1,     0,   9,  0},
    {"L_idle13.paf",                                 FAM_IDLE,       0.04f, 3,     0,   10, 0},
    {"L_idle14.paf",                                 FAM_IDLE,       0.06f, 2,     0,   11, 0},
    {"L_idle15.paf",                                 FAM_IDLE,       0.05f, 1,     0,   12, 0},
    {"L_idle16.paf",                                 FAM_IDLE,       0.03f, 2,     0,   13, 0},
    {"L_idle17.paf",                                 FAM_IDLE,       0.06f, 3,     0,   14, 0},
    {"L_idle18.paf",                                 FAM_IDLE,       0.05f, 2,     0,   15, 0},
    {"L_idle19.paf",                                 FAM_IDLE,       0.04f, 1,     0,   16, 0},
    {"L_idle20.paf",                                 FAM_IDLE,       0.07f, 2,     0,   17, 0},
    {"L_idle21.paf",                                 FAM_IDLE,       0.05f, 3,     0,   18, 0},
    {"L_ump_idle1.paf",                              FAM_IDLE,       0.03f, 2,     0,   0,  UMPIRE},
    {"goaljudge_tmp.paf",                            FAM_STAND,      0,     0,     0,   0,  UMPIRE},
    {"L_gump_about.paf",                             FAM_STAND,      0,     0,     0,   0,  UMPIRE},
    {"temp.paf",                                     FAM_STAND,      0,     0,     0,   0,  0},
    {"tween_anim.paf",                               FAM_STAND,      0,     0,     0,   0,  0},
    {"L_tackle_idle.paf",                            FAM_STAND,      0,     0,     0,   0,  WITH_BALL},
    {"L_walk_nb.paf",                                FAM_GAIT,       kWalk, 0,     0,   0,  0},
    {"L_jog_nb.paf",                                 FAM_GAIT,       kJog,  0,     0,   0,  0},
    {"L_run_nb.paf",                                 FAM_GAIT,       kRun,  0,     0,   0,  0},
    {"L_sprint_nb.paf",                              FAM_GAIT,       kRun,  0,     0,   0,  0},
    {"L_walk_wb.paf",                                FAM_GAIT,       kWalk, 0,     0,   0,  WITH_BALL},
    {"L_jog_wb.paf",                                 FAM_GAIT,       kJogBall, 0,  0,   0,  WITH_BALL},
    {"L_run_wb.paf",                                 FAM_GAIT,       kRunBall, 0,  0,   0,  WITH_BALL},
    {"L_sprint_wb.paf",                              FAM_GAIT,       kSprintBall, 0, 0, 0,  WITH_BALL},
    {"L_walk3.paf",                                  FAM_GAIT,       12,    0,     0,   0,  BACKWARDS},
    {"L_walk3b.paf",                                 FAM_GAIT,       12,    0,     0,   0,  BACKWARDS | WITH_BALL},
    {"L_walkback.paf",                               FAM_GAIT,       10,    0,     0,   0,  BACKWARDS | UMPIRE},
    {"L_bounce.paf",                                 FAM_BOUNCE,     kRun,  0,     0,   0,  0},
    // Turns: the yaw their events take for the man's new facing.
    {"L_turn1_left.paf",                             FAM_TURN,       -90,   0,     0,   0,  0},
    {"L_turn2.paf",                                  FAM_TURN,       180,   0,     0,   0,  0},
    {"L_turn5_right.paf",                            FAM_TURN,       45,    22 * 3.1f, 0, 0, 0},
    {"L_turn8_left.paf",                             FAM_TURN,       -90,   22 * 3.1f, 0.875f, 0, 0},
    {"L_turn3.paf",                                  FAM_TURN,       180,   22 * 3.1f, 0, 0, 0},
    // Steps aside and back (sideways, forwards, in ground units over the row).
    {"stepl_nz.paf",                                 FAM_STEP,       -200,  0,     0,   3,  0},
    {"stepr_nz.paf",                                 FAM_STEP,       200,   0,     0,   3,  0},
    {"L_walk4.paf",                                  FAM_STEP,       -150,  20,    0,   2,  WITH_BALL},
    {"L_backstep.paf",                               FAM_STEP,       0,     -60,   0,   1,  0},
    {"K_chgedown.paf",                               FAM_STEP,       0,     60,    0,   1,  0},
    // Pick-ups: the ball on the ground ahead, at the hands.
    {"L_pickup1a.paf",                               FAM_REACH,      2,     0,     0,   0,  WITH_BALL,            H,  0, 2, 28},
    {"L_pickup1b.paf",                               FAM_REACH,      kWalk, 0,     0,   0,  WITH_BALL,            H,  0, 4, 36},
    {"L_pickup2.paf",                                FAM_REACH,      kJog,  0,     0,   0,  WITH_BALL | RUNNING,  H,  0, 4, 38},
    // Catches: chest, fingers above the head, low.
    {"L_catch1.paf",                                 FAM_REACH,      6,     0,     0,   0,  WITH_BALL,            H,  0, 125, 28},
    {"L_catch11.paf",                                FAM_REACH,      6,     0,     0,   0,  WITH_BALL,            H,  0, 200, 22},
    {"L_catch4.paf",                                 FAM_REACH,      6,     0,     0,   0,  WITH_BALL,            H,  0, 60, 36},
    {"L_catch5.paf",                                 FAM_REACH,      kJog,  0,     0,   0,  WITH_BALL | RUNNING,  H,  0, 125, 30},
    {"L_catch12.paf",                                FAM_REACH,      kJog,  0,     0,   0,  WITH_BALL | RUNNING,  H,  0, 200, 24},
    {"L_catch8.paf",                                 FAM_REACH,      kJog,  0,     0,   0,  WITH_BALL | RUNNING,  H,  0, 60, 38},
    // Slaps: the right hand standing, the left running (but the high overhead);
    // c: the frame the hand arrives where the planners look before the event.
    {"L_hitout5.paf",                                FAM_REACH,      6,     0,     0,   0,  0,                    RH, -35, 175, 45},
    {"L_hitout6.paf",                                FAM_REACH,      6,     0,     16,   0,  0,                    RH, 8, 212, 20},
    {"L_hitout4.paf",                                FAM_REACH,      6,     0,     0,   0,  0,                    RH, 12, 180, 45},
    {"L_hitout11.paf",                               FAM_REACH,      6,     0,     10,   0,  0,                    RH, -32, 205, 42},
    {"L_hitout12.paf",                               FAM_REACH,      6,     0,     18,   0,  0,                    RH, 6, 218, 20},
    {"L_hitout10.paf",                               FAM_REACH,      6,     0,     0,   0,  0,                    RH, 12, 208, 40},
    {"L_hitout2.paf",                                FAM_REACH,      kJog,  0,     0,   0,  RUNNING,              LH, 35, 170, 45},
    {"L_hitout3.paf",                                FAM_REACH,      kJog,  0,     0,   0,  RUNNING,              LH, -8, 210, 20},
    {"L_hitout1.paf",                                FAM_REACH,      kJog,  0,     0,   0,  RUNNING,              LH, -12, 175, 45},
    {"L_hitout8.paf",                                FAM_REACH,      kJog,  0,     0,   0,  RUNNING,              LH, 32, 200, 42},
    {"L_hitout9.paf",                                FAM_REACH,      kJog,  0,     0,   0,  RUNNING,              RH, 8, 212, 20},
    {"L_hitout7.paf",                                FAM_REACH,      kJog,  0,     0,   0,  RUNNING,              LH, -12, 205, 40},
    {"L_hitout13.paf",                               FAM_REACH,      kJog,  0,     0,   0,  RUNNING,              LH, -12, 90, 50},
    // Kicks along the ground with the left foot.
    {"L_kick2.paf",                                  FAM_REACH,      kRun,  kJog,  0,   0,  RUNNING,              LF, -8, 7, 36},
    // Kick swings (a: travel a frame) and handballs (a: travel, b: turn).
    {"L_kick6.paf",                                  FAM_KICK,      0,     0,     0,   0,  WITH_BALL},
    {"L_kick1.paf",                                  FAM_KICK,      kRun,  0,     0,   0,  WITH_BALL},
    {"L_kick3.paf",                                  FAM_KICK,      kJog,  0,     0,   0,  WITH_BALL},
    {"L_kick4.paf",                                  FAM_KICK,      kRun,  0,     0,   0,  WITH_BALL},
    {"kick_to_self.paf",                             FAM_KICK,      kJog,  0,     0,   0,  WITH_BALL},
    {"L_handball3.paf",                              FAM_HANDBALL,  0,     0,     0,   0,  WITH_BALL,            H,  0, 0, 0, LH},
    {"L_handball4.paf",                              FAM_HANDBALL,  0,     -60,   0,   0,  WITH_BALL,            H,  0, 0, 0, LH},
    {"L_handball5.paf",                              FAM_HANDBALL,  0,     80,    0,   0,  WITH_BALL,            H,  0, 0, 0, LH},
    {"L_handball1.paf",                              FAM_HANDBALL,  kJog,  0,     0,   0,  WITH_BALL,            H,  0, 0, 0, LH},
    {"L_handball2.paf",                              FAM_HANDBALL,  kJog,  60,    0,   0,  WITH_BALL,            H,  0, 0, 0, LH},
    // Jump and mark: part 1 take-off, 2 rise, 3 the catch at its frame 0, 4 landing (c 1: missed).
    {"L_part1_standing_outstretched_jumpcatch.paf",  FAM_JUMP,      1,     205,   0,   0,  0},
    {"L_part2_standing_outstretched_jumpcatch.paf",  FAM_JUMP,      2,     205,   0,   0,  0},
    {"L_part3_standing_outstretched_jumpcatch.paf",  FAM_JUMP,      3,     205,   0,   0,  0},
    {"L_part4_standing_outstretched_jumpcatch.paf",  FAM_JUMP,      4,     205,   0,   0,  WITH_BALL},
    {"L_part3_standing_outstretched_jumpcatch_fail.paf", FAM_JUMP,  3,     205,   1,   0,  0},
    {"L_part4_standing_outstretched_jumpcatch_fail.paf", FAM_JUMP,  4,     205,   1,   0,  0},
    {"L_part1catch7.paf",                            FAM_JUMP,      1,     205,   0,   0,  RUNNING},
    {"L_part2catch7.paf",                            FAM_JUMP,      2,     205,   0,   0,  RUNNING},
    {"L_part3catch7.paf",                            FAM_JUMP,      3,     205,   0,   0,  RUNNING},
    {"L_part4catch7.paf",                            FAM_JUMP,      4,     205,   0,   0,  RUNNING | WITH_BALL},
    {"L_part3catch7_fail.paf",                       FAM_JUMP,      3,     205,   1,   0,  RUNNING},
    {"L_part4catch7_fail.paf",                       FAM_JUMP,      4,     205,   1,   0,  RUNNING},
    {"L_part1_standing_jumpcatch_to_chest.paf",      FAM_JUMP,      1,     135,   0,   0,  0},
    {"L_part2_standing_jumpcatch_to_chest.paf",      FAM_JUMP,      2,     135,   0,   0,  0},
    {"L_part3_standing_jumpcatch_to_chest.paf",      FAM_JUMP,      3,     135,   0,   0,  0},
    {"L_part4_standing_jumpcatch_to_chest.paf",      FAM_JUMP,      4,     135,   0,   0,  WITH_BALL},
    {"L_part3_standing_jumpcatch_to_chest_fail.paf", FAM_JUMP,      3,     135,   1,   0,  0},
    {"L_part4_standing_jumpcatch_to_chest_fail.paf", FAM_JUMP,      4,     135,   1,   0,  0},
    {"L_part1_running_jumpcatch_to_chest.paf",       FAM_JUMP,      1,     135,   0,   0,  RUNNING},
    {"L_part2_running_jumpcatch_to_chest.paf",       FAM_JUMP,      2,     135,   0,   0,  RUNNING},
    {"L_part3_running_jumpcatch_to_chest.paf",       FAM_JUMP,      3,     135,   0,   0,  RUNNING},
    {"L_part4_running_jumpcatch_to_chest.paf",       FAM_JUMP,      4,     135,   0,   0,  RUNNING | WITH_BALL},
    {"L_part3_running_jumpcatch_to_chest_fail.paf",  FAM_JUMP,      3,     135,   1,   0,  RUNNING},
    {"L_part4_running_jumpcatch_to_chest_fail.paf",  FAM_JUMP,      4,     135,   1,   0,  RUNNING},
    {"part1_speccy_2b.paf",                          FAM_JUMP,      1,     215,   0,   0,  RUNNING},
    {"part2_speccy_2b.paf",                          FAM_JUMP,      2,     215,   0,   0,  RUNNING},
    {"part3_speccy_2b.paf",                          FAM_JUMP,      3,     215,   0,   0,  RUNNING},
    {"part4_speccy_2b.paf",                          FAM_JUMP,      4,     215,   0,   0,  RUNNING | WITH_BALL},
    {"L_speccy1a.paf",                               FAM_STAND,     0,     0,     0,   0,  0},
    // Jump spoils: part 2 puts one hand on the ball at its spoil frame + 1.
    {"part1_standing_jumpspoil.paf",                 FAM_JUMP,      1,     205,   0,   0,  0},
    {"part2_standing_jumpspoil.paf",                 FAM_JUMP,      0,     0,     0,   0,  0,                    LH, -15, 212, 20},
    {"part3_standing_jumpspoil.paf",                 FAM_JUMP,      4,     205,   1,   0,  0},
    {"L_part1_running_jumpspoil_forwards.paf",       FAM_JUMP,      1,     205,   0,   0,  RUNNING},
    {"L_part2_running_jumpspoil_forwards.paf",       FAM_JUMP,      0,     0,     0,   0,  0,                    LH, -15, 212, 30},
    {"L_part3_running_jumpspoil_forwards.paf",       FAM_JUMP,      4,     205,   1,   0,  RUNNING},
    {"L_part2_running_jumpspoil_overhead.paf",       FAM_JUMP,      0,     0,     0,   0,  0,                    RH, 10, 215, -5},
    {"L_part3_running_jumpspoil_overhead.paf",       FAM_JUMP,      4,     205,   1,   0,  RUNNING},
    {"L_part2_running_jumpspoil_left.paf",           FAM_JUMP,      0,     0,     0,   0,  0,                    LH, 35, 200, 15},
    {"L_part3_running_jumpspoil_left.paf",           FAM_JUMP,      4,     205,   1,   0,  RUNNING},
    {"L_part1_standing_jumpspoil_forwards.paf",      FAM_JUMP,      1,     205,   0,   0,  0},
    {"L_part2_standing_jumpspoil_forwards.paf",      FAM_JUMP,      0,     0,     0,   0,  0,                    RH, 10, 212, 30},
    {"L_part3_standing_jumpspoil_forwards.paf",      FAM_JUMP,      4,     205,   1,   0,  0},
    {"L_part2_standing_jumpspoil_overhead.paf",      FAM_JUMP,      0,     0,     0,   0,  0,                    RH, 10, 215, -5},
    {"L_part3_standing_jumpspoil_overhead.paf",      FAM_JUMP,      4,     205,   1,   0,  0},
    {"L_part1_standing_jumpspoil_left.paf",          FAM_JUMP,      1,     205,   0,   0,  0},
    {"L_part2_standing_jumpspoil_left.paf",          FAM_JUMP,      0,     0,     0,   0,  0,                    RH, -35, 200, 15},
    {"L_part3_standing_jumpspoil_left.paf",          FAM_JUMP,      4,     205,   1,   0,  0},
    {"L_mark_spoil_start.paf",                       FAM_GESTURE,   0,     9,     0,   0,  0},
    {"L_mark_spoil_hold.paf",                        FAM_GESTURE,   0,     10,    0,   0,  0},
    {"L_mark_spoil_finish.paf",                      FAM_GESTURE,   0,     11,    0,   0,  0},
    // Tackles (a: 0 lunge, 1 hold, 2 end), falls (a: +1 forwards, -1 back;
    // b: travel; c: roll in degrees), lying, getting up.
    {"L_mtackle4a.paf",                              FAM_TACKLE,    0,     0,     0,   0,  0},
    {"hold_tackle.paf",                              FAM_TACKLE,    1,     0,     0,   0,  0},
    {"L_mtackle4_end.paf",                           FAM_TACKLE,    2,     0,     0,   0,  0},
    {"L_mtackle4.paf",                               FAM_FALL,      1,     60,    0,   0,  0},
    {"L_tackle7_make.paf",                           FAM_LUNGE,     384,   12,    90,  0,  0},
    {"L_tackle7_rcve.paf",                           FAM_FALL,      1,     100,   0,   0,  0},
    {"L_tackle6_receive.paf",                        FAM_FALL,      1,     60,    0,   0,  0},
    {"L_tackle5_receive.paf",                        FAM_FALL,      -1,    60,    0,   0,  0},
    {"L_bump4.paf",                                  FAM_FALL,      1,     80,    -40, 0,  0},
    {"L_bump5.paf",                                  FAM_FALL,      -1,    80,    0,   0,  0},
    {"L_runbump_low2.paf",                           FAM_BLOW,      6,     200,   0,   0,  0},
    {"onground_faceup.paf",                          FAM_GROUND,    -1,    0,     0,   0,  0},
    {"L_injury1.paf",                                FAM_GROUND,    -1,    0,     0,   0,  0},
    {"L_injury2.paf",                                FAM_GROUND,    1,     0,     0,   0,  0},
    {"L_injury3.paf",                                FAM_GROUND,    -1,    0,     0,   0,  0},
    {"L_getup4b.paf",                                FAM_GETUP,     -1,    0,     0,   0,  0},
    {"L_getup1a_old.paf",                            FAM_GETUP,     1,     0,     0,   0,  0},
    // Umpires' signals (a, b: left arm out and forward; c, d: the right's, degrees).
    {"L_ump_ct.paf",                                 FAM_COIN_TOSS, 0,     0,     0,   0,  UMPIRE},
    {"L_ballup1_5.paf",                              FAM_SIGNAL,    0,     0,     0,   0,  UMPIRE | WITH_BALL},
    {"L_bump_ti.paf",                                FAM_SIGNAL,    0,     0,     0,   0,  UMPIRE | WITH_BALL},
    {"L_fump_ht.paf",                                FAM_SIGNAL,    10,    0,     30,  150, UMPIRE},
    {"L_fump_nb.paf",                                FAM_SIGNAL,    10,    60,    10,  60,  UMPIRE},
    {"L_fump_throw.paf",                             FAM_SIGNAL,    20,    90,    20,  40,  UMPIRE},
    {"L_fump_is.paf",                                FAM_SIGNAL,    80,    10,    10,  0,   UMPIRE},
    {"L_fump_lt.paf",                                FAM_SIGNAL,    10,    0,     60,  90,  UMPIRE},
    {"L_fump_po.paf",                                FAM_SIGNAL,    90,    0,     90,  0,   UMPIRE},
    {"L_fump_bu2.paf",                               FAM_SIGNAL,    30,    160,   30,  160, UMPIRE},
    {"fump_fk1_left.paf",                            FAM_SIGNAL,    90,    0,     10,  0,   UMPIRE},
    {"L_fump_fk1_right.paf",                         FAM_SIGNAL,    10,    0,     90,  0,   UMPIRE},
    {"L_fump_sg.paf",                                FAM_SIGNAL,    10,    0,     10,  170, UMPIRE},
    {"L_fump_eq.paf",                                FAM_SIGNAL,    20,    170,   20,  170, UMPIRE},
    {"L_fump_too.paf",                               FAM_SIGNAL,    10,    90,    10,  100, UMPIRE},
    {"L_fump_acg.paf",                               FAM_SIGNAL,    10,    170,   10,  170, UMPIRE},
    {"L_fump_acb.paf",                               FAM_SIGNAL,    10,    0,     10,  170, UMPIRE},
    {"L_fump_acbt.paf",                              FAM_SIGNAL,    10,    170,   10,  0,   UMPIRE},
    {"L_fump_achp.paf",                              FAM_SIGNAL,    60,    120,   60,  120, UMPIRE},
    {"L_fump_ti.paf",                                FAM_SIGNAL,    10,    0,     10,  60,  UMPIRE},
    {"L_fump_pb.paf",                                FAM_SIGNAL,    10,    80,    10,  80,  UMPIRE},
    {"L_fump_hm.paf",                                FAM_SIGNAL,    40,    70,    40,  70,  UMPIRE},
    {"L_fump_hb.paf",                                FAM_SIGNAL,    30,    50,    60,  50,  UMPIRE},
    {"L_bump_oob1.paf",                              FAM_SIGNAL,    10,    0,     90,  30,  UMPIRE},
    {"L_bump_oob2.paf",                              FAM_SIGNAL,    90,    30,    10,  0,   UMPIRE},
    {"L_bump_oob3.paf",                              FAM_SIGNAL,    60,    40,    60,  40,  UMPIRE},
    {"L_bump_csi.paf",                               FAM_SIGNAL,    45,    45,    45,  45,  UMPIRE},
    {"L_gump_post.paf",                              FAM_SIGNAL,    10,    0,     40,  45,  UMPIRE},
    {"L_gump_goal.paf",                              FAM_SIGNAL,    10,    80,    10,  80,  UMPIRE},
    {"L_gump_point.paf",                             FAM_SIGNAL,    10,    0,     10,  80,  UMPIRE},
    {"L_gump_oob1.paf",                              FAM_SIGNAL,    90,    20,    10,  0,   UMPIRE},
    {"L_gump_oob2.paf",                              FAM_SIGNAL,    90,    60,    10,  0,   UMPIRE},
    // Blows (a: 0 jab, 1 hook, 2 uppercut, 3 low punch, 4 kick, 5 knee,
    // 6 headbutt, 7 kick on the ground, 8 stamp; b: step in ground units;
    // c: 1 the step comes back after the blow), and taking them. Fighters
    // square up 320 to 352 apart and a blow fits a man within 127 of where
    // it lands: the long blows land about 300 ahead, the short ones 130 to
    // 200, so a man too close for the one has the other.
    {"L_fight1.paf",                                 FAM_BLOW,      2,     226,   1,   0,  0},
    {"L_fight2b.paf",                                FAM_BLOW,      1,     155,   1,   0,  0},
    {"L_fight2a.paf",                                FAM_BLOW,      1,     275,   1,   0,  0},
    {"L_fight3a.paf",                                FAM_BLOW,      0,     260,   1,   0,  0},
    {"L_fight3b.paf",                                FAM_BLOW,      0,     130,   1,   0,  0},
    {"L_fight4a.paf",                                FAM_BLOW,      4,     280,   1,   0,  0},
    {"L_fight4b.paf",                                FAM_BLOW,      5,     150,   1,   0,  0},
    {"L_fight5a.paf",                                FAM_BLOW,      6,     70,    1,   0,  0},
    {"L_fight5b.paf",                                FAM_BLOW,      6,     100,   1,   0,  0},
    {"L_fight7a.paf",                                FAM_BLOW,      7,     200,   1,   0,  0},
    {"L_fight7b.paf",                                FAM_BLOW,      7,     200,   1,   0,  0},
    {"L_fight8.paf",                                 FAM_BLOW,      8,     200,   1,   0,  0},
    {"L_fight9a.paf",                                FAM_BLOW,      3,     190,   1,   0,  0},
    {"L_aggro1a.paf",                                FAM_BLOW,      0,     0,     0,   0,  0},
    {"L_punched1a.paf",                              FAM_TAKE_BLOW, 40,    0,     0,   0,  0},
    {"L_punched1b.paf",                              FAM_TAKE_BLOW, 60,    0,     0,   0,  0},
    {"L_punched2a.paf",                              FAM_TAKE_BLOW, 50,    0,     0,   0,  0},
    {"L_punched2b.paf",                              FAM_TAKE_BLOW, 80,    0,     0,   0,  0},
    {"L_punched4.paf",                               FAM_TAKE_BLOW, 20,    1,     0,   0,  0},
    {"L_fight6a.paf",                                FAM_TAKE_BLOW, 10,    1,     0,   0,  0},
    {"L_fight6b.paf",                                FAM_TAKE_BLOW, 90,    1,     0,   0,  0},
    {"L_punched5.paf",                               FAM_TAKE_BLOW, 60,    2,     0,   0,  0},
    {"L_aggro3a.paf",                                FAM_TAKE_BLOW, 70,    0,     0,   0,  0},
    {"L_aggro4a.paf",                                FAM_TAKE_BLOW, 50,    0,     0,   0,  0},
    // Celebrations (a: travel a frame; b: 0 arms up, 1 punch the air, 2 clap,
    // 3 hug, 4 pat, 5 hand out, 6 look up; c: turn in degrees).
    {"L_goalceleb1.paf",                             FAM_CELEBRATE, kJog,  3,     0,   0,  0},
    {"L_goalceleb2.paf",                             FAM_CELEBRATE, kJog,  1,     0,   0,  0},
    {"L_goalceleb3.paf",                             FAM_CELEBRATE, kWalk, 4,     0,   0,  0},
    {"L_goalceleb4.paf",                             FAM_CELEBRATE, kWalk, 4,     0,   0,  0},
    {"L_goalceleb5.paf",                             FAM_CELEBRATE, kJog,  2,     0,   0,  0},
    {"L_goalceleb6.paf",                             FAM_CELEBRATE, kJog,  0,     0,   0,  0},
    {"L_mceleb1a.paf",                               FAM_CELEBRATE, 0,     3,     0,   0,  0},
    {"L_mceleb1b.paf",                               FAM_CELEBRATE, 0,     3,     20,  0,  0},
    {"L_mceleb2.paf",                                FAM_CELEBRATE, 0,     5,     0,   0,  0},
    {"L_mceleb3.paf",                                FAM_CELEBRATE, kWalk, 0,     0,   0,  0},
    {"L_mceleb4.paf",                                FAM_CELEBRATE, 0,     0,     360, 0,  0},
    {"L_mceleb5.paf",                                FAM_CELEBRATE, kWalk, 3,     0,   0,  0},
    {"L_ptoss.paf",                                  FAM_COIN_GAZE, 0,     0,     0,   0,  0},
    // Arguing and racking off: arms and head only (b: style).
    {"L_argue1.paf",                                 FAM_GESTURE,   0,     0,     0,   0,  0},
    {"L_argue2.paf",                                 FAM_GESTURE,   0,     1,     0,   0,  0},
    {"L_argue3.paf",                                 FAM_GESTURE,   0,     2,     0,   0,  0},
    {"L_argue4.paf",                                 FAM_GESTURE,   0,     3,     0,   0,  0},
    {"L_argue5.paf",                                 FAM_GESTURE,   0,     4,     0,   0,  0},
    {"L_argue6.paf",                                 FAM_GESTURE,   0,     5,     0,   0,  0},
    {"L_argue7.paf",                                 FAM_GESTURE,   0,     6,     0,   0,  0},
    {"L_argue8.paf",                                 FAM_GESTURE,   0,     7,     0,   0,  0},
    {"L_argue9.paf",                                 FAM_GESTURE,   0,     8,     0,   0,  0},
    {"L_aggro3b.paf",                                FAM_GESTURE,   0,     12,    0,   0,  0},
    {"L_aggro4b.paf",                                FAM_GESTURE,   0,     13,    0,   0,  0},
};
// clang-format on

const Motion* motion_for(const char* file)
{
    // A plain scan from the top, where the first row with the name wins, so a second row for the
    // same file would have no effect. The comparison is exact, including upper and lower case:
    // "l_kick2.paf" would not find "L_kick2.paf". The name must not be null, which build_all sees
    // to by skipping rows with no file. The pointer returned leads into the constant table, so it
    // stays valid for the whole run and nobody frees it.
    for (const Motion& m : kMotions)
        if (!std::strcmp(m.file, file)) return &m;
    // Null tells build_all that the animation table wants a file nobody has described here, and it
    // turns that into a failed step. The opposite case passes silently: an entry in kMotions whose
    // file no played row names is simply not built.
    return nullptr;
}

// The frame a family times itself by: the first row's contact, else its
// release, else its blow, spoil or kick to himself, else none.
MotionContext context_for(int row)
{
    // One entry for each frame of the row. The array starts out unset and only the entries below
    // c.frames are read, so the row's frame count must stay within 256.
    uint8_t script[256];
    // The call fills the script and gives the frame count together, so it has to run before the
    // loop reads either. The -1 means there is no frame to time by, and it is replaced once the
    // scan is done.
    MotionContext c{animation_script(row, script), -1};
    // Frame 0 is a real frame, so "not found" has to be -1, and the tests further down ask for 0
    // or more instead of treating the value as true or false.
    int contact = -1, release = -1, other = -1;
    // One pass gathers all three kinds of event, and the choice between them waits until the end,
    // because a contact late in the script still outranks a release or blow before it. With a
    // count of zero the loop does nothing and the result keeps -1.
    for (int f = 0; f < c.frames; ++f) {
        // There is no guard here, so a later contact replaces an earlier one: with contacts at
        // frames 10 and 14 the family is timed by 14.
        if (is_contact_event(script[f])) contact = f;
        // The last release is kept in the same way. The tests are separate ifs, not a chain, so
        // one event may count under more than one heading.
        if (is_release_event(script[f])) release = f;
        // The guard on other makes this one differ from the two above: the earliest of these
        // events is kept. With 38 at frame 12 and 44 at frame 20 the result is 12. Dropping the
        // guard would move the timing of any script with several such events to the last of them.
        if ((script[f] == 38 || script[f] == 44 || script[f] == 52) && other < 0) other = f;
    }
    // The order is contact, release, then the rest, whatever their order in time. With no contact,
    // a release at 17 and a blow at 9, the answer is 17; with a contact at 0 it is 0, which is why
    // the comparison is >= and not >. When nothing was found other is still -1, and that goes
    // through as "no such frame".
    c.contact_frame = contact >= 0 ? contact : release >= 0 ? release : other;
    // Only the values in the context leave this function. The script itself is local and gone
    // after the return, so a family cannot look at the individual events.
    return c;
}

// Everything build_all needs, gathered in one object because run_game_code hands its callback a
// single untyped pointer. It lives on the stack of build_animations and owns nothing: both
// pointers lead to that function's own parameters and are good only while it is running.
struct BuildArgs {
    // Passed on to kit_write_file for each output; build_all itself reads nothing from it.
    const KitContext* ctx;
    // Where the reason for a failure goes. build_all writes its own text for a missing motion or a
    // bad value, and hands the same string to kit_write_file for its failures. As work stops at
    // the first failure, a later one in this loop cannot overwrite the message.
    std::string* error;
    // Carries the result back, since the callback returns nothing. It must start as true because
    // it is also part of the loop's condition, and after it turns false no more rows are taken.
    bool ok;
};

// Runs inside run_game_code. It goes through the played rows of the animation table, and for the
// first row that names a file it looks up the motion, builds the frames, checks them and writes a
// pair of files. Later rows with the same file are passed over. The first failure ends the work,
// but pairs written before it stay on disk, so a failed step can leave a partial set.
void build_all(void* arg)
{
    // The cast is unchecked, so the pointer must come from a BuildArgs, as it does in
    // build_animations. Taking a reference and not a copy matters: the change to ok has to reach
    // the caller's object.
    BuildArgs& b = *static_cast<BuildArgs*>(arg);
    // Loaded once before the first motion is built and kept through the whole loop. It pairs with
    // the free at the end of the function, so the failure paths in the loop use break; a return
    // there would skip the free.
    load_player_model();
    // The test of b.ok is what stops the loop after a failed write, as the write at the bottom has
    // no break of its own. Going upwards matters too: the lowest row that names a file is the one
    // whose script sets its length and timing.
    for (int row = 0; row < ANIM_PLAYED_ROWS && b.ok; ++row) {
        // A row may have no file at all. That is normal and is skipped, not reported, and the skip
        // also keeps null away from strcmp and from the string building below.
        const char* file = animation_file(row);
        if (!file) continue;
        // Assumed true until an earlier row is found with the same name. For row 0 there are no
        // earlier rows, so it stays true.
        bool first = true;
        // Looks back over the rows already passed instead of keeping a set of names. If rows 4, 9
        // and 30 share a file, only row 4 builds it, and the scripts of 9 and 30 are not
        // consulted; rows that share a file therefore get motion timed for the first of them.
        // Earlier rows may have no file, so each is tested before strcmp sees it. The loop ends as
        // soon as a match clears first.
        for (int r = 0; r < row && first; ++r)
            if (animation_file(r) && !std::strcmp(animation_file(r), file)) first = false;
        // Without this skip the file would be built again from a later row's script, and the last
        // row would decide its timing in place of the first.
        if (!first) continue;
        // The table gives the shape of the movement and the row gives the time. For "L_kick2.paf"
        // the lookup yields a reach with a = 77.5, b = 55.8 and the left foot aimed at -8, 7, 36;
        // how many frames it lasts and when the foot should arrive come from context_for.
        const Motion* m = motion_for(file);
        // A file that the animation table plays but kMotions lacks fails the step by name, and no
        // stand-still is put in its place. Whoever adds a new file to a played row must therefore
        // add a motion for it too.
        if (!m) {
            *b.error = std::string("no motion for ") + file;
            // The flag reports the failure to build_animations, while the break leads out of the
            // loop to the freeing of the model.
            b.ok = false;
            break;
        }
        // Each doubled backslash is one character in the result, so L_kick2 gives 3d
        // display\pafs\L_kick2.paf. The file name is used exactly as the animation table has it,
        // with its own extension.
        std::string name = std::string("3d display\\pafs\\") + file;
        // The pointer is known to be set by now. The context is taken from this row, the first to
        // use the file, and the finished frames are the single source for both files written
        // below.
        const PafFileData paf = build_motion(*m, context_for(row));
        // The check comes before either write, so a motion with an infinity or a NaN in it leaves
        // neither of its two files behind from this run. Such a value could come out of a reach or
        // angle calculation with unsuitable numbers in the table, and the message names the file
        // so that the entry can be found.
        if (!paf_is_finite(paf)) {
            *b.error = std::string(file) + " holds a value that is not a finite number";
            // Set here because no write has been tried for this file, and without it the step
            // would report success with the file absent.
            b.ok = false;
            // Leaves by the common end of the function, as the missing-motion case does.
            break;
        }
        // The software path reads its twin from "safs" as ".saf", in its
        // own joint frames.
        std::string twin = std::string("3d display\\safs\\") + file;
        // Swaps the last four characters, so the name must end in a dot and three letters, as the
        // names in kMotions do. For L_kick2.paf the whole path is 27 characters long and the
        // replacement starts at 23, where the dot stands. Only the end is touched, so a ".paf"
        // earlier in a name would survive.
        twin.replace(twin.size() - 4, 4, ".saf");
        // The && keeps the order: if the first write fails, the twin is neither converted nor
        // written, and the first error text stands. If only the second fails, the first file is
        // already out without its partner. Either way ok becomes false and the loop condition ends
        // the work. The twin is derived from the same frames and not built afresh, so both paths
        // show the same movement with the same timing.
        b.ok = kit_write_file(*b.ctx, name.c_str(), write_paf(paf), *b.error) &&
               kit_write_file(*b.ctx, twin.c_str(), write_paf(software_paf(paf)), *b.error);
    }
    // Reached after success and after each of the failures handled above, since they all leave
    // through the loop.
    free_player_model();
}

bool build_animations(const KitContext& ctx, std::string& error)
{
    // Has to come before run_game_code, because the model is loaded inside the callback and the
    // game code should already have the kit's output directory as its data directory by then.
    host_set_data_dir(ctx.out);
    // Set before the callback, so that the model is loaded and the motions built with the hardware
    // setting; the software form is then made from that result by software_paf. This is a global
    // and is not put back afterwards, so code that runs later in the same process finds it still
    // at 1.
    use_3d_hardware = 1;
    // The values follow the order of the fields in BuildArgs. Starting ok at false would make the
    // loop end before its first row and the step fail without a message from build_all.
    BuildArgs args{&ctx, &error, true};
    // Two things can go wrong: the run of the game code itself, or a failure that build_all noted
    // before returning normally. Both must be asked. The order matters as well, because ok has its
    // final value only after the run; testing args.ok first would read the starting true and lose
    // the failures noted in the loop.
    return run_game_code(build_all, &args, error) && args.ok;
}

} // namespace

// Stands outside the unnamed namespace but must stay in this source file, because build_animations
// has internal linkage and cannot be named from another one. The function's signature, a context
// and an error string in and a bool out, is what the step is run through, so the two have to
// change together.
KIT_STEP(animations, 51, build_animations)
