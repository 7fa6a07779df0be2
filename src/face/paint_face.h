// paint_face.h - the face painter and the readings it takes.
//
// PaintFace draws one pass of the clock's face into whatever device context
// it is given: the date and time line (paint_face.cpp), the resource line and
// the divider lines (resource_line.cpp). The readings (readings.cpp) wrap the
// DOS clock, calendar and expanded-memory calls.
#pragma once

#include "win16.h"

// The one buffer every text of a pass is composed in. The longest date and
// time text needs 33 bytes; the memory text, with two 20-digit numbers and
// its padding, needs 57.
#define LINE_BUFFER_SIZE 64

// One pass over the face. force draws the resource line whatever the second.
void PaintFace(HDC hdc, uint16_t force);

// The resource steps and the divider lines of a pass, composed in line.
void PaintResourceLine(HDC hdc, uint16_t force, char* line);

// The DOS clock and calendar, each byte stored zero-extended.
void ReadDosTime(int16_t* hour, uint16_t* minute, uint16_t* second);
void ReadDosDate(uint16_t* year, uint16_t* month, uint16_t* day, uint16_t* weekday);

// The expanded-memory driver's count of unallocated 16 K pages. Gives the
// driver's status, 0 on success; *freePages is left alone on an error.
BYTE ReadEmsPages(uint16_t* freePages);
