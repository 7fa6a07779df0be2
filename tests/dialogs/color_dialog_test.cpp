// color_dialog_test.cpp - COLORDIALOG through the real dialog manager: the
// opening and its re-entry from the edits, the deferred scroll-bar set-up,
// typing and scrolling a component, choosing the colour, the preview, and
// what OK, SAVE and Cancel leave in g_clock and the settings file.
#include "dialog_fixture.h"

namespace {

using tavrin_test::Call;
using tavrin_test::DialogTest;
using tavrin_test::Step;

constexpr COLORREF kText = RGB(10, 128, 255);
constexpr COLORREF kBack = RGB(250, 5, 77);

HWND bar(HWND hDlg, int k) { return GetDlgItem(hDlg, IDC_RED_BAR + k); }

class ColorDialog : public DialogTest {
 protected:
  // The first instance, its colours from the settings file.
  void start_with_colors() {
    write_file("TAVRIN.INI", "[TAVRIN]\nFOREGROUND=10 128 255\nBACKGROUND=250 5 77\n");
    start();
  }

  int run_colors(std::vector<Step> steps) {
    return run(IDD_COLORS, COLORDIALOG, std::move(steps));
  }

  // Waits until the three scroll bars have been set up.
  static Step after_set_up(std::function<void(HWND)> act) {
    return Step{[] { return g_clock.scrollInitCount >= 3; }, std::move(act)};
  }

  int previews() const { return static_cast<int>(preview_calls().size()); }

  std::vector<Call> preview_calls() const {
    std::vector<Call> out;
    for (const Call& c : calls("TextOut"))
      if (c.text() == "TEST 123") out.push_back(c);
    return out;
  }

  // The colour and text calls on the context of the TextOut at index i: the
  // two before it, itself, and the two after it.
  std::vector<std::string> around(size_t i) const {
    const long hdc = m_calls[i].field("hdc", 16);
    auto describe = [](const Call& c) {
      if (c.name == "TextOut")
        return c.name + " " + std::to_string(c.x()) + " " + std::to_string(c.y()) + " " +
               std::to_string(c.n());
      return c.name + " " + std::to_string(c.color());
    };
    auto relevant = [hdc](const Call& c) {
      return c.channel == "gdi" && c.field("hdc", 16) == hdc &&
             (c.name == "SetTextColor" || c.name == "SetBkColor" || c.name == "TextOut");
    };
    std::vector<std::string> before, after;
    for (size_t j = i; j-- > 0 && before.size() < 2;)
      if (relevant(m_calls[j])) before.insert(before.begin(), describe(m_calls[j]));
    for (size_t j = i + 1; j < m_calls.size() && after.size() < 2; ++j)
      if (relevant(m_calls[j])) after.push_back(describe(m_calls[j]));
    before.push_back(describe(m_calls[i]));
    before.insert(before.end(), after.begin(), after.end());
    return before;
  }

