// startup.h - bringing the window manager up and down, for main().
#pragma once

#include <string>

namespace win16::user {

// Opens the display (X11, or the in-memory one when WIN16_BACKEND=headless),
// tells gdi its resolution, and makes the message queue. False with the
// reason in *error when there is no display to open.
bool start_display(std::string* error);

// Destroys what is left of this process's windows and closes the display.
void stop_display();

}  // namespace win16::user
