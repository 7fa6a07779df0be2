// trace.h - the layer's tracing channels, our debugger and the tests' eyes.
//
// WIN16_TRACE=msg,gdi,profile,exec,backend,help (or "all") turns channels on;
// WIN16_TRACE_FILE=path sends the lines to a file instead of standard error
// (each "%p" in it becomes the process id: one file per process).
// One line per call, "<channel> <Call> <arguments>". Tests install a sink to
// read the lines instead of parsing a file.
//
// Line formats that tests rely on (strings are quoted and escaped by
// quote(): printable ASCII as is, backslash and quote escaped, others \xHH):
//   gdi  TextOut hdc=<h> x=<x> y=<y> n=<count> "<the count characters>"
//   gdi  DrawText hdc=<h> n=<count> rect=<l>,<t>,<r>,<b> flags=0x<hex> "<text>"
//   gdi  MoveTo hdc=<h> x=<x> y=<y>
//   gdi  LineTo hdc=<h> x=<x> y=<y>
//   gdi  SetTextColor hdc=<h> color=0x<6 hex>      (also SetBkColor)
//   gdi  PatBlt hdc=<h> x=<x> y=<y> w=<w> h=<h> rop=0x<8 hex>
//   gdi  SetBkMode hdc=<h> mode=<m>
//   gdi  SelectObject hdc=<h> obj=<h> prev=<h>        (prev 0: refused)
//   gdi  CreateSolidBrush color=0x<6 hex> result=<h>
//   gdi  CreatePen style=<s> width=<w> color=0x<6 hex> result=<h>
//   gdi  DeleteObject obj=<h> result=<0|1>
//   gdi  UnrealizeObject obj=<h> result=<0|1>
//   gdi  FillRect hdc=<h> rect=<l>,<t>,<r>,<b> brush=<h>
//   gdi  SetPixel hdc=<h> x=<x> y=<y> color=0x<6 hex>
//   In gdi lines a handle <h> is 0x and four upper-case hex digits (0x4001);
//   a colour is the COLORREF itself, blue high (RGB(1,2,3) is 0x030201);
//   coordinates are the logical ones passed; DrawText's n is the count after
//   -1 became the text's length, and its text shows those n characters.
//   msg  Dispatch hwnd=0x<4 hex> <name> wParam=0x<4 hex> lParam=0x<8 hex>
//        (DispatchMessage; hex digits lower-case; <name> is the WM_ name, or
//        0x<4 hex> for others)
//   msg  Send hwnd=0x<4 hex> <name> wParam=0x<4 hex> lParam=0x<8 hex>
//        (a message sent straight to a procedure: SendMessage and the layer's own)
//   e.g. msg Dispatch hwnd=0x0101 WM_TIMER wParam=0x0064 lParam=0x00000000
//   profile <Call> file="<path>" section="<s>" key="<k>" ... result=<r>
//   exec WinExec cmd="<command>" result=<r>
//   help WinHelp hwnd=0x<4 hex> file="<name>" cmd=<n> result=<0|1>
//   help open file="<path>" topic="<title>"        (the viewer shows a topic)
//   help back file="<path>" topic="<title>"        (Back returned to a topic)
//   help error "<the message box's text>"
#pragma once

#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>

namespace win16::trace {

enum class Channel : unsigned {
  msg = 1u << 0,
  gdi = 1u << 1,
  profile = 1u << 2,
  exec = 1u << 3,
  backend = 1u << 4,
  help = 1u << 5,
};

extern unsigned g_mask;  // the enabled channels; read on every call, so kept plain

inline bool on(Channel c) { return (g_mask & static_cast<unsigned>(c)) != 0; }

const char* channel_name(Channel c);

// Writes one line on channel c if it is on. The line gets the channel's name
// in front and a newline at the end.
void line(Channel c, std::string_view text);
void printf(Channel c, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// A string in quotes, escaped; count < 0 means up to the terminator.
std::string quote(const char* s, int count = -1);

// Reads WIN16_TRACE and WIN16_TRACE_FILE. Called by main() and by the first
// line(); calling it again re-reads the environment.
void init_from_environment();

// For tests: every line goes to the sink (and nowhere else) while it is set;
// mask chooses the channels. Pass nullptr to go back to the environment.
using Sink = std::function<void(Channel, std::string_view)>;
void set_sink(Sink sink, unsigned mask = ~0u);

}  // namespace win16::trace

// Cheap at call sites: the arguments are only formatted when the channel is on.
#define WIN16_TRACE(chan, ...)                                            \
  do {                                                                    \
    if (::win16::trace::on(::win16::trace::Channel::chan))                \
      ::win16::trace::printf(::win16::trace::Channel::chan, __VA_ARGS__); \
  } while (0)