  static void expect_row(HWND hDlg, int k, int value, const std::string& text) {
    SCOPED_TRACE("row " + std::to_string(k));
    EXPECT_EQ(GetScrollPos(bar(hDlg, k), SB_CTL), value);
    EXPECT_EQ(item_text(hDlg, IDC_RED_EDIT + k), text);
  }
};

TEST_F(ColorDialog, OpeningShowsTheTextColourAndStoresTheSameValuesFromItsOwnEdits) {
  start_with_colors();
  g_clock.colorTarget = IDC_BKGRD;  // left from an earlier opening
  g_clock.scrollInitCount = 3;
  g_clock.hwndScroll[1] = 99;
  m_afterInit = [&](HWND hDlg) {
    EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_FRGRD), 1u);
    EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_BKGRD), 0u);
    EXPECT_EQ(g_clock.colorTarget, IDC_FRGRD);
    EXPECT_EQ(g_clock.scrollInitCount, 0);
    const int16_t text[3] = {10, 128, 255}, back[3] = {250, 5, 77};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(g_clock.textRGB[k], text[k]);
      EXPECT_EQ(g_clock.backRGB[k], back[k]);
      EXPECT_EQ(g_clock.hwndScroll[k], 0);
      EXPECT_EQ(item_text(hDlg, IDC_RED_EDIT + k), std::to_string(text[k]));
      // The nested EN_CHANGE moved no scroll bar.
      EXPECT_EQ(GetScrollPos(bar(hDlg, k), SB_CTL), 0);
    }
    // Each edit reported its change back from inside SetDlgItemInt.
    std::vector<WPARAM> nested;
    for (const tavrin_test::Seen& s : seen(WM_COMMAND))
      if (s.depth == 1 && HIWORD(s.lParam) == EN_CHANGE) nested.push_back(s.wParam);
    EXPECT_EQ(nested, (std::vector<WPARAM>{IDC_RED_EDIT, IDC_GREEN_EDIT, IDC_BLUE_EDIT}));
    EXPECT_EQ(previews(), 3);  // the nested calls' previews, before the dialog shows
  };
  const int result = run_colors({
      // Result 1: the focus went to the first tab stop, the red edit.
      now([](HWND hDlg) { EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, IDC_RED_EDIT)); }),
      command(IDCANCEL),
  });
  EXPECT_EQ(result, 0);
}

TEST_F(ColorDialog, ScrollBarsAreSetUpAfterTheirFirstPaintAtTheTextColour) {
  start_with_colors();
  const int result = run_colors({
      after_set_up([&](HWND hDlg) {
        for (int k = 0; k < 3; ++k) {
          EXPECT_EQ(g_clock.hwndScroll[k], bar(hDlg, k));
          int low = -1, high = -1;
          GetScrollRange(bar(hDlg, k), SB_CTL, &low, &high);
          EXPECT_EQ(low, 0);
          EXPECT_EQ(high, 255);
          expect_row(hDlg, k, g_clock.textRGB[k], std::to_string(g_clock.textRGB[k]));
        }
        // Every set-up came from a timer named after its bar, which a colour
        // query of that bar started.
        std::vector<bool> timed(3, false);
        for (const tavrin_test::Seen& s : m_seen) {
          if (s.msg == WM_TIMER) {
            ASSERT_GE(s.wParam, IDC_RED_BAR);
            ASSERT_LE(s.wParam, IDC_BLUE_BAR);
            timed[s.wParam - IDC_RED_BAR] = true;
          }
        }
        EXPECT_EQ(timed, std::vector<bool>(3, true));
        EXPECT_GE(previews(), 3 + 3);
        // The preview stands at (15, 20) of the client area in the working colours.
        POINT origin{0, 0};
        ClientToScreen(hDlg, &origin);
        int text = 0, back = 0;
        for (int y = 20; y < 20 + g_clock.lineHeight; ++y)
          for (int x = 15; x < 15 + 4 * g_clock.charWidth; ++x) {
            const uint32_t p = m_screen->screen_pixel(origin.x + x, origin.y + y);
            text += p == 0x0A80FFu;
            back += p == 0xFA054Du;
          }
        EXPECT_GT(text, 0);
        EXPECT_GT(back, text);
        EXPECT_NE(m_screen->screen_pixel(origin.x + 14, origin.y + 19), 0xFA054Du);
      }),
      command(IDCANCEL),
  });
  EXPECT_EQ(result, 0);
}

