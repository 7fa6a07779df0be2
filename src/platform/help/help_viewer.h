// help_viewer.h - the help viewer: a captioned top-level window with a
// "Contents" and a "Back" button over a text area that shows one page.
//
// help_viewer.cpp is the window (its buttons, its history of pages),
// help_page.cpp the text area (drawing, scrolling, links, keys), winhelp.cpp
// the WinHelp call that opens viewers and keeps track of who asked for them.
// The viewer lives in the program's own message loop, like any window of it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "help_file.h"
#include "help_layout.h"
#include "win16.h"

namespace win16::help {

// What the viewer shows: a topic of the file, or a page made for a request
// (a keyword search) whose links go to the file's topics.
struct Page {
  std::shared_ptr<const HelpFile> file;
  std::shared_ptr<const Topic> topic;
  int index = kNoTopic;  // the topic's number in the file; kNoTopic for a made page
};

// The page of the file's topic number `index`.
Page topic_page(const std::shared_ptr<const HelpFile>& file, int index);

// ---- the viewer window (help_viewer.cpp)

// A new viewer for the file, placed beside the window `beside` (0: in the
// middle of the screen), shown and given the focus; 0 when it cannot be made.
HWND create_viewer(const std::shared_ptr<const HelpFile>& file, HWND beside);
// The viewer's file, after it was read again.
void viewer_set_file(HWND viewer, const std::shared_ptr<const HelpFile>& file);
// Shows a page at its top; the page shown before goes into the history.
void viewer_show(HWND viewer, const Page& page);
// Back to the page shown before, where it was scrolled to; false when the
// history is empty.
bool viewer_back(HWND viewer);
// Shows the viewer and gives it the input focus, now and again once the
// messages waiting now are handled (a dialog that ends gives the focus
// back to its owner; the viewer comes after).
void viewer_activate(HWND viewer);
// Gives the viewer the input focus now (a click on it does, also where no
// window manager would).
void viewer_take_focus(HWND viewer);
bool is_viewer(HWND hwnd);

// Called by the viewer when its window goes (winhelp.cpp forgets it).
void forget_viewer(HWND viewer);

// ---- the text area (help_page.cpp)

// The text area child, with its own vertical scroll bar.
HWND create_text_area(HWND parent, UINT id, const RECT& rect);
// Shows a page scrolled to `scroll` pixels, no link focused.
void text_area_set_page(HWND text, const Page& page, int scroll);
int text_area_scroll(HWND text);
// The text area's part of the viewer's state (title, topic, scroll, links).
struct ViewerState;
std::optional<ViewerState> text_area_state(HWND text);

// ---- what tests look at

struct ViewerState {
  std::string file;   // the help file's path
  std::string title;  // of the page shown
  int topic = kNoTopic;
  int history = 0;  // pages that Back goes through
  int scroll = 0, max_scroll = 0, view_height = 0, line_height = 0;  // pixels
  int focused_link = -1;
  HWND text = 0, contents = 0, back = 0, scroll_bar = 0;
  const Layout* layout = nullptr;  // good until the next message
};
std::optional<ViewerState> viewer_state(HWND viewer);

}  // namespace win16::help
