// startup.cpp - putting the window manager on a display and taking it off.
#include "user/startup.h"

#include "gdi/gdi_internal.h"
#include "user_internal.h"

namespace win16::user {

bool start_display(std::unique_ptr<backend::Backend> display, std::string* error) {
  std::string why = "no display";
  if (display != nullptr) {
    gdi::set_dpi(display->dpi());
    if (gdi::font_available(&why)) {
      reset(std::move(display));
      return true;
    }
  }
  if (error != nullptr) *error = why;
  return false;
}

void stop_display() {
  // The program has ended: its windows go without messages, as a task's do.
  reset(nullptr);
}

}  // namespace win16::user
