// The software display's twins of the figure and its animations. The
// software path draws each bone as pictures laid along the bone's +y axis,
// so its player model ("sw display\swtest.pgf") carries each joint in a frame
// turned so that +y runs down the limb (the thighs, shins and arms) or
// forward along the foot; its animations ("3d display\safs\*.saf") are the
// hardware ones re-expressed in those frames, so that every joint lands
// where the hardware figure puts it. (The skeleton's hand joints add a
// lead along the forearm and a fixed offset in the hand's frame: the lead
// is the hardware one, the offset turns with the hand, about 12 model units
// from where the hardware hand holds it.)
#pragma once

#include "lib/paf_writer.h"
#include "lib/tca_writer.h"

// The software twin of an animation of the 16-joint skeleton.
PafFileData software_paf(const PafFileData& paf);
// The software twin of a figure of 16 meshes, one a joint in joint order:
// pivots and vertices in the software frames.
TcaFileData software_figure(const TcaFileData& figure);
