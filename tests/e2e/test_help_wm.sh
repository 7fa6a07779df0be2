#!/usr/bin/env bash
# test_help.sh under a window manager (openbox), which decides who has the
# focus and is asked for it.
HELP_WM=openbox exec bash "$(dirname "$0")/test_help.sh"
