// paint_face.cpp - one pass of the face, and its first line: the date and time.
//
// A pass sets the colours, reads the clock, composes the date part and the
// time part into one buffer, each with its own count, and draws the counted
// characters centred at the top of the first line's rectangle. Only the
// counted characters are drawn; the patterns' trailing blanks make each text
// as long as its count, so an opaque pass covers the one before.
#include "face/paint_face.h"

#include <cstring>

#include "shared/clock_state.h"

// Five characters each. A value outside the calendar's range shows blanks.
static const char* const kWeekdayNames[8] = {" Sun ", " Mon ", " Tue ", " Wed ",
                                             " Thr ", " Fri ", " Sat ", "     "};
static const char* const kMonthNames[13] = {"     ", " Jan ", " Feb ", " Mar ", " Apr ",
                                            " May ", " June", " July", " Aug ", " Sept",
                                            " Oct ", " Nov ", " Dec "};

// The date part from position 0; gives the date count, 15 or 19.
static int ComposeDate(const ClockState& c, char* line) {
  memcpy(line, kWeekdayNames[c.weekday < 7 ? c.weekday : 7], 5);
  if (c.dateMode == 1) {
    memcpy(line + 5, kMonthNames[c.month <= 12 ? c.month : 0], 5);
    int n = AppendText(line, 10, " ");
    n = AppendNumber(line, n, c.day, 0, ' ');
    n = AppendText(line, n, ",");
    n = AppendNumber(line, n, c.year, 4, ' ');
    AppendText(line, n, "     ");
    return 19;
  }
  // The year's last two digits: the year less 1900 would print three digits
  // from 2000 on.
  int n = AppendNumber(line, 5, c.month, 2, ' ');
  n = AppendText(line, n, "/");
  n = AppendNumber(line, n, c.day, 0, ' ');
  n = AppendText(line, n, "/");
  n = AppendNumber(line, n, c.year % 100, 2, '0');
  AppendText(line, n, "               ");
  return 15;
}

// The time part from position at; gives the time count, 10. In 12-hour mode
// the shown hour is left in hour until the next reading.
static int ComposeTime(ClockState& c, char* line, int at) {
  const char separator[2] = {(c.second & 1) ? ':' : ' ', 0};
  const char* suffix = "       ";
  int n = AppendText(line, at, " ");
  if (c.hourMode == 12) {
    if (c.hour >= 12) {
      if (c.hour > 12) c.hour = (int16_t)(c.hour - 12);
      suffix = "pm    ";
    } else {
      if (c.hour < 1) c.hour = (int16_t)(c.hour + 12);
      suffix = "am    ";
    }
    n = AppendNumber(line, n, c.hour, 2, ' ');
  } else {
    n = AppendNumber(line, n, c.hour, 2, '0');
  }
  n = AppendText(line, n, separator);
  n = AppendNumber(line, n, c.minute, 2, '0');
  AppendText(line, n, suffix);
  return 10;
}

int ComposeFirstLine(ClockState* c, char* line) {
  int dateCount = 0;
  int timeCount = 0;
  if (c->dateMode != 0) dateCount = ComposeDate(*c, line);
  if (c->clockShown != 0) timeCount = ComposeTime(*c, line, dateCount);
  return dateCount + timeCount;
}

void PaintFace(HDC hdc, uint16_t force) {
  ClockState& c = g_clock;
  char line[LINE_BUFFER_SIZE];

  COLORREF oldBack = SetBkColor(hdc, c.backColor);
  COLORREF oldText = SetTextColor(hdc, c.textColor);

  ReadDosTime(&c.hour, &c.minute, &c.second);
  if (c.dateMode != 0) ReadDosDate(&c.year, &c.month, &c.day, &c.weekday);
  const int count = ComposeFirstLine(&c, line);
  if (c.dateMode != 0 || c.clockShown != 0) {
    RECT rect = {0, 0, c.faceWidth, c.lineHeight + 2};
    DrawText(hdc, line, count, &rect, DT_CENTER | DT_VCENTER);
  }

  PaintResourceLine(hdc, force, line);

  SetBkColor(hdc, oldBack);
  SetTextColor(hdc, oldText);
}
