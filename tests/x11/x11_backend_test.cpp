// The X11 backend against a real server: each test program starts its own
// Xvfb, the backend connects to it, and a second connection of the test's
// own ("the observer") looks at what reached the server or plays the part
// of another client or of a window manager.

// clang-format off
// GoogleTest before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>
// clang-format on

#include "backend/x11/x11_backend.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "backend/x11/x11_util.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that children
// inherit the current environment, including the DISPLAY set by setenv; that is how xdotool finds
// the test's server.
extern char** environ;

namespace win16::backend::x11 {
namespace {

using Clock = std::chrono::steady_clock;
// How long we wait for the server before calling a test failed; never a
// measure of speed.
constexpr auto kPatience = std::chrono::seconds(15);

// A picture in memory, white at first, as a window's surface is.
struct Picture {
  int width, height;
  std::vector<uint32_t> pixels;
  // The width is widened to size_t before the multiplication, so the pixel count is not worked out
  // in int.
  Picture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0x00FFFFFF) {}
  // Rows follow each other without padding: row y starts at y * width.
  uint32_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
  // Lets a Picture be passed straight to present(). The view holds a pointer into the vector, so
  // the Picture has to outlive its use.
  operator PixelView() const { return PixelView{pixels.data(), width, height}; }
};

// Tries PATH one directory at a time, so that a missing program leads to a skipped test and not to
// a failed one.
bool on_path(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  // With "/usr/bin:/bin", 13 characters long, the parts end at 8 and 13 and start becomes 9, then
  // 14, which ends the loop. The last part has no colon after it and is cut at the string's end.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Runs a program to its end; gives its exit status (-1 when it did not run).
int run(const std::vector<std::string>& args) {
  // The pointers refer to the strings in args, which outlive the call. exec needs the null pointer
  // at the end.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns an error number directly; anything but 0 means that no child exists to
  // wait for.
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A program ended by a signal also gives -1, so comparing with 0 catches that case too.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One Xvfb of our own, found by -displayfd.
class Xvfb {
 public:
  static bool installed() { return on_path("Xvfb"); }

  // Xvfb picks a free display number and writes it, with a newline, to the pipe whose number it
  // gets after -displayfd. This method waits for that line. On failure it fills *error, leaves no
  // child behind and returns false.
  bool start(std::string* error, const char* screen = "640x480x24") {
    int fds[2];
    if (pipe(fds) != 0) {
      *error = "pipe failed";
      return false;
    }
    // The read end stays out of the child. The write end is left inheritable on purpose, as Xvfb
    // has to write to it.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::string fd_text = std::to_string(fds[1]);
    // With -noreset the server keeps its state when its last client leaves, which happens between
    // tests that share one server.
    const char* argv[] = {"Xvfb", "-displayfd", fd_text.c_str(), "-screen",  "0",
                          screen, "-nolisten",  "tcp",           "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With our copy of the write end closed, read() reports the end of the pipe if Xvfb dies
    // early. With it open, the loop below would wait until the deadline.
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      // After a failed spawn the pid has no defined value; zero makes stop() and running() treat
      // it as no process.
      m_pid = 0;
      *error = "cannot run Xvfb";
      return false;
    }
    std::string number;
    auto deadline = Clock::now() + kPatience;
    // The number may come in pieces, so reading goes on until the newline. The 200 ms poll lets
    // the loop look at the deadline again and retry after an interrupted wait.
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) continue;
      char buf[32];
      ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
      stop();
      *error = "Xvfb did not report its display";
      return false;
    }
    // A line "99\n" becomes ":99", the form that DISPLAY takes.
    m_display = ":" + number.substr(0, number.find('\n'));
    return true;
  }

  // Xvfb can miss a SIGTERM that comes just before it goes to sleep (it
  // then sleeps until a client talks to it): it is killed when it has not
  // gone after a while.
  void stop() {
    // Makes a second call harmless, such as the destructor's after an explicit stop. It also keeps
    // kill() from getting pid 0, which would signal the whole process group.
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    auto deadline = Clock::now() + std::chrono::seconds(5);
    // waitpid gives 0 while the child still runs. Another result means that it has been reaped or
    // cannot be waited for, and the loop ends.
    while (waitpid(m_pid, nullptr, WNOHANG) == 0) {
      if (Clock::now() >= deadline) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        break;
      }
      poll(nullptr, 0, 10);
    }
    m_pid = 0;
  }

  ~Xvfb() { stop(); }
  const std::string& display() const { return m_display; }
  // Tells whether a process was started and not yet stopped, by the stored pid; the system is not
  // asked.
  bool running() const { return m_pid > 0; }

 private:
  pid_t m_pid = 0;
  std::string m_display;
};

// ---- the observer's look at the server

Atom atom(Display* x, const char* name) {
  // False means that a name the server does not know yet is created, so the result can be compared
  // and sent right away.
  return XInternAtom(x, name, False);
}

// Reads a property of 32-bit items as the observer sees it. A missing property or one of another
// format gives an empty vector.
std::vector<long> longs(Display* x, Window w, const char* property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> out;
  if (XGetWindowProperty(x, w, atom(x, property), 0, 1 << 16, False, AnyPropertyType, &type,
                         &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32) {
    // Xlib widens the 32-bit values with their sign; CARDINALs have none.
    const long* l = reinterpret_cast<const long*>(data);
    // Where long has 64 bits, the icon pixel 0x80FFFFFF arrives as 0xFFFFFFFF80FFFFFF. The mask
    // brings back the value that was stored.
    for (unsigned long i = 0; i < count; ++i) out.push_back(l[i] & 0xFFFFFFFFL);
  }
  // Xlib may hand out memory for a property of the wrong format too, so freeing does not depend on
  // the check above.
  if (data != nullptr) XFree(data);
  return out;
}

// A text property and its type's name ("" when it is missing).
std::pair<std::string, std::string> text(Display* x, Window w, const char* property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::pair<std::string, std::string> out;
  // The length is in 32-bit units, so 1024 allows 4096 bytes of text.
  if (XGetWindowProperty(x, w, atom(x, property), 0, 1024, False, AnyPropertyType, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr && format == 8) {
    // The count is used, not a terminator, so a zero byte inside the property would be kept.
    out.first.assign(reinterpret_cast<const char*>(data), count);
    char* name = XGetAtomName(x, type);
    out.second = name;
    XFree(name);
  }
  if (data != nullptr) XFree(data);
  return out;
}

struct Place {
  int x = 0, y = 0, width = 0, height = 0;
  unsigned border = 0;
};

Place place_of(Display* x, Window w) {
  Place p;
  Window root = 0, child = 0;
  int rx = 0, ry = 0;
  unsigned depth = 0, width = 0, height = 0;
  // XGetGeometry gives the position relative to the parent, so rx and ry are not used. Translating
  // the window's 0,0 to the root gives the place on the screen, also for a window inside a frame.
  XGetGeometry(x, w, &root, &rx, &ry, &width, &height, &p.border, &depth);
  XTranslateCoordinates(x, w, root, 0, 0, &p.x, &p.y, &child);
  p.width = static_cast<int>(width);
  p.height = static_cast<int>(height);
  return p;
}

int map_state(Display* x, Window w) {
  // Zeroed first, so a failed call reads as IsUnmapped, which is 0.
  XWindowAttributes attrs{};
  XGetWindowAttributes(x, w, &attrs);
  return attrs.map_state;
}

void send_client_message(Display* x, Window w, Atom type, int format, std::vector<long> l) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = type;
  ev.xclient.format = format;
  // A client message holds five longs. Further values are ignored, and missing ones stay zero from
  // the initialisation.
  for (size_t i = 0; i < l.size() && i < 5; ++i) ev.xclient.data.l[i] = l[i];
  // With an empty event mask the server delivers the event to the client that created the window,
  // which is the backend.
  XSendEvent(x, w, False, NoEventMask, &ev);
  XSync(x, False);
}

// ---- waiting for the backend

// Takes the backend's events until one satisfies want (or time runs out).
// Everything taken goes to *seen when given.
std::optional<Event> wait_event(Backend& b, const std::function<bool(const Event&)>& want,
                                std::vector<Event>* seen = nullptr) {
  auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    Event ev;
    while (b.next_event(ev)) {
      if (seen != nullptr) seen->push_back(ev);
      if (want(ev)) return ev;
    }
    // A negative descriptor means that the connection is lost, so waiting longer could bring
    // nothing.
    if (b.fd() < 0) return std::nullopt;
    pollfd p{b.fd(), POLLIN, 0};
    poll(&p, 1, 100);
  }
  return std::nullopt;
}

// Builds a condition for wait_event. A window of 0 stands for any window. The values are captured
// by copy because the lambda outlives this call.
auto kind_is(EventKind kind, NativeWindow w = 0) {
  return [kind, w](const Event& ev) { return ev.kind == kind && (w == 0 || ev.window == w); };
}

// Everything the backend has once the server has handled all it was sent.
std::vector<Event> drain(X11Backend& b) {
  // The round trip comes first, so that a missing event counts as proof: whatever the server sent
  // for earlier requests has arrived by then.
  b.sync();
  std::vector<Event> events;
  Event ev;
  while (b.next_event(ev)) events.push_back(ev);
  return events;
}

// Fields not set here keep their defaults; a test that needs an owner, an icon or the dialog flags
// adds them to the result.
WindowParams params(int x, int y, int w, int h, const char* title = "TAVRIN") {
  WindowParams p;
  p.x = x;
  p.y = y;
  p.width = w;
  p.height = h;
  p.class_name = "TAVRIN";
  p.title = title;
  return p;
}

// ---- the fixture: one server for the whole program, a backend and an
// observer per test.

