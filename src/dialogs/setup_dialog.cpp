// setup_dialog.cpp - TAVRINDIALOG, the Setup dialog's procedure.
//
// The dialog copies g_clock into its controls when it opens and back only on
// OK and SAVE; the drive scroll bar steps a working letter (dialogDrive).
// CLONE, UNCLONE, CLOSE and HELP manage the instances and the help file.
// Start reading at TAVRINDIALOG at the bottom.
#include <cstdio>

#include "shared/clock_state.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/dialogs.h"

#define ERROR_TEXT_SIZE 30  // "Cloning Error = 65535" and room to spare

static void ShowClockState(HWND hDlg) {
  const ClockState& c = g_clock;
  EnableWindow(GetDlgItem(hDlg, IDC_CLONE), c.instanceNumber == 0);
  EnableWindow(GetDlgItem(hDlg, IDC_UNCLONE), c.instanceNumber != 0);
  CheckDlgButton(hDlg, IDC_12HR, c.hourMode == 12);
  CheckDlgButton(hDlg, IDC_24HR, c.hourMode != 12);
  CheckDlgButton(hDlg, IDC_ALPHADATE, c.dateMode == 1);
  CheckDlgButton(hDlg, IDC_NUMDATE, c.dateMode != 1);
  CheckDlgButton(hDlg, IDC_MEMORY, (c.infoFlags & INFO_MEMORY) != 0);
  CheckDlgButton(hDlg, IDC_DISK, (c.infoFlags & INFO_DISK) != 0);
  CheckDlgButton(hDlg, IDC_DATE, c.dateMode != 0);
  CheckDlgButton(hDlg, IDC_CLOCK, c.clockShown != 0);
  SetDlgItemText(hDlg, IDC_DRIVE_TEXT, c.driveLetter);
  // Unsigned, so a position left of or above the screen shows as 65536 less.
  SetDlgItemInt(hDlg, IDC_POS_X, (uint16_t)c.posX, FALSE);
  SetDlgItemInt(hDlg, IDC_POS_Y, (uint16_t)c.posY, FALSE);
  g_clock.dialogDrive[0] = c.driveLetter[0];
  g_clock.dialogDrive[1] = '\0';
}

// The entry as an unsigned 16-bit number (text that is none reads as 0),
// kept below the screen's extent less the face's. A face larger than the
// screen makes the limit wrap round to a large number: any entry is used.
static int16_t LimitedPosition(HWND hDlg, int id, int screenMetric, int16_t faceExtent) {
  BOOL translated;
  const uint16_t entry = GetDlgItemInt(hDlg, id, &translated, FALSE);
  const uint16_t limit = (uint16_t)(GetSystemMetrics(screenMetric) - faceExtent);
  return (int16_t)(limit > entry ? entry : limit);
}

// OK and SAVE: the controls into g_clock, in this order.
static void ApplyControls(HWND hDlg) {
  ClockState& c = g_clock;
  c.driveLetter[0] = '\0';
  c.hourMode = IsDlgButtonChecked(hDlg, IDC_12HR) ? 12 : 24;
  c.clockShown = IsDlgButtonChecked(hDlg, IDC_CLOCK) ? 1 : 0;
  if (!IsDlgButtonChecked(hDlg, IDC_DATE))
    c.dateMode = 0;
  else
    c.dateMode = IsDlgButtonChecked(hDlg, IDC_ALPHADATE) ? 1 : 2;
  c.memoryShown = IsDlgButtonChecked(hDlg, IDC_MEMORY) ? 1 : 0;
  c.diskShown = IsDlgButtonChecked(hDlg, IDC_DISK) ? 1 : 0;
  c.infoFlags = (uint16_t)((c.diskShown ? INFO_DISK : 0) | (c.memoryShown ? INFO_MEMORY : 0));
  c.infoPhase = c.memoryShown ? INFO_MEMORY : c.diskShown ? INFO_DISK : 0;
  ApplyFaceGeometry();
  GetDlgItemText(hDlg, IDC_DRIVE_TEXT, c.driveLetter, sizeof c.driveLetter);
  c.posX = LimitedPosition(hDlg, IDC_POS_X, SM_CXSCREEN, c.faceWidth);
  c.posY = LimitedPosition(hDlg, IDC_POS_Y, SM_CYSCREEN, c.faceHeight);
}

