// The pin-by-pin hand box: the two temperatures and their difference, the connection state, and
// per pin a frame with its name, the on / off / automatic choice and the status indicator.
#pragma once

#include <QWidget>
#include <array>

class QLabel;
class QGroupBox;
class QRadioButton;
class QPushButton;

namespace korvex::pinbypin::ui {

struct PinByPinUiContext;

class frmHandBox : public QWidget {
    Q_OBJECT
  public:
    explicit frmHandBox(PinByPinUiContext& ctx, QWidget* parent = nullptr);

    // What the control loop left in the state: temperatures, connection label, indicators.
    void ShowPolled();
    // The option button 3 * i + OperatingMode[i] of every pin.
    void SelectModes();
    // "Pin " + shown number + " : " + name on every frame.
    void SetFrameCaptions();
    // After the hub's language changed: indicators redrawn (steady-on outputs rewritten),
    // caption set again.
    void LanguageFollowed();

  signals:
    void SetupRequested();

  private:
    void ApplyTexts();
    void ShowIndicator(int index);

    PinByPinUiContext& ctx_;
    std::array<QGroupBox*, 4> frmPin_{};
    std::array<QRadioButton*, 12> rdOperMode_{};
    std::array<QLabel*, 4> label4_{};
    std::array<QLabel*, 4> txtOnOff_{};
    std::array<QLabel*, 4> ledStatus_{};
    QLabel* lblVersion_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    QLabel* txtInternalTemp_ = nullptr;
    QLabel* txtExternalTemp_ = nullptr;
    QLabel* txtDelta_ = nullptr;
    QLabel* conectadoText_ = nullptr;
    QWidget* imgLogo_ = nullptr;  // the maker's picture
    QPushButton* cmdSetup_ = nullptr;
};

}  // namespace korvex::pinbypin::ui
