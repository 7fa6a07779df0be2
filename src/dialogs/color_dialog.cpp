// color_dialog.cpp - COLORDIALOG, the Colors dialog's procedure.
//
// The dialog edits a working copy of both colours (g_clock.textRGB and
// backRGB, one component per row); the radio buttons choose which of them
// the three scroll bars and edits show. The scroll bars get their range and
// first position 100 ms after they first ask for their colours, from a
// one-shot dialog timer named after the bar. Every change draws the
// preview, "TEST 123", in the working colours. Start reading at COLORDIALOG.
#include "shared/clock_state.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/dialogs.h"

#define SCROLL_SETUP_DELAY 100  // milliseconds after a bar's first colour query
#define SCROLL_SETUPS 3         // set-ups that may run in one opening
#define COMPONENT_MAX 255
#define PAGE_STEP 10
#define PREVIEW_X 15  // pixels of the client area
#define PREVIEW_Y 20

static void SplitColor(COLORREF color, int16_t rgb[3]) {
  rgb[0] = (int16_t)(color & 0xFF);
  rgb[1] = (int16_t)((color >> 8) & 0xFF);
  rgb[2] = (int16_t)((color >> 16) & 0xFF);
}

// Low byte of each component; the high byte of the colour is always 0.
static COLORREF ComposeColor(const int16_t rgb[3]) {
  return (COLORREF)(rgb[0] & 0xFF) | (COLORREF)(rgb[1] & 0xFF) << 8 |
         (COLORREF)(rgb[2] & 0xFF) << 16;
}

static int16_t ClampComponent(int16_t n) {
  if (n > COMPONENT_MAX) n = COMPONENT_MAX;
  if (n < 0) n = 0;
  return n;
}

// The component row k (0 red, 1 green, 2 blue) of a bar or edit id, or -1.
static int ComponentOf(int id, int firstId) {
  const int k = id - firstId;
  return k >= 0 && k < 3 ? k : -1;
}

static int16_t* ChosenColor(void) {
  return g_clock.colorTarget == IDC_FRGRD ? g_clock.textRGB : g_clock.backRGB;
}

static void DrawPreview(HWND hDlg) {
  HDC hdc = GetDC(hDlg);
  const COLORREF oldText = SetTextColor(hdc, ComposeColor(g_clock.textRGB));
  const COLORREF oldBack = SetBkColor(hdc, ComposeColor(g_clock.backRGB));
  TextOut(hdc, PREVIEW_X, PREVIEW_Y, "TEST 123", 8);
  SetTextColor(hdc, oldText);
  SetBkColor(hdc, oldBack);
  ReleaseDC(hDlg, hdc);
}

// The edits report EN_CHANGE back into COLORDIALOG while they are written
// here; colorTarget is set first, so those nested calls store the same
// values again, and with the handles still 0 they move no scroll bar.
static void InitColors(HWND hDlg) {
  CheckRadioButton(hDlg, IDC_FRGRD, IDC_BKGRD, IDC_FRGRD);
  g_clock.colorTarget = IDC_FRGRD;
  SplitColor(g_clock.textColor, g_clock.textRGB);
  SplitColor(g_clock.backColor, g_clock.backRGB);
  for (int k = 0; k < 3; ++k) g_clock.hwndScroll[k] = 0;
  for (int k = 0; k < 3; ++k)
    SetDlgItemInt(hDlg, IDC_RED_EDIT + k, (uint16_t)g_clock.textRGB[k], FALSE);
  g_clock.scrollInitCount = 0;
}

// A scroll bar asks for its colours as it paints: its handle is noted, and
// while set-ups remain its timer is (re)started.
static void NoteScrollBar(HWND hDlg, HWND hwndBar) {
  const int id = (int)GetMenu(hwndBar);
  const int k = ComponentOf(id, IDC_RED_BAR);
  if (k < 0) return;
  g_clock.hwndScroll[k] = hwndBar;
  if (g_clock.scrollInitCount < SCROLL_SETUPS) SetTimer(hDlg, id, SCROLL_SETUP_DELAY, NULL);
}

// The bar's timer: range 0..255 and the foreground's component, whichever
// colour is chosen.
static void SetUpScrollBar(HWND hDlg, UINT id) {
  KillTimer(hDlg, id);
  const int k = ComponentOf(id, IDC_RED_BAR);
  if (k < 0) return;
  SetScrollRange(g_clock.hwndScroll[k], SB_CTL, 0, COMPONENT_MAX, FALSE);
  SetScrollPos(g_clock.hwndScroll[k], SB_CTL, g_clock.textRGB[k], TRUE);
  g_clock.scrollInitCount = (int16_t)(g_clock.scrollInitCount + 1);
}

