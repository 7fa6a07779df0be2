// program_info.cpp - what the clock says of itself on the command line:
// tavrin --help and tavrin --version (the layer adds where its files are and
// which environment variables it reads).
#include "resource.h"

#ifndef TAVRIN_VERSION
#error "the build gives TAVRIN_VERSION, the project's version"
#endif

// Hands the caller a pointer to one constant record with the program's name, version, one-line
// summary and help text; nothing is computed or allocated, and C linkage keeps the function's name
// unmangled for the linker.
extern "C" const Win16ProgramInfo* win16_program_info(void) {
  // Static, so the record outlives the call. The values are matched to the fields by position, so
  // their order matters. The help text is one string: adjacent literals join, so a comma between
  // two lines would split it, and each line break needs its own \n.
  static const Win16ProgramInfo info = {
      "Tavrin Clock",
      TAVRIN_VERSION,
      "a small desktop clock",
      "A bordered window without caption or menu shows the date and the time, with a\n"
      "colon that blinks every second, and if you like a second line with the Windows\n"
      "mode, the free memory and the free space of one drive.\n"
      "\n"
      "Started without arguments it opens the first clock, which starts again the clones\n"
      "it recorded. The window has no frame controls:\n"
      "  drag with the left button   moves the clock\n"
      "  right-click                 the Setup dialog: time and date format, what is\n"
      "                              shown, the drive, the location; SAVE keeps them;\n"
      "                              CLONE starts another clock, UNCLONE ends a clone,\n"
      "                              HELP opens the help, CLOSE quits\n"
      "  Shift+right-click           the Colors dialog: text and background colours\n"
      "\n"
      "To quit: right-click, then CLOSE (the first clock closes its clones too), or\n"
      "close the window from the window manager where there is one.\n"
      "\n"
      "Each clock keeps its settings in its own section of TAVRIN.INI in the Windows\n"
      "directory ([TAVRIN] for the first, [TAVRIN1] for clone 1, ...). The help file is\n"
      "TAVRIN.HLP; Setup's HELP opens it. See also tavrin(1).",
  };
  // The same address on every call; the caller must not free it.
  return &info;
}
