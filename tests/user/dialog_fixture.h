// dialog_fixture.h - dialogs from templates written in the test. Their
// controls are of a class of the test's own, which records its messages in
// the fixture's log and answers WM_GETDLGCODE from `codes`, so that the
// dialog manager is tried apart from the real controls.
#pragma once

#include <map>

#include "user/dialog.h"
#include "user_fixture.h"

using win16::user::DialogItemTemplate;
using win16::user::DialogTemplate;

// Template bytes, little-endian, in the layout of resource.h.
struct TemplateBytes {
  std::vector<uint8_t> v;
  // Returns the object itself, so that a template reads as one chain of fields in file order.
  TemplateBytes& b(uint8_t x) {
    v.push_back(x);
    return *this;
  }
  // Low byte first: w(0x1234) appends 0x34, then 0x12. Double words go out the same way, low word
  // first.
  TemplateBytes& w(uint16_t x) { return b(x & 0xFF).b(x >> 8); }
  TemplateBytes& d(uint32_t x) { return w(x & 0xFFFF).w(x >> 16); }
  // The closing NUL is part of the string, so an empty one still takes one byte.
  TemplateBytes& s(const std::string& t) {
    for (char c : t) b(static_cast<uint8_t>(c));
    return b(0);
  }
};

using DialogHook = std::function<std::optional<BOOL>(HWND, UINT, WPARAM, LPARAM)>;

class DialogTest;
// Window procedures are plain functions with no object to call, so they find the running test
// through this pointer. It is null outside a test.
inline DialogTest* g_dialog_test = nullptr;

class DialogTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    // Set before any window exists, so that the messages sent while one is created are already
    // logged.
    g_dialog_test = this;
    WNDCLASS wc{};
    wc.lpfnWndProc = ControlProc;
    wc.lpszClassName = "TestCtl";
    ASSERT_TRUE(RegisterClass(&wc));
    owner = make_popup(100, 80, 95, 32, "Owner");
    ShowWindow(owner, SW_SHOWNORMAL);
    // Clears the messages left by showing the owner, so that a test starts with a quiet queue.
    win16::testing::pump_messages();
  }

  void TearDown() override {
    // Cleared first: a message that reaches a window during the base class's teardown then gets
    // the default handling and does not touch the test.
    g_dialog_test = nullptr;
    UserTest::TearDown();
  }

  static LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogTest* t = g_dialog_test;
    if (t == nullptr) return DefWindowProc(hwnd, msg, wParam, lParam);
    // Logged before anything answers, so messages taken by control_hook are in the log as well.
    t->log.push_back(Logged{hwnd, msg, wParam, lParam});
    // Answered before control_hook is asked, so a hook does not see this message; a test changes
    // the answer through `codes`. An id without an entry answers 0.
    if (msg == WM_GETDLGCODE) {
      auto it = t->codes.find(static_cast<UINT>(GetDlgCtrlID(hwnd)));
      return it != t->codes.end() ? it->second : 0;
    }
    if (t->control_hook)
      if (std::optional<LRESULT> r = t->control_hook(hwnd, msg, wParam, lParam)) return *r;
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }

  // Records the message, then lets dialog_hook answer. Without a hook, or when it gives nullopt,
  // the answer is FALSE, which for WM_INITDIALOG means that no first focus is set.
  static BOOL DialogProc(HWND hdlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogTest* t = g_dialog_test;
    if (t == nullptr) return FALSE;
    t->dlog.push_back(Logged{hdlg, msg, wParam, lParam});
    if (t->dialog_hook)
      if (std::optional<BOOL> r = t->dialog_hook(hdlg, msg, wParam, lParam)) return *r;
    return FALSE;
  }

  static DialogItemTemplate item(uint16_t id, DWORD style, int x = 0, int y = 0, int cx = 20,
                                 int cy = 10, const char* cls = "TestCtl", const char* text = "") {
    DialogItemTemplate i;
    i.id = id;
    // Controls are visible children by default; a test passes just the styles it is about, such as
    // WS_TABSTOP.
    i.style = WS_CHILD | WS_VISIBLE | style;
    i.x = static_cast<int16_t>(x);
    i.y = static_cast<int16_t>(y);
    i.cx = static_cast<int16_t>(cx);
    i.cy = static_cast<int16_t>(cy);
    i.class_name = cls;
    i.text.text = text;
    return i;
  }

  static DialogTemplate dialog(std::vector<DialogItemTemplate> items, int x = 14, int y = 47,
                               int cx = 188, int cy = 122) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION;
    t.caption = "Test Dialog";
    t.x = static_cast<int16_t>(x);
    t.y = static_cast<int16_t>(y);
    t.cx = static_cast<int16_t>(cx);
    t.cy = static_cast<int16_t>(cy);
    t.items = std::move(items);
    return t;
  }

  // The dialog made (not run) with the test's procedure.
  HWND make(const DialogTemplate& t, LPARAM param = 0) {
    return win16::user::create_dialog(t, owner, DialogProc, param);
  }
  // Runs the modal loop and returns EndDialog's value, or -1 when the dialog fails. The window is
  // gone afterwards, unlike with make.
  int run(const DialogTemplate& t, LPARAM param = 0) {
    return win16::user::dialog_box(t, owner, DialogProc, param);
  }

  // Copies the matching messages in order of arrival. Clearing `log` does not affect them, as they
  // come from `dlog`.
  std::vector<Logged> dialog_messages(UINT msg) const {
    std::vector<Logged> out;
    for (const Logged& l : dlog)
      if (l.msg == msg) out.push_back(l);
    return out;
  }

  HWND owner = 0;
  std::map<UINT, UINT> codes;  // WM_GETDLGCODE answers by control id
  Hook control_hook;
  DialogHook dialog_hook;
  std::vector<Logged> dlog;  // what the dialog procedure got
};
