// setup_dialog_test.cpp - TAVRINDIALOG through the real dialog manager: what
// it shows when it opens, what each button does to g_clock and to the
// settings file, the location limit, the drive steps, and the clones.
#include <sstream>

#include "dialog_fixture.h"

namespace {

using tavrin_test::DialogTest;
using tavrin_test::Step;

// The check marks of the Setup dialog, in one line for comparisons.
struct Marks {
  // The tables fill these fields by position, so their order is part of each row: {0, 1, 0, 1, 0,
  // 0, 1, 1} means 24 hr, alpha date, Date and Clock are checked and the rest are clear. Moving a
  // field changes the meaning of the rows without a compile error.
  UINT hr12, hr24, num, alpha, memory, disk, date, clock;
  bool operator==(const Marks&) const = default;
};

// GoogleTest picks this up when an EXPECT_EQ on two Marks fails, so the report names the marks
// instead of dumping raw bytes.
std::ostream& operator<<(std::ostream& o, const Marks& m) {
  return o << "12hr " << m.hr12 << " 24hr " << m.hr24 << " num " << m.num << " alpha " << m.alpha
           << " memory " << m.memory << " disk " << m.disk << " date " << m.date << " clock "
           << m.clock;
}

// Reads the controls of an open dialog, so it must run inside a step. The braces below fill Marks
// by position and must follow its field order.
Marks marks(HWND hDlg) {
  auto c = [hDlg](int id) { return IsDlgButtonChecked(hDlg, id); };
  return {c(IDC_12HR), c(IDC_24HR),  c(IDC_NUMDATE), c(IDC_ALPHADATE),
          c(IDC_MEMORY), c(IDC_DISK), c(IDC_DATE),   c(IDC_CLOCK)};
}

// CheckDlgButton sets a button without sending a click to the dialog procedure. That allows states
// which clicks would not leave, such as both date radios clear, and it does not run the code under
// test while a case is being prepared.
void set_marks(HWND hDlg, const Marks& m) {
  CheckDlgButton(hDlg, IDC_12HR, m.hr12);
  CheckDlgButton(hDlg, IDC_24HR, m.hr24);
  CheckDlgButton(hDlg, IDC_NUMDATE, m.num);
  CheckDlgButton(hDlg, IDC_ALPHADATE, m.alpha);
  CheckDlgButton(hDlg, IDC_MEMORY, m.memory);
  CheckDlgButton(hDlg, IDC_DISK, m.disk);
  CheckDlgButton(hDlg, IDC_DATE, m.date);
  CheckDlgButton(hDlg, IDC_CLOCK, m.clock);
}

// The keys of one section of an INI text, in file order.
std::vector<std::string> keys_of(const std::string& ini, const std::string& section) {
  // Holds whole "KEY=value" lines, so a comparison checks the values and their order along with
  // the names.
  std::vector<std::string> keys;
  std::istringstream in(ini);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    // getline splits at '\n' alone; a '\r' left at the end would spoil both the section match and
    // the compared values.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      // The whole header is compared, so "TAVRIN" does not also match "[TAVRIN2]". Any other
      // header ends the section.
      inside = line == "[" + section + "]";
    } else if (inside && line.find('=') != std::string::npos) {
      keys.push_back(line);
    }
  }
  return keys;
}

class SetupDialog : public DialogTest {
 protected:
  // Blocks until the dialog has ended, then gives its result. Steps may therefore capture the
  // caller's locals by reference.
  int run_setup(std::vector<Step> steps) { return run(IDD_SETUP, TAVRINDIALOG, std::move(steps)); }
};

