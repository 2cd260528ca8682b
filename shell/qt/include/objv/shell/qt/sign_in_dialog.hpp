// The person's sign-in to an application server that requires it: user and password, with the
// reason it is asked (a refused password, an expired session) above them.
#pragma once

#include "objv/host/sign_in.hpp"

#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace objv::shell::qt {

class SignInDialog : public QDialog {
public:
    // `reason` is shown when not empty; `user` prefills the user field.
    SignInDialog(const std::string& reason, const std::string& user, QWidget* parent = nullptr);

    QLineEdit* user_edit() const { return user_; }
    QLineEdit* password_edit() const { return password_; }
    QLabel* reason_label() const { return reason_; }
    QPushButton* ok_button() const { return ok_; }
    host::Credentials credentials() const;

private:
    QLabel* reason_;
    QLineEdit* user_;
    QLineEdit* password_;
    QPushButton* ok_;
};

} // namespace objv::shell::qt
