// The filter wheel hand box: connection state, current slot, moving or stopped, the operating
// mode, one button per slot, and the Calibration and Configuration buttons. Its timer is the
// driver's main loop (owned by start-up). Controls carry their names as objectName
// ("cmd_GotoPos(3)", "txtCurPos", ...).
#pragma once

#include <QWidget>
#include <array>

class QLabel;
class QPushButton;

namespace korvex::filterwheel::ui {

struct FilterWheelUiContext;

class frmHandBox : public QWidget {
    Q_OBJECT
  public:
    explicit frmHandBox(FilterWheelUiContext& ctx, QWidget* parent = nullptr);

    // The mode label, then the slot buttons: in stepper mode enabled exactly for the slots
    // with a stored position; in mark-counting mode 1 to 5; another mode leaves them.
    void RefreshSlotButtons();
    // What the tick left in the state: connection, moving, current slot.
    void ShowPolled();
    // After the hub's language changed: mode label, caption and version label again.
    void LanguageFollowed();

  signals:
    void CalibrationRequested();
    void SetupRequested();

  private:
    void ApplyTexts();
    void GotoSlotClicked(int index);

    FilterWheelUiContext& ctx_;
    std::array<QPushButton*, 8> cmdGotoPos_{};
    QPushButton* btnCalibration_ = nullptr;
    QPushButton* cmdConfig_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* txtCurPos_ = nullptr;
    QLabel* txtMoving_ = nullptr;
    QLabel* txtOperMode_ = nullptr;
    QLabel* conectadoText_ = nullptr;
    QWidget* imgLogo_ = nullptr;
    QWidget* picAscom_ = nullptr;
};

}  // namespace korvex::filterwheel::ui