// Writes a state straight into g_clock, opens the dialog and reads the controls back. Cancel then
// closes it, so nothing is taken over.
TEST_F(SetupDialog, OpeningShowsTheState) {
  struct Case {
    const char* name;
    const char* cmdLine;
    int16_t hourMode;
    uint16_t dateMode, infoFlags, clockShown;
    const char* drive;
    // The edits show a position as an unsigned 16-bit number: -5 appears as 65536 - 5 = 65531, and
    // -1 as 65535.
    int16_t posX, posY;
    Marks expected;
    const char* editX;
    const char* editY;
  };
  const Case cases[] = {
      {"defaults", "", 24, 1, 0, 1, "C", 4, 4, {0, 1, 0, 1, 0, 0, 1, 1}, "4", "4"},
      {"12-hour, numeric, both readings", "", 12, 2, INFO_MEMORY | INFO_DISK, 0, "D", 0, 700,
       {1, 0, 1, 0, 1, 1, 1, 0}, "0", "700"},
      {"no date: Num Date checked", "", 24, 0, INFO_DISK, 1, "A", 10, 20,
       {0, 1, 1, 0, 0, 1, 0, 1}, "10", "20"},
      {"an odd hour mode shows 24 hr", "", 7, 1, INFO_MEMORY, 1, "Z", -5, -1,
       {0, 1, 0, 1, 1, 0, 1, 1}, "65531", "65535"},
      {"a clone", "3 30 48", 24, 1, 0, 1, "C", 30, 48, {0, 1, 0, 1, 0, 0, 1, 1}, "30", "48"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp has already prepared the display for the first row; the later ones need a fresh one.
    if (&c != cases) restart();
    // Starting comes first, so that the values assigned below replace those the start produced.
    // The clone row's command line "3 30 48" gives instance 3 at position 30, 48.
    start(c.cmdLine);
    g_clock.hourMode = c.hourMode;
    g_clock.dateMode = c.dateMode;
    g_clock.infoFlags = c.infoFlags;
    g_clock.clockShown = c.clockShown;
    // Replaces the letter alone; the string's terminator stays in place.
    g_clock.driveLetter[0] = c.drive[0];
    g_clock.posX = c.posX;
    g_clock.posY = c.posY;
    const bool clone = g_clock.instanceNumber != 0;
    const int result = run_setup({
        now([&](HWND hDlg) {
          EXPECT_EQ(marks(hDlg), c.expected);
          EXPECT_EQ(item_text(hDlg, IDC_DRIVE_TEXT), c.drive);
          EXPECT_EQ(item_text(hDlg, IDC_POS_X), c.editX);
          EXPECT_EQ(item_text(hDlg, IDC_POS_Y), c.editY);
          // dialogDrive is the dialog's working letter. It has to match driveLetter on opening,
          // because the scroll bar steps the working one.
          EXPECT_STREQ(g_clock.dialogDrive, c.drive);
          // The two buttons exclude each other: the first instance (number 0) may clone, and a
          // clone may unclone.
          EXPECT_EQ(IsWindowEnabled(GetDlgItem(hDlg, IDC_CLONE)) != 0, !clone);
          EXPECT_EQ(IsWindowEnabled(GetDlgItem(hDlg, IDC_UNCLONE)) != 0, clone);
          // WM_INITDIALOG gave 0: the dialog manager focused no control.
          const HWND focus = GetFocus();
          // For a child window GetMenu gives the control id, which names the offending control in
          // the failure message.
          EXPECT_TRUE(focus == 0 || GetParent(focus) != hDlg) << "focus on control " << GetMenu(focus);
        }),
        command(IDCANCEL),
    });
    EXPECT_EQ(result, 0);
  }
}

// Runs the rows in one started clock, without a restart, because the buttons are expected to leave
// the state alone until OK or SAVE.
TEST_F(SetupDialog, OptionButtonsSetOnlyTheirMarks) {
  struct Case {
    int id;
    // Check boxes toggle, as the two IDC_MEMORY rows show, while a radio button clears its partner
    // and stays set when clicked again.
    Marks before, after;
  };
  const Case cases[] = {
      {IDC_12HR, {0, 1, 0, 1, 0, 0, 1, 1}, {1, 0, 0, 1, 0, 0, 1, 1}},
      {IDC_24HR, {1, 0, 0, 1, 0, 0, 1, 1}, {0, 1, 0, 1, 0, 0, 1, 1}},
      {IDC_24HR, {0, 1, 0, 1, 0, 0, 1, 1}, {0, 1, 0, 1, 0, 0, 1, 1}},
      {IDC_NUMDATE, {0, 1, 0, 1, 0, 0, 1, 1}, {0, 1, 1, 0, 0, 0, 1, 1}},
      {IDC_ALPHADATE, {0, 1, 1, 0, 0, 0, 1, 1}, {0, 1, 0, 1, 0, 0, 1, 1}},
      {IDC_MEMORY, {0, 1, 0, 1, 0, 0, 1, 1}, {0, 1, 0, 1, 1, 0, 1, 1}},
      {IDC_MEMORY, {0, 1, 0, 1, 1, 0, 1, 1}, {0, 1, 0, 1, 0, 0, 1, 1}},
      {IDC_DISK, {0, 1, 0, 1, 0, 0, 1, 1}, {0, 1, 0, 1, 0, 1, 1, 1}},
      // Clearing Date leaves the date radio buttons as they are.
      {IDC_DATE, {0, 1, 0, 1, 0, 0, 1, 1}, {0, 1, 0, 1, 0, 0, 0, 1}},
      {IDC_CLOCK, {0, 1, 0, 1, 0, 0, 1, 1}, {0, 1, 0, 1, 0, 0, 1, 0}},
      // The static, the scroll bar, the edits and unknown ids do nothing.
      {IDC_DRIVE_TEXT, {0, 1, 0, 1, 0, 0, 1, 1}, {0, 1, 0, 1, 0, 0, 1, 1}},
      {IDC_DRIVE_BAR, {0, 1, 0, 1, 0, 0, 1, 1}, {0, 1, 0, 1, 0, 0, 1, 1}},
      {IDC_POS_X, {0, 1, 0, 1, 0, 0, 1, 1}, {0, 1, 0, 1, 0, 0, 1, 1}},
      {IDC_POS_Y, {0, 1, 0, 1, 0, 0, 1, 1}, {0, 1, 0, 1, 0, 0, 1, 1}},
      {40, {0, 1, 0, 1, 0, 0, 1, 1}, {0, 1, 0, 1, 0, 0, 1, 1}},
  };
  start();
  ClockState atStart;
  // A byte copy, padding included, so the memcmp below notices a change in any field, even one
  // this test does not name.
  memcpy(&atStart, &g_clock, sizeof g_clock);
  for (const Case& c : cases) {
    SCOPED_TRACE("id " + std::to_string(c.id));
    // Neither TRUE nor FALSE, so a 0 afterwards proves the step ran. The procedure is called
    // directly because SendMessage to a dialog does not pass on the procedure's own return value
    // in general.
    BOOL returned = -1;
    const int result = run_setup({
        now([&](HWND hDlg) {
          // Setting the marks first makes the row independent of what the dialog showed on
          // opening.
          set_marks(hDlg, c.before);
          // Any notification counts as a click.
          returned = TAVRINDIALOG(hDlg, WM_COMMAND, (WPARAM)c.id,
                                  MAKELPARAM(GetDlgItem(hDlg, c.id), EN_CHANGE));
          EXPECT_EQ(marks(hDlg), c.after);
          // An option button must not end the dialog; Cancel in the next step does that.
          EXPECT_TRUE(IsWindow(hDlg));
        }),
        command(IDCANCEL),
    });
    EXPECT_EQ(returned, 0);
    EXPECT_EQ(result, 0);
    // Opening the dialog writes the working letter, so this byte is put back before the
    // comparison. The rest has to be identical.
    g_clock.dialogDrive[0] = atStart.dialogDrive[0];
    EXPECT_EQ(memcmp(&atStart, &g_clock, sizeof g_clock), 0) << "ClockState changed";
  }
}

// Sets marks, leaves through OK or SAVE, and checks the options, the reading flags and the face
// size derived from them.
TEST_F(SetupDialog, OkAndSaveTakeTheControlsIntoTheState) {
  struct Case {
    const char* name;
    Marks set;
    // With neither hour button checked the mode becomes 24, as the last row expects.
    int16_t hourMode;
    // dateMode is 0 for no date, 1 for alpha and 2 for numeric; an unchecked Date wins over the
    // radios. infoFlags adds 2 for memory and 8 for disk, so both give 10, and infoPhase then
    // starts at 2, the memory reading.
    uint16_t dateMode, clockShown, memoryShown, diskShown, infoFlags, infoPhase;
    // The clock alone takes 6 characters, and the date or the readings without the clock take 9.
    // Date and clock together take 6 + 9 = 15.
    int widthChars;  // faceWidth in character widths
    // Two lines are used when readings share the face with the clock or date; readings by
    // themselves fit on one.
    int lines;       // faceHeight in lines
  };
  const Case cases[] = {
      {"Date unchecked: no date", {0, 1, 0, 1, 0, 0, 0, 1}, 24, 0, 1, 0, 0, 0, 0, 6, 1},
      {"Date with Num Date", {0, 1, 1, 0, 0, 0, 1, 1}, 24, 2, 1, 0, 0, 0, 0, 15, 1},
      {"Date with neither radio: numeric", {1, 0, 0, 0, 0, 0, 1, 0}, 12, 2, 0, 0, 0, 0, 0, 9, 1},
      {"alpha, memory", {0, 1, 0, 1, 1, 0, 1, 1}, 24, 1, 1, 1, 0, 2, 2, 15, 2},
      {"disk alone with the clock", {1, 0, 0, 1, 0, 1, 0, 1}, 12, 0, 1, 0, 1, 8, 8, 6, 2},
      {"both readings: memory first", {0, 0, 0, 1, 1, 1, 0, 0}, 24, 0, 0, 1, 1, 10, 2, 9, 1},
  };
  // OK and SAVE must have the same effect on g_clock, so the same table is played once with each
  // button.
  for (int save = 0; save < 2; ++save) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (save ? " (SAVE)" : " (OK)"));
      // Each row begins from the defaults, so options or a settings file left by the previous row
      // cannot influence it.
      restart();
      start();
      const int result = run_setup({
          now([&](HWND hDlg) { set_marks(hDlg, c.set); }),
          command(save ? IDC_SAVE : IDOK),
      });
      EXPECT_EQ(result, 0);
      EXPECT_EQ(g_clock.hourMode, c.hourMode);
      EXPECT_EQ(g_clock.dateMode, c.dateMode);
      EXPECT_EQ(g_clock.clockShown, c.clockShown);
      EXPECT_EQ(g_clock.memoryShown, c.memoryShown);
      EXPECT_EQ(g_clock.diskShown, c.diskShown);
      EXPECT_EQ(g_clock.infoFlags, c.infoFlags);
      EXPECT_EQ(g_clock.infoPhase, c.infoPhase);
      // The rule's width, or wider where the texts need it; the same as the
      // geometry rule gives for the new options.
      EXPECT_GE(g_clock.faceWidth, c.widthChars * g_clock.charWidth);
      // Applying the geometry again must change nothing. A different width would mean the dialog
      // had stored the options without resizing the face for them.
      const int16_t applied = g_clock.faceWidth;
      ApplyFaceGeometry();
      EXPECT_EQ(g_clock.faceWidth, applied);
      // With a line height of 16, one line gives 16 + 3 = 19 and two lines give 2 * 16 + 5 = 37.
      EXPECT_EQ(g_clock.faceHeight,
                c.lines == 1 ? g_clock.lineHeight + 3 : 2 * g_clock.lineHeight + 5);
      // No scroll message was sent, so the letter taken over is the one the dialog opened with.
      EXPECT_STREQ(g_clock.driveLetter, "C");
    }
  }
}

