// dialog.cpp - modal dialogs: DialogBox from a template resource, the
// dialog's window and controls, its place on the screen, the modal loop and
// EndDialog.
//
// Start at dialog_box(): it disables the owner, creates the dialog hidden
// (create_dialog: the window, the controls in template order, then
// WM_INITDIALOG), shows it, and runs run_modal() until EndDialog. As Windows'
// loop does, run_modal() dispatches every message of the process, so the
// owner keeps getting its timer ticks and paints (its input is dropped while
// it is disabled).
#include "dialog.h"

#include <algorithm>

#include "controls.h"
#include "gdi/gdi_internal.h"
#include "trace/trace.h"

namespace win16::user {

namespace {

// The dialog's outer rectangle on the screen. The template places its client
// area, in dialog units from the owner's client origin (from the screen's
// with DS_ABSALIGN); the frame and caption lie around it. Kept on the screen,
// so that a clock in a corner does not open its dialog out of sight.
RECT dialog_outer_rect(const DialogTemplate& t, HWND owner, POINT base) {
  DWORD style = t.style & ~static_cast<DWORD>(WS_VISIBLE);
  Insets in = nonclient_insets(style);
  POINT origin{0, 0};
  if ((t.style & DS_ABSALIGN) == 0) ClientToScreen(owner, &origin);
  int width = dialog_x_to_pixels(t.cx, base) + in.left + in.right;
  int height = dialog_y_to_pixels(t.cy, base) + in.top + in.bottom;
  int x = origin.x + dialog_x_to_pixels(t.x, base) - in.left;
  int y = origin.y + dialog_y_to_pixels(t.y, base) - in.top;
  if ((style & WS_CHILD) == 0) {
    int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
    x = std::max(0, std::min(x, screen_w - width));
    y = std::max(0, std::min(y, screen_h - height));
  }
  return RECT{x, y, x + width, y + height};
}

bool create_item(HWND hdlg, const DialogItemTemplate& item, POINT base) {
  int x = dialog_x_to_pixels(item.x, base), y = dialog_y_to_pixels(item.y, base);
  int cx = dialog_x_to_pixels(item.cx, base), cy = dialog_y_to_pixels(item.cy, base);
  // A text given by number names a resource (an icon); there are none here.
  const char* text = item.text.ordinal ? "" : item.text.text.c_str();
  LPVOID data = item.extra.empty() ? nullptr : const_cast<uint8_t*>(item.extra.data());
  HWND hwnd = CreateWindow(item.class_name.c_str(), text, item.style | WS_CHILD, x, y, cx, cy, hdlg,
                           static_cast<HMENU>(item.id), 0, data);
  if (hwnd == 0)
    WIN16_TRACE(msg, "dialog item id=%u class=%s cannot be made", item.id,
                trace::quote(item.class_name.c_str()).c_str());
  return hwnd != 0;
}

// The first control that says it is a default push button.
UINT template_default_id(HWND hdlg) {
  for (HWND c : child_windows(hdlg))
    if (dialog_code(c) & DLGC_DEFPUSHBUTTON) return GetDlgCtrlID(c);
  return 0;
}

// A dialog's surface, windows and controls are large or many blocks, and the
// backend's buffers grow to send a whole dialog at once: once it is shown or
// gone, those buffers and the heap's free pages go back to the system, so
// that the clock is as small with or after a dialog as before it. Once it is
// gone, so do the text cells of its labels.
void release_spare_memory(bool dialog_gone) {
  if (dialog_gone) gdi::release_text_memory();
  give_back_memory();
}

bool dialog_ended(HWND hdlg) {
  DialogData* d = dialog_data(hdlg);
  return d == nullptr || d->ended;
}

// Dispatches until EndDialog; gives its value. A WM_QUIT ends the loop and is
// posted again for the loop outside, as Windows does.
int run_modal(HWND hdlg) {
  int result = -1;
  while (DialogData* d = dialog_data(hdlg)) {
    result = d->result;
    if (d->ended) break;
    MSG m{};
    if (!next_message(&m, 0, 0, 0, true)) {
      WIN16_TRACE(msg, "dialog 0x%04x: nothing can arrive, the dialog gives up", hdlg);
      return -1;
    }
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int16_t>(m.wParam));
      break;
    }
    if (!IsDialogMessage(hdlg, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    if (find_window(hdlg) != nullptr) dialog_follow_focus(hdlg);
  }
  if (DialogData* d = dialog_data(hdlg)) result = d->result;
  return result;
}

void give_input_focus(HWND hwnd) {
  Window* w = find_window(hwnd);
  backend::Backend* b = live_backend();
  if (w == nullptr || b == nullptr) return;
  Window* top = top_level_of(w);
  if (top != nullptr && top->native != 0 && really_visible(top)) b->set_input_focus(top->native);
}

// Where the focus and activation were before a dialog opened, to give them back.
struct FocusBefore {
  HWND active = 0;
  HWND focus = 0;