class X11BackendTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!Xvfb::installed()) return;
    // Kept even when start() fails: SetUp then finds a server that is not running and fails with
    // s_error. Without Xvfb the pointer stays null and the tests are skipped.
    s_server = new Xvfb();
    if (!s_server->start(&s_error)) return;
    setenv("DISPLAY", s_server->display().c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete s_server;
    s_server = nullptr;
  }

  void SetUp() override {
    if (!Xvfb::installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(s_server != nullptr && s_server->running()) << s_error;
    // Both X11Backend::open and XOpenDisplay(nullptr) take the display from this variable, so it
    // has to name our server before either one runs.
    setenv("DISPLAY", s_server->display().c_str(), 1);
    std::string error;
    m_a = X11Backend::open(&error);
    ASSERT_TRUE(m_a) << error;
    m_x = XOpenDisplay(nullptr);
    ASSERT_NE(m_x, nullptr);
    // Programs that a test starts, such as xdotool, must not inherit the observer's connection.
    fcntl(ConnectionNumber(m_x), F_SETFD, FD_CLOEXEC);
    m_root = DefaultRootWindow(m_x);
  }

  void TearDown() override {
    m_a.reset();
    // m_x is still null when SetUp skipped the test or failed early.
    if (m_x != nullptr) XCloseDisplay(m_x);
  }

  // A connection of its own makes this backend another client for the server. ASSERT cannot be
  // used in a function that returns a value, so the callers check the pointer again.
  std::unique_ptr<X11Backend> second_backend() {
    std::string error;
    auto b = X11Backend::open(&error);
    EXPECT_TRUE(b) << error;
    return b;
  }

  // An unmanaged window of the observer's, mapped on top of everything.
  Window cover(int x, int y, int w, int h) {
    Window c = XCreateSimpleWindow(m_x, m_root, x, y, w, h, 0, 0, 0);
    XSetWindowAttributes attrs{};
    // Set before mapping, so that the window goes up as asked even while a client on the root
    // redirects map requests.
    attrs.override_redirect = True;
    XChangeWindowAttributes(m_x, c, CWOverrideRedirect, &attrs);
    XMapRaised(m_x, c);
    XSync(m_x, False);
    return c;
  }

  // A mapped window of a's, once it has been exposed.
  NativeWindow shown_window(int x, int y, int w, int h, const char* title = "TAVRIN") {
    NativeWindow win = m_a->create_window(params(x, y, w, h, title));
    m_a->set_visible(win, true);
    m_a->flush();
    // An expose proves that the server has mapped the window. Events that came before it are
    // consumed here; later ones are left for the test.
    EXPECT_TRUE(wait_event(*m_a, kind_is(EventKind::expose, win)));
    return win;
  }

  static Xvfb* s_server;
  static std::string s_error;
  std::unique_ptr<X11Backend> m_a;
  Display* m_x = nullptr;  // the observer
  Window m_root = 0;
};

Xvfb* X11BackendTest::s_server = nullptr;
std::string X11BackendTest::s_error;

TEST_F(X11BackendTest, ConnectionDescribesTheScreen) {
  EXPECT_EQ(m_a->screen_width(), 640);
  EXPECT_EQ(m_a->screen_height(), 480);
  // Without Xft.dpi in the resources the expected resolution is 96.
  EXPECT_EQ(m_a->dpi(), 96);
  ASSERT_GE(m_a->fd(), 0);
  EXPECT_NE(fcntl(m_a->fd(), F_GETFD) & FD_CLOEXEC, 0) << "the connection leaks into children";

  // The resolution comes from Xft.dpi in the server's resources when set.
  const char resources[] = "Xft.antialias:\t1\nXft.dpi:\t144\n";
  // The length leaves out the terminating zero byte, which is not part of the property's text.
  XChangeProperty(m_x, m_root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources), sizeof resources - 1);
  XSync(m_x, False);
  auto b = second_backend();
  // The server is shared, so the property goes before the checks that could end the test;
  // otherwise the next backends would read 144 as well.
  XDeleteProperty(m_x, m_root, XA_RESOURCE_MANAGER);
  XSync(m_x, False);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->dpi(), 144);
}

TEST_F(X11BackendTest, WindowStandsExactlyWhereAskedWithItsProperties) {
  // Four different alpha values show whether the channel is carried. 0x80FFFFFF has its top bit
  // set, which would reveal a sign error on the way.
  const uint32_t icon[4] = {0xFF102030, 0x80FFFFFF, 0x00000000, 0xFFABCDEF};
  WindowParams p = params(37, 53, 95, 32, "TAVRIN2");
  p.icon_width = 2;
  p.icon_height = 2;
  p.icon_argb = icon;
  NativeWindow w = m_a->create_window(p);
  ASSERT_NE(w, 0u);
  EXPECT_TRUE(m_a->is_own_window(w));
  // The observer uses another connection, and the server keeps no order between connections. This
  // round trip makes sure that the window exists before the observer asks about it.
  m_a->sync();
  EXPECT_EQ(map_state(m_x, w), IsUnmapped) << "shown before set_visible";

  m_a->set_visible(w, true);
  m_a->sync();
  EXPECT_EQ(map_state(m_x, w), IsViewable);
  Place place = place_of(m_x, w);
  EXPECT_EQ(place.x, 37);
  EXPECT_EQ(place.y, 53);
  EXPECT_EQ(place.width, 95);
  EXPECT_EQ(place.height, 32);
  // An X border would lie outside the width and height asked for, so the exact size needs a border
  // of zero.
  EXPECT_EQ(place.border, 0u);

  XClassHint hint{};
  ASSERT_TRUE(XGetClassHint(m_x, w, &hint));
  EXPECT_STREQ(hint.res_name, "TAVRIN");
  EXPECT_STREQ(hint.res_class, "TAVRIN");
  XFree(hint.res_name);
  XFree(hint.res_class);

  EXPECT_EQ(text(m_x, w, "_NET_WM_NAME"),
            std::make_pair(std::string("TAVRIN2"), std::string("UTF8_STRING")));
  EXPECT_EQ(text(m_x, w, "WM_NAME"), std::make_pair(std::string("TAVRIN2"), std::string("STRING")));
  EXPECT_EQ(text(m_x, w, "WM_ICON_NAME"),
            std::make_pair(std::string("TAVRIN2"), std::string("STRING")));
  // The last byte is outside the length passed to gethostname and stays zero, so a long name is
  // still terminated.
  char host[256] = "";
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(text(m_x, w, "WM_CLIENT_MACHINE"),
            std::make_pair(std::string(host), std::string("STRING")));
  EXPECT_EQ(text(m_x, w, "WM_LOCALE_NAME"),
            std::make_pair(std::string(setlocale(LC_CTYPE, nullptr)), std::string("STRING")));
  XWMHints* wm_hints = XGetWMHints(m_x, w);
  ASSERT_NE(wm_hints, nullptr);
  // A field of the hints counts only when its flag is set, so the flags are checked before the
  // values.
  EXPECT_EQ(wm_hints->flags & (InputHint | StateHint), InputHint | StateHint);
  EXPECT_TRUE(wm_hints->input);
  EXPECT_EQ(wm_hints->initial_state, NormalState);
  XFree(wm_hints);

  // The property holds the width and height first, then the pixels row by row.
  std::vector<long> expected_icon = {2, 2, 0xFF102030, 0x80FFFFFF, 0x00000000, 0xFFABCDEF};
  EXPECT_EQ(longs(m_x, w, "_NET_WM_ICON"), expected_icon);
  std::vector<long> motif = longs(m_x, w, "_MOTIF_WM_HINTS");
  ASSERT_GE(motif.size(), 3u);
  EXPECT_EQ(motif[0] & 2, 2) << "decorations field not marked valid";
  EXPECT_EQ(motif[2], 0) << "decorations asked for";
  EXPECT_EQ(longs(m_x, w, "_NET_WM_PID"), std::vector<long>{getpid()});
  EXPECT_EQ(longs(m_x, w, "_NET_WM_WINDOW_TYPE"),
            std::vector<long>{static_cast<long>(atom(m_x, "_NET_WM_WINDOW_TYPE_NORMAL"))});
  std::vector<long> protocols = longs(m_x, w, "WM_PROTOCOLS");
  EXPECT_NE(std::find(protocols.begin(), protocols.end(),
                      static_cast<long>(atom(m_x, "WM_DELETE_WINDOW"))),
            protocols.end());

  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(m_x, w, &hints, &supplied));
  // These flags say that the place and size were asked for by the user or program, which is what
  // makes a window manager respect them.
  EXPECT_EQ(hints.flags & (USPosition | USSize | PPosition), USPosition | USSize | PPosition);
  EXPECT_EQ(hints.x, 37);
  EXPECT_EQ(hints.y, 53);
  EXPECT_EQ(hints.width, 95);
  EXPECT_EQ(hints.height, 32);
  Window owner = 0;
  // A window without an owner must not have the hint at all.
  EXPECT_FALSE(XGetTransientForHint(m_x, w, &owner));
}

TEST_F(X11BackendTest, DialogIsTransientForItsOwner) {
  NativeWindow owner = m_a->create_window(params(10, 10, 50, 20));
  WindowParams p = params(20, 20, 200, 150, "Tavrin Clock Setup");
  // The dialog and modal fields stay unset: this class name and the owner are what the test gives
  // to get the dialog window type.
  p.class_name = "#32770";
  p.transient_for = owner;
  NativeWindow dialog = m_a->create_window(p);
  m_a->sync();
  Window told = 0;
  ASSERT_TRUE(XGetTransientForHint(m_x, dialog, &told));
  EXPECT_EQ(told, owner);
  EXPECT_EQ(longs(m_x, dialog, "_NET_WM_WINDOW_TYPE"),
            std::vector<long>{static_cast<long>(atom(m_x, "_NET_WM_WINDOW_TYPE_DIALOG"))});
}

// The first client message of this type that reaches the connection, within
// the patience.
std::optional<XClientMessageEvent> wait_client_message(Display* x, Atom type) {
  auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    // Sends what the observer has pending and brings in what the server has for it, so XPending
    // sees the current state.
    XSync(x, False);
    while (XPending(x) > 0) {
      XEvent ev;
      XNextEvent(x, &ev);
      if (ev.type == ClientMessage && ev.xclient.message_type == type) return ev.xclient;
    }
    usleep(10000);
  }
  return std::nullopt;
}

Window input_focus(Display* x) {
  Window focus = 0;
  int revert = 0;
  // The answer need not be a window: PointerRoot and None are possible too, so it is compared with
  // a known id.
  XGetInputFocus(x, &focus, &revert);
  return focus;
}