TEST_F(SetupDialog, LocationIsKeptOnTheScreen) {
  start();
  struct Case {
    const char* name;
    int16_t charWidth;  // 0: the font's
    std::string entryX, entryY;
    // Expected positions; "limit" stands for the screen less the face.
    std::function<int16_t(int limit)> x, y;
  };
  // For expectations that do not depend on the limit; the argument is ignored.
  auto value = [](int16_t v) { return [v](int) { return v; }; };
  // Expects the limit plus d. The limit is known only once the face has been measured, so the
  // table holds functions instead of numbers.
  auto limit = [](int d) { return [d](int l) { return (int16_t)(l + d); }; };
  const Case cases[] = {
      {"below the limit", 0, "100", "50", value(100), value(50)},
      {"just below", 0, "LIMIT-1", "LIMIT-1", limit(-1), limit(-1)},
      {"at the limit", 0, "LIMIT", "LIMIT", limit(0), limit(0)},
      {"above it", 0, "LIMIT+1", "60000", limit(0), limit(0)},
      {"a negative position shown unsigned", 0, "65531", "65535", limit(0), limit(0)},
      {"empty", 0, "", "", value(0), value(0)},
      {"not a number", 0, "abc", "-5", value(0), value(0)},
      {"leading blanks and digits up to a letter", 0, "  12x", "007", value(12), value(7)},
      // The limit wraps round to 65536 less the overhang, above any real entry.
      {"a face wider than the screen", 100, "2000", "2000", value(2000), limit(0)},
  };
  // Saved before the loop, because the last row overwrites charWidth and rows with 0 need the
  // font's own value.
  const int16_t fontWidth = g_clock.charWidth;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_clock.charWidth = c.charWidth != 0 ? c.charWidth : fontWidth;
    // The dialog opens with these options and OK reads them back, so the face measured here is
    // also the one OK measures. Otherwise the limits below would belong to another face.
    g_clock.dateMode = 1;
    g_clock.clockShown = 1;
    ApplyFaceGeometry();  // the face OK works out for these options
    // The largest position that keeps the face on the screen. In the wide row the face is at least
    // 15 * 100 = 1500 across; on a screen 640 wide that makes -860, or 64676 as an unsigned 16-bit
    // number, so the entry 2000 passes.
    const int limitX = GetSystemMetrics(SM_CXSCREEN) - g_clock.faceWidth;
    const int limitY = GetSystemMetrics(SM_CYSCREEN) - g_clock.faceHeight;
    // Turns "LIMIT", "LIMIT+1" or "LIMIT-1" into digits: with a limit of 500, "LIMIT+1" becomes
    // "501", since stoi accepts the sign. Other entries pass through as typed.
    auto spelled = [](const std::string& entry, int lim) {
      if (entry.rfind("LIMIT", 0) != 0) return entry;
      return std::to_string(lim + (entry.size() > 5 ? std::stoi(entry.substr(5)) : 0));
    };
    run_setup({
        now([&](HWND hDlg) {
          SetDlgItemText(hDlg, IDC_POS_X, spelled(c.entryX, limitX).c_str());
          SetDlgItemText(hDlg, IDC_POS_Y, spelled(c.entryY, limitY).c_str());
        }),
        command(IDOK),
    });
    // An entry of 65531, which is how -5 is shown, counts as a large number here and ends at the
    // limit, not at -5.
    EXPECT_EQ(g_clock.posX, c.x(limitX));
    EXPECT_EQ(g_clock.posY, c.y(limitY));
  }
}

