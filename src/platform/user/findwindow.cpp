// findwindow.cpp - FindWindow: this process's top-level windows first,
// then the display's, which may belong to other processes. Those get a
// handle of ours that PostMessage carries to the backend. Class and title
// compare without regard to case, as on Windows. Our own windows are looked
// at as they are now, other programs' as the backend's last look saw them
// until input is next read (so a launch loop's checks cost one look).
//
// A foreign handle stands for one window: with it we keep what told that
// window apart (its identity), and the handle is dead once the window has
// gone, even when the display gives its id to a new window later.
#include "user_internal.h"

namespace backend = win16::backend;

namespace win16::user {

backend::NativeWindow foreign_native(HWND hwnd) {
  State& s = state();
  auto it = s.foreign.find(hwnd);
  if (it == s.foreign.end()) return 0;
  backend::Backend* b = live_backend();
  if (b != nullptr && b->window_identity(it->second.native) == it->second.identity)
    return it->second.native;
  // Gone, or its id names another window now: the handle is free again.
  s.foreign.erase(it);
  return 0;
}

bool is_foreign(HWND hwnd) {
  return foreign_native(hwnd) != 0;
}

}  // namespace win16::user

namespace {

HWND own_window_named(LPCSTR lpClassName, LPCSTR lpWindowName) {
  using namespace win16::user;
  for (HWND t : state().top_levels) {
    Window* w = find_window(t);
    if (w == nullptr || w->destroying) continue;
    if (lpClassName != nullptr && (!w->cls || !backend::same_name(w->cls->name, lpClassName)))
      continue;
    if (lpWindowName != nullptr && !backend::same_name(w->text, lpWindowName)) continue;
    return t;
  }
  return 0;
}

// The handle of a foreign window: the one given before while it is still
// that window, else a new one.
HWND foreign_handle(backend::Backend* b, backend::NativeWindow native) {
  using namespace win16::user;
  State& s = state();
  std::string identity = b->window_identity(native);
  if (identity.empty()) return 0;  // gone since it was found
  for (auto it = s.foreign.begin(); it != s.foreign.end(); ++it) {
    if (it->second.native != native) continue;
    if (it->second.identity == identity) return it->first;
    s.foreign.erase(it);
    break;
  }
  HWND h = allocate_handle();
  if (h != 0) s.foreign[h] = State::Foreign{native, std::move(identity)};
  return h;
}

}  // namespace

HWND FindWindow(LPCSTR lpClassName, LPCSTR lpWindowName) {
  using namespace win16::user;
  State& s = state();
  if (lpClassName != nullptr && reinterpret_cast<uintptr_t>(lpClassName) <= 0xFFFF) return 0;
  if (HWND own = own_window_named(lpClassName, lpWindowName)) return own;
  backend::Backend* b = live_backend();
  if (b == nullptr) return 0;
  backend::NativeWindow native = b->find_window(lpClassName, lpWindowName);
  if (native == 0) return 0;
  if (b->is_own_window(native)) {
    auto it = s.by_native.find(native);
    return it != s.by_native.end() ? it->second : 0;
  }
  return foreign_handle(b, native);
}
