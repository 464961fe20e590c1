// The password dialog, run for real in this process: what is typed and
// clicked is posted to its controls before it shows, and its modal loop
// takes it in order, as it would the user's keys.
#include "app/password_dialog.h"

#include <gtest/gtest.h>

#include "tests/win/support/form_fixture.h"

namespace {

class PasswordDialogTest : public FormTest {
 protected:
  void type(TEdit& edit, const std::string& text) {
    for (char c : text) PostMessageA(edit.Handle(), WM_CHAR, static_cast<BYTE>(c), 0);
  }
  void key(HWND window, WPARAM key) { PostMessageA(window, WM_KEYDOWN, key, 0); }
  void click(TWinControl& control) { PostMessageA(control.Handle(), BM_CLICK, 0, 0); }
  std::vector<std::string> boxTexts() const {
    std::vector<std::string> texts;
    for (const ShownBox& box : boxes) texts.push_back(box.caption + ": " + box.text);
    return texts;
  }

  TPasswordDialog dialog;
};

TEST_F(PasswordDialogTest, OkGivesThePasswordTypedTwiceAndTheMethod) {
  dialog.Handle();
  type(dialog.PasswordEdit, "pass \"word\"");
  type(dialog.ConfirmEdit, "pass \"word\"");
  click(dialog.TraditionalRadio);
  key(dialog.ConfirmEdit.Handle(), VK_RETURN);
  std::optional<TPasswordChoice> choice = dialog.Execute({});
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->Password, "pass \"word\"");
  EXPECT_EQ(choice->Method, PasswordMethod::Traditional);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(dialog.PasswordEdit.Text(), "") << "nothing is left in the boxes";
  EXPECT_EQ(dialog.ConfirmEdit.Text(), "");
  EXPECT_FALSE(IsWindowVisible(dialog.Handle()));
}

TEST_F(PasswordDialogTest, TheCurrentPasswordAndMethodComeBackUnlessChanged) {
  dialog.Handle();
  key(dialog.PasswordEdit.Handle(), VK_RETURN);
  std::optional<TPasswordChoice> choice = dialog.Execute({"秘密", PasswordMethod::Traditional});
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->Password, "秘密");
  EXPECT_EQ(choice->Method, PasswordMethod::Traditional);

  // AES-256 is chosen when there was no choice yet.
  key(dialog.PasswordEdit.Handle(), VK_ESCAPE);
  EXPECT_FALSE(dialog.Execute({}));
  EXPECT_TRUE(dialog.AesRadio.Checked());
  EXPECT_FALSE(dialog.TraditionalRadio.Checked());
}

// A password that cannot be used keeps the dialog open with a warning
// that does not name it; Escape then leaves with nothing chosen.
TEST_F(PasswordDialogTest, AnUnusablePasswordIsRefusedInPlace) {
  struct Case {
    std::string password, again;
    const char* warning;
  } cases[] = {
      {"", "", "警告: パスワードを入力してください。"},
      {"secret", "secreT", "警告: パスワードが一致しません。"},
      {std::string(100, 's'), std::string(100, 's'), "警告: AES-256 のパスワードは 99 バイトまでです。"},
  };
  dialog.Handle();
  for (const Case& c : cases) {
    boxes.clear();
    type(dialog.PasswordEdit, c.password);
    type(dialog.ConfirmEdit, c.again);
    key(dialog.PasswordEdit.Handle(), VK_RETURN);
    key(dialog.PasswordEdit.Handle(), VK_ESCAPE);
    EXPECT_FALSE(dialog.Execute({})) << c.warning;
    EXPECT_EQ(boxTexts(), std::vector<std::string>{c.warning});
  }
}

TEST_F(PasswordDialogTest, NoPasswordCancelTheCloseBoxAndQuit) {
  dialog.Handle();
  click(dialog.NoPasswordButton);
  std::optional<TPasswordChoice> none = dialog.Execute({"secret", PasswordMethod::Traditional});
  ASSERT_TRUE(none);
  EXPECT_EQ(none->Password, "");

  click(dialog.CancelButton);
  EXPECT_FALSE(dialog.Execute({"secret", PasswordMethod::Aes256}));
  PostMessageA(dialog.Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(dialog.Execute({"secret", PasswordMethod::Aes256}));

  // The program told to end meanwhile: cancelled, and told again outside.
  PostQuitMessage(7);
  EXPECT_FALSE(dialog.Execute({"secret", PasswordMethod::Aes256}));
  MSG quit;
  ASSERT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(quit.wParam, 7u);
}

// The focus starts in the first box and Tab takes it to the second; while
// the dialog shows, the main window takes no input.
HWND gFocusFirst = nullptr, gFocusAfterTab = nullptr;
bool gMainEnabled = true;
void CALLBACK afterTab(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  gFocusAfterTab = GetFocus();
  PostMessageA(gFocusAfterTab, WM_KEYDOWN, VK_ESCAPE, 0);
}
void CALLBACK atFirst(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  gFocusFirst = GetFocus();
  gMainEnabled = IsWindowEnabled(SelvatForm->Handle());
  PostMessageA(gFocusFirst, WM_KEYDOWN, VK_TAB, 0);
  SetTimer(nullptr, 0, 20, afterTab);
}

TEST_F(PasswordDialogTest, FocusStartsInTheFirstBoxAndTabMovesOn) {
  ShowWindow(form->Handle(), SW_SHOW);
  dialog.Handle();
  SetTimer(nullptr, 0, 20, atFirst);
  EXPECT_FALSE(dialog.Execute({}));
  EXPECT_EQ(gFocusFirst, dialog.PasswordEdit.Handle());
  EXPECT_EQ(gFocusAfterTab, dialog.ConfirmEdit.Handle());
  EXPECT_FALSE(gMainEnabled);
  EXPECT_TRUE(IsWindowEnabled(form->Handle())) << "enabled again afterwards";
}

}  // namespace
