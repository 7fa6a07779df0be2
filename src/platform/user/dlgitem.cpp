// dlgitem.cpp - a dialog's items by id: GetDlgItem, their texts and numbers,
// their check marks, and messages to them.
//
// Numbers are read the Windows way (read_dialog_number): blanks, a sign only
// when signed, decimal digits up to the first other character, and a value
// that fits 16 bits.
#include <cstdio>
#include <optional>
#include <string>

#include "dialog.h"

namespace win16::user {

namespace {

constexpr long kUnsignedMax = 65535;
constexpr long kSignedMin = -32768;
constexpr long kSignedMax = 32767;

// The number at the start of a text, or nullopt when there is none or it does
// not fit 16 bits (unsigned 0..65535, signed -32768..32767).
std::optional<long> read_dialog_number(const std::string& text, bool is_signed) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (is_signed && i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long value = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    value = value * 10 + (text[i] - '0');
    if (value > kUnsignedMax + 1) return std::nullopt;  // too long already
  }
  if (digits == 0) return std::nullopt;
  if (negative) value = -value;
  if (is_signed ? (value < kSignedMin || value > kSignedMax) : value > kUnsignedMax)
    return std::nullopt;
  return value;
}

}  // namespace

}  // namespace win16::user

// ================================================================ the API

using win16::user::find_window;

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
  UINT id = static_cast<UINT>(nIDDlgItem);
  for (HWND c : win16::user::child_windows(hDlg))
    if (win16::user::Window* w = find_window(c); w != nullptr && w->id == id) return c;
  return 0;
}

int GetDlgCtrlID(HWND hwnd) {
  win16::user::Window* w = find_window(hwnd);
  return (w != nullptr && w->is_child()) ? static_cast<int>(w->id) : 0;
}

LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item != 0 ? win16::user::send(item, msg, wParam, lParam) : 0;
}

void SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
  if (HWND item = GetDlgItem(hDlg, nIDDlgItem)) win16::user::send_set_text(item, lpString);
}

int GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int nMaxCount) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  if (item == 0) {
    if (lpString != nullptr && nMaxCount > 0) lpString[0] = '\0';
    return 0;
  }
  return win16::user::send_get_text(item, lpString, nMaxCount);
}

void SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  char text[8];
  if (bSigned)
    std::snprintf(text, sizeof text, "%d", static_cast<int16_t>(uValue));
  else
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(static_cast<uint16_t>(uValue)));
  SetDlgItemText(hDlg, nIDDlgItem, text);
}

UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  std::optional<long> n;
  if (item != 0) n = win16::user::read_dialog_number(win16::user::send_get_text(item), bSigned);
  if (lpTranslated != nullptr) *lpTranslated = n ? TRUE : FALSE;
  return n ? static_cast<UINT>(static_cast<uint16_t>(*n)) : 0;
}

void CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  SendDlgItemMessage(hDlg, nIDButton, BM_SETCHECK, static_cast<WPARAM>(uCheck), 0);
}

void CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
    CheckDlgButton(hDlg, id, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED);
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  return static_cast<UINT>(SendDlgItemMessage(hDlg, nIDButton, BM_GETCHECK, 0, 0));
}
