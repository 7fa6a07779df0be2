// face_width.cpp - how wide the face must be so that no text runs under its
// border: the widest text each line of the current layout can show,
// measured in the face's own font, and the margin its drawing position needs.
//
// Start at MeasureFaceWidth. The first line is composed by the painter's own
// code from trial readings; the second line's texts by its own formats, with
// the largest figures the machine can give.
#include <algorithm>

#include "face/paint_face.h"
#include "shared/clock_state.h"

// The readings that make up the first line. Each one fills characters of its
// own, and a text's width is the sum of its characters' advances, so taking
// each reading's widest value in turn gives the widest line of all.
enum TrialField {
  FIELD_YEAR,
  FIELD_MONTH,
  FIELD_DAY,
  FIELD_WEEKDAY,
  FIELD_HOUR,
  FIELD_MINUTE,
  FIELD_SECOND
};

static void SetTrialField(ClockState* c, int field, int value) {
  switch (field) {
    case FIELD_YEAR: c->year = (uint16_t)value; break;
    case FIELD_MONTH: c->month = (uint16_t)value; break;
    case FIELD_DAY: c->day = (uint16_t)value; break;
    case FIELD_WEEKDAY: c->weekday = (uint16_t)value; break;
    case FIELD_HOUR: c->hour = (int16_t)value; break;
    case FIELD_MINUTE: c->minute = (uint16_t)value; break;
    case FIELD_SECOND: c->second = (uint16_t)value; break;
  }
}

// The width of the first line for the readings in trial. It is composed in a
// copy, as 12-hour time changes the hour it shows.
static int FirstLineExtent(HDC hdc, const ClockState& trial) {
  ClockState c = trial;
  char line[LINE_BUFFER_SIZE];
  int count = ComposeFirstLine(&c, line);
  return LOWORD(GetTextExtent(hdc, line, count));
}

// The widest first line of any day of this year and the next (so that the
// new year needs no other width) and any time of the day.
static int WidestFirstLine(HDC hdc) {
  ClockState trial = g_clock;
  uint16_t year = 0, month = 0, day = 0, weekday = 0;
  ReadDosDate(&year, &month, &day, &weekday);
  const struct {
    int field, first, last;
  } ranges[] = {
      {FIELD_YEAR, year, year + 1}, {FIELD_MONTH, 1, 12}, {FIELD_DAY, 1, 31},
      {FIELD_WEEKDAY, 0, 6},        {FIELD_HOUR, 0, 23},  {FIELD_MINUTE, 0, 59},
      {FIELD_SECOND, 0, 1},  // an odd second shows the colon, an even one a blank
  };
  for (const auto& r : ranges) SetTrialField(&trial, r.field, r.first);
  int widest = FirstLineExtent(hdc, trial);
  for (const auto& r : ranges) {
    int best = r.first;
    for (int value = r.first + 1; value <= r.last; value++) {
      SetTrialField(&trial, r.field, value);
      int width = FirstLineExtent(hdc, trial);
      if (width > widest) {
        widest = width;
        best = value;
      }
    }
    SetTrialField(&trial, r.field, best);
  }
  return widest;
}

// The width of a figure text up to its first trailing blank: the blank keeps
// the figure off the border, as the first line's own blanks do; the
// pattern's other blanks only cover an older text and may be cut.
static int FigureExtent(HDC hdc, const char* line, int length) {
  int end = length;
  while (end > 0 && line[end - 1] == ' ') end--;
  if (end < length) end++;
  return LOWORD(GetTextExtent(hdc, line, end));
}

// The memory text with the largest figures of each kind: the machine's
// memory for the largest free block and the memory not banked, with the
// swap space for the total free memory, the driver's pages for expanded memory.
static int WidestMemoryText(HDC hdc) {
  char line[LINE_BUFFER_SIZE];
  const DWORD mode = GetWinFlags() & 0x30;
  MEMORYSTATUS status = {};
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  const int64_t memoryK = (int64_t)(status.dwTotalPhys >> 10);
  int64_t secondK = (int64_t)(status.dwTotalPageFile >> 10);
  if (mode != WF_STANDARD && mode != WF_ENHANCED) {
    WORD unallocated = 0, total = 0;
    secondK = EMS_ERROR;
    if (g_clock.emsPresent != 0 && EmsGetPageCounts(&unallocated, &total) == 0)
      secondK = (int64_t)std::max(total, unallocated) * 16;
  }
  int length = FormatMemoryText(line, mode, g_clock.emsPresent, memoryK, secondK);
  return FigureExtent(hdc, line, length);
}

// The disk text with the drive's whole size as its free space.
static int WidestDiskText(HDC hdc) {
  char line[LINE_BUFFER_SIZE];
  uint64_t freeK = 0, totalK = 0;
  BOOL valid = ReadDiskSpace(DriveNumber(g_clock.driveLetter[0]), &freeK, &totalK);
  int length = FormatDiskText(line, valid, totalK);
  return FigureExtent(hdc, line, length);
}

int16_t MeasureFaceWidth(HDC hdc) {
  const ClockState& c = g_clock;
  // The one-pixel border on either side is part of the face's width but not
  // of its client area, where the texts are drawn.
  const int border = 2;
  int width = 0;
  if (c.dateMode != 0 || c.clockShown != 0) {
    // The line is centred in a rectangle as wide as the whole face but laid
    // from the client area's left edge, and the halving rounds down: the
    // line ends inside the client area once the face is a pixel wider still.
    width = WidestFirstLine(hdc) + border + 1;
  }
  const int figureX = 2 * c.charWidth;
  if (c.infoFlags & INFO_MEMORY) width = std::max(width, figureX + WidestMemoryText(hdc) + border);
  if (c.infoFlags & INFO_DISK) width = std::max(width, figureX + WidestDiskText(hdc) + border);
  return (int16_t)std::min(width, 0x7FFF);
}
