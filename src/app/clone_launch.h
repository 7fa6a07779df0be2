// clone_launch.h - starting a clone, but never one whose window runs already.
//
// A clone's own section may hold CLONES too, so clones start clones; each
// instance starts only those not running (its own number included), which
// keeps the number of processes bounded whatever the settings file says.
// Start-up launches its recorded clones through LaunchClone, and so may the
// Setup dialog's CLONE.
#pragma once

#include "win16.h"

// What LaunchClone gives when clone n's window runs already and nothing was
// started: above 31, so that it never reads as a failed launch.
#define CLONE_ALREADY_RUNNING 0xFFFF

// TRUE when a clock window with clone n's title runs, in this process (the
// instance itself) or in another.
BOOL CloneIsRunning(int16_t n);

// Runs clone n's command line (FormatCloneCommand) with WinExec unless the
// clone runs already: WinExec's result, or CLONE_ALREADY_RUNNING.
UINT LaunchClone(int16_t n);
