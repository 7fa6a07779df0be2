// clone_launch.cpp - starting a clone unless its window runs already.
#include "app/clone_launch.h"

#include "shared/clock_state.h"

BOOL CloneIsRunning(int16_t n) {
  char title[SECTION_NAME_SIZE];
  MakeSectionName(n, title);
  return FindWindow(CLOCK_CLASS_NAME, title) != 0 ? TRUE : FALSE;
}

UINT LaunchClone(int16_t n) {
  char command[CLONE_COMMAND_SIZE];
  if (CloneIsRunning(n)) return CLONE_ALREADY_RUNNING;
  FormatCloneCommand(n, command);
  return WinExec(command, SW_SHOWNORMAL);
}
