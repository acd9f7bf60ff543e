// The focuser's main window: step count, temperature and sensor, manual moves, the compensation
// switch, and the buttons to the profile editor, the configuration dialog and the About box. It
// shows what the main loop's poll found (ShowPolled); closing it ends the driver. Every control
// carries its name as objectName.
#pragma once

#include <QWidget>
#include <cstdint>

#include "focuser/ui/FocuserUiContext.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace korvex::ui {
class KeyPreview;
}

namespace korvex::focuser::ui {

class frmHandBox : public QWidget {
    Q_OBJECT

  public:
    // Load: texts, topmost from AlwaysOnTop, EnableMotionControls, caption; installs the display
    // part of RefreshDisplay in `ctx.inicio`.
    explicit frmHandBox(FocuserUiContext& ctx, QWidget* parent = nullptr);
    ~frmHandBox() override;

    // `TempComp` let: the check box set to `ticked`; its click handler runs when the value
    // changes, and with `activate` also when the box already shows ticked.
    void SetTempComp(bool ticked, bool activate = false);
    // The end of start-up: last move, step box and scroll bar from ButtonStepInc, compensation
    // box from the state (without its handler).
    void ShowStartValues();
    // After a tick's poll: "N.C." and "NO CONN" while the link is down, else last move,
    // position and temperature.
    void ShowPolled();
    // After a tick switched the language: RefreshDisplay and the caption.
    void LanguageFollowed();
    // Motion buttons, GOTO, Configuration and Profiles disabled while compensating.
    void EnableMotionControls();
    void AdjustScreenPosition();
    void ApplyTexts();
    int KeyBeeps() const;

  signals:
    void SetupRequested();     // cmdSetup: the configuration dialog (ShowSetup)
    void AboutRequested();     // AboutButton: the About box
    void ProfilesRequested();  // cmdTempCompProf: the profile editor

  private:
    void BuildControls();
    void ConnectControls();
    void SetCaption();
    void ShowDisplay();  // the window's part of RefreshDisplay
    void TempCompClicked(bool ticked);
    void StepIn(bool in);
    void Goto();
    void OpenSite(const char* url);

    FocuserUiContext& ctx_;
    korvex::ui::KeyPreview* keys_ = nullptr;
    QLabel* positionL_ = nullptr;
    QLabel* positionTF_ = nullptr;
    QLabel* temperature_ = nullptr;
    QLabel* tempTF_ = nullptr;
    QLabel* tempL_ = nullptr;
    QCheckBox* tempCompCB_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* lbLastMove_ = nullptr;
    QLabel* lbWhichProbe_ = nullptr;
    QGroupBox* frame1_ = nullptr;
    QLabel* lblCurrProf_ = nullptr;
    QGroupBox* moveFrame_ = nullptr;
    QPushButton* cmdIn_ = nullptr;
    QPushButton* cmdOut_ = nullptr;
    QLineEdit* txtStepInc_ = nullptr;
    QScrollBar* scrollSteps_ = nullptr;
    QPushButton* cmdContIN_ = nullptr;
    QPushButton* cmdGoto_ = nullptr;
    QLineEdit* txtGoto_ = nullptr;
    QPushButton* cmdContOUT_ = nullptr;
    QPushButton* cmdTempCompProf_ = nullptr;
    QPushButton* cmdSetup_ = nullptr;
    QPushButton* aboutButton_ = nullptr;
    QWidget* picAscom_ = nullptr;
    QWidget* imgLogo_ = nullptr;
};

// The temperature as the hand box shows it: "0.0" from -25.0 up, else "N.A.".
QString TemperatureText(double celsius);

}  // namespace korvex::focuser::ui