static void ChooseColor(HWND hDlg, int id) {
  CheckRadioButton(hDlg, IDC_FRGRD, IDC_BKGRD, id);
  g_clock.colorTarget = (int16_t)id;
  const int16_t* color = ChosenColor();
  for (int k = 0; k < 3; ++k) {
    if (g_clock.hwndScroll[k] != 0) SetScrollPos(g_clock.hwndScroll[k], SB_CTL, color[k], TRUE);
    SetDlgItemInt(hDlg, IDC_RED_EDIT + k, (uint16_t)color[k], FALSE);
  }
}

// The edit's number, clamped as a signed 16-bit value, into the chosen
// colour; the text stays as typed.
static void TypeComponent(HWND hDlg, int id) {
  BOOL translated;
  const int16_t n = ClampComponent((int16_t)GetDlgItemInt(hDlg, id, &translated, FALSE));
  const int k = id - IDC_RED_EDIT;
  ChosenColor()[k] = n;
  if (g_clock.hwndScroll[k] != 0) SetScrollPos(g_clock.hwndScroll[k], SB_CTL, n, TRUE);
}

static int16_t ScrollStep(WPARAM code, int16_t thumb, int16_t pos) {
  switch (code) {
    case SB_LINEUP: return -1;
    case SB_LINEDOWN: return 1;
    case SB_PAGEUP: return -PAGE_STEP;
    case SB_PAGEDOWN: return PAGE_STEP;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return (int16_t)(thumb - pos);
    default: return 0;
  }
}

static void Scroll(HWND hDlg, WPARAM code, LPARAM lParam) {
  const HWND hwndBar = HIWORD(lParam);
  const int16_t pos = (int16_t)GetScrollPos(hwndBar, SB_CTL);
  const int16_t q = ClampComponent((int16_t)(pos + ScrollStep(code, (int16_t)LOWORD(lParam), pos)));
  SetScrollPos(hwndBar, SB_CTL, q, TRUE);
  const int id = (int)GetMenu(hwndBar);
  const int k = ComponentOf(id, IDC_RED_BAR);
  if (k < 0) return;
  if (g_clock.colorTarget == IDC_FRGRD) g_clock.textRGB[k] = q;
  if (g_clock.colorTarget == IDC_BKGRD) g_clock.backRGB[k] = q;
  SetDlgItemInt(hDlg, id + 3, (uint16_t)q, FALSE);
}

// OK and SAVE: the working colours become the clock's, with a new brush.
static void ApplyColors(BOOL save) {
  ClockState& c = g_clock;
  c.backColor = ComposeColor(c.backRGB);
  c.textColor = ComposeColor(c.textRGB);
  DeleteObject(c.hbrBackground);
  c.hbrBackground = CreateSolidBrush(c.backColor);
  if (save)
    SaveColorSettings(c.backRGB[0], c.backRGB[1], c.backRGB[2], c.textRGB[0], c.textRGB[1],
                      c.textRGB[2]);
}

static BOOL OnColorCommand(HWND hDlg, WPARAM id, WORD notification) {
  switch (id) {
    case IDOK:
    case IDC_SAVE:
      ApplyColors(id == IDC_SAVE);
      EndDialog(hDlg, 1);
      return 1;
    case IDCANCEL: EndDialog(hDlg, 0); return 1;
    case IDC_RED_EDIT:
    case IDC_GREEN_EDIT:
    case IDC_BLUE_EDIT:
      if (notification == EN_CHANGE) TypeComponent(hDlg, id);
      DrawPreview(hDlg);
      return 1;
    case IDC_FRGRD:
    case IDC_BKGRD:
      ChooseColor(hDlg, id);
      DrawPreview(hDlg);
      return 1;
    default: return 0;
  }
}

BOOL COLORDIALOG(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitColors(hDlg);
      return 1;  // the focus goes to the first tab stop, the red edit
    case WM_CTLCOLOR:
      if (HIWORD(lParam) == CTLCOLOR_SCROLLBAR) NoteScrollBar(hDlg, LOWORD(lParam));
      return 0;  // every control keeps the default colours
    case WM_TIMER:
      SetUpScrollBar(hDlg, wParam);
      DrawPreview(hDlg);
      return 1;
    case WM_HSCROLL:
      Scroll(hDlg, wParam, lParam);
      DrawPreview(hDlg);
      return 1;
    case WM_COMMAND: return OnColorCommand(hDlg, wParam, HIWORD(lParam));
    default: return 0;
  }
}
