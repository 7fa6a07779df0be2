// clock_window.h - the instance's start-up and the clock window's procedure.
#pragma once

#include "win16.h"

#define CLOCK_TIMER_ID 100
#define CLOCK_TIMER_PERIOD 1000  // milliseconds

// Exit code of an instance whose clock window could not be made.
#define NO_WINDOW_EXIT_CODE 1

// Registers the "TAVRIN" window class; 1 on success, 0 on failure.
BOOL RegisterClockClass(HINSTANCE hInstance);

// Reads the command line and the settings, makes, sizes and shows the clock
// window, starts its timer and launches the recorded clones.
void InitClockInstance(LPSTR cmdLine);

// The clock window's procedure, the class's window procedure.
LRESULT POPUPWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
