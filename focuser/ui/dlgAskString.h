// The one-line text prompt the profile editor asks a point's name with.
#pragma once

#include <QDialog>

#include "focuser/ui/FocuserUiContext.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvex::focuser::ui {

class dlgAskString : public QDialog {
    Q_OBJECT

  public:
    explicit dlgAskString(FocuserUiContext& ctx, QWidget* parent = nullptr);

    // result := false; caption, question and the box's first text.
    void initDialog(const QString& caption, const QString& message, const QString& initTxt);
    bool result() const { return result_; }
    QString userText() const;
    void ApplyTexts();

  private:
    FocuserUiContext& ctx_;
    bool result_ = false;
    QLabel* lblQuestion_ = nullptr;
    QLineEdit* txtUser_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
};

}  // namespace korvex::focuser::ui