// Line, page and end codes alike move by one letter; thumb codes, SB_ENDSCROLL and the unknown
// code 9 move nothing.
TEST_F(SetupDialog, DriveStepsOneLetterBetweenAAndZ) {
  struct Case {
    char from;
    WPARAM code;
    char to;
  };
  const Case cases[] = {
      {'C', SB_LINEUP, 'B'},   {'C', SB_PAGEUP, 'B'},       {'C', SB_TOP, 'B'},
      {'C', SB_LINEDOWN, 'D'}, {'C', SB_PAGEDOWN, 'D'},     {'C', SB_BOTTOM, 'D'},
      {'A', SB_LINEUP, 'A'},   {'A', SB_TOP, 'A'},          {'Z', SB_LINEDOWN, 'Z'},
      {'Z', SB_BOTTOM, 'Z'},   {'C', SB_THUMBPOSITION, 'C'}, {'C', SB_THUMBTRACK, 'C'},
      {'C', SB_ENDSCROLL, 'C'}, {'C', 9, 'C'},
  };
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("from ") + c.from + " code " + std::to_string(c.code));
    // Set before the dialog opens, since opening copies the letter into dialogDrive.
    g_clock.driveLetter[0] = c.from;
    run_setup({
        now([&](HWND hDlg) {
          // Twice for the ends: the letter stays there.
          for (int i = 0; i < (c.from == c.to ? 2 : 1); ++i)
            EXPECT_EQ(SendMessage(hDlg, WM_HSCROLL, c.code,
                                  MAKELPARAM(0, GetDlgItem(hDlg, IDC_DRIVE_BAR))),
                      0);
          EXPECT_EQ(item_text(hDlg, IDC_DRIVE_TEXT), std::string(1, c.to));
          // The shown text and the working letter must move together, or OK would take a letter
          // the user did not see.
          EXPECT_EQ(g_clock.dialogDrive[0], c.to);
          EXPECT_EQ(g_clock.driveLetter[0], c.from);  // only OK takes it
        }),
        command(IDOK),
    });
    // OK has now copied the working letter, with its terminator intact.
    EXPECT_STREQ(g_clock.driveLetter, std::string(1, c.to).c_str());
  }
}

