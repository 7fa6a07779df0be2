// entry.cpp - the program's main(): bring the layer up, call WinMain with the
// command-line text, bring the layer down and exit with WinMain's result.
#include <signal.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "help/usage.h"
#include "kernel/module.h"
#include "trace/trace.h"
#include "user/startup.h"
#include "win16.h"

int main(int argc, char** argv) {
  // A display or pipe that goes away must give EPIPE, not kill the clock.
  signal(SIGPIPE, SIG_IGN);
  win16::trace::init_from_environment();
  win16::kernel::set_module(argc > 0 ? argv[0] : nullptr);
  // --help and --version are answered without a display.
  if (std::optional<int> answered = win16::help::answer_info_request(argc, argv, stdout))
    return *answered;

  std::string error;
  if (!win16::user::start_display(&error)) {
    std::fprintf(stderr, "tavrin: cannot open display: %s\n", error.c_str());
    return 1;
  }

  // WinMain may write into its command line, as Windows programs may.
  std::string text = win16::kernel::join_command_line(argc, argv);
  std::vector<char> cmdLine(text.begin(), text.end());
  cmdLine.push_back('\0');

  // Every copy is its own process: there is never a previous instance here.
  int result = WinMain(/*hInstance=*/1, /*hPrevInstance=*/0, cmdLine.data(), SW_SHOWNORMAL);

  win16::user::stop_display();
  return result;
}
