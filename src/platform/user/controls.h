// controls.h - what the dialog manager and the standard controls share.
//
// The controls (button.cpp, static.cpp, edit.cpp, scrollbar.cpp) are window
// classes of the layer itself; the dialog manager (dialog*.cpp) creates them
// from templates and talks to them only through messages (win16.h: BM_*,
// EM_*, WM_GETDLGCODE, WM_SETTEXT, WM_CTLCOLOR) and the functions below.
// The classic look (bevels, check marks, focus rectangles) is drawn by
// ctlpaint.cpp from the system colours of syscolor.cpp.
#pragma once

#include "win16.h"

namespace win16::user {

// Registers the classes BUTTON, EDIT, STATIC and SCROLLBAR once; later calls
// do nothing. CreateWindow and DialogBox call it before looking up a class.
void register_control_classes();

// Registers the default dialog class once (the class of every dialog whose
// template names none).
void register_dialog_class();

// The colours a control paints with: what its parent answers to WM_CTLCOLOR
// (kind CTLCOLOR_*), already set in hdc, and the brush for its background.
// When the parent answers 0 the defaults of that kind are set and given.
HBRUSH control_colors(HWND control, HDC hdc, int kind);

}  // namespace win16::user