// Changes a drive, marks and a position, cancels, and then opens the dialog a second time in the
// same clock.
TEST_F(SetupDialog, CancelDropsEverythingAndTheNextOpeningShowsTheOldLetter) {
  start();
  ClockState before;
  memcpy(&before, &g_clock, sizeof g_clock);
  const int result = run_setup({
      now([](HWND hDlg) {
        SendMessage(hDlg, WM_HSCROLL, SB_LINEDOWN, MAKELPARAM(0, GetDlgItem(hDlg, IDC_DRIVE_BAR)));
        EXPECT_EQ(item_text(hDlg, IDC_DRIVE_TEXT), "D");
        set_marks(hDlg, {1, 0, 1, 0, 1, 1, 0, 0});
        SetDlgItemText(hDlg, IDC_POS_X, "300");
      }),
      command(IDCANCEL),
  });
  EXPECT_EQ(result, 0);
  ClockState after;
  memcpy(&after, &g_clock, sizeof g_clock);
  // The working letter may still hold the dropped "D"; it is left out of the comparison because
  // the next opening sets it again.
  after.dialogDrive[0] = before.dialogDrive[0];
  EXPECT_EQ(memcmp(&before, &after, sizeof before), 0);
  // Cancel must not even create the settings file.
  EXPECT_FALSE(std::filesystem::exists(path("TAVRIN.INI")));
  // Shows that the working letter is refreshed from driveLetter on opening, so the cancelled step
  // to D does not come back.
  run_setup({
      now([](HWND hDlg) { EXPECT_EQ(item_text(hDlg, IDC_DRIVE_TEXT), "C"); }),
      command(IDCANCEL),
  });
}

