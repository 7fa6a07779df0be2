// clock_state.cpp - the state record, the settings file and the command line.
//
// Every operation works on g_clock. The settings file is read and written one
// key at a time through the private profile calls; yes-no keys and DATE are
// decided by the length of the value read, so that YES, yes and ABC all mean
// on. Products and positions are 16-bit, as the record's fields are. The
// face's width also asks the face painter what its texts need.
#include "shared/clock_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "face/paint_face.h"

ClockState g_clock;

// Reads up to count decimal numbers separated by white space, as "%d %d %d"
// does, and gives how many were read. Numbers too large for a long read as
// its limit rather than anything undefined.
static int ScanNumbers(LPCSTR text, long* values, int count) {
  int read = 0;
  while (read < count && text != nullptr) {
    char* end = nullptr;
    long value = strtol(text, &end, 10);
    if (end == text) break;
    values[read++] = value;
    text = end;
  }
  return read;
}

// A colour value: three numbers, red, green and blue, each taken by its low
// byte. Numbers that are missing count as 0.
static COLORREF ScanColor(LPCSTR text) {
  long rgb[3] = {0, 0, 0};
  ScanNumbers(text, rgb, 3);
  return RGB(rgb[0] & 0xFF, rgb[1] & 0xFF, rgb[2] & 0xFF);
}

void MakeSectionName(int16_t instance, char* section) {
  if (instance == 0)
    strcpy(section, FIRST_SECTION);
  else
    snprintf(section, SECTION_NAME_SIZE, FIRST_SECTION "%d", instance);
}

void ApplyFaceGeometry(void) {
  ClockState& c = g_clock;
  c.faceWidth = (int16_t)(6 * c.charWidth);
  if (c.memoryShown != 0 || c.dateMode != 0) c.faceWidth = (int16_t)(9 * c.charWidth);
  if (c.clockShown != 0 && c.dateMode != 0) c.faceWidth = (int16_t)(15 * c.charWidth);
  c.faceHeight = (int16_t)(c.lineHeight + 3);
  if (c.infoFlags != 0 && (c.dateMode != 0 || c.clockShown != 0))
    c.faceHeight = (int16_t)(2 * c.lineHeight + 5);

  // Widths of the widest character are too few for the texts of today's
  // fonts and figures: the face is at least as wide as they need. Without a
  // window yet the screen's context measures, in the same font.
  HDC hdc = GetDC(c.hwndClock);
  int16_t textWidth = MeasureFaceWidth(hdc);
  ReleaseDC(c.hwndClock, hdc);
  if (c.faceWidth < textWidth) c.faceWidth = textWidth;
}

void ParseCommandLine(LPCSTR cmdLine, int16_t* defaultX, int16_t* defaultY) {
  // What the text does not give keeps the values of an empty command line.
  long numbers[3] = {0, 4, 4};
  if (cmdLine != nullptr && strlen(cmdLine) >= 7) ScanNumbers(cmdLine, numbers, 3);
  g_clock.instanceNumber = (int16_t)numbers[0];
  *defaultX = (int16_t)numbers[1];
  *defaultY = (int16_t)numbers[2];
}

void FormatCloneCommand(int16_t n, char* command) {
  int length = snprintf(command, CLONE_COMMAND_SIZE, CLOCK_CLASS_NAME " %d %d %d", n,
                        (int16_t)(n * g_clock.charWidth), (int16_t)(n * g_clock.lineHeight));
  // With a small font the numbers after the program's name can make fewer
  // than 7 characters, which the new instance would take for no command line
  // at all: it would think itself the first instance and start every clone
  // again. Trailing blanks lengthen the line; the scan ignores them.
  const int shortest = (int)strlen(CLOCK_CLASS_NAME " ") + 7;
  while (length < shortest) command[length++] = ' ';
  command[length] = '\0';
}

