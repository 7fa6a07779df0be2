// paint_face.h - the face painter, the readings it takes and the width its
// texts need.
//
// PaintFace draws one pass of the clock's face into whatever device context
// it is given: the date and time line (paint_face.cpp), the resource line and
// the divider lines (resource_line.cpp). The readings (readings.cpp) wrap the
// DOS clock, calendar and expanded-memory calls. MeasureFaceWidth
// (face_width.cpp) gives the width at which every text of the layout fits.
#pragma once

#include "win16.h"

struct ClockState;

// The one buffer every text of a pass is composed in. The longest date and
// time text needs 33 bytes; the memory text, with two 20-digit numbers and
// its padding, needs 57.
#define LINE_BUFFER_SIZE 64

// One pass over the face. force draws the resource line whatever the second.
void PaintFace(HDC hdc, uint16_t force);

// The resource steps and the divider lines of a pass, composed in line.
void PaintResourceLine(HDC hdc, uint16_t force, char* line);

// The narrowest outer width, border included, at which every text the
// current layout of g_clock can show fits the face, measured in hdc's font:
// the widest date and time of the first line, the memory text with the
// machine's total memory in both figures, the disk text with the drive's size.
int16_t MeasureFaceWidth(HDC hdc);

// ---- the texts, for the painter and for measuring

// Append to the text of length `length` in line, up to LINE_BUFFER_SIZE - 1
// characters, keeping it terminated; give the new length. A number takes at
// least `width` characters, padded on the left with `pad` (' ' or '0', the
// zeros after a minus sign), as printf's "%*d" and "%0*d" do.
int AppendText(char* line, int length, const char* text);
int AppendNumber(char* line, int length, long long value, int width, char pad);
int AppendUnsigned(char* line, int length, unsigned long long value);

// The first line's counted characters for the options and readings in *c,
// composed in line; gives the count, 0 when neither date nor time is shown.
// In 12-hour mode the shown hour is left in c->hour.
int ComposeFirstLine(ClockState* c, char* line);

// A memory turn's text for the mode read: firstK, then secondK where the
// mode shows two figures (standard and enhanced mode; real mode with an
// expanded-memory driver, where EMS_ERROR stands for the driver's error).
#define EMS_ERROR (-1)
int FormatMemoryText(char* line, DWORD mode, uint16_t emsPresent, int64_t firstK, int64_t secondK);

// A disk turn's figure: the K given, or "none" for a drive DOS does not know.
int FormatDiskText(char* line, BOOL valid, uint64_t kilobytes);

// The DOS drive number of a letter: A to Z, in either case, give 1 to 26;
// anything else gives 0, the current drive.
BYTE DriveNumber(char letter);

// The drive's free and total space in K; FALSE for a drive DOS does not know.
BOOL ReadDiskSpace(BYTE drive, uint64_t* freeK, uint64_t* totalK);

// The DOS clock and calendar, each byte stored zero-extended.
void ReadDosTime(int16_t* hour, uint16_t* minute, uint16_t* second);
void ReadDosDate(uint16_t* year, uint16_t* month, uint16_t* day, uint16_t* weekday);

// The expanded-memory driver's count of unallocated 16 K pages. Gives the
// driver's status, 0 on success; *freePages is left alone on an error.
BYTE ReadEmsPages(uint16_t* freePages);
