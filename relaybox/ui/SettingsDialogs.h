// The three settings dialogs of the relay box and how the control window runs them: one
// relay's name, labels, pulse and protection (dlgRelaySettings), one sensor's name, labels and
// analog window (dlgSensorSettings), the poll period (dlgConnectionSettings). Each is built once,
// hidden between uses; OK confirms (result true), Cancel, Escape and the window frame cancel.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvex {
class DriverSettings;
class LanguageService;
class MlStringModule;
class PollLoop;
}  // namespace korvex

namespace korvex::relaybox {
class OuterWorldControl;
struct RelayBoxState;
}  // namespace korvex::relaybox

namespace korvex::relaybox::ui {

// What the three dialogs share: OK and Cancel, the result, the texts.
class SettingsDialog : public QDialog {
    Q_OBJECT
  public:
    SettingsDialog(const MlStringModule& texts, LanguageService& language, QWidget* parent);
    // True after OK, false after Cancel or a close; false before the first use.
    bool result() const { return result_; }

  protected:
    // Adds OK and Cancel under the dialog's rows.
    void AddButtons(QGridLayout* grid, int row);
    virtual void ApplyTexts();
    QString Text(int id, const char* english) const;
    void done(int r) override;

    const MlStringModule& texts_;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;

  private:
    bool result_ = false;
};

class dlgRelaySettings final : public SettingsDialog {
    Q_OBJECT
  public:
    dlgRelaySettings(const MlStringModule& texts, LanguageService& language,
                     QWidget* parent = nullptr);
    void SetPulse(bool pulse);
    void SetProtected(bool isProtected);

    QLineEdit* txtRelay = nullptr;
    QLineEdit* txtIfOpen = nullptr;
    QLineEdit* txtIfClosed = nullptr;
    QCheckBox* chkPulse = nullptr;
    QLineEdit* txtPulsePeriod = nullptr;
    QCheckBox* chkProtectRelay = nullptr;

  protected:
    void ApplyTexts() override;

  private:
    QLabel* lblRelay_ = nullptr;
    QLabel* lblIfOpen_ = nullptr;
    QLabel* lblIfClosed_ = nullptr;
    QLabel* lblPulsePeriod_ = nullptr;
};

class dlgSensorSettings final : public SettingsDialog {
    Q_OBJECT
  public:
    // `owc` reads the current value for the Refresh button.
    dlgSensorSettings(const MlStringModule& texts, LanguageService& language,
                      OuterWorldControl& owc, QWidget* parent = nullptr);
    // Checks the analog box, which enables or disables the analog controls.
    void SetIsAnalog(bool analog);
    void SetWhichSensor(int index) { whichSensor_ = index; }

    QLineEdit* txtSensor = nullptr;
    QLineEdit* txtIfOpen = nullptr;
    QLineEdit* txtIfClosed = nullptr;
    QCheckBox* chkIsAnalog = nullptr;
    QGroupBox* frmAnalogSettings = nullptr;
    QLineEdit* txtAnalogMin = nullptr;
    QLineEdit* txtAnalogMax = nullptr;
    QLabel* lblValCurrReading = nullptr;
    QPushButton* cmdRefresh = nullptr;

  protected:
    void ApplyTexts() override;

  private:
    void EnableAnalog();
    OuterWorldControl& owc_;
    int whichSensor_ = 0;
    QLabel* lblSensor_ = nullptr;
    QLabel* lblIfOpen_ = nullptr;
    QLabel* lblIfClosed_ = nullptr;
    QLabel* lblSensorWill_ = nullptr;
    QLabel* lblMin_ = nullptr;
    QLabel* lblMax_ = nullptr;
    QLabel* lblCurrReading_ = nullptr;
};

class dlgConnectionSettings final : public SettingsDialog {
    Q_OBJECT
  public:
    dlgConnectionSettings(const MlStringModule& texts, LanguageService& language,
                          QWidget* parent = nullptr);
    QLineEdit* txtRefresh = nullptr;

  protected:
    void ApplyTexts() override;

  private:
    QLabel* lblRefresh_ = nullptr;
};

// Runs the dialogs for the control window: the main loop paused while one is open, the
// confirmed values into the model and the store, the window's static parts refreshed.
class SettingsDialogs {
  public:
    // Every reference must outlive this object. `labelForm` refreshes the window's names and
    // markers.
    SettingsDialogs(RelayBoxState& state, OuterWorldControl& owc, const DriverSettings& settings,
                    PollLoop& loop, const MlStringModule& texts, LanguageService& language,
                    std::function<void()> labelForm);
    ~SettingsDialogs();

    // Relay / sensor `index` (0..7); true when confirmed.
    bool EditRelay(int index);
    bool EditSensor(int index);
    // The poll period; the main loop takes the (new) period either way.
    bool EditRefresh();

    dlgRelaySettings& RelayDialog() { return *relay_; }
    dlgSensorSettings& SensorDialog() { return *sensor_; }
    dlgConnectionSettings& ConnectionDialog() { return *connection_; }

  private:
    RelayBoxState& state_;
    const DriverSettings& settings_;
    PollLoop& loop_;
    const MlStringModule& texts_;
    std::function<void()> labelForm_;
    std::unique_ptr<dlgRelaySettings> relay_;
    std::unique_ptr<dlgSensorSettings> sensor_;
    std::unique_ptr<dlgConnectionSettings> connection_;
};

}  // namespace korvex::relaybox::ui
