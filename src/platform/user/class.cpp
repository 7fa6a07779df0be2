// class.cpp - window classes: one table per process, names without case.
#include <strings.h>

#include "user_internal.h"

namespace win16::user {

namespace {

// Win16 calls may pass a 16-bit integer in place of a name pointer. Such a value must not be read
// through.
bool is_int_resource(LPCSTR name) {
  return reinterpret_cast<uintptr_t>(name) <= 0xFFFF;
}

// The first registration of a name wins. As find_class() ignores case, "Edit" is refused once
// "EDIT" exists.
bool add_class(const WindowClass& cls) {
  if (cls.name.empty() || cls.proc == nullptr) return false;
  if (find_class(cls.name.c_str()) != nullptr) return false;
  state().classes.push_back(std::make_shared<WindowClass>(cls));
  return true;
}

}  // namespace

// The caller shares ownership, so the class stays valid while the table grows.
std::shared_ptr<const WindowClass> find_class(const char* name) {
  if (name == nullptr || is_int_resource(name)) return nullptr;
  for (const auto& cls : state().classes)
    if (strcasecmp(cls->name.c_str(), name) == 0) return cls;
  return nullptr;
}

bool register_system_class(const WindowClass& cls) {
  return add_class(cls);
}

}  // namespace win16::user

BOOL RegisterClass(const WNDCLASS* lpWndClass) {
  using win16::user::WindowClass;
  // This must precede the copy into cls.name, which reads through the pointer.
  if (lpWndClass == nullptr || lpWndClass->lpszClassName == nullptr ||
      reinterpret_cast<uintptr_t>(lpWndClass->lpszClassName) <= 0xFFFF)
    return FALSE;
  WindowClass cls;
  cls.name = lpWndClass->lpszClassName;
  cls.style = lpWndClass->style;
  cls.proc = lpWndClass->lpfnWndProc;
  // Negative extra sizes count as none.
  cls.cls_extra = lpWndClass->cbClsExtra < 0 ? 0 : lpWndClass->cbClsExtra;
  cls.wnd_extra = lpWndClass->cbWndExtra < 0 ? 0 : lpWndClass->cbWndExtra;
  cls.instance = lpWndClass->hInstance;
  cls.icon = lpWndClass->hIcon;
  cls.cursor = lpWndClass->hCursor;
  cls.background = lpWndClass->hbrBackground;
  return win16::user::add_class(cls) ? TRUE : FALSE;
}