TEST_F(X11BackendTest, ModalDialogTakesTheFocusItselfOnceMappedWithoutAWindowManager) {
  NativeWindow owner = shown_window(10, 10, 50, 20);
  WindowParams p = params(20, 40, 200, 150, "Tavrin Clock Setup");
  p.transient_for = owner;
  p.dialog = p.modal = true;
  NativeWindow dialog = m_a->create_window(p);
  m_a->sync();
  EXPECT_EQ(longs(m_x, dialog, "_NET_WM_STATE"),
            std::vector<long>{static_cast<long>(atom(m_x, "_NET_WM_STATE_MODAL"))});
  // The whole list is compared in order, so a further protocol or another sequence fails.
  EXPECT_EQ(longs(m_x, dialog, "WM_PROTOCOLS"),
            (std::vector<long>{static_cast<long>(atom(m_x, "WM_DELETE_WINDOW")),
                               static_cast<long>(atom(m_x, "WM_TAKE_FOCUS"))}));
  // Asked for before it is viewable: the focus follows once it is mapped.
  m_a->set_input_focus(dialog);
  m_a->set_visible(dialog, true);
  m_a->flush();
  ASSERT_TRUE(wait_event(*m_a, kind_is(EventKind::focus_in, dialog)));
  EXPECT_EQ(input_focus(m_x), dialog);
  // X answers a focus request for a window that is not viewable with an error. A count of zero
  // shows that the request was held back until the mapping.
  EXPECT_EQ(m_a->error_count(), 0u) << "no focus request reached an unmapped window";

  // A mapped window takes it at once.
  m_a->set_input_focus(owner);
  ASSERT_TRUE(wait_event(*m_a, kind_is(EventKind::focus_in, owner)));
  EXPECT_EQ(input_focus(m_x), owner);
}

TEST_F(X11BackendTest, UnderAWindowManagerTheFocusIsAskedForAndTakenWhenOffered) {
  NativeWindow w = shown_window(30, 30, 60, 40);
  // The observer plays a window manager: the supporting check, and the root's
  // client messages.
  Window check = XCreateSimpleWindow(m_x, m_root, -10, -10, 1, 1, 0, 0, 0);
  Atom check_atom = atom(m_x, "_NET_SUPPORTING_WM_CHECK");
  XChangeProperty(m_x, check, check_atom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&check), 1);
  XChangeProperty(m_x, m_root, check_atom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&check), 1);
  // Makes the observer the window manager: one client at a time may select
  // SubstructureRedirectMask on the root. Messages sent to the root with these masks now reach it.
  XSelectInput(m_x, m_root, SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(m_x, False);
  // Taken before the request, so that the later comparison shows that the backend left the focus
  // alone.
  Window before = input_focus(m_x);
  m_a->set_input_focus(w);
  Atom active = atom(m_x, "_NET_ACTIVE_WINDOW");
  std::optional<XClientMessageEvent> got = wait_client_message(m_x, active);
  ASSERT_TRUE(got) << "no _NET_ACTIVE_WINDOW request";
  EXPECT_EQ(got->window, w);
  EXPECT_EQ(got->data.l[0], 1) << "from an ordinary application";
  EXPECT_EQ(input_focus(m_x), before) << "the manager decides: nothing set behind its back";

  // The manager offers the focus (WM_TAKE_FOCUS): the window takes it.
  Atom protocols = atom(m_x, "WM_PROTOCOLS");
  send_client_message(m_x, w, protocols, 32,
                      {static_cast<long>(atom(m_x, "WM_TAKE_FOCUS")), CurrentTime});
  ASSERT_TRUE(wait_event(*m_a, kind_is(EventKind::focus_in, w)));
  EXPECT_EQ(input_focus(m_x), w);

  // The server outlives the test, so the role and the root property are given back; later tests
  // expect no manager.
  XSelectInput(m_x, m_root, NoEventMask);
  XDeleteProperty(m_x, m_root, check_atom);
  XDestroyWindow(m_x, check);
  XSync(m_x, False);
}

TEST_F(X11BackendTest, TitleChangesKeepLatin1AndUtf8Apart) {
  NativeWindow w = m_a->create_window(params(0, 0, 10, 10));
  m_a->set_title(w, "Caf\xE9");
  m_a->sync();
  // The single byte E9 stays as it is in WM_NAME and becomes the two bytes C3 A9 in _NET_WM_NAME.
  // The lookup below takes the Latin-1 form again.
  EXPECT_EQ(text(m_x, w, "WM_NAME").first, "Caf\xE9");
  EXPECT_EQ(text(m_x, w, "_NET_WM_NAME").first, "Caf\xC3\xA9");
  EXPECT_EQ(m_a->find_window("TAVRIN", "Caf\xE9"), w);
}

TEST_F(X11BackendTest, PresentPutsTheRectangleOnTheScreen) {
  constexpr int kW = 40, kH = 30, kX = 100, kY = 120;
  NativeWindow w = shown_window(kX, kY, kW, kH);
  Picture s(kW, kH);
  // Each pixel gets a colour of its own, so a shifted or transposed picture is noticed. The
  // largest values, 39 * 6 = 234 and 29 * 8 = 232, fit a byte and do not run into the next
  // channel.
  auto pattern = [](int x, int y) {
    return static_cast<uint32_t>((x * 6) << 16 | (y * 8) << 8 | 0x33);
  };
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) s.row(y)[x] = pattern(x, y);
  m_a->present(w, s, {0, 0, kW, kH});
  m_a->sync();

  auto screen = [&](int x, int y) {
    // Reads the root and not the window, so the result is what the screen shows at the window's
    // place.
    XImage* img = XGetImage(m_x, m_root, kX, kY, kW, kH, AllPlanes, ZPixmap);
    EXPECT_NE(img, nullptr);
    unsigned long p = img != nullptr ? XGetPixel(img, x, y) & 0xFFFFFF : 0;
    if (img != nullptr) XDestroyImage(img);
    return static_cast<uint32_t>(p);
  };
  XImage* img = XGetImage(m_x, m_root, kX, kY, kW, kH, AllPlanes, ZPixmap);
  ASSERT_NE(img, nullptr);
  int wrong = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if ((XGetPixel(img, x, y) & 0xFFFFFF) != pattern(x, y)) ++wrong;
  XDestroyImage(img);
  EXPECT_EQ(wrong, 0) << "pixels differ from the surface";

  // Only the rectangle asked for goes up; one reaching past the surface is cut.
  for (auto& p : s.pixels) p = 0x00FF0000;
  // Right and bottom are exclusive: 10,5 and 19,14 change, while column 20 and row 15 keep the
  // earlier pattern.
  m_a->present(w, s, {10, 5, 20, 15});
  m_a->sync();
  EXPECT_EQ(screen(10, 5), 0xFF0000u);
  EXPECT_EQ(screen(19, 14), 0xFF0000u);
  EXPECT_EQ(screen(9, 5), pattern(9, 5));
  EXPECT_EQ(screen(20, 14), pattern(20, 14));
  EXPECT_EQ(screen(10, 15), pattern(10, 15));
  for (auto& p : s.pixels) p = 0x000000FF;
  // Reaches past all four sides, so the rectangle has to be cut to 0,0 to 40,30 before rows are
  // read from the picture.
  m_a->present(w, s, {-5, -5, 500, 500});
  m_a->sync();
  EXPECT_EQ(screen(0, 0), 0x0000FFu);
  EXPECT_EQ(screen(kW - 1, kH - 1), 0x0000FFu);
}

TEST_F(X11BackendTest, BuffersGrownForALargePictureAreFreedAndTheNextPictureStillShows) {
  constexpr int kW = 300, kH = 200, kX = 20, kY = 30;
  NativeWindow w = shown_window(kX, kY, kW, kH);
  Picture s(kW, kH);
  auto screen = [&](int x, int y) {
    XImage* img = XGetImage(m_x, m_root, kX + x, kY + y, 1, 1, AllPlanes, ZPixmap);
    EXPECT_NE(img, nullptr);
    unsigned long p = img != nullptr ? XGetPixel(img, 0, 0) & 0xFFFFFF : 0;
    if (img != nullptr) XDestroyImage(img);
    return static_cast<uint32_t>(p);
  };
  // Narrower than the picture and larger than a request buffer: its rows
  // are repacked through a buffer of their size.
  for (auto& p : s.pixels) p = 0x00102030;
  // Starting at x 1 leaves 299 of 300 columns, so the rows are not contiguous in memory. They need
  // 299 * 200 * 4 = 239200 bytes, well above the 100000 checked below.
  m_a->present(w, s, {1, 0, kW, kH});
  m_a->sync();
  EXPECT_GT(m_a->spare_memory(), 100000u);
  m_a->release_spare_memory();
  EXPECT_EQ(m_a->spare_memory(), 0u);
  for (auto& p : s.pixels) p = 0x00405060;
  // Presents again right after the release, so the buffer has to be made anew. The new colour
  // tells this picture from the first one.
  m_a->present(w, s, {1, 0, kW, kH});
  m_a->sync();
  // The first pixel sent and the last one, which show that both ends of the repacked rows arrived.
  EXPECT_EQ(screen(1, 0), 0x405060u);
  EXPECT_EQ(screen(kW - 1, kH - 1), 0x405060u);
}

TEST_F(X11BackendTest, UncoveringExposesTheCoveredPart) {
  NativeWindow w = shown_window(50, 50, 100, 80);
  Window over = cover(70, 60, 30, 20);
  // Clears older events, so that an expose found below comes from the uncovering.
  drain(*m_a);
  XUnmapWindow(m_x, over);
  XSync(m_x, False);
  auto ev = wait_event(*m_a, kind_is(EventKind::expose, w));
  ASSERT_TRUE(ev);
  // The cover stood at 70,60 and was 30 by 20, which in the window is 20,10 to 50,30. The server
  // may report more than that, so the bounds are one-sided.
  EXPECT_LE(ev->rect.left, 20);
  EXPECT_LE(ev->rect.top, 10);
  EXPECT_GE(ev->rect.right, 50);
  EXPECT_GE(ev->rect.bottom, 30);
  XDestroyWindow(m_x, over);
}

// A window shown with its whole picture (a program's first face) is not
// exposed again for what the server noted before drawing it; a part drawn
// alone, or an exposure after the picture, still is.
TEST_F(X11BackendTest, AnExposureBeforeAWholePictureIsNotReported) {
  // Counts by adding a bool, after a drain that waits for the server; an exposure still on its way
  // cannot be missed.
  auto exposes = [&](NativeWindow w) {
    int n = 0;
    for (const Event& e : drain(*m_a)) n += e.kind == EventKind::expose && e.window == w;
    return n;
  };
  Picture whole(40, 30);
  for (bool all : {true, false}) {
    SCOPED_TRACE(all ? "the whole picture" : "a part of it");
    NativeWindow w = m_a->create_window(params(30, 30, 40, 30));
    m_a->set_visible(w, true);
    // The second pass leaves the last row undrawn, and that one row is enough for the exposure to
    // count. The present comes before any event is read, so the server's expose still lies ahead.
    m_a->present(w, whole, all ? IntRect{0, 0, 40, 30} : IntRect{0, 0, 40, 29});
    m_a->flush();
    EXPECT_EQ(exposes(w), all ? 0 : 1);
    // Covered and uncovered after the picture: exposed either way.
    XDestroyWindow(m_x, cover(35, 35, 10, 10));
    XSync(m_x, False);
    EXPECT_TRUE(wait_event(*m_a, kind_is(EventKind::expose, w)));
    m_a->destroy_window(w);
    drain(*m_a);
  }
}

