// bench_display.h - the display a benchmark runs on: the in-memory one when
// WIN16_BACKEND=headless, else the real one from $DISPLAY.
#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "backend/backend.h"
#include "user/startup.h"

inline bool StartBenchDisplay(std::string* error) {
  const char* which = std::getenv("WIN16_BACKEND");
  std::unique_ptr<win16::backend::Backend> display =
      (which != nullptr && std::strcmp(which, "headless") == 0)
          ? win16::backend::make_headless_backend()
          : win16::backend::make_x11_backend(error);
  return win16::user::start_display(std::move(display), error);
}
