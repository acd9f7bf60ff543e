// The filter wheel's configuration dialog: the stepper-mode motor settings (locked until the
// user confirms the warning) and the always-on-top choice. Created on first use, run modally by
// ShowSetup, unloaded with the hand box. Always topmost. Duties are shown in percent.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>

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

namespace korvex::filterwheel::ui {

struct FilterWheelUiContext;

class frmSetup : public QDialog {
    Q_OBJECT
  public:
    explicit frmSetup(FilterWheelUiContext& ctx, QWidget* parent = nullptr);

    // True after OK; false after Cancel, Esc or the close box.
    bool result() const { return result_; }

    // The number boxes: a text that is not a number is replaced by the fallback ("100", "0",
    // "10") and the fallback returned. Writing shows the integer.
    int32_t MaxDuty();
    int32_t StoppedDuty();
    int32_t MoveRate();
    void SetMaxDuty(int32_t percent);
    void SetStoppedDuty(int32_t percent);
    void SetMoveRate(int32_t ms);
    int motorModel() const;
    void SetMotorModel(int model);
    int halfstep() const;
    void SetHalfstep(int value);

    // ShowSetup's preparation: motor settings locked, then every field from the state.
    void Prepare();
    // ShowSetup's apply step after OK: AlwaysOnTop (stored at once), the motor settings, the
    // configuration sent for the current mode.
    void Apply();

    int KeyBeeps() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ApplyTexts();
    void SetMotorEnabled(bool enabled);
    void EnableModifications();
    void Finish(bool ok);

    FilterWheelUiContext& ctx_;
    bool result_ = false;
    korvex::ui::KeyPreview* keys_ = nullptr;

    QGroupBox* frame4_ = nullptr;
    QComboBox* cmbMotorModel_ = nullptr;
    std::array<QRadioButton*, 4> optStepMode_{};
    QLineEdit* txtMoveRate_ = nullptr;
    QLineEdit* txtStoppedDuty_ = nullptr;
    QLineEdit* txtMaxDuty_ = nullptr;
    QCheckBox* chkHalfstep_ = nullptr;
    std::array<QLabel*, 10> maxStepL_{};
    QPushButton* cmdEnableModifs_ = nullptr;
    QCheckBox* chkAlwaysTop_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QLabel* lblDriverInfo_ = nullptr;
};

}  // namespace korvex::filterwheel::ui
