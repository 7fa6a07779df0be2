// main.cpp - the program's main(): open the display, bring the layer up on
// it, call WinMain with the command-line text, bring the layer down and exit
// with WinMain's result. A start-up failure ends the program with one line
// on standard error and status 1.
#include <signal.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "help/usage.h"
#include "kernel/module.h"
#include "trace/trace.h"
#include "user/startup.h"
#include "win16.h"

namespace {

int fail(const std::string& why) {
  std::fprintf(stderr, "tavrin: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A display or pipe that goes away must give EPIPE, not kill the clock.
  signal(SIGPIPE, SIG_IGN);
  win16::trace::init_from_environment();
  win16::kernel::set_module(argc > 0 ? argv[0] : nullptr);
  // --help and --version are answered without a display.
  if (std::optional<int> answered = win16::help::answer_info_request(argc, argv, stdout))
    return *answered;

  std::string error;
  std::unique_ptr<win16::backend::Backend> display = win16::backend::make_x11_backend(&error);
  if (display == nullptr) return fail(error.empty() ? "cannot open the display" : error);
  if (!win16::user::start_display(std::move(display), &error)) return fail(error);

  // WinMain may write into its command line, as Windows programs may.
  std::string text = win16::kernel::join_command_line(argc, argv);
  std::vector<char> cmdLine(text.begin(), text.end());
  cmdLine.push_back('\0');

  // Every copy is its own process: there is never a previous instance here.
  int result = WinMain(/*hInstance=*/1, /*hPrevInstance=*/0, cmdLine.data(), SW_SHOWNORMAL);

  win16::user::stop_display();
  return result;
}
