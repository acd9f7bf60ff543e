// The focuser's configuration dialog: limits and step size, the position counter (limit marks,
// reset to mid-range, a new count), compensation parameters and sensor, the buttons' direction
// and, behind a warning, the motor parameters. Loaded once and hidden between uses; ShowSetup
// runs it. Every control carries its name as objectName.
#pragma once

#include <QDialog>
#include <array>

#include "focuser/ui/FocuserUiContext.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korvex::ui {
class KeyPreview;
}

namespace korvex::focuser::ui {

class frmSetup : public QDialog {
    Q_OBJECT

  public:
    explicit frmSetup(FocuserUiContext& ctx, QWidget* parent = nullptr);

    // ShowSetup steps 2 and 3: the advanced fields locked, every box filled from the state.
    void Fill();
    // What OK hands to FocuserInicio::ApplySetup.
    SetupFields Fields() const;
    bool result() const { return result_; }
    void ApplyTexts();
    int KeyBeeps() const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void Build();
    void Connect();
    bool Ask(const QString& text, const QString& title);
    void Tell(const QString& text, const QString& title, bool warning = false);
    void SetMark(bool inner);
    void ResetPosition();
    void SetNewPosition();
    void EnableModifications();
    void LockAdvanced(bool locked);

    FocuserUiContext& ctx_;
    bool result_ = false;
    korvex::ui::KeyPreview* keys_ = nullptr;
    QCheckBox* chkAlwaysTop_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    QCheckBox* intProbeCB_ = nullptr;
    QLabel* intTempTL_ = nullptr;
    QCheckBox* extProbeCB_ = nullptr;
    QLabel* extTempTL_ = nullptr;
    QCheckBox* chkTPAbsolute_ = nullptr;
    QLabel* lblCheckEvery_ = nullptr;
    QLineEdit* txtCheckEvery_ = nullptr;
    QLabel* lblMinDelta_ = nullptr;
    QLineEdit* txtMinDelta_ = nullptr;
    QLabel* lblSteps_ = nullptr;
    QGroupBox* frame1_ = nullptr;
    QLabel* lblMinPos_ = nullptr;
    QLineEdit* minStepTF_ = nullptr;
    QLabel* lblMaxPos_ = nullptr;
    QLineEdit* maxStepTF_ = nullptr;
    QLabel* lblStepSize_ = nullptr;
    QLineEdit* stepSizeTF_ = nullptr;
    QGroupBox* frame3_ = nullptr;
    QPushButton* cmdNowOuterMost_ = nullptr;
    QPushButton* cmdNowInnerMost_ = nullptr;
    QPushButton* cmdResetPos_ = nullptr;
    QPushButton* cmdSetNewPos_ = nullptr;
    QLineEdit* newPosTF_ = nullptr;
    QCheckBox* chkRevButton_ = nullptr;
    QGroupBox* frame4_ = nullptr;
    QPushButton* cmdEnableModifs_ = nullptr;
    QLabel* lblMotorType_ = nullptr;
    QComboBox* cmbMotorModel_ = nullptr;
    QLabel* lblPower_ = nullptr;
    QLabel* lblWhileMoving_ = nullptr;
    QLineEdit* txtMaxDuty_ = nullptr;
    QLabel* lblWhileStopped_ = nullptr;
    QLineEdit* txtStoppedDuty_ = nullptr;
    QCheckBox* chkHalfstep_ = nullptr;
    QLineEdit* txtMoveRate_ = nullptr;
    QLabel* lblMoveRate_ = nullptr;
    QLabel* lblBacklash_ = nullptr;
    QLineEdit* txtBacklash_ = nullptr;
    QLabel* lblBacklashSteps_ = nullptr;
    QGroupBox* frameStepMode_ = nullptr;
    std::array<QRadioButton*, 4> optStepMode_{};
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QLabel* lblDriverInfo_ = nullptr;
};

// Focuser-side ShowSetup: the dialog modal in place of the hand box, the main loop paused;
// on OK the fields applied (FocuserInicio::ApplySetup).
void ShowSetup(QWidget& handBox, frmSetup& dialog, FocuserUiContext& ctx);

}  // namespace korvex::focuser::ui