  void restore(HWND owner) const {
    HWND back = find_window(active) != nullptr ? active : owner;
    if (Window* w = find_window(back); w != nullptr && really_visible(w) && w->enabled)
      give_input_focus(back);
    if (Window* f = find_window(focus); f != nullptr && really_enabled(f) && really_visible(f))
      SetFocus(focus);
  }
};

}  // namespace

DialogData* dialog_data(HWND hdlg) {
  Window* w = find_window(hdlg);
  return w != nullptr && w->ext != nullptr ? w->ext->as_dialog() : nullptr;
}

HWND create_dialog(const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param) {
  register_control_classes();
  register_dialog_class();
  if (t.class_name.ordinal) return 0;
  const char* cls = t.class_name.text.empty() ? kDialogClassName : t.class_name.text.c_str();
  // FIXME: a template's own font (DS_SETFONT) is read but not used: every
  // dialog is laid out and drawn in the system font.
  POINT base = dialog_base_units();
  RECT r = dialog_outer_rect(t, owner, base);
  DWORD style = t.style & ~static_cast<DWORD>(WS_VISIBLE);
  HWND hdlg = CreateWindow(cls, t.caption.c_str(), style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, owner, 0, 0, nullptr);
  Window* w = find_window(hdlg);
  if (w == nullptr) return 0;
  auto data = std::make_unique<DialogData>();
  data->proc = proc;
  w->ext = std::move(data);
  for (const DialogItemTemplate& item : t.items) {
    if (!create_item(hdlg, item, base)) {
      DestroyWindow(hdlg);
      return 0;
    }
  }
  if (DialogData* d = dialog_data(hdlg)) d->default_id = template_default_id(hdlg);
  HWND first = GetNextDlgTabItem(hdlg, 0, FALSE);
  LRESULT wants_focus = send(hdlg, WM_INITDIALOG, first, param);
  if (find_window(hdlg) == nullptr) return 0;
  // A nonzero answer asks for the focus on the first tab stop; zero leaves
  // the focus where the procedure put it, or nowhere.
  if (wants_focus != 0 && first != 0 && find_window(first) != nullptr)
    dialog_set_focus(hdlg, first);
  return hdlg;
}

int dialog_box(const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param) {
  if (live_backend() == nullptr) return -1;
  State& s = state();
  FocusBefore before{s.active, s.focus};
  bool owner_was_enabled = owner != 0 && IsWindowEnabled(owner);
  if (owner_was_enabled) EnableWindow(owner, FALSE);
  HWND hdlg = create_dialog(t, owner, proc, param);
  int result = -1;
  if (hdlg != 0) {
    if (!dialog_ended(hdlg)) {
      ShowWindow(hdlg, SW_SHOWNORMAL);
      UpdateWindow(hdlg);
      // The whole dialog has been sent: the buffers that took it are not
      // needed for the small repaints that follow.
      release_spare_memory(false);
      give_input_focus(hdlg);
    }
    result = run_modal(hdlg);
  }
  // The owner first, so that the activation goes back to it and not elsewhere.
  if (owner_was_enabled && find_window(owner) != nullptr) EnableWindow(owner, TRUE);
  if (find_window(hdlg) != nullptr) DestroyWindow(hdlg);
  before.restore(owner);
  release_spare_memory(true);
  return result;
}

}  // namespace win16::user

// ================================================================ the API

FARPROC MakeProcInstance(FARPROC lpProc, HINSTANCE /*hInstance*/) {
  // One data segment per process: the procedure is its own instance.
  return lpProc;
}

void FreeProcInstance(FARPROC /*lpProc*/) {}

int DialogBoxParam(HINSTANCE /*hInstance*/, LPCSTR lpTemplateName, HWND hWndParent,
                   DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  using namespace win16::user;
  const Win16Resource* res = win16_find_resource(kWin16ResourceDialog, lpTemplateName);
  if (res == nullptr) {
    WIN16_TRACE(msg, "DialogBox: no such dialog template");
    return -1;
  }
  std::optional<DialogTemplate> t = parse_dialog_template(res->data, res->size);
  if (!t) {
    WIN16_TRACE(msg, "DialogBox: the dialog template is damaged");
    return -1;
  }
  return dialog_box(*t, hWndParent, lpDialogFunc, dwInitParam);
}

int DialogBox(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc) {
  return DialogBoxParam(hInstance, lpTemplateName, hWndParent, lpDialogFunc, 0);
}

void EndDialog(HWND hDlg, int nResult) {
  if (win16::user::DialogData* d = win16::user::dialog_data(hDlg)) {
    d->result = nResult;
    d->ended = true;
  }
}
