// The match frame on the 8-bit software display: the warm-up before the
// first frame, the frame itself (ground, pitch, men and ball, markers,
// overlays and the radar) drawn into the screen's back surface, and the
// small helpers it uses.
#pragma once

#include <cstdint>

struct PlayerSlot;
struct Surface;

// Zeroes every row of the surface (width bytes a row); a surface that will
// not lock or unlock ends the program (fatal errors 222 and 221).
void clear_frame_surface(Surface* surface);

// The frame surface: the back surface the software display flips.
Surface* sw_frame_surface();
// The warm-up before the first frame: 32 frames turning round the centre,
// then the match view, faded out before and in after.
void software_prerender();
// One software frame (the frame loop's draw when there is no 3D hardware).
void draw_software_frame();

// The men and umpires posed from their animations and queued with their kit,
// the ball placed when nobody's pose carries it, then all drawn.
void draw_sw_men_and_ball();
// A man's bones in renderer units: his display pose posed on the software
// player model, one bone a joint (the ball's at the ball-in-hand level only;
// bones not posed are left zero).
struct sw_bone_record;
void pose_sw_bones(const PlayerSlot& man, int32_t level, sw_bone_record bones[16]);
void draw_sw_shadows(uint8_t* screen);
void draw_sw_ground_markers(uint8_t* screen);
// Each human team's throw-in ring round its zone, as the 3D path's pieces
// go round it.
void draw_sw_throw_in_rings(uint8_t* screen);
// The ball holder's arrows in a 64 x 64 texture: the picture of each
// direction of the handball list once, then the kick list's laid over them,
// the directions turned by `turn` eighths. The kick list's goal entry is
// left out, to be drawn as an arrow of its own: its direction is returned,
// -1 without one.
int32_t lay_view_arrows(uint8_t* texture, int32_t turn);
// Under the holder a player steers, in views 3 and 8: the arrows, and the
// shot at goal drawn apart from them.
void draw_sw_view_markers(uint8_t* screen);
void draw_sw_radar();
void draw_sw_kick_flash(float level);
// The ground display flag that Ctrl+L turns (the pitch lines on or off).
extern int32_t sw_ground_display_flag;