TEST_F(ColorDialog, ColourQueriesStartATimerPerBarOnlyWhileSetUpsRemain) {
  start_with_colors();
  m_afterInit = [&](HWND hDlg) {
    const HWND edit = GetDlgItem(hDlg, IDC_RED_EDIT);
    auto query = [hDlg](HWND child, int kind) {
      return SendMessage(hDlg, WM_CTLCOLOR, 0, MAKELPARAM(child, kind));
    };
    // Another kind of control records nothing and starts nothing.
    EXPECT_EQ(query(edit, CTLCOLOR_EDIT), 0);
    EXPECT_FALSE(KillTimer(hDlg, IDC_RED_EDIT));
    EXPECT_EQ(g_clock.hwndScroll[0], 0);
    // A bar's query records it and starts its timer; a second one restarts it.
    EXPECT_EQ(query(bar(hDlg, 1), CTLCOLOR_SCROLLBAR), 0);
    EXPECT_EQ(g_clock.hwndScroll[1], bar(hDlg, 1));
    EXPECT_TRUE(KillTimer(hDlg, IDC_GREEN_BAR));
    EXPECT_FALSE(KillTimer(hDlg, IDC_RED_BAR));
    // Three set-ups, whichever bars they were for, use up the timers.
    for (int k = 0; k < 3; ++k) g_clock.hwndScroll[k] = bar(hDlg, k);
    for (int round = 0; round < 3; ++round)
      EXPECT_EQ(SendMessage(hDlg, WM_TIMER, IDC_GREEN_BAR, 0), 1);
    EXPECT_EQ(g_clock.scrollInitCount, 3);
    g_clock.hwndScroll[2] = 0;
    EXPECT_EQ(query(bar(hDlg, 2), CTLCOLOR_SCROLLBAR), 0);
    EXPECT_EQ(g_clock.hwndScroll[2], bar(hDlg, 2));  // still recorded
    EXPECT_FALSE(KillTimer(hDlg, IDC_BLUE_BAR));
  };
  run_colors({command(IDCANCEL)});
  // A new opening starts again from none.
  m_afterInit = [](HWND) {
    EXPECT_EQ(g_clock.scrollInitCount, 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(g_clock.hwndScroll[k], 0);
  };
  run_colors({after_set_up([](HWND) {}), command(IDCANCEL)});
}

TEST_F(ColorDialog, TypingStoresTheClampedNumberAndLeavesTheText) {
  start_with_colors();
  struct Case {
    const char* typed;
    int16_t value;
  };
  const Case cases[] = {
      {"300", 255}, {"256", 255}, {"32767", 255}, {"32768", 0}, {"65535", 0}, {"65536", 0},
      {"", 0},      {"abc", 0},   {"-5", 0},      {"0", 0},     {"17", 17},   {"255", 255},
  };
  run_colors({
      after_set_up([&](HWND hDlg) {
        for (const Case& c : cases) {
          SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
          const int before = previews();
          SetDlgItemText(hDlg, IDC_GREEN_EDIT, c.typed);
          EXPECT_EQ(g_clock.textRGB[1], c.value);
          expect_row(hDlg, 1, c.value, c.typed);
          EXPECT_EQ(g_clock.backRGB[1], 5);
          EXPECT_EQ(previews(), before + 1);
        }
      }),
      command(IDCANCEL),
  });
}

TEST_F(ColorDialog, ScrollingStepsClampsAndShowsTheNumber) {
  start_with_colors();
  struct Case {
    int from;
    WPARAM code;
    int thumb;
    int to;
  };
  const Case cases[] = {
      {0, SB_LINEUP, 0, 0},          {255, SB_LINEDOWN, 0, 255},   {10, SB_LINEUP, 0, 9},
      {10, SB_LINEDOWN, 0, 11},      {5, SB_PAGEUP, 0, 0},         {250, SB_PAGEDOWN, 0, 255},
      {100, SB_PAGEUP, 0, 90},       {100, SB_PAGEDOWN, 0, 110},   {100, SB_THUMBPOSITION, 77, 77},
      {100, SB_THUMBTRACK, 200, 200}, {100, SB_TOP, 0, 100},       {100, SB_BOTTOM, 0, 100},
      {100, SB_ENDSCROLL, 0, 100},   {100, 9, 0, 100},
  };
  run_colors({
      after_set_up([&](HWND hDlg) {
        for (const Case& c : cases) {
          SCOPED_TRACE("from " + std::to_string(c.from) + " code " + std::to_string(c.code));
          SetScrollPos(bar(hDlg, 2), SB_CTL, c.from, TRUE);
          const int before = previews();
          EXPECT_EQ(SendMessage(hDlg, WM_HSCROLL, c.code, MAKELPARAM(c.thumb, bar(hDlg, 2))), 1);
          EXPECT_EQ(g_clock.textRGB[2], c.to);
          expect_row(hDlg, 2, c.to, std::to_string(c.to));
          EXPECT_GE(previews(), before + 1);
        }
        EXPECT_EQ(g_clock.backRGB[2], 77);
      }),
      command(IDCANCEL),
  });
}

TEST_F(ColorDialog, BackgroundChoiceShowsAndTakesTheBackgroundOnly) {
  start_with_colors();
  run_colors({
      after_set_up([&](HWND hDlg) {
        SendMessage(hDlg, WM_COMMAND, IDC_BKGRD, MAKELPARAM(GetDlgItem(hDlg, IDC_BKGRD), 0));
        EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_BKGRD), 1u);
        EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_FRGRD), 0u);
        expect_row(hDlg, 0, 250, "250");
        expect_row(hDlg, 1, 5, "5");
        expect_row(hDlg, 2, 77, "77");
        SetDlgItemText(hDlg, IDC_RED_EDIT, "1");
        SendMessage(hDlg, WM_HSCROLL, SB_LINEDOWN, MAKELPARAM(0, bar(hDlg, 1)));
        EXPECT_EQ(g_clock.backRGB[0], 1);
        EXPECT_EQ(g_clock.backRGB[1], 6);
        EXPECT_EQ(g_clock.textRGB[0], 10);
        EXPECT_EQ(g_clock.textRGB[1], 128);
        SendMessage(hDlg, WM_COMMAND, IDC_FRGRD, MAKELPARAM(GetDlgItem(hDlg, IDC_FRGRD), 0));
        expect_row(hDlg, 0, 10, "10");
        expect_row(hDlg, 1, 128, "128");
        expect_row(hDlg, 2, 255, "255");
        EXPECT_EQ(g_clock.backRGB[0], 1);
      }),
      command(IDOK),
  });
  EXPECT_EQ(g_clock.backColor, RGB(1, 6, 77));
  EXPECT_EQ(g_clock.textColor, kText);
}

