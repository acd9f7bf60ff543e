// The relay box control window: link state and version, the two script switches, eight relay
// rows (name, markers, state, open / close / change) and eight sensor rows (name, state, force
// check), the connection settings and log buttons. Clicking a name asks for its settings
// dialog; the program runs the dialogs.
#pragma once

#include <QWidget>
#include <array>

#include "relaybox/core/RelayBoxState.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace korvex::relaybox::ui {

struct RelayBoxUiContext;

class frmHandBox : public QWidget {
    Q_OBJECT
  public:
    explicit frmHandBox(RelayBoxUiContext& ctx, QWidget* parent = nullptr);

    // What the last poll step left: the link state and the row of the item it polled.
    void ShowPolled();
    // Names, pulse and protection markers, script switch labels, log button caption.
    void LabelForm();
    // One row's state: colour and text by the display rules.
    void RelayStatus(int index, int32_t level);
    void SensorStatus(int index, int32_t level);
    // The link state label from the state's ConnectionShown.
    void Conectado();
    // After the hub's language changed: the caption again.
    void LanguageFollowed();

  signals:
    void RelaySettingsRequested(int index);
    void SensorSettingsRequested(int index);
    void ConnectionSettingsRequested();

  private:
    void ApplyTexts();
    void SetShape(QLabel* shape, int32_t colour);

    RelayBoxUiContext& ctx_;
    QLabel* conectadoText_ = nullptr;
    QLabel* lblVer_ = nullptr;
    QWidget* imgLogo_ = nullptr;
    QLabel* label8_ = nullptr;
    QLabel* label9_ = nullptr;
    QLabel* lblRelayScriptsOnOff_ = nullptr;
    QLabel* lblSensorScriptsOnOff_ = nullptr;
    QPushButton* cmdRelayScriptsOnOff_ = nullptr;
    QPushButton* cmdSensorScriptsOnOff_ = nullptr;
    QGroupBox* frame1_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    QLabel* label3_ = nullptr;
    QLabel* label4_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label7_ = nullptr;
    QLabel* label6_ = nullptr;
    QLabel* label2_ = nullptr;
    std::array<QLabel*, kItems> txtRelName_{};
    std::array<QLabel*, kItems> txtRelStatus_{};
    std::array<QLabel*, kItems> shpRelay_{};
    std::array<QLabel*, kItems> lblPulse_{};
    std::array<QLabel*, kItems> lblProtected_{};
    std::array<QPushButton*, kItems> cmdOpenRelay_{};
    std::array<QPushButton*, kItems> cmdCloseRelay_{};
    std::array<QPushButton*, kItems> cmdChangeRelay_{};
    std::array<QLabel*, kItems> txtSensorName_{};
    std::array<QLabel*, kItems> txtSensorStatus_{};
    std::array<QLabel*, kItems> shpSensor_{};
    std::array<QPushButton*, kItems> cmdCheckSensor_{};
    // The levels the rows show, redrawn in the new language after a switch.
    std::array<int32_t, kItems> relayShown_{};
    std::array<int32_t, kItems> sensorShown_{};
    QPushButton* cmdConnSettings_ = nullptr;
    QPushButton* cmdShowHideLog_ = nullptr;
};

}  // namespace korvex::relaybox::ui
