// msg_names.cpp - names of messages for the "msg" trace channel.
#include "user_internal.h"

namespace win16::user {

// Returns a string literal, which the caller may keep and must not free, or null for a message not
// listed.
const char* message_name(UINT msg) {
  switch (msg) {
// #m turns the argument into text before it is macro-expanded, so NAME(WM_PAINT) yields "WM_PAINT"
// and not its number. Listing the same value twice would not compile, as case labels must differ.
#define NAME(m) \
  case m: return #m;
    NAME(WM_NULL)
    NAME(WM_CREATE)
    NAME(WM_DESTROY)
    NAME(WM_MOVE)
    NAME(WM_SIZE)
    NAME(WM_ACTIVATE)
    NAME(WM_SETFOCUS)
    NAME(WM_KILLFOCUS)
    NAME(WM_ENABLE)
    NAME(WM_SETTEXT)
    NAME(WM_GETTEXT)
    NAME(WM_GETTEXTLENGTH)
    NAME(WM_PAINT)
    NAME(WM_CLOSE)
    NAME(WM_QUIT)
    NAME(WM_ERASEBKGND)
    NAME(WM_SHOWWINDOW)
    NAME(WM_CTLCOLOR)
    NAME(WM_SETCURSOR)
    NAME(WM_NCCREATE)
    NAME(WM_NCDESTROY)
    NAME(WM_NCHITTEST)
    NAME(WM_NCPAINT)
    NAME(WM_KEYDOWN)
    NAME(WM_KEYUP)
    NAME(WM_CHAR)
    NAME(WM_SYSKEYDOWN)
    NAME(WM_SYSKEYUP)
    NAME(WM_INITDIALOG)
    NAME(WM_COMMAND)
    NAME(WM_SYSCOMMAND)
    NAME(WM_TIMER)
    NAME(WM_HSCROLL)
    NAME(WM_VSCROLL)
    NAME(WM_MOUSEMOVE)
    NAME(WM_LBUTTONDOWN)
    NAME(WM_LBUTTONUP)
    NAME(WM_LBUTTONDBLCLK)
    NAME(WM_RBUTTONDOWN)
    NAME(WM_RBUTTONUP)
    NAME(WM_RBUTTONDBLCLK)
    NAME(WM_MBUTTONDOWN)
    NAME(WM_MBUTTONUP)
#undef NAME
    case kWmNcLButtonDown: return "WM_NCLBUTTONDOWN";
    // trace_message tests for this null and prints the number in hex instead, 0x0400 for example.
    default: return nullptr;
  }
}

}  // namespace win16::user
