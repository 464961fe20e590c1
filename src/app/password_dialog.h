#pragma once
// The password dialog of the Options menu: the password twice, hidden, the
// method, and OK, キャンセル or "パスワードを使わない". What it holds leaves
// the boxes when it closes.
#include <functional>
#include <optional>
#include <string>

#include "archive/password.h"
#include "forms/controls.h"
#include "forms/form.h"

// The password the archives are protected by; none when it is empty.
struct TPasswordChoice {
  std::string Password;
  PasswordMethod Method = PasswordMethod::Aes256;
};

class TPasswordDialog : public TForm {
 public:
  TPasswordDialog();

  // Shows the dialog with the current choice; the new one (its password
  // empty for "パスワードを使わない"), or nullopt when it was cancelled.
  std::optional<TPasswordChoice> Execute(const TPasswordChoice& current);

  TLabel PasswordLabel{this, "パスワード(&P):"};
  TEdit PasswordEdit{this};
  TLabel ConfirmLabel{this, "パスワードの確認(&C):"};
  TEdit ConfirmEdit{this};
  TLabel MethodLabel{this, "暗号化の方式:"};
  TRadioButton AesRadio{this, "AES-256(&A)", true};
  TRadioButton TraditionalRadio{this, "従来の ZIP 暗号化 (ZipCrypto)(&Z)", false};
  TLabel TraditionalNote1{this, "弱い暗号ですが、Windows 標準の"};
  TLabel TraditionalNote2{this, "ZIP フォルダで開けるのはこの方式だけです。"};
  TButton OkButton{this, "OK"};
  TButton CancelButton{this, "キャンセル"};
  TButton NoPasswordButton{this, "パスワードを使わない"};

 private:
  void OkButtonClick(TObject* Sender);

  TPasswordChoice chosen_;
};

// Asks the user for the password: the dialog, or the stand-in while one is set.
std::optional<TPasswordChoice> askPassword(const TPasswordChoice& current);

// Test seam: answers in place of the dialog while set.
void setPasswordDialogStandIn(
    std::function<std::optional<TPasswordChoice>(const TPasswordChoice& current)> standIn);