TEST_F(ColorDialog, PreviewDrawsInTheWorkingColoursAndRestoresTheContext) {
  start_with_colors();
  size_t from = 0, to = 0;  // the calls that the one scroll made
  run_colors({
      after_set_up([&](HWND hDlg) {
        SendMessage(hDlg, WM_COMMAND, IDC_BKGRD, 0);
        SetDlgItemText(hDlg, IDC_BLUE_EDIT, "0");
        from = m_calls.size();
        SendMessage(hDlg, WM_HSCROLL, SB_LINEUP, MAKELPARAM(0, bar(hDlg, 0)));
        to = m_calls.size();
      }),
      command(IDCANCEL),
  });
  // The scroll set the edit, whose EN_CHANGE drew the preview once, and the
  // scroll drew it again: each time the same five calls on its context.
  const std::vector<std::string> expected = {
      "SetTextColor " + std::to_string(kText),
      "SetBkColor " + std::to_string(RGB(249, 5, 0)),
      "TextOut 15 20 8",
      "SetTextColor " + std::to_string(RGB(0, 0, 0)),        // the context's own
      "SetBkColor " + std::to_string(RGB(255, 255, 255)),  // colours again
  };
  int seenPreviews = 0;
  for (size_t i = from; i < to; ++i) {
    if (m_calls[i].name != "TextOut" || m_calls[i].text() != "TEST 123") continue;
    ++seenPreviews;
    EXPECT_EQ(around(i), expected);
  }
  EXPECT_EQ(seenPreviews, 2);
}