void LoadInstanceSettings(LPCSTR section, int16_t defaultX, int16_t defaultY) {
  ClockState& c = g_clock;
  char value[VALUE_TEXT_SIZE];

  c.hourMode = (int16_t)GetPrivateProfileInt(section, "TIME", 24, SETTINGS_FILE);
  c.posX = (int16_t)GetPrivateProfileInt(section, "X", defaultX, SETTINGS_FILE);
  c.posY = (int16_t)GetPrivateProfileInt(section, "Y", defaultY, SETTINGS_FILE);
  c.cloneCount = (int16_t)GetPrivateProfileInt(section, "CLONES", 0, SETTINGS_FILE);

  GetPrivateProfileString(section, "BACKGROUND", "255 255 255", value, sizeof value, SETTINGS_FILE);
  c.backColor = ScanColor(value);
  GetPrivateProfileString(section, "FOREGROUND", "0 0 0", value, sizeof value, SETTINGS_FILE);
  c.textColor = ScanColor(value);

  // One letter at most, made a capital by clearing bit value 32.
  GetPrivateProfileString(section, "DRIVE", "C", c.driveLetter, sizeof c.driveLetter,
                          SETTINGS_FILE);
  c.driveLetter[0] = (char)(c.driveLetter[0] & ~0x20);

  c.clockShown =
      GetPrivateProfileString(section, "CLOCK", "YES", value, sizeof value, SETTINGS_FILE) == 3;

  c.memoryShown = 0;
  c.diskShown = 0;
  c.infoFlags = 0;
  if (GetPrivateProfileString(section, "MEMORY", "NO", value, sizeof value, SETTINGS_FILE) == 3) {
    c.memoryShown = 1;
    c.infoFlags |= INFO_MEMORY;
  }
  if (GetPrivateProfileString(section, "DISK", "NO", value, sizeof value, SETTINGS_FILE) == 3) {
    c.diskShown = 1;
    c.infoFlags |= INFO_DISK;
  }

  switch (GetPrivateProfileString(section, "DATE", "ALPHA", value, sizeof value, SETTINGS_FILE)) {
    case 2: c.dateMode = 0; break;   // NO
    case 5: c.dateMode = 1; break;   // ALPHA
    default: c.dateMode = 2; break;  // NUMBERIC, or anything else
  }

  if (c.infoFlags & INFO_MEMORY)
    c.infoPhase = INFO_MEMORY;
  else if (c.infoFlags & INFO_DISK)
    c.infoPhase = INFO_DISK;
  else
    c.infoPhase = 0;
}

void SaveSetupSettings(void) {
  const ClockState& c = g_clock;
  char section[SECTION_NAME_SIZE];
  char value[VALUE_TEXT_SIZE];
  MakeSectionName(c.instanceNumber, section);

  snprintf(value, sizeof value, "%d", c.posX);
  WritePrivateProfileString(section, "X", value, SETTINGS_FILE);
  snprintf(value, sizeof value, "%d", c.posY);
  WritePrivateProfileString(section, "Y", value, SETTINGS_FILE);
  const char drive[2] = {c.driveLetter[0], '\0'};
  WritePrivateProfileString(section, "DRIVE", drive, SETTINGS_FILE);
  snprintf(value, sizeof value, "%d", c.hourMode);
  WritePrivateProfileString(section, "TIME", value, SETTINGS_FILE);
  const char* date = c.dateMode == 0 ? "NO" : c.dateMode == 1 ? "ALPHA" : "NUMBERIC";
  WritePrivateProfileString(section, "DATE", date, SETTINGS_FILE);
  WritePrivateProfileString(section, "CLOCK", c.clockShown ? "YES" : "NO", SETTINGS_FILE);
  WritePrivateProfileString(section, "MEMORY", c.memoryShown ? "YES" : "NO", SETTINGS_FILE);
  WritePrivateProfileString(section, "DISK", c.diskShown ? "YES" : "NO", SETTINGS_FILE);
}

void SaveColorSettings(int16_t backRed, int16_t backGreen, int16_t backBlue, int16_t textRed,
                       int16_t textGreen, int16_t textBlue) {
  char section[SECTION_NAME_SIZE];
  char value[VALUE_TEXT_SIZE];
  MakeSectionName(g_clock.instanceNumber, section);

  snprintf(value, sizeof value, "%d %d %d", backRed, backGreen, backBlue);
  WritePrivateProfileString(section, "BACKGROUND", value, SETTINGS_FILE);
  snprintf(value, sizeof value, "%d %d %d", textRed, textGreen, textBlue);
  WritePrivateProfileString(section, "FOREGROUND", value, SETTINGS_FILE);
}

void WriteCloneCount(int16_t count) {
  char value[VALUE_TEXT_SIZE];
  snprintf(value, sizeof value, "%d", count);
  WritePrivateProfileString(FIRST_SECTION, "CLONES", value, SETTINGS_FILE);
}
