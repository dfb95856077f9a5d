/*
 * Small match functions that compare, set and switch on the match state, by enum name and by bare
 * number, beside a direct SDL call and host and GL includes.
 */
#include "match/ball.h"
#include "platform/files.h"
#include <cstdint>
#include "host/window.h"
#include <GL/gl.h>
void f() { SDL_Delay(1); }
void g(MatchGlobals& m) { if (m.match_state == MARK) set_match_state(PLAY_ON); } // match_state == 41 in a comment
void h(MatchGlobals& m) { if (m.previous_match_state != 41) set_match_state(49); }
void k(MatchGlobals& m) { m.return_match_state = 49; }
// The PLAY_ON case makes this a switch on a state, though n is a plain int.
void s(int n) { switch (n) { case PLAY_ON: break; case 5: break; } }
void t(MatchGlobals& m) { switch (m.match_state) { case 1: break; default: break; } }
void u(int kind) { switch (kind) { case 5: break; case 6: break; } }
// Case 5 belongs to the inner switch on m.kind, not to the state switch around it.
void v(MatchGlobals& m) { switch (m.match_state) { case MARK: switch (m.kind) { case 5: break; } break; } }
int w(int state)
{
    switch (state) {
    case FREE_KICK:
        return 0;
    case 49: // case 41 in a comment
        return 1;
    }
    return 2;
}
