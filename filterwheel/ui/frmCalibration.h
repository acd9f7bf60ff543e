// The calibration window: the operating mode, jogging and typed moves of the motor, and one row
// per slot (1..8) whose stored step position is copied from the current one, moved to, or
// cleared together with every following row. Exists only while open; run modally by
// ShowCalibration. The main loop keeps running and ShowPolled follows the motor.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korvex::filterwheel::ui {

struct FilterWheelUiContext;

class frmCalibration : public QDialog {
    Q_OBJECT
  public:
    explicit frmCalibration(FilterWheelUiContext& ctx, QWidget* parent = nullptr);
    ~frmCalibration() override;

    // The tick's position and moving state.
    void ShowPolled();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void ApplyTexts();
    void ShowRow(int row);
    void ModeClicked(int mode);
    // The typed step; a negative one or a text that is not a number says "Incorrect
    // position" and gives nothing.
    std::optional<int32_t> TypedSteps();
    void Message(int textId, const char* english);
    void Jog(int32_t delta);
    void CopyPosToSlot(int row);
    void ValidClicked(int row);
    void MoveToSlot(int row);

    FilterWheelUiContext& ctx_;
    bool loading_ = false;
    std::array<QRadioButton*, 2> rdbOperatingMode_{};
    std::array<QLabel*, 2> modeCaption_{};  // Label3, Label4
    QLineEdit* txtCurPos_ = nullptr;
    QLineEdit* txtGotoPos_ = nullptr;
    QPushButton* btnGoto_ = nullptr;
    QPushButton* btnSetPos_ = nullptr;
    QPushButton* btnLeftLeft_ = nullptr;
    QPushButton* btnLeft_ = nullptr;
    QPushButton* btnRight_ = nullptr;
    QPushButton* btnRightRight_ = nullptr;
    QLabel* txtMoving_ = nullptr;
    QLabel* label1_ = nullptr;
    std::array<QLabel*, 8> rowNumber_{};  // Label2 of each row
    std::array<QLabel*, 8> txtSlotPos_{};
    std::array<QCheckBox*, 8> chkValid_{};
    std::array<QPushButton*, 8> btnMoveToSlot_{};
    std::array<QPushButton*, 8> btnCopyPosToSlot_{};
};

// Opens the calibration window modally over the hand box; after it closes: the hand box's slot
// buttons refreshed, TotalSlots = highest calibrated entry + 1 (kept when none is), "-" shown,
// no slot known, and a move to slot 1.
class frmHandBox;
void ShowCalibration(frmHandBox& handBox, FilterWheelUiContext& ctx);

}  // namespace korvex::filterwheel::ui
