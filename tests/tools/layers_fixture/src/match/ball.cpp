#include "match/ball.h"
#include "platform/files.h"
#include <cstdint>
#include "host/window.h"
#include <GL/gl.h>
void f() { SDL_Delay(1); }
void g(MatchGlobals& m) { if (m.match_state == MARK) set_match_state(PLAY_ON); } // match_state == 41 in a comment
void h(MatchGlobals& m) { if (m.previous_match_state != 41) set_match_state(49); }
void k(MatchGlobals& m) { m.return_match_state = 49; }