TEST_F(X11BackendTest, PointerInputCarriesButtonsAndModifiers) {
  NativeWindow w = shown_window(200, 150, 60, 40);
  // One xdotool call makes the whole sequence, so its steps keep their order. The screen point
  // 210,163 is 10,13 in the window at 200,150.
  ASSERT_EQ(run({"xdotool", "mousemove", "210", "163", "keydown", "shift", "mousedown", "1",
                 "mouseup", "1", "keyup", "shift", "mousedown", "3", "mouseup", "3"}),
            0);
  std::vector<Event> seen;
  ASSERT_TRUE(wait_event(
      *m_a, [](const Event& e) { return e.kind == EventKind::button_up && e.button == 3; }, &seen));
  std::vector<Event> buttons;
  bool moved_in = false;
  for (const Event& e : seen) {
    if (e.kind == EventKind::button_down || e.kind == EventKind::button_up) buttons.push_back(e);
    if (e.kind == EventKind::motion && e.x == 10 && e.y == 13) moved_in = true;
  }
  EXPECT_TRUE(moved_in);
  // Two clicks give four button events; the Shift key and the movement come as other kinds and are
  // not counted here.
  ASSERT_EQ(buttons.size(), 4u);
  struct Want {
    EventKind kind;
    int button;
    unsigned mods;
  };
  // The modifiers are the state just before the event, so a press does not include its own button
  // and the release does.
  const Want want[] = {
      {EventKind::button_down, 1, kModShift},  // the state before the press
      {EventKind::button_up, 1, kModShift | kModLButton},
      {EventKind::button_down, 3, 0},
      {EventKind::button_up, 3, kModRButton},
  };
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(buttons[i].kind, want[i].kind) << i;
    EXPECT_EQ(buttons[i].window, w) << i;
    EXPECT_EQ(buttons[i].button, want[i].button) << i;
    EXPECT_EQ(buttons[i].mods, want[i].mods) << i;
    EXPECT_EQ(buttons[i].x, 10) << i;
    EXPECT_EQ(buttons[i].y, 13) << i;
    EXPECT_EQ(buttons[i].root_x, 210) << i;
    EXPECT_EQ(buttons[i].root_y, 163) << i;
  }
  // The wheel is no button of ours.
  ASSERT_EQ(run({"xdotool", "click", "4", "click", "5", "click", "1"}), 0);
  seen.clear();
  // The click of button 1 comes last and marks the end: wheel steps reported as buttons would have
  // come before it and would fail the check below.
  ASSERT_TRUE(wait_event(*m_a, kind_is(EventKind::button_up, w), &seen));
  for (const Event& e : seen)
    if (e.kind == EventKind::button_down || e.kind == EventKind::button_up) {
      EXPECT_EQ(e.button, 1);
    }
}

TEST_F(X11BackendTest, KeysGiveVirtualKeysAndCharacters) {
  NativeWindow w = shown_window(300, 300, 40, 40);
  // Without a window manager the focus follows the pointer.
  ASSERT_EQ(run({"xdotool", "mousemove", "310", "310"}), 0);
  // Escape comes last, so its release, virtual key 0x1B, tells the wait below that the whole
  // sequence has arrived.
  ASSERT_EQ(run({"xdotool", "key", "Return", "a", "shift+1", "Tab", "Delete", "ctrl+c", "Escape"}),
            0);
  std::vector<Event> seen;
  ASSERT_TRUE(wait_event(
      *m_a, [](const Event& e) { return e.kind == EventKind::key_up && e.vk == 0x1B; }, &seen));
  std::vector<Event> downs;
  int ups = 0;
  for (const Event& e : seen) {
    // The presses of Shift (0x10) and Control (0x11) are left out here, since their effect is
    // checked through the modifiers of the keys they go with.
    if (e.kind == EventKind::key_down && e.vk != 0x10 && e.vk != 0x11) downs.push_back(e);
    if (e.kind == EventKind::key_up) ++ups;
    if (e.kind == EventKind::key_down || e.kind == EventKind::key_up) {
      EXPECT_EQ(e.window, w);
    }
  }
  struct Want {
    unsigned vk, ch, mods;
  };
  // The key and the character are separate values: Shift with '1' keeps the key and gives '!',
  // Control with C gives 0x03, and Delete has no character, so 0.
  const Want want[] = {{0x0D, 0x0D, 0}, {'A', 'a', 0}, {'1', '!', kModShift}, {0x09, 0x09, 0},
                       {0x2E, 0, 0},     {'C', 0x03, kModControl},            {0x1B, 0x1B, 0}};
  ASSERT_EQ(downs.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(downs[i].vk, want[i].vk) << i;
    EXPECT_EQ(downs[i].ch, want[i].ch) << i;
    EXPECT_EQ(downs[i].mods, want[i].mods) << i;
  }
  EXPECT_EQ(ups, 9);  // seven keys, Shift and Control
}

TEST_F(X11BackendTest, WindowManagerCloseBecomesCloseRequest) {
  NativeWindow w = m_a->create_window(params(0, 0, 10, 10));
  // The window has to exist on the server before another connection sends to it. It is not shown,
  // and the request must arrive all the same.
  m_a->sync();
  send_client_message(m_x, w, atom(m_x, "WM_PROTOCOLS"), 32,
                      {static_cast<long>(atom(m_x, "WM_DELETE_WINDOW")), CurrentTime});
  EXPECT_TRUE(wait_event(*m_a, kind_is(EventKind::close_request, w)));
}

TEST_F(X11BackendTest, ConfigureReportsOnlyRealChangesInScreenCoordinates) {
  NativeWindow w = shown_window(10, 10, 60, 40);
  // Creating and mapping make the server send notices too; they tell nothing new and must not come
  // out as events.
  for (const Event& e : drain(*m_a)) EXPECT_NE(e.kind, EventKind::configure) << "nothing moved";

  // Our own move is known already: no report, but the server has it.
  m_a->set_geometry(w, 30, 40, 70, 50);
  for (const Event& e : drain(*m_a)) EXPECT_NE(e.kind, EventKind::configure) << "our own move";
  Place place = place_of(m_x, w);
  EXPECT_EQ(place.x, 30);
  EXPECT_EQ(place.y, 40);
  EXPECT_EQ(place.width, 70);
  EXPECT_EQ(place.height, 50);
  // The hints have to follow a move, or a window manager reading them later would find the old
  // place and size.
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(m_x, w, &hints, &supplied));
  EXPECT_EQ(hints.x, 30);
  EXPECT_EQ(hints.width, 70);

  // Somebody else moves it.
  XMoveWindow(m_x, w, 120, 90);
  XSync(m_x, False);
  auto ev = wait_event(*m_a, kind_is(EventKind::configure, w));
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->x, 120);
  EXPECT_EQ(ev->y, 90);
  EXPECT_EQ(ev->width, 70);
  EXPECT_EQ(ev->height, 50);

  // A window manager's synthetic notice is in root coordinates already.
  XEvent notice{};
  notice.xconfigure.type = ConfigureNotify;
  notice.xconfigure.event = w;
  notice.xconfigure.window = w;
  notice.xconfigure.x = 300;
  notice.xconfigure.y = 200;
  notice.xconfigure.width = 70;
  notice.xconfigure.height = 50;
  XSendEvent(m_x, w, False, StructureNotifyMask, &notice);
  XSync(m_x, False);
  ev = wait_event(*m_a, kind_is(EventKind::configure, w));
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->x, 300);
  EXPECT_EQ(ev->y, 200);

  // Inside a frame, a real notice is frame-relative: reported on the screen.
  Window frame = XCreateSimpleWindow(m_x, m_root, 200, 100, 150, 150, 0, 0, 0);
  XMapWindow(m_x, frame);
  XReparentWindow(m_x, w, frame, 5, 6);
  XSync(m_x, False);
  // Drops what the reparenting itself caused, so that the move is looked at alone.
  drain(*m_a);
  XMoveWindow(m_x, w, 7, 8);
  XSync(m_x, False);
  // The frame is at 200,100 and the window moves to 7,8 inside it, which is 207,108 on the screen.
  // The condition asks for 207, so an earlier notice cannot satisfy it.
  ev = wait_event(*m_a, [w](const Event& e) {
    return e.kind == EventKind::configure && e.window == w && e.x == 207;
  });
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->y, 108);
  // Destroying the frame also destroys the window inside it.
  XDestroyWindow(m_x, frame);
  XSync(m_x, False);
}

