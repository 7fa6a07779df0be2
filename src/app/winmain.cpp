// winmain.cpp - the life of an instance: entry, class registration, set-up
// and the message loop. The window's procedure is in clock_window.cpp.
#include <cstring>

#include "app/clock_window.h"
#include "app/clone_launch.h"
#include "face/paint_face.h"
#include "shared/clock_state.h"

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine,
                   int /*nCmdShow: the window is always shown normally*/) {
  MSG msg;
  if (hPrevInstance == 0 && !RegisterClockClass(hInstance)) return 0;
  g_clock.hInstance = hInstance;
  InitClockInstance(lpCmdLine);
  while (GetMessage(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return (int16_t)msg.wParam;
}

BOOL RegisterClockClass(HINSTANCE hInstance) {
  WNDCLASS* pWndClass = (WNDCLASS*)LocalAlloc(LMEM_ZEROINIT, sizeof(WNDCLASS));
  if (pWndClass == nullptr) return FALSE;
  pWndClass->style = CS_VREDRAW | CS_HREDRAW;
  pWndClass->lpfnWndProc = POPUPWNDPROC;
  pWndClass->cbClsExtra = 0;
  pWndClass->cbWndExtra = 0;
  pWndClass->hInstance = hInstance;
  pWndClass->hIcon = LoadIcon(hInstance, CLOCK_CLASS_NAME);
  pWndClass->hCursor = LoadCursor(0, IDC_ARROW);
  pWndClass->hbrBackground = 0;  // the window fills its own background
  pWndClass->lpszMenuName = nullptr;
  pWndClass->lpszClassName = CLOCK_CLASS_NAME;
  BOOL registered = RegisterClass(pWndClass);
  // The record is freed on either path; a failed registration ends the
  // program at once anyway.
  LocalFree(pWndClass);
  return registered ? TRUE : FALSE;
}

// Clones 1 to cloneCount, in order, but none whose window runs already (this
// instance's own among them): clones whose sections hold CLONES then start
// no chain of copies. The results are not examined. (n is wider than 16 bits
// so that a count of 32767 ends the loop instead of wrapping it.)
static void LaunchClones(void) {
  for (int n = 1; n <= g_clock.cloneCount; n++) LaunchClone((int16_t)n);
}

void InitClockInstance(LPSTR cmdLine) {
  ClockState& c = g_clock;
  int16_t defaultX = 0, defaultY = 0;
  char section[SECTION_NAME_SIZE];

  ParseCommandLine(cmdLine, &defaultX, &defaultY);
  MakeSectionName(c.instanceNumber, section);
  ReadDosTime(&c.hour, &c.minute, &c.second);
  ReadDosDate(&c.year, &c.month, &c.day, &c.weekday);
  c.forceInfo = 1;
  c.helpUsed = 0;

  // An expanded-memory driver answers to its device name. Nothing uses the
  // handle, so it is closed at once.
  int hEms = DosOpen("EMMXXXX0", 0);
  c.emsPresent = hEms >= 0 ? 1 : 0;
  if (hEms >= 0) DosClose(hEms);

  LoadInstanceSettings(section, defaultX, defaultY);
  c.hbrBackground = CreateSolidBrush(c.backColor);

  c.hwndClock = CreateWindow(CLOCK_CLASS_NAME, section, WS_POPUP | WS_BORDER, c.posX, c.posY, 95,
                             32, 0, 0, c.hInstance, nullptr);
  if (c.hwndClock == 0) {
    // Without a window no WM_DESTROY would ever end the instance: end it now.
    DeleteObject(c.hbrBackground);
    c.hbrBackground = 0;
    PostQuitMessage(NO_WINDOW_EXIT_CODE);
    return;
  }

  // The measures of the device context's default font, which the painter
  // draws with as well.
  TEXTMETRIC tm;
  memset(&tm, 0, sizeof tm);
  HDC hdc = GetDC(c.hwndClock);
  GetTextMetrics(hdc, &tm);
  ReleaseDC(c.hwndClock, hdc);
  c.lineHeight = (int16_t)(tm.tmHeight + tm.tmExternalLeading);
  c.charWidth = (int16_t)tm.tmMaxCharWidth;

  ApplyFaceGeometry();
  ShowWindow(c.hwndClock, SW_SHOWNORMAL);
  MoveWindow(c.hwndClock, c.posX, c.posY, c.faceWidth, c.faceHeight, FALSE);
  UpdateWindow(c.hwndClock);
  SetTimer(c.hwndClock, CLOCK_TIMER_ID, CLOCK_TIMER_PERIOD, nullptr);

  if (c.cloneCount != 0) LaunchClones();
}
