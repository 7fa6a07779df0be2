// textmsg.cpp - text that travels in messages: the tokens that stand for
// pointers in lParam, the WM_SETTEXT and WM_GETTEXT senders, and the window
// text calls built on them (SetWindowText, GetWindowText...).
//
// A token is valid while its PointerParam lives, that is for the send it was
// made for and everything that send sends in turn (an edit's EN_CHANGE reads
// the text back while SetDlgItemText is still running).
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "user_internal.h"

namespace win16::user {

namespace {

// Tokens are odd-looking numbers far from small integers, so that a plain
// number mistaken for one is not found.
constexpr LPARAM kFirstToken = 0x5E000001;
constexpr LPARAM kLastToken = 0x5EFFFFFF;

struct LiveParams {
  std::vector<std::pair<LPARAM, const void*>> entries;
  LPARAM next = kFirstToken;
};

LiveParams& live() {
  static LiveParams table;
  return table;
}

}  // namespace

PointerParam::PointerParam(const void* p) {
  if (p == nullptr) return;
  LiveParams& t = live();
  m_token = t.next;
  t.next = t.next == kLastToken ? kFirstToken : t.next + 1;
  t.entries.emplace_back(m_token, p);
}

PointerParam::~PointerParam() {
  if (m_token == 0) return;
  auto& e = live().entries;
  auto it = std::find_if(e.rbegin(), e.rend(), [this](const auto& p) { return p.first == m_token; });
  if (it != e.rend()) e.erase(std::next(it).base());
}

void* param_pointer(LPARAM token) {
  if (token == 0) return nullptr;
  const auto& e = live().entries;
  auto it = std::find_if(e.rbegin(), e.rend(), [token](const auto& p) { return p.first == token; });
  return it != e.rend() ? const_cast<void*>(it->second) : nullptr;
}

LRESULT send_set_text(HWND hwnd, const char* text) {
  PointerParam param(text != nullptr ? text : "");
  return send(hwnd, WM_SETTEXT, 0, param.lparam());
}

int send_get_text(HWND hwnd, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  PointerParam param(buffer);
  LRESULT n = send(hwnd, WM_GETTEXT, static_cast<WPARAM>(std::min(size, 0xFFFF)), param.lparam());
  return static_cast<int>(std::clamp<LRESULT>(n, 0, size - 1));
}

std::string send_get_text(HWND hwnd) {
  LRESULT length = send(hwnd, WM_GETTEXTLENGTH, 0, 0);
  if (length <= 0) return std::string();
  std::string text(static_cast<size_t>(std::min<LRESULT>(length, 0xFFFE)) + 1, '\0');
  int n = send_get_text(hwnd, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(n));
  return text;
}

}  // namespace win16::user

void SetWindowText(HWND hwnd, LPCSTR lpString) {
  win16::user::send_set_text(hwnd, lpString);
}

int GetWindowText(HWND hwnd, LPSTR lpString, int nMaxCount) {
  return win16::user::send_get_text(hwnd, lpString, nMaxCount);
}

int GetWindowTextLength(HWND hwnd) {
  return static_cast<int>(win16::user::send(hwnd, WM_GETTEXTLENGTH, 0, 0));
}
