// findwindow.cpp - FindWindow: this process's top-level windows first,
// then the display's, which may belong to other processes. Those get a
// handle of ours that PostMessage carries to the backend. Class and title
// compare without regard to case, as on Windows.
#include "user/user_internal.h"

namespace backend = win16::backend;
using win16::user::find_window;
using win16::user::state;
using win16::user::Window;

HWND FindWindow(LPCSTR lpClassName, LPCSTR lpWindowName) {
  using namespace win16::user;
  State& s = state();
  if (lpClassName != nullptr && reinterpret_cast<uintptr_t>(lpClassName) <= 0xFFFF) return 0;
  for (HWND t : s.top_levels) {
    Window* w = find_window(t);
    if (w == nullptr || w->destroying) continue;
    if (lpClassName != nullptr && (!w->cls || !backend::same_name(w->cls->name, lpClassName)))
      continue;
    if (lpWindowName != nullptr && !backend::same_name(w->text, lpWindowName)) continue;
    return t;
  }
  backend::Backend* b = live_backend();
  if (b == nullptr) return 0;
  backend::NativeWindow native = b->find_window(lpClassName, lpWindowName);
  if (native == 0) return 0;
  if (b->is_own_window(native)) {
    auto it = s.by_native.find(native);
    return it != s.by_native.end() ? it->second : 0;
  }
  for (const auto& [h, n] : s.foreign)
    if (n == native) return h;
  HWND h = allocate_handle();
  if (h != 0) s.foreign[h] = native;
  return h;
}
