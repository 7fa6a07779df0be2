// A dialog's items by id: numbers read and written the Windows way, texts,
// check marks, and an edit's change report arriving inside SetDlgItemInt.
#include "dialog_fixture.h"

namespace {

class DialogItemTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Needs the base setup first, for the control class and the owner. The third id is the 16-bit
    // form of -1.
    hdlg = make(dialog({item(10, WS_TABSTOP), item(11, 0), item(0xFFFF, 0)}));
    ASSERT_NE(hdlg, 0);
  }
  HWND hdlg = 0;
};

// `value` is the 16-bit pattern that comes back, also for negative numbers: -5 is 65536 - 5 =
// 0xFFFB.
struct ReadCase {
  const char* text;
  bool is_signed;
  UINT value;
  BOOL translated;
};

class DialogNumberTest : public DialogItemTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(DialogNumberTest, GetDlgItemIntReadsAsWindowsDoes) {
  const ReadCase& c = GetParam();
  SetDlgItemText(hdlg, 10, c.text);
  // Neither TRUE nor FALSE, so a call that left the flag alone would fail the check.
  BOOL translated = -1;
  EXPECT_EQ(GetDlgItemInt(hdlg, 10, &translated, c.is_signed), c.value)
      << '"' << c.text << '"' << (c.is_signed ? " signed" : " unsigned");
  EXPECT_EQ(translated, c.translated) << '"' << c.text << '"';
}

// Leading blanks are skipped and reading stops at the first character that is no digit, but at
// least one digit is needed. A sign counts in signed reads alone and must touch its digits.
// Unsigned numbers end at 65535, signed ones run from -32768 to 32767; beyond that the result is 0
// with FALSE, not a wrapped number.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogNumberTest,
    ::testing::Values(ReadCase{"0", false, 0, TRUE}, ReadCase{"123", false, 123, TRUE},
                      ReadCase{"  42", false, 42, TRUE}, ReadCase{"\t9", false, 9, TRUE},
                      ReadCase{"007", false, 7, TRUE}, ReadCase{"12abc", false, 12, TRUE},
                      ReadCase{"65535", false, 65535, TRUE}, ReadCase{"65536", false, 0, FALSE},
                      ReadCase{"99999999999", false, 0, FALSE}, ReadCase{"", false, 0, FALSE},
                      ReadCase{"   ", false, 0, FALSE}, ReadCase{"abc", false, 0, FALSE},
                      ReadCase{"-5", false, 0, FALSE}, ReadCase{"+5", false, 0, FALSE},
                      ReadCase{"-5", true, 0xFFFB, TRUE}, ReadCase{"+7", true, 7, TRUE},
                      ReadCase{"32767", true, 32767, TRUE}, ReadCase{"32768", true, 0, FALSE},
                      ReadCase{"-32768", true, 0x8000, TRUE}, ReadCase{"-32769", true, 0, FALSE},
                      ReadCase{"- 5", true, 0, FALSE}, ReadCase{"-", true, 0, FALSE}));

struct WriteCase {
  UINT value;
  bool is_signed;
  const char* text;
};

TEST_F(DialogItemTest, SetDlgItemIntWritesSixteenBitNumbers) {
  // One bit pattern gives two texts: 65531 is written as it stands when unsigned and as 65531 -
  // 65536 = -5 when signed.
  const WriteCase cases[] = {{0, false, "0"},        {65535, false, "65535"},
                             {65531, false, "65531"}, {65531, true, "-5"},
                             {32768, true, "-32768"}, {123, true, "123"}};
  for (const WriteCase& c : cases) {
    SetDlgItemInt(hdlg, 11, c.value, c.is_signed);
    char text[12];
    // The returned length leaves out the NUL. Twelve bytes hold the longest text here, "-32768",
    // with room to spare.
    EXPECT_EQ(GetDlgItemText(hdlg, 11, text, sizeof text), static_cast<int>(strlen(c.text)));
    EXPECT_STREQ(text, c.text);
  }
  BOOL ok = FALSE;
  SetDlgItemInt(hdlg, 11, 0xFFFB, TRUE);
  EXPECT_EQ(GetDlgItemInt(hdlg, 11, &ok, TRUE), 0xFFFBu) << "written and read back signed";
  EXPECT_TRUE(ok);
}

