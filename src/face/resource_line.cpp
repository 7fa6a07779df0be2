// resource_line.cpp - the face's second line and its divider lines.
//
// On every fourth second (or when forced) the second line shows the Windows
// mode and, by turns on infoPhase, the free memory or the free space of one
// drive. The dividers are drawn on every pass, with the default pen.
//
// The figures are counted in K from 64-bit byte counts and printed in full:
// 16 and 32 bits wrap on today's machines. A drive DOS does not know and an
// expanded-memory driver that reports an error show "none" instead of a figure.
#include "face/paint_face.h"
#include "shared/clock_state.h"

// Draws a memory or disk text at 2 * charWidth. A pattern's trailing blanks
// do not always reach as far as the longer text drawn there before (blanks
// are narrower than digits, and today's figures are long), which would leave
// stale digits at the end of the line: so, where the new text would end short
// of where the last one's own text ended, more blanks go on it until it covers
// that, opaque like the pattern's own blanks.
static void DrawFigureText(HDC hdc, int y, char* line, int length) {
  const int x = 2 * g_clock.charWidth;
  const int textRight = x + LOWORD(GetTextExtent(hdc, line, length));
  // Each blank adds its own advance: the count is worked out, not tried.
  const int blank = LOWORD(GetTextExtent(hdc, " ", 1));
  const int missing = g_clock.figureRight - textRight;
  if (missing > 0) {
    int blanks = LINE_BUFFER_SIZE - 1 - length;
    if (blank > 0 && (missing + blank - 1) / blank < blanks) blanks = (missing + blank - 1) / blank;
    while (blanks-- > 0) line[length++] = ' ';
    line[length] = 0;
  }
  TextOut(hdc, x, y, line, length);
  g_clock.figureRight = (int16_t)textRight;  // beyond it there are only blanks now
}

static const char* ModeText(DWORD mode) {
  switch (mode) {
    case WF_STANDARD: return " s ";
    case WF_ENHANCED: return " e ";
    default: return " r ";
  }
}

int FormatMemoryText(char* line, DWORD mode, uint16_t emsPresent, int64_t firstK, int64_t secondK) {
  int n = AppendNumber(line, 0, firstK, 0, ' ');
  if (mode == WF_STANDARD || mode == WF_ENHANCED) {
    n = AppendText(line, n, "k/");
    n = AppendNumber(line, n, secondK, 0, ' ');
    return AppendText(line, n, "k             ");
  }
  if (emsPresent == 0) return AppendText(line, n, "k                  ");
  if (secondK == EMS_ERROR) return AppendText(line, n, "k/none      ");
  n = AppendText(line, n, "k/");
  n = AppendNumber(line, n, secondK, 0, ' ');
  return AppendText(line, n, "k      ");
}

int FormatDiskText(char* line, BOOL valid, uint64_t kilobytes) {
  if (!valid) return AppendText(line, 0, "none            ");
  return AppendText(line, AppendUnsigned(line, 0, kilobytes), "K            ");
}

BYTE DriveNumber(char letter) {
  BYTE drive = (BYTE)((letter & 0x5F) - 64);
  return drive > 26 ? 0 : drive;
}

BOOL ReadDiskSpace(BYTE drive, uint64_t* freeK, uint64_t* totalK) {
  DOSDISKFREE info = {};
  if (!DosGetDiskFree(drive, &info) || info.sectorsPerCluster == 0xFFFF) return FALSE;
  const uint64_t cluster = (uint64_t)info.bytesPerSector * info.sectorsPerCluster;
  *freeK = cluster * info.freeClusters / 1024;
  *totalK = cluster * info.totalClusters / 1024;
  return TRUE;
}

// The memory text of a memory turn, for the mode read in the same pass.
static int FormatMemory(char* line, DWORD mode) {
  ClockState& c = g_clock;
  if (mode == WF_STANDARD || mode == WF_ENHANCED) {
    c.freeMemK = (int64_t)(GlobalCompact(0) >> 10);
    return FormatMemoryText(line, mode, c.emsPresent, c.freeMemK, (int64_t)(GetFreeSpace(0) >> 10));
  }
  c.freeMemK = (int64_t)(GetFreeSpace(GMEM_NOT_BANKED) >> 10);
  int64_t emsK = EMS_ERROR;
  // Up to 65535 pages of 16 K: more than 16 bits hold.
  if (c.emsPresent != 0 && ReadEmsPages(&c.emsFreePages) == 0) emsK = (int64_t)c.emsFreePages * 16;
  return FormatMemoryText(line, mode, c.emsPresent, c.freeMemK, emsK);
}

// The drive text and the disk text of a disk turn.
static void DrawDisk(HDC hdc, int y, char* line) {
  ClockState& c = g_clock;
  c.driveLetter[0] = (char)(c.driveLetter[0] & 0x5F);
  uint64_t totalK = 0;
  BOOL valid = ReadDiskSpace(DriveNumber(c.driveLetter[0]), &c.diskFreeK, &totalK);

  int length = AppendText(line, AppendText(line, 0, " "), c.driveLetter);
  TextOut(hdc, 0, y, line, length);
  DrawFigureText(hdc, y, line, FormatDiskText(line, valid, c.diskFreeK));
}

static void DrawDividers(HDC hdc, bool firstLine) {
  const ClockState& c = g_clock;
  if (c.infoFlags == 0) return;
  const int half = c.faceHeight / 2;
  const int x = c.charWidth + 4;
  if (firstLine) {
    MoveTo(hdc, 0, half - 1);
    LineTo(hdc, c.faceWidth, half - 1);
    MoveTo(hdc, x, half - 1);
    LineTo(hdc, x, c.faceHeight);
  } else {
    MoveTo(hdc, x, 0);
    LineTo(hdc, x, c.faceHeight);
  }
}

void PaintResourceLine(HDC hdc, uint16_t force, char* line) {
  ClockState& c = g_clock;
  const bool firstLine = c.dateMode != 0 || c.clockShown != 0;
  const int y = (c.infoFlags != 0 && firstLine) ? c.faceHeight / 2 : 0;

  if (force != 0 || (c.second & 3) == 3) {
    DWORD mode = 0;
    if (c.infoFlags & INFO_MEMORY) {
      mode = GetWinFlags() & 0x30;
      TextOut(hdc, 0, y, ModeText(mode), 3);
    }
    if (c.infoPhase == INFO_MEMORY) {
      int length = FormatMemory(line, mode);
      DrawFigureText(hdc, y, line, length);
      if (c.infoFlags & INFO_DISK) c.infoPhase = INFO_DISK;
    } else if (c.infoPhase == INFO_DISK) {
      DrawDisk(hdc, y, line);
      if (c.infoFlags & INFO_MEMORY) c.infoPhase = INFO_MEMORY;
    }
  }

  DrawDividers(hdc, firstLine);
}
