// A part of the display: it may use the simulation, which may not use it.
int sim_tick();

void draw_the_score() {}

int display_frame() { return sim_tick(); }
