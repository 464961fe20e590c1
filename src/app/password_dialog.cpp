#include "app/password_dialog.h"

#include "app/boxes.h"

namespace {
// What "パスワードを使わない" ends the dialog with.
constexpr int kNoPassword = 3;

// A function-local static shared by askPassword and setPasswordDialogStandIn; it is an empty
// std::function until one is set.
std::function<std::optional<TPasswordChoice>(const TPasswordChoice&)>& standIn() {
  static std::function<std::optional<TPasswordChoice>(const TPasswordChoice&)> answer;
  return answer;
}
}  // namespace

TPasswordDialog::TPasswordDialog() {
  SetCaption("パスワード");
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetBounds(0, 0, 400, 196);
  PasswordLabel.SetBounds(12, 15, 0, 0);
  PasswordEdit.SetBounds(132, 12, 256, 21);
  PasswordEdit.SetPasswordChar('*');
  ConfirmLabel.SetBounds(12, 44, 0, 0);
  ConfirmEdit.SetBounds(132, 41, 256, 21);
  ConfirmEdit.SetPasswordChar('*');
  MethodLabel.SetBounds(12, 75, 0, 0);
  AesRadio.SetBounds(132, 73, 256, 18);
  TraditionalRadio.SetBounds(132, 95, 256, 18);
  TraditionalNote1.SetBounds(150, 116, 0, 0);
  TraditionalNote2.SetBounds(150, 131, 0, 0);
  OkButton.SetBounds(78, 160, 75, 25);
  OkButton.Default = true;
  CancelButton.SetBounds(159, 160, 75, 25);
  CancelButton.Cancel = true;
  NoPasswordButton.SetBounds(240, 160, 148, 25);
  SetActiveControl(&PasswordEdit);

  OkButton.OnClick = [this](TObject* sender) { OkButtonClick(sender); };
  CancelButton.OnClick = [this](TObject*) { SetModalResult(mrCancel); };
  NoPasswordButton.OnClick = [this](TObject*) { SetModalResult(kNoPassword); };
}

std::optional<TPasswordChoice> TPasswordDialog::Execute(const TPasswordChoice& current) {
  PasswordEdit.SetText(current.Password);
  ConfirmEdit.SetText(current.Password);
  AesRadio.SetChecked(current.Method == PasswordMethod::Aes256);
  TraditionalRadio.SetChecked(current.Method == PasswordMethod::Traditional);
  SendMessageA(PasswordEdit.Handle(), EM_SETSEL, 0, -1);  // typing replaces what is there
  const int result = ShowModal();
  // The boxes are emptied after the dialog closes, whatever the result, so the typed password does
  // not stay in the controls.
  PasswordEdit.SetText("");
  ConfirmEdit.SetText("");
  if (result == mrOk) return chosen_;
  // The method is kept from current; any other result, such as キャンセル, gives nullopt.
  if (result == kNoPassword) return TPasswordChoice{"", current.Method};
  return std::nullopt;
}

void TPasswordDialog::OkButtonClick(TObject*) {
  const PasswordMethod method =
      TraditionalRadio.Checked() ? PasswordMethod::Traditional : PasswordMethod::Aes256;
  const std::string password = PasswordEdit.Text(), again = ConfirmEdit.Text();
  const std::string problem = passwordProblem(password, again, method);
  if (!problem.empty()) {
    showWarning(problem);
    // Focus returns to PasswordEdit when it is empty or both boxes agree, otherwise to
    // ConfirmEdit, and that box's text is selected so typing replaces it.
    TEdit& retry = password.empty() || password == again ? PasswordEdit : ConfirmEdit;
    retry.SetFocus();
    SendMessageA(retry.Handle(), EM_SETSEL, 0, -1);
    return;
  }
  chosen_ = {password, method};
  SetModalResult(mrOk);
}

std::optional<TPasswordChoice> askPassword(const TPasswordChoice& current) {
  if (standIn()) return standIn()(current);
  TPasswordDialog dialog;
  return dialog.Execute(current);
}

void setPasswordDialogStandIn(
    std::function<std::optional<TPasswordChoice>(const TPasswordChoice& current)> answer) {
  standIn() = std::move(answer);
}
