// startup.h - bringing the window manager up on a display and down again,
// for the program's entry (entry/) and for tests that start it as the
// program does.
#pragma once

#include <memory>
#include <string>

#include "backend/backend.h"

namespace win16::user {

// Takes the display the caller opened, tells gdi its resolution, and makes
// the message queue. False with the reason in *error (one line) when the
// layer cannot run on it: no display given, or no usable font.
bool start_display(std::unique_ptr<backend::Backend> display, std::string* error);

// Destroys what is left of this process's windows and closes the display.
void stop_display();

}  // namespace win16::user
