// clock_state.h - the instance's state record and its settings operations,
// shared by the program's folders: the start-up and window code (src/app),
// which implements the operations in clock_state.cpp, the face painter
// (src/face) and the dialogs. This header includes nothing of theirs.
//
// One running copy of the clock keeps everything it knows in g_clock, a
// zero-filled module-level ClockState: readings, options, colours, window
// place and size, font measures and a few handles. Start reading at the
// record, then at the operations below it.
#pragma once

#include "win16.h"

#define CLOCK_CLASS_NAME "TAVRIN"
#define SETTINGS_FILE "TAVRIN.INI"
#define HELP_FILE "TAVRIN.HLP"
#define FIRST_SECTION "TAVRIN"

#define SECTION_NAME_SIZE 20   // "TAVRIN-32768" and room to spare
#define VALUE_TEXT_SIZE 80     // text keys: at most 79 characters and a NUL
#define CLONE_COMMAND_SIZE 28  // "TAVRIN -32768 -32768 -32768" and a NUL

// Bits of infoFlags and the values of infoPhase.
#define INFO_MEMORY 2
#define INFO_DISK 8

struct ClockState {
  int16_t instanceNumber;  // 0 for the first instance, n for clone n
  HINSTANCE hInstance;
  HWND hwndClock;
  int16_t posX;  // outer top-left corner of the window, border included
  int16_t posY;
  int16_t charWidth;   // tmMaxCharWidth of the window's font
  int16_t lineHeight;  // tmHeight + tmExternalLeading
  int16_t faceWidth;   // outer size of the window
  int16_t faceHeight;
  int16_t hourMode;      // 12: 12-hour time; anything else: 24-hour time
  uint16_t dateMode;     // 0 no date, 1 alphabetic, 2 numeric
  uint16_t clockShown;   // the time is shown
  uint16_t memoryShown;  // 1 exactly when infoFlags has INFO_MEMORY
  uint16_t diskShown;    // 1 exactly when infoFlags has INFO_DISK
  uint16_t infoFlags;    // INFO_MEMORY | INFO_DISK, or 0: no resource line
  uint16_t infoPhase;    // next resource reading: 0 none, INFO_MEMORY, INFO_DISK
  char driveLetter[2];   // the drive whose free space is shown, letter and NUL
  char dialogDrive[2];   // the Setup dialog's working copy of driveLetter
  COLORREF backColor;
  COLORREF textColor;
  HBRUSH hbrBackground;  // solid brush of backColor, lives as long as the instance
  uint16_t forceInfo;    // the next pass draws the resource line whatever the second
  uint16_t helpUsed;     // the help file was opened and must be closed at the end
  int16_t cloneCount;    // CLONES of the instance's own section
  uint16_t emsPresent;   // an expanded-memory driver answered at start-up
  uint16_t year;         // as DOS gives it: the full year
  uint16_t month;        // 1 to 12
  uint16_t day;          // 1 to 31
  uint16_t weekday;      // 0 Sunday to 6 Saturday
  int16_t hour;          // 0 to 23; 1 to 12 after a 12-hour pass
  uint16_t minute;
  uint16_t second;
  // The memory and disk figures of today's machines do not fit 16 and 32
  // bits, so these two are kept in 64 bits and printed in full.
  int64_t freeMemK;
  uint16_t emsFreePages;  // unallocated expanded-memory pages of 16 K
  uint64_t diskFreeK;
  FARPROC dialogThunk;  // the running dialog's procedure instance, else 0
  int16_t figureRight;  // where the last memory or disk text (with its pattern's
                        // blanks) ended, in pixels: a shorter one is padded to it

  // The Colors dialog's working state, set afresh each time it opens.
  int16_t colorTarget;  // 26 foreground, 27 background (the radio buttons' ids)
  int16_t scrollInitCount;
  HWND hwndScroll[3];
  int16_t backRGB[3];
  int16_t textRGB[3];
};

// The instance's state: zero-filled at start, filled by InitClockInstance.
extern ClockState g_clock;

// "TAVRIN" for instance 0, else "TAVRIN%d". section holds SECTION_NAME_SIZE bytes.
void MakeSectionName(int16_t instance, char* section);

// faceWidth and faceHeight from the options and the font measures: 6, 9 or
// 15 character widths, or wider where the layout's texts need it.
void ApplyFaceGeometry(void);

// Sets instanceNumber and gives the default position. A text shorter than
// 7 characters counts as none: instance 0 at 4, 4.
void ParseCommandLine(LPCSTR cmdLine, int16_t* defaultX, int16_t* defaultY);

// "TAVRIN n x y" for clone n. command holds CLONE_COMMAND_SIZE bytes.
void FormatCloneCommand(int16_t n, char* command);

// Fills the options, colours, position and clone count from the section.
void LoadInstanceSettings(LPCSTR section, int16_t defaultX, int16_t defaultY);

// X, Y, DRIVE, TIME, DATE, CLOCK, MEMORY, DISK into the instance's section.
void SaveSetupSettings(void);

// BACKGROUND, then FOREGROUND, into the instance's section.
void SaveColorSettings(int16_t backRed, int16_t backGreen, int16_t backBlue, int16_t textRed,
                       int16_t textGreen, int16_t textBlue);

// CLONES into section "TAVRIN", whichever instance writes it.
void WriteCloneCount(int16_t count);