TEST_F(SetupDialog, SaveWritesEightKeysInOrderAndOkWritesNone) {
  // Keys the dialog does not write are placed in the section of instance 2, to show that they
  // survive.
  write_file("TAVRIN.INI", "[TAVRIN2]\nCLONES=5\nFOREGROUND=1 2 3\n");
  start("2 30 32");
  // OK changes the state in memory, but the file must stay the same to the byte.
  run_setup({now([](HWND hDlg) { set_marks(hDlg, {1, 0, 0, 1, 1, 0, 0, 1}); }), command(IDOK)});
  EXPECT_EQ(read_file("TAVRIN.INI"), "[TAVRIN2]\nCLONES=5\nFOREGROUND=1 2 3\n");

  run_setup({
      now([](HWND hDlg) {
        set_marks(hDlg, {0, 1, 1, 0, 0, 1, 1, 0});
        SendMessage(hDlg, WM_HSCROLL, SB_LINEDOWN, MAKELPARAM(0, GetDlgItem(hDlg, IDC_DRIVE_BAR)));
        SetDlgItemText(hDlg, IDC_POS_X, "40");
        SetDlgItemText(hDlg, IDC_POS_Y, "50");
      }),
      command(IDC_SAVE),
  });
  // The two existing keys keep their places and the eight new ones follow in the order they are
  // written. DRIVE=D is one step down from C.
  const std::vector<std::string> expected = {
      "CLONES=5",  "FOREGROUND=1 2 3", "X=40",     "Y=50",     "DRIVE=D",
      "TIME=24",   "DATE=NUMBERIC",    "CLOCK=NO", "MEMORY=NO", "DISK=YES",
  };
  EXPECT_EQ(keys_of(read_file("TAVRIN.INI"), "TAVRIN2"), expected);
  // A clone saves to the section that carries its own number; the first instance's section stays
  // empty.
  EXPECT_TRUE(keys_of(read_file("TAVRIN.INI"), "TAVRIN").empty());
}