TEST_F(X11BackendTest, PositionIsRestoredWhenAWindowManagerPlacesItElsewhere) {
  // The observer plays a window manager that puts new windows at 200,210.
  Window check = XCreateSimpleWindow(m_x, m_root, -10, -10, 1, 1, 0, 0, 0);
  XChangeProperty(m_x, check, atom(m_x, "_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&check), 1);
  XChangeProperty(m_x, m_root, atom(m_x, "_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&check), 1);
  // With redirection the server passes map and configure requests of other clients to the observer
  // and does not carry them out itself.
  XSelectInput(m_x, m_root, SubstructureRedirectMask);
  XSync(m_x, False);

  NativeWindow w = m_a->create_window(params(50, 60, 40, 30));
  m_a->set_visible(w, true);
  m_a->flush();
  std::vector<Event> seen;
  auto deadline = Clock::now() + kPatience;
  Place place;
  // Manager and backend run in one thread, so each round serves both: it answers the requests,
  // then reads the backend's events, which lets the backend react to where it was put.
  while (Clock::now() < deadline) {
    while (XPending(m_x) > 0) {
      XEvent ev;
      XNextEvent(m_x, &ev);
      if (ev.type == MapRequest && ev.xmaprequest.window == w) {
        // Moves the window before mapping it, so the backend sees it appear at 200,210 and has to
        // ask for 50,60.
        XMoveWindow(m_x, w, 200, 210);
        XMapWindow(m_x, w);
      } else if (ev.type == ConfigureRequest) {
        XWindowChanges c{};
        c.x = ev.xconfigurerequest.x;
        c.y = ev.xconfigurerequest.y;
        c.width = ev.xconfigurerequest.width;
        c.height = ev.xconfigurerequest.height;
        // Grants what was asked, which includes the move back to 50,60. Stacking and border
        // changes are masked out.
        XConfigureWindow(m_x, ev.xconfigurerequest.window,
                         ev.xconfigurerequest.value_mask & (CWX | CWY | CWWidth | CWHeight), &c);
      }
    }
    XSync(m_x, False);
    Event e;
    while (m_a->next_event(e)) seen.push_back(e);
    place = place_of(m_x, w);
    // Both conditions are needed: before the mapping the window may already stand at 50,60, where
    // it was created.
    if (map_state(m_x, w) == IsViewable && place.x == 50 && place.y == 60) break;
    usleep(10000);
  }
  EXPECT_EQ(place.x, 50);
  EXPECT_EQ(place.y, 60);
  // Neither the detour to 200,210 nor the way back is reported, so the caller sees a window that
  // stayed where it was asked to be.
  for (const Event& e : seen)
    if (e.kind == EventKind::configure) ADD_FAILURE() << "reported " << e.x << "," << e.y;

  // Shown again while shown, it is not placed anew: the manager's moves count.
  m_a->set_visible(w, true);
  m_a->sync();
  XMoveWindow(m_x, w, 100, 110);
  XSync(m_x, False);
  auto moved = wait_event(*m_a, kind_is(EventKind::configure, w));
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->x, 100);
  EXPECT_EQ(moved->y, 110);

  XSelectInput(m_x, m_root, NoEventMask);
  XDeleteProperty(m_x, m_root, atom(m_x, "_NET_SUPPORTING_WM_CHECK"));
  XDestroyWindow(m_x, check);
  XSync(m_x, False);
}

TEST_F(X11BackendTest, SystemMoveGoesToAWindowManagerThatOffersIt) {
  NativeWindow w = shown_window(100, 100, 40, 30);
  EXPECT_FALSE(m_a->begin_system_move(w, 110, 110, 1)) << "no window manager runs";

  Window check = XCreateSimpleWindow(m_x, m_root, -10, -10, 1, 1, 0, 0, 0);
  Atom check_atom = atom(m_x, "_NET_SUPPORTING_WM_CHECK");
  Atom moveresize = atom(m_x, "_NET_WM_MOVERESIZE");
  XChangeProperty(m_x, check, check_atom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&check), 1);
  XChangeProperty(m_x, m_root, check_atom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&check), 1);
  // A list that exists but lacks the move request: a running manager is not enough, it has to
  // announce this feature.
  long supported[] = {static_cast<long>(atom(m_x, "_NET_WM_NAME"))};
  XChangeProperty(m_x, m_root, atom(m_x, "_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(supported), 1);
  XSync(m_x, False);
  EXPECT_FALSE(m_a->begin_system_move(w, 110, 110, 1)) << "the manager does not offer moves";

  long with_move[] = {supported[0], static_cast<long>(moveresize)};
  XChangeProperty(m_x, m_root, atom(m_x, "_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(with_move), 2);
  // The request is sent to the root, and the observer sees it there only with this mask selected.
  XSelectInput(m_x, m_root, SubstructureNotifyMask);
  XSync(m_x, False);
  EXPECT_TRUE(m_a->begin_system_move(w, 115, 112, 1));
  std::optional<XClientMessageEvent> got = wait_client_message(m_x, moveresize);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->window, w);
  EXPECT_EQ(got->format, 32);
  // The message holds the pointer's place on the screen, then the action, the button and the kind
  // of sender.
  EXPECT_EQ(got->data.l[0], 115);
  EXPECT_EQ(got->data.l[1], 112);
  EXPECT_EQ(got->data.l[2], 8);  // move
  EXPECT_EQ(got->data.l[3], 1);
  EXPECT_EQ(got->data.l[4], 1);  // an ordinary application

  // A manager that died leaves its name on the root: no move then.
  XDestroyWindow(m_x, check);
  XSync(m_x, False);
  EXPECT_FALSE(m_a->begin_system_move(w, 110, 110, 1));

  XSelectInput(m_x, m_root, NoEventMask);
  XDeleteProperty(m_x, m_root, check_atom);
  XDeleteProperty(m_x, m_root, atom(m_x, "_NET_SUPPORTED"));
  XSync(m_x, False);
}

TEST_F(X11BackendTest, PointerGrabFollowsThePointerOutside) {
  NativeWindow w = shown_window(10, 10, 50, 50);
  ASSERT_EQ(run({"xdotool", "mousemove", "300", "301"}), 0);
  int x = 0, y = 0;
  // A value the query cannot be expected to give, so the zero below proves that it was written.
  unsigned buttons = 99;
  ASSERT_TRUE(m_a->query_pointer(&x, &y, &buttons));
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 301);
  EXPECT_EQ(buttons, 0u);

  ASSERT_TRUE(m_a->grab_pointer(w));
  ASSERT_EQ(run({"xdotool", "mousemove", "320", "330", "mousedown", "1"}), 0);
  auto down = wait_event(*m_a, kind_is(EventKind::button_down, w));
  ASSERT_TRUE(down) << "the grab did not bring the press to the window";
  // The pointer is far outside the 50 by 50 window, yet the place is counted from its origin: 320
  // - 10 = 310 and 330 - 10 = 320.
  EXPECT_EQ(down->x, 310);
  EXPECT_EQ(down->y, 320);
  ASSERT_TRUE(m_a->query_pointer(&x, &y, &buttons));
  // The button is still held at this point, and the query must report it as the same bit that the
  // events use.
  EXPECT_EQ(buttons, kModLButton);
  ASSERT_EQ(run({"xdotool", "mouseup", "1"}), 0);
  EXPECT_TRUE(wait_event(*m_a, kind_is(EventKind::button_up, w)));
  m_a->ungrab_pointer();

  // Released, a press outside goes elsewhere.
  ASSERT_EQ(run({"xdotool", "click", "1"}), 0);
  // drain() asks the server first, so finding no press means that none was sent to this client.
  for (const Event& e : drain(*m_a)) EXPECT_NE(e.kind, EventKind::button_down);
}

TEST_F(X11BackendTest, FindWindowSeesAnotherClientsWindows) {
  auto b = second_backend();
  ASSERT_TRUE(b);
  NativeWindow theirs = b->create_window(params(5, 5, 20, 20, "TAVRIN1"));  // not even shown
  NativeWindow ours = m_a->create_window(params(5, 5, 20, 20, "TAVRIN"));
  // The bytes C9 and E9 are the capital and small form of one letter in Latin-1. The table below
  // searches in both forms, so case-blindness has to reach beyond ASCII.
  NativeWindow accented = b->create_window(params(5, 5, 20, 20, "\xC9t\xE9"));
  // Each backend has its own connection, so both are synced before the lookups can count on these
  // windows.
  b->sync();
  m_a->sync();
  EXPECT_FALSE(m_a->is_own_window(theirs));
  EXPECT_TRUE(b->is_own_window(theirs));

  struct Case {
    const char* cls;
    const char* title;
    NativeWindow found;
  };
  const Case cases[] = {
      {"TAVRIN", "TAVRIN1", theirs},     {"tavrin", "TAVRIN1", theirs},  // case-blind, as Windows
      {"TAVRIN", "tavrin1", theirs},     {nullptr, "TAVRIN1", theirs},
      {"TAVRIN", "TAVRIN9", 0},          {"TAVRIN", "TAVRIN1 ", 0},
      {"OTHER", "TAVRIN1", 0},           {"TAVRIN", "TAVRIN", ours},
      {"TAVRIN", "\xE9t\xE9", accented}, {"TAVRIN", "\xC9T\xC9", accented},
  };
  // All from one look at the display.
  for (const Case& c : cases)
    EXPECT_EQ(m_a->find_window(c.cls, c.title), c.found)
        << (c.cls ? c.cls : "(any)") << " / " << c.title;
  // A null title matches any window of the class. Several fit, so just the existence of a result
  // is checked.
  EXPECT_NE(m_a->find_window("TAVRIN", nullptr), 0u);

  // A client that sets WM_NAME only, inside a frame as a reparenting manager keeps it.
  Window frame = XCreateSimpleWindow(m_x, m_root, 0, 0, 50, 50, 0, 0, 0);
  // The window is a child of the frame, not of the root, so a search of top-level windows alone
  // would miss it.
  Window old = XCreateSimpleWindow(m_x, frame, 0, 0, 10, 10, 0, 0, 0);
  XStoreName(m_x, old, "Tavrin7");
  char cls[] = "Tavrin";
  XClassHint hint{cls, cls};
  XSetClassHint(m_x, old, &hint);
  XSync(m_x, False);
  drain(*m_a);  // reading input lets the next lookup see the display anew
  EXPECT_EQ(m_a->find_window("TAVRIN", "TAVRIN7"), old);

  // The manager's client list comes first; a stale entry in it is harmless.
  Window gone = XCreateSimpleWindow(m_x, m_root, 0, 0, 1, 1, 0, 0, 0);
  // An id that was valid a moment ago and surely names no window now.
  XDestroyWindow(m_x, gone);
  long list[] = {static_cast<long>(gone), static_cast<long>(theirs)};
  XChangeProperty(m_x, m_root, atom(m_x, "_NET_CLIENT_LIST"), XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(list), 2);
  XSync(m_x, False);
  drain(*m_a);
  // Looking at the destroyed window raises an X error, which is counted. The growth proves that
  // the list was read; the lookup has to carry on after it.
  unsigned long errors = m_a->error_count();
  EXPECT_EQ(m_a->find_window("TAVRIN", "TAVRIN1"), theirs);
  EXPECT_EQ(m_a->find_window("TAVRIN", "TAVRIN7"), old) << "windows outside the list";
  EXPECT_GT(m_a->error_count(), errors) << "the stale entry was never looked at";
  XDeleteProperty(m_x, m_root, atom(m_x, "_NET_CLIENT_LIST"));

  // The tree's order decides between two that match: a frame's client
  // comes before any top-level window stacked above the frame.
  Window later = XCreateSimpleWindow(m_x, m_root, 0, 0, 10, 10, 0, 0, 0);
  XStoreName(m_x, later, "Tavrin7");
  XSetClassHint(m_x, later, &hint);
  XSync(m_x, False);
  drain(*m_a);
  EXPECT_EQ(m_a->find_window("TAVRIN", "TAVRIN7"), old);
  // Listed, the later one comes first: the list is read before the tree.
  long listed[] = {static_cast<long>(later)};
  XChangeProperty(m_x, m_root, atom(m_x, "_NET_CLIENT_LIST"), XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(listed), 1);
  XSync(m_x, False);
  drain(*m_a);
  EXPECT_EQ(m_a->find_window("TAVRIN", "TAVRIN7"), later);
  XDeleteProperty(m_x, m_root, atom(m_x, "_NET_CLIENT_LIST"));
  // Once the preferred match is gone, the same search has to fall through to the one behind it.
  XDestroyWindow(m_x, old);
  XSync(m_x, False);
  drain(*m_a);
  EXPECT_EQ(m_a->find_window("TAVRIN", "TAVRIN7"), later);
  XDestroyWindow(m_x, later);

  b->destroy_window(theirs);
  b->sync();
  drain(*m_a);
  EXPECT_EQ(m_a->find_window("TAVRIN", "TAVRIN1"), 0u);
  XDestroyWindow(m_x, frame);
  XSync(m_x, False);
}

// Other programs' windows are seen as one look found them until input is
// read or the look is kSeenFor old; our own windows' changes count at once.
TEST_F(X11BackendTest, FindWindowSeesTheDisplayAsItWasUntilInputIsRead) {
  // Static, so that the lambda without captures below can read it. The test moves this time by
  // hand and needs no waiting.
  static X11Backend::Clock::time_point s_now{};
  m_a->set_clock([] { return s_now; });
  auto b = second_backend();
  ASSERT_TRUE(b);
  struct Ending {
    const char* what;
    std::function<void(X11Backend&)> ends;
  };
  // Three ways for a remembered look to end: reading an event, looking at the queue, or reaching
  // the age limit. The loop runs the same scenario for each.
  const Ending endings[] = {
      {"an event read",
       [](X11Backend& a) {
         Event ev;
         a.next_event(ev);
       }},
      {"a look at the queue",
       [](X11Backend& a) {
         Event ev;
         a.next_queued_event(ev);
       }},
      {"the look grown old", [](X11Backend&) { s_now += X11Backend::kSeenFor; }},
  };
  int n = 20;
  for (const Ending& e : endings) {
    // A new title for each round, 21 to 23, so that windows left from earlier rounds do not match.
    std::string title = "TAVRIN" + std::to_string(++n);
    // This miss takes the look that the next lookups rely on; the window made afterwards is not
    // part of it.
    ASSERT_EQ(m_a->find_window("TAVRIN", title.c_str()), 0u) << e.what;
    NativeWindow theirs = b->create_window(params(5, 5, 20, 20, title.c_str()));
    b->sync();
    EXPECT_EQ(m_a->find_window("tavrin", title.c_str()), 0u) << e.what << ": looked again";
    // One millisecond short of the limit, so in the first two cases it is the reading, not the
    // age, that ends the look.
    s_now += X11Backend::kSeenFor - std::chrono::milliseconds(1);
    EXPECT_EQ(m_a->find_window("TAVRIN", title.c_str()), 0u) << e.what << ": not yet old";
    e.ends(*m_a);
    EXPECT_EQ(m_a->find_window("tavrin", title.c_str()), theirs) << e.what;
  }

  // A window the look saw that has gone since: once that is known, the next
  // lookup looks again.
  NativeWindow theirs = b->create_window(params(5, 5, 20, 20, "TAVRIN30"));
  b->sync();
  // Ends the previous look, so that the lookup below sees the window just made.
  drain(*m_a);
  ASSERT_EQ(m_a->find_window("TAVRIN", "TAVRIN30"), theirs);
  b->destroy_window(theirs);
  b->sync();
  EXPECT_EQ(m_a->find_window("TAVRIN", "TAVRIN30"), theirs) << "as the look saw it";
  // Asking for the identity goes to the server and finds the window gone. That discovery is what
  // makes the next lookup look again; no event is read in between.
  EXPECT_EQ(m_a->window_identity(theirs), "");
  EXPECT_EQ(m_a->find_window("TAVRIN", "TAVRIN30"), 0u);

  // Our own windows as they are now.
  ASSERT_EQ(m_a->find_window("TAVRIN", "TAVRIN31"), 0u);
  NativeWindow ours = m_a->create_window(params(5, 5, 20, 20, "TAVRIN31"));
  EXPECT_EQ(m_a->find_window("TAVRIN", "TAVRIN31"), ours) << "made";
  m_a->set_title(ours, "TAVRIN32");
  EXPECT_EQ(m_a->find_window("TAVRIN", "TAVRIN31"), 0u) << "renamed";
  EXPECT_EQ(m_a->find_window("TAVRIN", "TAVRIN32"), ours) << "renamed";
  m_a->destroy_window(ours);
  EXPECT_EQ(m_a->find_window("TAVRIN", "TAVRIN32"), 0u) << "destroyed";
}

TEST_F(X11BackendTest, IdentityTellsAWindowFromALaterOneWithItsId) {
  auto b = second_backend();
  ASSERT_TRUE(b);
  NativeWindow theirs = b->create_window(params(5, 5, 20, 20, "TAVRIN1"));
  b->sync();
  // The identity is an opaque text, compared for equality alone; empty means that the window does
  // not exist.
  std::string first = m_a->window_identity(theirs);
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(m_a->window_identity(theirs), first) << "the same window, the same identity";
  b.reset();  // the clone ends: its connection and window go
  XSync(m_x, False);
  EXPECT_EQ(m_a->window_identity(theirs), "");

  // The server gives a new client the same ids again: a new clone's window
  // may have the old one's id, and must not pass for it.
  auto c = second_backend();
  ASSERT_TRUE(c);
  NativeWindow again = c->create_window(params(5, 5, 20, 20, "TAVRIN1"));
  c->sync();
  // The case needs the same id to come back. If it did not, the comparison of identities below
  // would hold trivially, so this is checked and said.
  EXPECT_EQ(again, theirs) << "ids are not reused here: the case below proves less";
  EXPECT_FALSE(m_a->window_identity(again).empty());
  EXPECT_NE(m_a->window_identity(again), first);

  // Another program's window: known while it exists.
  Window plain = XCreateSimpleWindow(m_x, m_root, 0, 0, 10, 10, 0, 0, 0);
  XSync(m_x, False);
  EXPECT_FALSE(m_a->window_identity(plain).empty());
  XDestroyWindow(m_x, plain);
  XSync(m_x, False);
  EXPECT_EQ(m_a->window_identity(plain), "");
}

TEST_F(X11BackendTest, PostedMessageArrivesFromAnotherClient) {
  NativeWindow w = m_a->create_window(params(0, 0, 10, 10, "TAVRIN3"));
  m_a->sync();
  auto b = second_backend();
  ASSERT_TRUE(b);
  NativeWindow target = b->find_window("TAVRIN", "TAVRIN3");
  ASSERT_EQ(target, w);
  EXPECT_FALSE(b->post_message(target, 0x0111, 1, 0)) << "WM_COMMAND carries handles";
  // The wParam uses the high bit of its 16 bits and the lParam is negative, so a wrong sign
  // extension on either side would show in the values below.
  EXPECT_TRUE(b->post_message(target, 0x0002, 0xBEEF, -2));
  auto ev = wait_event(*m_a, kind_is(EventKind::posted, w));
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->msg, 0x0002);
  EXPECT_EQ(ev->wparam, 0xBEEF);
  EXPECT_EQ(ev->lparam, -2);
  for (const Event& e : drain(*m_a)) EXPECT_NE(e.kind, EventKind::posted) << "more than sent";

  m_a->destroy_window(w);
  m_a->sync();
  // The target was valid when it was looked up, so the failure has to come from the server's
  // answer to this post.
  EXPECT_FALSE(b->post_message(target, 0x0002, 0, 0)) << "the window is gone";
}

// A round trip reads every event that came before its reply, and so may a
// write that finds the descriptor readable; the descriptor is quiet
// afterwards. The event must still come from the queue without a read of
// the descriptor, whichever library read it.
TEST_F(X11BackendTest, EventReadAlongTheWayIsTakenWithoutReadingAgain) {
  NativeWindow w = shown_window(0, 0, 10, 10, "TAVRIN4");
  Picture s(10, 10);
  struct Case {
    const char* what;
    std::function<void(X11Backend&)> reads;
  };
  const Case cases[] = {
      {"pointer query (Xlib)", [](X11Backend& a) { a.query_pointer(nullptr, nullptr, nullptr); }},
      {"window lookup", [](X11Backend& a) { a.find_window("NO SUCH CLASS", nullptr); }},
      {"picture and flush (xcb)",
       [&](X11Backend& a) {
         a.present(w, s, {0, 0, 2, 2});
         a.flush();
       }},
  };
  auto b = second_backend();
  ASSERT_TRUE(b);
  for (const Case& c : cases) {
    // Starts each case from an empty queue, so the one event found later is the one posted here.
    ASSERT_TRUE(drain(*m_a).empty()) << c.what;
    m_a->flush();
    ASSERT_TRUE(b->post_message(w, 0x0002, 7, 0)) << c.what;  // on the server once this returns
    c.reads(*m_a);
    pollfd p{m_a->fd(), POLLIN, 0};
    // A poll without waiting gives 0 when nothing is left to read. A loop sleeping on the
    // descriptor would not wake for an event in this state, so the queue has to be asked first.
    ASSERT_EQ(poll(&p, 1, 0), 0) << c.what << ": the descriptor still holds something";
    Event ev;
    ASSERT_TRUE(m_a->next_queued_event(ev)) << c.what << ": the event was left behind";
    EXPECT_EQ(ev.kind, EventKind::posted) << c.what;
    // The value 7 was put into the post, which ties this event to the case.
    EXPECT_EQ(ev.wparam, 7) << c.what;
    EXPECT_FALSE(m_a->next_queued_event(ev)) << c.what;
  }
}

// Pictures go up by two roads (the first small one after a flush written
// at once, the others through Xlib); the server must get them in the order
// they were put, and the flush alone must send them.
TEST_F(X11BackendTest, SmallAndLargePicturesReachTheScreenInOrder) {
  constexpr int kW = 120, kH = 100, kX = 200, kY = 40;
  NativeWindow w = shown_window(kX, kY, kW, kH);
  auto pixel = [&](int x, int y) {
    XImage* img = XGetImage(m_x, m_root, kX + x, kY + y, 1, 1, AllPlanes, ZPixmap);
    // 0xDEADBEEF does not fit 24 bits, so a failed read cannot equal an expected colour.
    unsigned long p = img != nullptr ? XGetPixel(img, 0, 0) & 0xFFFFFF : 0xDEADBEEF;
    if (img != nullptr) XDestroyImage(img);
    return static_cast<uint32_t>(p);
  };
  Picture big(kW, kH), small(kW, kH);
  for (auto& p : big.pixels) p = 0x000000FF;
  for (auto& p : small.pixels) p = 0x00FF0000;
  // Large, then small over its middle.
  m_a->present(w, big, {0, 0, kW, kH});
  // The small rectangle covers 30,20 to 49,35, as right and bottom are exclusive. The neighbours
  // 29,20 and 50,35 must keep the large picture's colour.
  m_a->present(w, small, {30, 20, 50, 36});
  m_a->sync();
  EXPECT_EQ(pixel(30, 20), 0xFF0000u);
  EXPECT_EQ(pixel(49, 35), 0xFF0000u);
  EXPECT_EQ(pixel(29, 20), 0x0000FFu);
  EXPECT_EQ(pixel(50, 35), 0x0000FFu);
  EXPECT_EQ(pixel(kW - 1, kH - 1), 0x0000FFu);
  // Small, then large over it.
  m_a->flush();
  m_a->present(w, small, {0, 0, 10, 10});
  m_a->present(w, big, {0, 0, kW, kH});
  m_a->sync();
  EXPECT_EQ(pixel(0, 0), 0x0000FFu);
  EXPECT_EQ(pixel(30, 20), 0x0000FFu);
  // Small, then small again over part of it, by the other road.
  m_a->flush();
  m_a->present(w, small, {0, 0, 10, 10});
  // The blue rectangle overlaps the red one from 5,5 to 9,9. Blue there and red at 4,4 show that
  // the later picture was drawn last.
  m_a->present(w, big, {5, 5, 15, 15});
  m_a->sync();
  EXPECT_EQ(pixel(4, 4), 0xFF0000u);
  EXPECT_EQ(pixel(5, 5), 0x0000FFu);
  EXPECT_EQ(pixel(9, 9), 0x0000FFu);
  // Sent by the flush, with no round trip of ours (nor Xlib request since the last).
  m_a->flush();
  m_a->present(w, small, {60, 60, 70, 70});
  m_a->flush();
  auto deadline = Clock::now() + kPatience;
  // No sync is made on the backend here, since it would send the picture itself and hide a flush
  // that did not. The observer watches the pixel until it changes.
  while (pixel(65, 65) != 0xFF0000u && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(pixel(65, 65), 0xFF0000u) << "the flush left the picture behind";
  EXPECT_EQ(pixel(59, 65), 0x0000FFu);
}

// A request's success is judged by the serial its error would carry: it
// must be right when the request before it went through xcb.
TEST_F(X11BackendTest, PostToAVanishedWindowFailsRightAfterAPicture) {
  NativeWindow w = shown_window(10, 10, 20, 20);
  Picture s(20, 20);
  // Made and destroyed by the observer, so the id is well formed but names nothing.
  Window gone = XCreateSimpleWindow(m_x, m_root, 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(m_x, gone);
  XSync(m_x, False);
  m_a->present(w, s, {0, 0, 4, 4});
  // If requests sent through xcb were not counted, the error would be looked for under the wrong
  // serial and the post would be taken for a success.
  EXPECT_FALSE(m_a->post_message(gone, 0x0002, 0, 0));
  m_a->present(w, s, {0, 0, 4, 4});
  // A move between the picture and the post makes the second check cover a different mix of
  // requests.
  m_a->set_geometry(w, 12, 12, 20, 20);
  EXPECT_FALSE(m_a->post_message(gone, 0x0002, 0, 0));
}

TEST_F(X11BackendTest, ForgedClientMessagesAreDropped) {
  NativeWindow w = m_a->create_window(params(0, 0, 10, 10));
  m_a->sync();
  // The fields are the magic, the message, wParam and lParam. The six forged messages each break
  // one rule and keep the rest in order, save the one of wrong format.
  Atom post = atom(m_x, kPostAtomName);
  const long magic = kPostMagic;
  send_client_message(m_x, w, post, 32, {magic + 1, 0x0002, 0, 0, 1});    // wrong magic
  send_client_message(m_x, w, post, 32, {magic, 0x0111, 0, 0, 1});        // WM_COMMAND
  send_client_message(m_x, w, post, 32, {magic, 0x0002, 0x10000, 0, 1});  // wParam too big
  send_client_message(m_x, w, post, 32, {magic, 0x10002, 0, 0, 1});       // message too big
  send_client_message(m_x, w, post, 16, {0, 0, 0, 0, 0});                 // wrong format
  send_client_message(m_x, w, atom(m_x, "OTHER_PROTOCOL"), 32, {magic, 0x0002, 0, 0, 1});
  send_client_message(m_x, w, post, 32, {magic, 0x0010, 7, 8, 1});  // a real WM_CLOSE
  std::vector<Event> seen;
  // The valid message goes last. One connection's messages arrive in order, so by the time it is
  // found the forged ones have been dealt with and would be in seen.
  auto ev = wait_event(*m_a, kind_is(EventKind::posted, w), &seen);
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->msg, 0x0010);
  EXPECT_EQ(ev->wparam, 7);
  EXPECT_EQ(ev->lparam, 8);
  for (const Event& e : seen)
    EXPECT_TRUE(e.kind != EventKind::posted || e.msg == 0x0010) << "forged message passed";
  for (const Event& e : drain(*m_a)) EXPECT_NE(e.kind, EventKind::posted);
}

TEST_F(X11BackendTest, DestroyedWindowsAreForgotten) {
  NativeWindow w = shown_window(0, 0, 10, 10);
  m_a->destroy_window(w);
  EXPECT_FALSE(m_a->is_own_window(w));
  Picture s(10, 10);
  m_a->present(w, s, {0, 0, 10, 10});  // ignored, not sent to a dead window
  m_a->set_geometry(w, 1, 1, 5, 5);
  m_a->set_visible(w, false);
  // Read before the drain: a request sent to the dead window by the calls above would have its
  // error delivered by the round trip in drain() and raise the count.
  unsigned long errors = m_a->error_count();
  for (const Event& e : drain(*m_a)) EXPECT_NE(e.window, w);
  EXPECT_EQ(m_a->error_count(), errors);
}

// ---- the clipboard

TEST(X11Clipboard, Utf8BecomesLatin1) {
  struct Case {
    const char* utf8;
    const char* latin1;
  };
  // A character that cannot be represented gives one '?', however many bytes it has. A broken
  // sequence does the same, and the valid character after it is kept. Some literals are split
  // because a hex escape would otherwise take in the next digit or letter.
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xE9"},          // two bytes, within Latin-1
      {"\xE2\x82\xAC" "5", "?5"},           // the euro sign lies beyond it
      {"\xF0\x9F\x99\x82!", "?!"},         // so does a four-byte character
      {"a\xC3", "a?"},                     // cut short
      {"\xA9x", "?x"},                     // a stray continuation byte
      {"\xC3" "A", "?A"},                  // a lead byte without its continuation
  };
  for (const Case& c : cases) EXPECT_EQ(latin1_lossy_from_utf8(c.utf8), c.latin1) << c.utf8;
}

// given separates a refusal from an empty answer. atoms is filled for a reply that is not 8-bit
// text, such as TARGETS.
struct Answer {
  bool given = false;
  std::string type;
  std::string bytes;
  std::vector<long> atoms;
};

// Asks the CLIPBOARD for a target as another client does, reading the
// owner's events meanwhile (it answers while it reads them).
Answer ask_clipboard(Display* x, Backend& owner, const char* target) {
  // A window of its own for each request, so no reply or property from an earlier one can be
  // mistaken for this one.
  Window w = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
  XConvertSelection(x, atom(x, "CLIPBOARD"), atom(x, target), atom(x, "ASKED"), w, CurrentTime);
  XFlush(x);
  Answer out;
  XEvent ev;
  bool replied = false;
  for (auto deadline = Clock::now() + kPatience; !replied && Clock::now() < deadline;) {
    Event e;
    // Owner and requestor share this thread, so the owner gets to answer here and nowhere else.
    // Without this loop the request would run into the deadline.
    while (owner.next_event(e)) {
    }
    replied = XCheckTypedWindowEvent(x, w, SelectionNotify, &ev);
    // Sleeps until either side has input: the request for the owner or the reply for the asker.
    pollfd p[2] = {{owner.fd(), POLLIN, 0}, {ConnectionNumber(x), POLLIN, 0}};
    if (!replied) poll(p, 2, 50);
  }
  // A property of None is how an owner refuses a target.
  if (replied && ev.xselection.property != None) {
    out.given = true;
    std::tie(out.bytes, out.type) = text(x, w, "ASKED");
    // text() leaves the type empty unless the data is 8-bit, so the property is then read as
    // 32-bit values.
    if (out.type.empty()) out.atoms = longs(x, w, "ASKED");
  }
  XDestroyWindow(x, w);
  return out;
}

// Reads a backend's events on a thread of its own while the test waits on another backend.
class EventPump {
 public:
  // The backend is read on the pump's thread from here until the destructor returns, so the test
  // must leave it alone for that time.
  explicit EventPump(Backend& b)
      : m_thread([this, &b] {
          while (!m_done) {
            Event e;
            while (b.next_event(e)) {
            }
            pollfd p{b.fd(), POLLIN, 0};
            poll(&p, 1, 20);
          }
        }) {}
  ~EventPump() {
    // The loop looks at the flag after at most one 20 ms poll, so the join is short. The backend
    // has to outlive the pump, as the thread holds a reference to it.
    m_done = true;
    m_thread.join();
  }

 private:
  // Declared before the thread because members are initialised in this order: the thread reads the
  // flag as soon as it starts.
  std::atomic<bool> m_done{false};
  std::thread m_thread;
};

TEST_F(X11BackendTest, OurClipboardTextIsGivenToOtherClients) {
  m_a->set_clipboard_text("Gr\xFC\xDF" "e");  // Latin-1
  Answer utf8 = ask_clipboard(m_x, *m_a, "UTF8_STRING");
  EXPECT_TRUE(utf8.given);
  EXPECT_EQ(utf8.type, "UTF8_STRING");
  // FC becomes C3 BC and DF becomes C3 9F; the STRING answer below gives the original bytes back.
  EXPECT_EQ(utf8.bytes, "Gr\xC3\xBC\xC3\x9F" "e");
  Answer latin1 = ask_clipboard(m_x, *m_a, "STRING");
  EXPECT_EQ(latin1.type, "STRING");
  EXPECT_EQ(latin1.bytes, "Gr\xFC\xDF" "e");
  Answer targets = ask_clipboard(m_x, *m_a, "TARGETS");
  ASSERT_TRUE(targets.given);
  for (const char* t : {"TARGETS", "UTF8_STRING", "STRING"})
    EXPECT_NE(std::find(targets.atoms.begin(), targets.atoms.end(), static_cast<long>(atom(m_x, t))),
              targets.atoms.end())
        << t;
  // A target that the backend does not offer must be refused with a reply, not left unanswered.
  EXPECT_FALSE(ask_clipboard(m_x, *m_a, "image/png").given);
  EXPECT_EQ(m_a->clipboard_text(), "Gr\xFC\xDF" "e");  // our own, without asking the server

  // Another client takes the clipboard: ours is no longer given.
  Window theirs = XCreateSimpleWindow(m_x, m_root, 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(m_x, atom(m_x, "CLIPBOARD"), theirs, CurrentTime);
  XSync(m_x, False);
  // The backend learns that it lost the clipboard from an event, so it has to read before it is
  // asked.
  drain(*m_a);
  EXPECT_EQ(m_a->clipboard_text(), std::nullopt);  // they never answer: the wait ends
}

TEST_F(X11BackendTest, AnotherClientsTextIsFetched) {
  auto b = second_backend();
  ASSERT_TRUE(b);
  b->set_clipboard_text("from b");
  {
    // clipboard_text() blocks this thread until the owner answers, and b answers only while its
    // events are read, hence the second thread. The block ends the pump before b is used or
    // destroyed.
    EventPump pump(*b);
    EXPECT_EQ(m_a->clipboard_text(), "from b");
  }
  // Text offered only as UTF-8 comes as Latin-1, with '?' for what it cannot hold.
  std::atomic<bool> offered{false};
  std::thread owner([&] {
    // The thread opens its own connection and shares none with the main thread.
    Display* x = XOpenDisplay(nullptr);
    Window w = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(x, atom(x, "CLIPBOARD"), w, CurrentTime);
    XSync(x, False);
    // Set after the sync, so the server already knows the new owner when the main thread asks.
    offered = true;
    XEvent ev;
    for (auto deadline = Clock::now() + kPatience; Clock::now() < deadline;) {
      if (!XCheckTypedWindowEvent(x, w, SelectionRequest, &ev)) {
        pollfd p{ConnectionNumber(x), POLLIN, 0};
        poll(&p, 1, 20);
        continue;
      }
      const XSelectionRequestEvent& r = ev.xselectionrequest;
      // Zeroed, so the reply's property is None and refuses the request unless the branch for
      // UTF8_STRING fills it in. After a refusal the loop waits for another target to be tried.
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = r.requestor;
      reply.xselection.selection = r.selection;
      reply.xselection.target = r.target;
      reply.xselection.time = r.time;
      if (r.target == atom(x, "UTF8_STRING")) {
        const char text[] = "caf\xC3\xA9 \xE2\x82\xAC";
        XChangeProperty(x, r.requestor, r.property, r.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text), sizeof text - 1);
        reply.xselection.property = r.property;
      }
      XSendEvent(x, r.requestor, False, 0, &reply);
      XFlush(x);
      // The one text that this owner offers has been given, so its work is done.
      if (r.target == atom(x, "UTF8_STRING")) break;
    }
    XSync(x, False);
    XCloseDisplay(x);
  });
  for (auto deadline = Clock::now() + kPatience; !offered && Clock::now() < deadline;)
    poll(nullptr, 0, 10);
  // C3 A9 becomes the single byte E9, and the three bytes of the last character become one '?'.
  EXPECT_EQ(m_a->clipboard_text(), "caf\xE9 ?");
  // The thread uses offered by reference, so it has to end before this function returns.
  owner.join();
}

TEST_F(X11BackendTest, NoClipboardOwnerGivesNoText) {
  XSetSelectionOwner(m_x, atom(m_x, "CLIPBOARD"), None, CurrentTime);
  XSync(m_x, False);
  EXPECT_EQ(m_a->clipboard_text(), std::nullopt);
}

// ---- opening fails politely

TEST(X11Open, FailureNamesTheDisplay) {
  const char* saved = std::getenv("DISPLAY");
  // Copied, because setenv may make the pointer from getenv invalid.
  std::string restore = saved != nullptr ? saved : "";
  std::string error;
  setenv("DISPLAY", "unix:4243", 1);
  EXPECT_EQ(make_x11_backend(&error), nullptr);
  EXPECT_NE(error.find("unix:4243"), std::string::npos) << error;
  // Without the variable there is no display to name, so the message has to name the variable
  // itself.
  unsetenv("DISPLAY");
  error.clear();
  EXPECT_EQ(make_x11_backend(&error), nullptr);
  EXPECT_NE(error.find("DISPLAY"), std::string::npos) << error;
  if (saved != nullptr) setenv("DISPLAY", restore.c_str(), 1);
}

// ---- a 16-bit screen: pixels are converted to the visual's layout

TEST(X11Depth16, PresentConvertsToTheVisualsMasks) {
  if (!Xvfb::installed()) GTEST_SKIP() << "Xvfb is not installed";
  Xvfb server;
  std::string error;
  ASSERT_TRUE(server.start(&error, "320x240x16")) << error;
  setenv("DISPLAY", server.display().c_str(), 1);
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  Visual* v = DefaultVisual(x, DefaultScreen(x));
  ASSERT_EQ(DefaultDepth(x, DefaultScreen(x)), 16);
  // The expected values below hold for the 5-6-5 layout alone, so the masks are asserted first.
  ASSERT_EQ(v->red_mask, 0xF800u);
  ASSERT_EQ(v->green_mask, 0x07E0u);
  ASSERT_EQ(v->blue_mask, 0x001Fu);
  {
    // The inner block closes the backend while its server is still running.
    auto a = X11Backend::open(&error);
    ASSERT_TRUE(a) << error;
    NativeWindow w = a->create_window(params(20, 30, 4, 2));
    a->set_visible(w, true);
    a->flush();
    ASSERT_TRUE(wait_event(*a, kind_is(EventKind::expose, w)));
    Picture s(4, 2);
    const uint32_t colours[8] = {0x00FF8040, 0x00000000, 0x00FFFFFF, 0x00FF0000,
                                 0x0000FF00, 0x000000FF, 0x00080408, 0x00123456};
    // 5, 6 and 5 bits: the top bits of each channel.
    const unsigned long want[8] = {0xFC08, 0x0000, 0xFFFF, 0xF800, 0x07E0, 0x001F, 0x0821, 0x11AA};
    for (int i = 0; i < 8; ++i) s.pixels[i] = colours[i];
    a->present(w, s, {0, 0, 4, 2});
    a->sync();
    XImage* img = XGetImage(x, DefaultRootWindow(x), 20, 30, 4, 2, AllPlanes, ZPixmap);
    ASSERT_NE(img, nullptr);
    // Four pixels to a row: index 5 is x 1, y 1.
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(XGetPixel(img, i % 4, i / 4), want[i]) << "colour 0x" << std::hex << colours[i];
    XDestroyImage(img);
  }
  XCloseDisplay(x);
}

// ---- the display going away: a server per test, killed on purpose

class X11DisplayLossTest : public ::testing::TestWithParam<bool> {};

TEST_P(X11DisplayLossTest, LossIsReportedOnceAndEverythingElseIsQuiet) {
  if (!Xvfb::installed()) GTEST_SKIP() << "Xvfb is not installed";
  Xvfb server;
  std::string error;
  ASSERT_TRUE(server.start(&error)) << error;
  setenv("DISPLAY", server.display().c_str(), 1);
  auto a = X11Backend::open(&error);
  ASSERT_TRUE(a) << error;
  NativeWindow w = a->create_window(params(0, 0, 20, 20));
  a->set_visible(w, true);
  // The server has handled the window and its mapping before it is stopped, so the loss is the one
  // thing that can go wrong afterwards.
  a->sync();
  // Returns once the process has been reaped, so the connection's other end is closed from here
  // on.
  server.stop();

  Picture s(20, 20);
  // The parameter chooses who discovers the loss first: a request that needs an answer, or the
  // event reading in wait_event. The event has to come in both cases.
  if (GetParam()) {
    // A round trip finds the dead server before any reading does.
    EXPECT_FALSE(a->post_message(w, 0x0002, 0, 0));
    EXPECT_TRUE(a->lost());
  }
  auto lost = wait_event(*a, kind_is(EventKind::display_lost));
  ASSERT_TRUE(lost);
  EXPECT_EQ(a->lost_reason(),
            "lost the connection to display \"" + server.display() + "\": the X server closed it");
  EXPECT_EQ(a->window_identity(w), "");
  Event ev;
  EXPECT_FALSE(a->next_event(ev)) << "reported more than once";
  // This is the value that makes wait_event give up and return.
  EXPECT_EQ(a->fd(), -1);
  // From here on nothing can reach a server. Calls with a result have to give their failure value,
  // and the others have to return without effect, so that a program can close its windows in its
  // usual way.
  EXPECT_EQ(a->create_window(params(0, 0, 5, 5)), 0u);
  a->present(w, s, {0, 0, 20, 20});
  a->set_geometry(w, 1, 2, 3, 4);
  a->set_title(w, "gone");
  a->set_visible(w, false);
  a->flush();
  EXPECT_EQ(a->find_window("TAVRIN", nullptr), 0u);
  EXPECT_FALSE(a->begin_system_move(w, 0, 0, 1));
  EXPECT_FALSE(a->grab_pointer(w));
  EXPECT_FALSE(a->query_pointer(nullptr, nullptr, nullptr));
  a->destroy_window(w);
  a.reset();  // closing after the loss is clean
}

// Runs the test twice, each time with a server of its own, and names the runs by how the loss is
// found.
INSTANTIATE_TEST_SUITE_P(Discovery, X11DisplayLossTest, ::testing::Values(false, true),
                         [](const auto& info) {
                           return info.param ? "FoundByRequest" : "FoundByReading";
                         });

}  // namespace
}  // namespace win16::backend::x11
