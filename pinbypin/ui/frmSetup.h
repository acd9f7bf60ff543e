// The pin-by-pin configuration dialog: per pin its name, the two thresholds, the slow duty cycle
// and the automatic reference; the internal sensor offset and the controller generation. It
// exists only while open (ShowSetup loads, runs and unloads it). Every control carries its name
// as objectName ("txtPinName(0)", "cmbSlowPWM(3)", "chkIsV2", ...).
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>

#include "pinbypin/core/SetupRules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvex::ui {
class KeyPreview;
}

namespace korvex::pinbypin::ui {

struct PinByPinUiContext;

class frmSetup : public QDialog {
    Q_OBJECT

  public:
    // Load: texts, topmost, every row filled from the state; `result` false.
    explicit frmSetup(PinByPinUiContext& ctx, QWidget* parent = nullptr);

    // True when the dialog was last closed with OK; Cancel, Esc and the close box make it false.
    bool result() const { return result_; }

    // The rows, offset and generation from `fields` (FillSetup); row headings numbered for the
    // generation.
    void Fill(const SetupFields& fields);
    // What OK hands to the apply step. A number box that is not a number first gets its
    // fallback text ("1", "0", "0").
    SetupFields Fields();

    // The dialog's properties: a row's box as a 16-bit number (not a number: the box is set to
    // the fallback, which is returned; a number that does not fit: the fallback, the box
    // unchanged); writing sets the box to the decimal number.
    int16_t DeltaToActivate(int index);
    void SetDeltaToActivate(int index, int16_t value);
    int16_t DeltaToDeactivate(int index);
    void SetDeltaToDeactivate(int index, int16_t value);
    int16_t SlowPWM(int index) const;  // the row's list index
    int16_t PinMode(int index) const;
    int16_t IntSenOffset();
    void SetIntSenOffset(int16_t value);

    void ApplyTexts();

    // Keys dropped (each one beeped) so far.
    int KeyBeeps() const;

    // Cancel, Esc, the close box and shutdown's closing of modal windows.
    void reject() override;

  private:
    void BuildControls();
    void Ok();
    void NumberRowHeadings();
    int16_t ReadBox(QLineEdit& box, const char* fallback);
    // The first number box whose number does not fit 16 bits, or none.
    QLineEdit* FirstBoxOutOfRange() const;
    bool IsNumberBox(const QWidget* widget) const;

    PinByPinUiContext& ctx_;
    bool result_ = false;
    korvex::ui::KeyPreview* keys_ = nullptr;

    std::array<QLabel*, kPins> label2_{};  // row headings
    std::array<QLineEdit*, kPins> txtPinName_{};
    std::array<QLineEdit*, kPins> txtDeltaToActivate_{};
    std::array<QLineEdit*, kPins> txtDeltaToDeactivate_{};
    std::array<QComboBox*, kPins> cmbSlowPWM_{};
    std::array<QComboBox*, kPins> cmbPinMode_{};
    QLabel* label1_ = nullptr;
    QLabel* label3_ = nullptr;
    QLabel* label4_ = nullptr;
    QLabel* label9_ = nullptr;
    QLineEdit* txtIntOffset_ = nullptr;
    QCheckBox* chkIsV2_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
};

}  // namespace korvex::pinbypin::ui
