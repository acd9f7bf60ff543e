// The profile editor: the profile list and the points of the selected profile. Its buttons go
// to FocuserProfiles; closing it stores the points, the settings and the list, and hides it.
#pragma once

#include <QDialog>

#include "focuser/ui/FocuserUiContext.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace korvex::focuser::ui {

class dlgAskString;

class frmTempCompProfile : public QDialog {
    Q_OBJECT

  public:
    // `prompt` asks the names of named points; it must outlive the editor.
    frmTempCompProfile(FocuserUiContext& ctx, dlgAskString& prompt, QWidget* parent = nullptr);

    // The lists and the selection as the profiles hold them.
    void ShowLists();
    void ApplyTexts();
    // The close box: FocuserProfiles::Close, then hidden.
    void CloseEditor();

  protected:
    void reject() override;

  private:
    void AddNamedPoint();

    FocuserUiContext& ctx_;
    dlgAskString& prompt_;
    bool showing_ = false;
    QLabel* perfiles_ = nullptr;
    QListWidget* listProfiles_ = nullptr;
    QLineEdit* textInputNewProfile_ = nullptr;
    QPushButton* cmdAddProfile_ = nullptr;
    QPushButton* cmdRmvProfile_ = nullptr;
    QLabel* label1_ = nullptr;
    QListWidget* listEntries_ = nullptr;
    QPushButton* cmdAddPoint_ = nullptr;
    QPushButton* cmdAddNamedPoint_ = nullptr;
    QPushButton* cmdRmvPoint_ = nullptr;
    QPushButton* cmdGotoPoint_ = nullptr;
};

}  // namespace korvex::focuser::ui