// The drive bar is only a pair of step buttons: towards A on the left,
// towards Z on the right. The letter is compared as a signed byte.
static void StepDrive(HWND hDlg, WPARAM code) {
  char letter = g_clock.dialogDrive[0];
  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
    case SB_TOP:
      letter = (char)(letter - 1);
      if ((int8_t)letter < 'A') letter = 'A';
      break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
    case SB_BOTTOM:
      letter = (char)(letter + 1);
      if ((int8_t)letter > 'Z') letter = 'Z';
      break;
    default: return;
  }
  g_clock.dialogDrive[0] = letter;
  SetDlgItemText(hDlg, IDC_DRIVE_TEXT, g_clock.dialogDrive);
}

// The first instance ends its clones by posting WM_DESTROY to each window
// it finds by class and title; clones not running are skipped.
static void CloseClones(void) {
  char title[SECTION_NAME_SIZE];
  for (int16_t i = 1; i <= g_clock.cloneCount; ++i) {
    MakeSectionName(i, title);
    HWND hwnd = FindWindow(CLOCK_CLASS_NAME, title);
    if (hwnd != 0) PostMessage(hwnd, WM_DESTROY, 0, 0);
  }
}

// One clone more, recorded and launched; a failed launch is reported, and
// the raised count stays.
static void StartClone(void) {
  char command[CLONE_COMMAND_SIZE];
  g_clock.cloneCount = (int16_t)(g_clock.cloneCount + 1);
  WriteCloneCount(g_clock.cloneCount);
  FormatCloneCommand(g_clock.cloneCount, command);
  const UINT result = WinExec(command, SW_SHOWNORMAL);
  if (result < 32) {
    char message[ERROR_TEXT_SIZE];
    snprintf(message, sizeof message, "Cloning Error = %d", result);
    MessageBox(g_clock.hwndClock, message, "Tavrin Error", MB_OK | MB_ICONHAND);
  }
}

// A clone takes itself out of the first instance's count, which is read
// from the file afresh; no lower bound, so a missing count gives -1.
static void RemoveClone(void) {
  const int16_t count =
      (int16_t)((int16_t)GetPrivateProfileInt(FIRST_SECTION, "CLONES", 0, SETTINGS_FILE) - 1);
  WriteCloneCount(count);
}

static void ToggleCheck(HWND hDlg, int id) {
  CheckDlgButton(hDlg, id, !IsDlgButtonChecked(hDlg, id));
}

static BOOL OnSetupCommand(HWND hDlg, WPARAM id) {
  switch (id) {
    case IDOK:
    case IDC_SAVE:
      ApplyControls(hDlg);
      if (id == IDC_SAVE) SaveSetupSettings();
      EndDialog(hDlg, 0);
      return 0;
    case IDCANCEL: EndDialog(hDlg, 0); return 0;
    case IDC_CLOSE:
      if (g_clock.instanceNumber == 0) CloseClones();
      EndDialog(hDlg, 1);
      return 1;
    case IDC_CLONE:
      StartClone();
      EndDialog(hDlg, 0);
      return 0;
    case IDC_HELP:
      g_clock.helpUsed = 1;
      WinHelp(g_clock.hwndClock, HELP_FILE, HELP_INDEX, 0);
      EndDialog(hDlg, 0);
      return 0;
    case IDC_UNCLONE:
      RemoveClone();
      EndDialog(hDlg, 1);
      return 1;
    case IDC_12HR:
    case IDC_24HR:
      CheckDlgButton(hDlg, IDC_12HR, id == IDC_12HR);
      CheckDlgButton(hDlg, IDC_24HR, id == IDC_24HR);
      return 0;
    case IDC_NUMDATE:
    case IDC_ALPHADATE:
      CheckDlgButton(hDlg, IDC_NUMDATE, id == IDC_NUMDATE);
      CheckDlgButton(hDlg, IDC_ALPHADATE, id == IDC_ALPHADATE);
      return 0;
    case IDC_DISK:
    case IDC_MEMORY:
    case IDC_DATE:
    case IDC_CLOCK: ToggleCheck(hDlg, id); return 0;
    default: return 0;  // the static, the scroll bar, the edits
  }
}

// Only the control id of WM_COMMAND counts: any notification is a click.
BOOL TAVRINDIALOG(HWND hDlg, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  switch (message) {
    case WM_INITDIALOG:
      ShowClockState(hDlg);
      return 0;  // no initial focus
    case WM_COMMAND: return OnSetupCommand(hDlg, wParam);
    case WM_HSCROLL:
      StepDrive(hDlg, wParam);
      return 0;
    default: return 0;
  }
}