TEST_F(ColorDialog, OtherCommandsAndNotificationsChangeNothing) {
  start_with_colors();
  run_colors({
      after_set_up([&](HWND hDlg) {
        int before = previews();
        for (int id : {3, 4, 19, 22, 28, 112, 0xFFFF})
          EXPECT_EQ(SendMessage(hDlg, WM_COMMAND, (WPARAM)id, 0), 0) << id;
        EXPECT_EQ(previews(), before);
        // An edit's other notifications draw the preview and change nothing.
        before = previews();
        EXPECT_EQ(SendMessage(hDlg, WM_COMMAND, IDC_RED_EDIT,
                              MAKELPARAM(GetDlgItem(hDlg, IDC_RED_EDIT), EN_SETFOCUS)),
                  1);
        EXPECT_EQ(previews(), before + 1);
        EXPECT_EQ(g_clock.textRGB[0], 10);
        // Messages the procedure does not handle give 0.
        EXPECT_EQ(COLORDIALOG(hDlg, WM_VSCROLL, SB_LINEUP, 0), 0);
      }),
      command(IDCANCEL),
  });
}

TEST_F(ColorDialog, OkSaveAndCancel) {
  struct Case {
    const char* name;
    const char* cmdLine;
    int command;
    int result;
    bool applied;
    const char* file;  // the settings file afterwards; nullptr: none
  };
  const Case cases[] = {
      {"OK", "", IDOK, 1, true, nullptr},
      {"SAVE", "", IDC_SAVE, 1, true, "[TAVRIN]\nBACKGROUND=250 5 255\nFOREGROUND=0 128 255\n"},
      {"SAVE in clone 3", "3 30 48", IDC_SAVE, 1, true,
       "[TAVRIN3]\nBACKGROUND=250 5 255\nFOREGROUND=0 128 255\n"},
      {"Cancel", "", IDCANCEL, 0, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != cases) restart();
    start(c.cmdLine);
    g_clock.textColor = kText | 0xFF000000u;  // a high byte that composing drops
    g_clock.backColor = kBack;
    const HBRUSH oldBrush = g_clock.hbrBackground;
    const int result = run_colors({
        after_set_up([](HWND hDlg) {
          SetDlgItemText(hDlg, IDC_RED_EDIT, "0");
          SendMessage(hDlg, WM_COMMAND, IDC_BKGRD, 0);
          SetDlgItemText(hDlg, IDC_BLUE_EDIT, "255");
        }),
        command(c.command),
    });
    EXPECT_EQ(result, c.result);
    if (c.applied) {
      EXPECT_EQ(g_clock.textColor, RGB(0, 128, 255));
      EXPECT_EQ(g_clock.backColor, RGB(250, 5, 255));
      EXPECT_NE(g_clock.hbrBackground, oldBrush);
      const std::vector<Call> made = calls("CreateSolidBrush");
      ASSERT_FALSE(made.empty());
      EXPECT_EQ(made.back().color(), RGB(250, 5, 255));
      EXPECT_EQ(made.back().field("result", 16), g_clock.hbrBackground);
      bool deleted = false;
      for (const Call& d : calls("DeleteObject")) deleted |= d.field("obj", 16) == oldBrush;
      EXPECT_TRUE(deleted);
    } else {
      EXPECT_EQ(g_clock.textColor, kText | 0xFF000000u);
      EXPECT_EQ(g_clock.backColor, kBack);
      EXPECT_EQ(g_clock.hbrBackground, oldBrush);
    }
    if (c.file == nullptr) {
      EXPECT_FALSE(std::filesystem::exists(path("TAVRIN.INI")));
    } else {
      std::string file = read_file("TAVRIN.INI");
      std::erase(file, '\r');
      EXPECT_EQ(file, c.file);
    }
  }
}

}  // namespace
