#!/usr/bin/env bash
# test_dialog_focus.sh under a window manager (openbox), which decides who
# has the focus and is asked for it.
DIALOG_WM=openbox exec bash "$(dirname "$0")/test_dialog_focus.sh"
