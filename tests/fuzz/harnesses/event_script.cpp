// The event script of headless runs: read line by line into timed events.
#include "fuzz/harness.h"

#include "host/events.h"

#include <string>

FUZZ_HARNESS(event_script)
{
    // The game gives the screens' names before it reads a script.
    static const bool named = (host_set_screen_names({"controller_setup", "match", "message box"}), true);
    (void)named;
    const std::string path = fuzz_user_file("events.txt", data, size);
    std::string error;
    host_load_event_script(path, &error);
}
