// A part of the simulation that reaches the display through a declaration of
// its own: it includes nothing, so only the link check sees it.
void draw_the_score(); // the display's

int sim_tick()
{
    draw_the_score();
    return 1;
}