TEST_F(DialogItemTest, AChangeReportedInsideSetDlgItemIntReadsTheNewNumber) {
  // Like an edit: the text is set, then the change is told before SetDlgItemInt returns.
  control_hook = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
    if (msg != WM_SETTEXT) return std::nullopt;
    // The text is stored before the parent is told. In the other order the dialog would read the
    // old number from inside the notice.
    LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
    // The 16-bit packing: the id in wParam, the control's handle in the low word of lParam and the
    // notification code in the high word.
    SendMessage(GetParent(hwnd), WM_COMMAND, GetDlgCtrlID(hwnd), MAKELONG(hwnd, EN_CHANGE));
    return r;
  };
  std::vector<UINT> read;
  bool inside = false;
  dialog_hook = [&](HWND h, UINT msg, WPARAM wParam, LPARAM lParam) -> std::optional<BOOL> {
    // The flag limits the recording to the two SetDlgItemInt calls below, so both values in `read`
    // were seen before the call that wrote them had returned.
    if (msg == WM_COMMAND && HIWORD(lParam) == EN_CHANGE && inside) {
      BOOL ok = FALSE;
      read.push_back(GetDlgItemInt(h, wParam, &ok, FALSE));
      EXPECT_TRUE(ok);
      return TRUE;
    }
    return std::nullopt;
  };
  inside = true;
  SetDlgItemInt(hdlg, 10, 300, FALSE);
  SetDlgItemInt(hdlg, 10, 255, FALSE);
  inside = false;
  EXPECT_EQ(read, (std::vector<UINT>{300, 255}));
}

TEST_F(DialogItemTest, ItemsByIdAndTheirTexts) {
  HWND first = win16::user::child_windows(hdlg)[0];
  EXPECT_EQ(GetDlgItem(hdlg, 10), first);
  EXPECT_EQ(GetDlgCtrlID(first), 10);
  EXPECT_EQ(GetDlgCtrlID(hdlg), 0) << "a dialog is no control";
  EXPECT_NE(GetDlgItem(hdlg, -1), 0) << "id -1 is stored as 0xFFFF";
  EXPECT_EQ(GetDlgItem(hdlg, 99), 0);
  // The owner is a window without such a child, so the lookup gives 0 just as for an unknown id.
  EXPECT_EQ(GetDlgItem(owner, 10), 0);
  SetDlgItemText(hdlg, 10, "Drive C");
  // Filled beforehand, so that the empty text expected for the missing item must really have been
  // written.
  char text[4] = "xyz";
  EXPECT_EQ(GetDlgItemText(hdlg, 10, text, 2), 1) << "a letter and its NUL";
  EXPECT_STREQ(text, "D");
  EXPECT_EQ(GetDlgItemText(hdlg, 99, text, sizeof text), 0);
  EXPECT_STREQ(text, "") << "no such item: an empty text";
  SetDlgItemText(hdlg, 99, "nowhere");  // nothing to set, nothing breaks
  EXPECT_EQ(SendDlgItemMessage(hdlg, 99, WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_EQ(SendDlgItemMessage(hdlg, 10, WM_GETTEXTLENGTH, 0, 0), 7);
}

TEST_F(DialogItemTest, CheckMarksGoThroughTheButtonMessages) {
  std::map<HWND, WPARAM> checks;
  // The test class keeps no check mark, so the hook plays the button and stores one per window. A
  // window not yet in the map reads as 0, which is unchecked.
  control_hook = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (msg == BM_SETCHECK) checks[hwnd] = wParam;
    if (msg == BM_GETCHECK) return checks[hwnd];
    if (msg == BM_SETCHECK) return 0;
    return std::nullopt;
  };
  // A second dialog beside the fixture's own, with a gap at id 28 to show that a missing id inside
  // the range is passed over.
  HWND radios = make(dialog({item(26, 0), item(27, 0), item(29, 0)}));
  log.clear();
  // Checks 27 and unchecks the others from 26 to 29, so each existing button gets one BM_SETCHECK.
  CheckRadioButton(radios, 26, 29, 27);
  std::vector<UINT> order;
  for (const Logged& l : log)
    if (l.msg == BM_SETCHECK) order.push_back(static_cast<UINT>(GetDlgCtrlID(l.hwnd)));
  EXPECT_EQ(order, (std::vector<UINT>{26, 27, 29})) << "in id order; 28 is not there";
  EXPECT_EQ(IsDlgButtonChecked(radios, 26), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(radios, 27), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(radios, 29), BST_UNCHECKED);
  CheckDlgButton(radios, 29, BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(radios, 29), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(radios, 28), 0u);
}

}  // namespace
