// dialog_ids.h - the dialog templates and their control ids, as res/tavrin.rc
// numbers them.
#pragma once

// Templates.
#define IDD_SETUP 1
#define IDD_COLORS 2

// The Setup dialog. IDOK (1) and IDCANCEL (2) are its OK and CANCEL.
#define IDC_CLOSE 3
#define IDC_DRIVE_TEXT 4  // static showing the working drive letter
#define IDC_12HR 5
#define IDC_24HR 6
#define IDC_DISK 7
#define IDC_MEMORY 8
#define IDC_DRIVE_BAR 9  // scroll bar stepping the drive letter
#define IDC_POS_X 10
#define IDC_POS_Y 11
#define IDC_SAVE 12  // SAVE in both dialogs
#define IDC_NUMDATE 13
#define IDC_ALPHADATE 14
#define IDC_DATE 15
#define IDC_CLONE 16
#define IDC_HELP 17
#define IDC_CLOCK 18
#define IDC_UNCLONE 19

// The Colors dialog: component k (0 red, 1 green, 2 blue) has the scroll bar
// IDC_RED_BAR + k and the edit IDC_RED_EDIT + k. OK is IDOK, Cancel IDCANCEL.
#define IDC_RED_BAR 20
#define IDC_GREEN_BAR 21
#define IDC_BLUE_BAR 22
#define IDC_RED_EDIT 23
#define IDC_GREEN_EDIT 24
#define IDC_BLUE_EDIT 25
#define IDC_FRGRD 26
#define IDC_BKGRD 27
