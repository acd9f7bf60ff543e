/*
 * Builds a one-line text prompt: a wrapping question label, an edit box and an OK/Cancel row,
 * stacked vertically. A caller runs initDialog to reset the result and set the caption, question
 * and starting text, shows the dialog, then reads result() and userText(). OK records true before
 * accepting, and Cancel records false before rejecting. The button captions come from ApplyTexts
 * whenever the language changes.
 */
#include "focuser/ui/dlgAskString.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "focuser/texts/FocuserTexts.h"
#include "framework/ui/WindowLook.h"
#include "framework/ui/WindowTexts.h"

namespace korvex::focuser::ui {

dlgAskString::dlgAskString(FocuserUiContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), ctx_(ctx) {
    setObjectName(QStringLiteral("dlgAskString"));
    korvex::ui::ApplyWindowLook(*this);
    lblQuestion_ = new QLabel(this);
    lblQuestion_->setObjectName(QStringLiteral("lblQuestion"));
    lblQuestion_->setWordWrap(true);
    txtUser_ = new QLineEdit(this);
    txtUser_->setObjectName(QStringLiteral("txtUser"));
    txtUser_->setMinimumWidth(280);
    cmdOK_ = new QPushButton(this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    // As the default button, OK is the button that Enter in the edit box presses.
    cmdOK_->setDefault(true);
    cmdCancel_ = new QPushButton(this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);
    auto* all = new QVBoxLayout(this);
    all->addWidget(lblQuestion_);
    all->addWidget(txtUser_);
    all->addLayout(buttons);
    connect(cmdOK_, &QPushButton::clicked, this, [this] {
        result_ = true;
        accept();
    });
    connect(cmdCancel_, &QPushButton::clicked, this, [this] {
        result_ = false;
        reject();
    });
    // The title set after binding is only a placeholder; initDialog replaces it with the caller's
    // caption.
    korvex::ui::BindTexts(*this, ctx_.language, ctx_.texts, [this] { ApplyTexts(); });
    setWindowTitle(ctx_.texts.GetText(txt::Question, QStringLiteral("Question")));
}

void dlgAskString::ApplyTexts() {
    cmdOK_->setText(ctx_.texts.GetText(txt::PromptOk, QStringLiteral("OK")));
    cmdCancel_->setText(ctx_.texts.GetText(txt::PromptCancel, QStringLiteral("Cancel")));
}

void dlgAskString::initDialog(const QString& caption, const QString& message,
                              const QString& initTxt) {
    // Reset here because Escape and the close box reject without touching result_, so they read as
    // no answer.
    result_ = false;
    setWindowTitle(caption);
    lblQuestion_->setText(message);
    txtUser_->setText(initTxt);
    // The label wraps, so its height follows the question; adjustSize refits the dialog to it.
    adjustSize();
}

QString dlgAskString::userText() const { return txtUser_->text(); }

}  // namespace korvex::focuser::ui