TEST_F(SetupDialog, CloneRaisesTheCountWritesItAndLaunches) {
  struct Case {
    const char* file;
    // The count expected after cloning: a file without the key counts as 0 and gives 1, and
    // CLONES=2 gives 3.
    int16_t count;
  };
  const Case cases[] = {{"", 1}, {"[TAVRIN]\nCLONES=2\n", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (&c != cases) restart();
    // Has to follow restart(), which provides a new directory, and precede the click, because the
    // launch looks the program up on PATH.
    clone_program(true);
    write_file("TAVRIN.INI", c.file);
    start();
    // Drops the calls recorded while starting, so the WinExec count and the drawn texts belong to
    // the dialog.
    clear_calls();
    const int result = run_setup({command(IDC_CLONE)});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(g_clock.cloneCount, c.count);
    EXPECT_EQ(keys_of(read_file("TAVRIN.INI"), "TAVRIN"),
              std::vector<std::string>{"CLONES=" + std::to_string(c.count)});
    const std::vector<tavrin_test::Call> launched = calls("WinExec");
    // An assertion, not an expectation, because the lines below index the first launch.
    ASSERT_EQ(launched.size(), 1u);
    char expected[CLONE_COMMAND_SIZE];
    FormatCloneCommand(c.count, expected);
    EXPECT_EQ(launched[0].text(), expected);
    // WinExec reports success with a value above 31; 31 and below are error codes.
    EXPECT_GT(launched[0].field("result"), 31);
    EXPECT_FALSE(drawn("Cloning Error"));
  }
}

TEST_F(SetupDialog, CloneWhoseLaunchFailsShowsTheErrorBoxAndKeepsTheCount) {
  clone_program(false);
  start();
  // Shared by the condition and the action of the second step, and checked again once the dialog
  // has ended.
  HWND box = 0;
  const int result = run_setup({
      command(IDC_CLONE),  // returns only when the box is answered
      Step{[&] {
             // Finding the window is not enough: the step also waits until the text is drawn, so
             // the error number is checked too. The 2 is WinExec's code for a file not found, as
             // the PATH folder is empty.
             box = FindWindow(nullptr, "Tavrin Error");
             return box != 0 && drawn("Cloning Error = 2");
           },
           [&](HWND hDlg) {
             EXPECT_TRUE(IsWindow(hDlg));  // the box comes while the dialog is open
             // The box is owned by the clock window and not by the dialog.
             EXPECT_EQ(GetParent(box), g_clock.hwndClock);
             SendMessage(box, WM_COMMAND, IDOK, 0);
           }},
  });
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(IsWindow(box));
  // The count is raised and written before the launch, and a failed launch does not take it back.
  EXPECT_EQ(g_clock.cloneCount, 1);
  EXPECT_EQ(keys_of(read_file("TAVRIN.INI"), "TAVRIN"), std::vector<std::string>{"CLONES=1"});
}

// The new count is the file's value less one. A missing key counts as 0, so the first two rows
// both end at -1.
TEST_F(SetupDialog, UncloneLowersTheFilesCountAndEndsWithOne) {
  struct Case {
    const char* file;
    const char* written;
  };
  const Case cases[] = {
      {"", "CLONES=-1"},
      {"[TAVRIN]\nCLONES=0\n", "CLONES=-1"},
      {"[TAVRIN]\nCLONES=3\n", "CLONES=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (&c != cases) restart();
    // The clone's own section is added to show that lowering the count leaves its saved settings
    // in the file.
    write_file("TAVRIN.INI", std::string(c.file) + "[TAVRIN2]\nX=7\n");
    start("2 30 32");
    g_clock.cloneCount = 9;  // the instance's own count is not what counts
    const int result = run_setup({command(IDC_UNCLONE)});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(keys_of(read_file("TAVRIN.INI"), "TAVRIN"), std::vector<std::string>{c.written});
    EXPECT_EQ(keys_of(read_file("TAVRIN.INI"), "TAVRIN2"), std::vector<std::string>{"X=7"});
  }
}

// Of the titles TAVRIN1 to TAVRIN3, two belong to windows of the clock's class. TAVRIN2 exists
// only under another class, and the gap must not stop the search before TAVRIN3.
TEST_F(SetupDialog, CloseInTheFirstInstancePostsDestroyToTheClonesItFinds) {
  start();
  const auto one = m_screen->add_foreign_window("TAVRIN", "TAVRIN1");
  const auto three = m_screen->add_foreign_window("TAVRIN", "TAVRIN3");
  const auto four = m_screen->add_foreign_window("TAVRIN", "TAVRIN4");  // beyond the count
  m_screen->add_foreign_window("OTHER", "TAVRIN2");                      // not a clock
  g_clock.cloneCount = 3;
  write_file("TAVRIN.INI", "[TAVRIN]\nCLONES=3\n");
  EXPECT_EQ(run_setup({command(IDC_CLOSE)}), 1);
  const auto& posts = m_screen->foreign_posts();
  ASSERT_EQ(posts.size(), 2u);
  // The posts follow the clone numbers upwards.
  EXPECT_EQ(posts[0].window, one);
  EXPECT_EQ(posts[1].window, three);
  for (const auto& p : posts) {
    EXPECT_EQ(p.msg, WM_DESTROY);
    EXPECT_EQ(p.wparam, 0);
    EXPECT_EQ(p.lparam, 0);
    EXPECT_NE(p.window, four);
  }
  // Closing leaves the stored count alone, unlike Unclone, which lowers it.
  EXPECT_EQ(read_file("TAVRIN.INI"), "[TAVRIN]\nCLONES=3\n");
}

TEST_F(SetupDialog, CloseWithNoClonesOrInACloneEndsOnlyThisInstance) {
  const char* const cmdLines[] = {"", "1 10 10"};
  for (const char* cmdLine : cmdLines) {
    SCOPED_TRACE(cmdLine);
    if (cmdLine != cmdLines[0]) restart();
    start(cmdLine);
    // A window that a search for clones would find, so an empty list of posts shows that no
    // message went to it.
    m_screen->add_foreign_window("TAVRIN", "TAVRIN1");
    // The two ways to skip the search are kept apart: the first instance has a count of 0, while
    // the clone has 4 and must be held back by its instance number.
    g_clock.cloneCount = g_clock.instanceNumber == 0 ? 0 : 4;
    EXPECT_EQ(run_setup({command(IDC_CLOSE)}), 1);
    EXPECT_TRUE(m_screen->foreign_posts().empty());
    EXPECT_FALSE(std::filesystem::exists(path("TAVRIN.INI")));
  }
}

TEST_F(SetupDialog, HelpMarksTheHelpUsedAndAsksForTheHelpFile) {
  start();
  // Filled by the waiting condition and used by the action that answers the box.
  HWND box = 0;
  const int result = run_setup({
      command(IDC_HELP),
      Step{[&] {
             box = FindWindow(nullptr, "Help");
             return box != 0 && drawn("TAVRIN.HLP");
           },
           [&](HWND) {
             // Checked while the box is still open, so the mark must be set before the box is
             // answered.
             EXPECT_EQ(g_clock.helpUsed, 1);
             SendMessage(box, WM_COMMAND, IDOK, 0);
           }},
  });
  // Help ends the dialog too, with the same 0 that Cancel and OK give.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(g_clock.helpUsed, 1);
  EXPECT_FALSE(IsWindow(box));
}

}  // namespace
