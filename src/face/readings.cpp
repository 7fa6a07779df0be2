// readings.cpp - the DOS clock, the DOS calendar and the expanded-memory
// driver, as the painter and start-up read them.
#include "face/paint_face.h"

void ReadDosTime(int16_t* hour, uint16_t* minute, uint16_t* second) {
  BYTE h = 0, m = 0, s = 0, hundredths = 0;
  DosGetTime(&h, &m, &s, &hundredths);
  *hour = h;
  *minute = m;
  *second = s;
}

void ReadDosDate(uint16_t* year, uint16_t* month, uint16_t* day, uint16_t* weekday) {
  WORD y = 0;
  BYTE m = 0, d = 0, w = 0;
  DosGetDate(&y, &m, &d, &w);
  *year = y;
  *month = m;
  *day = d;
  *weekday = w;
}

BYTE ReadEmsPages(uint16_t* freePages) {
  WORD unallocated = 0, total = 0;
  BYTE status = EmsGetPageCounts(&unallocated, &total);
  if (status == 0) *freePages = unallocated;
  return status;
}
