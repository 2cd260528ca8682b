/*
 * Asks for a user name and password, with an optional reason above the fields. The accept button
 * follows the user field, and the caller reads credentials() once the dialog has been accepted.
 */
#include "objv/shell/qt/sign_in_dialog.hpp"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace objv::shell::qt {

SignInDialog::SignInDialog(const std::string& reason, const std::string& user, QWidget* parent)
    : QDialog(parent) {
    setObjectName("signIn");
    setWindowTitle(QStringLiteral("Entrar no servidor de aplicação"));
    reason_ = new QLabel(QString::fromStdString(reason), this);
    reason_->setObjectName("reason");
    reason_->setWordWrap(true);
    // Without a reason the label is hidden, so it takes no room in the layout.
    reason_->setVisible(!reason.empty());
    user_ = new QLineEdit(QString::fromStdString(user), this);
    user_->setObjectName("user");
    password_ = new QLineEdit(this);
    password_->setObjectName("password");
    password_->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setText(QStringLiteral("Entrar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Nothing to send without a user.
    auto update = [this] { ok_->setEnabled(!user_->text().trimmed().isEmpty()); };
    connect(user_, &QLineEdit::textChanged, this, update);
    // textChanged reports only later edits, so the first state is set by hand: a user name passed
    // in enables the button at once, an empty one leaves it off.
    update();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Usuário:"), user_);
    form->addRow(QStringLiteral("Senha:"), password_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(reason_);
    layout->addLayout(form);
    layout->addWidget(buttons);
    (user.empty() ? user_ : password_)->setFocus();
}

host::Credentials SignInDialog::credentials() const {
    // Blanks around the user name are dropped, matching the test on the button; the password goes
    // exactly as typed, since blanks may belong to it.
    return {user_->text().trimmed().toStdString(), password_->text().toStdString()};
}

} // namespace objv::shell::qt
