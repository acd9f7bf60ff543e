/*
 * Defines three modal settings dialogs for a relay, a sensor and the poll period. They share a
 * base that owns the OK and Cancel buttons and records whether OK closed the dialog.
 * SettingsDialogs creates one instance of each and reuses it for every edit. Each Edit call pauses
 * the poll loop with PollPause while it runs. It fills the dialog from RelayBoxState and runs it
 * modally and always on top. Only on OK does it parse the fields back into the state, call the
 * labelForm callback and save the settings of that one item. Captions come from the string table,
 * with English fallbacks, and are set again whenever LanguageChanged fires.
 */
#include "relaybox/ui/SettingsDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "framework/core/DriverSettings.h"
#include "framework/core/LanguageService.h"
#include "framework/core/MlStringModule.h"
#include "framework/core/PollLoop.h"
#include "framework/ui/TopmostAndUrl.h"
#include "framework/ui/WindowLook.h"
#include "relaybox/core/OuterWorldControl.h"
#include "relaybox/core/RelayBoxSettings.h"
#include "relaybox/core/RelayRules.h"
#include "relaybox/texts/RelayBoxTexts.h"

namespace korvex::relaybox::ui {
namespace {

// Each control gets an object name so it can be found by name. Edits are at least 160 pixels wide
// unless the caller narrows them, as the analog bounds (70) and the refresh field (80) do.
QLineEdit* MakeEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(160);
    return edit;
}

QLabel* MakeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name) {
    auto* check = new QCheckBox(parent);
    check->setObjectName(QString::fromLatin1(name));
    return check;
}

}  // namespace

// The OK and Cancel buttons are created here but placed by each subclass through AddButtons. OK is
// the default button, so Enter accepts the dialog.
SettingsDialog::SettingsDialog(const MlStringModule& texts, LanguageService& language,
                               QWidget* parent)
    : QDialog(parent), texts_(texts) {
    korvex::ui::ApplyWindowLook(*this);
    okButton_ = new QPushButton(this);
    okButton_->setObjectName(QStringLiteral("OkButton"));
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(this);
    cancelButton_->setObjectName(QStringLiteral("CancelButton"));
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(&language, &LanguageService::LanguageChanged, this, [this] { ApplyTexts(); });
}

// The buttons span the grid's column count at the time of the call, so this runs after the other
// widgets are placed. In the relay dialog it spans columns 0..1 in row 6.
void SettingsDialog::AddButtons(QGridLayout* grid, int row) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    grid->addLayout(buttons, row, 0, 1, grid->columnCount());
}

// Subclasses call this first and then set their own labels.
void SettingsDialog::ApplyTexts() {
    okButton_->setText(Text(txt::Ok, "OK"));
    cancelButton_->setText(Text(txt::Cancel, "Cancel"));
}

// The English text passed in is the fallback GetText gets for an id the table cannot supply.
QString SettingsDialog::Text(int id, const char* english) const {
    return texts_.GetText(id, QString::fromUtf8(english));
}

// OK sets the result; Cancel, Escape and the window frame all clear it, so a dialog closed any
// other way never applies what was typed.
void SettingsDialog::done(int r) {
    // RunModal reads this flag back through result() after exec returns.
    result_ = r == QDialog::Accepted;
    QDialog::done(r);
}

// Rows 0..5 hold the fields and row 6 holds the buttons. ApplyTexts runs last because it needs
// every label to exist.
dlgRelaySettings::dlgRelaySettings(const MlStringModule& texts, LanguageService& language,
                                   QWidget* parent)
    : SettingsDialog(texts, language, parent) {
    setObjectName(QStringLiteral("dlgRelaySettings"));
    auto* grid = new QGridLayout(this);
    lblRelay_ = MakeLabel(this, "lblRelay");
    lblIfOpen_ = MakeLabel(this, "lblIfOpen");
    lblIfClosed_ = MakeLabel(this, "lblIfClosed");
    lblPulsePeriod_ = MakeLabel(this, "lblPulsePeriod");
    txtRelay = MakeEdit(this, "txtRelay");
    txtIfOpen = MakeEdit(this, "txtIfOpen");
    txtIfClosed = MakeEdit(this, "txtIfClosed");
    chkPulse = MakeCheck(this, "chkPulse");
    txtPulsePeriod = MakeEdit(this, "txtPulsePeriod");
    chkProtectRelay = MakeCheck(this, "chkProtectRelay");
    grid->addWidget(lblRelay_, 0, 0);
    grid->addWidget(txtRelay, 0, 1);
    grid->addWidget(lblIfOpen_, 1, 0);
    grid->addWidget(txtIfOpen, 1, 1);
    grid->addWidget(lblIfClosed_, 2, 0);
    grid->addWidget(txtIfClosed, 2, 1);
    grid->addWidget(chkPulse, 3, 0, 1, 2);
    grid->addWidget(lblPulsePeriod_, 4, 0);
    grid->addWidget(txtPulsePeriod, 4, 1);
    grid->addWidget(chkProtectRelay, 5, 0, 1, 2);
    AddButtons(grid, 6);
    ApplyTexts();
}

void dlgRelaySettings::SetPulse(bool pulse) { chkPulse->setChecked(pulse); }

void dlgRelaySettings::SetProtected(bool isProtected) { chkProtectRelay->setChecked(isProtected); }

// The window title is not set here; EditRelay sets it for each relay it opens.
void dlgRelaySettings::ApplyTexts() {
    SettingsDialog::ApplyTexts();
    lblRelay_->setText(Text(txt::RelayNameLabel, "Relay name"));
    lblIfOpen_->setText(Text(txt::IfOpenDisplay, "If open display"));
    lblIfClosed_->setText(Text(txt::IfClosedDisplay, "If closed display"));
    chkPulse->setText(Text(txt::PulseCheck, "Pulse?"));
    lblPulsePeriod_->setText(Text(txt::PulsePeriod, "Pulse period (ms):"));
    chkProtectRelay->setText(Text(txt::ConfirmOnManualChange, "Confirm on manual change?"));
}

// owc_ is used only by the Refresh button, to read the sensor's live analog value.
dlgSensorSettings::dlgSensorSettings(const MlStringModule& texts, LanguageService& language,
                                     OuterWorldControl& owc, QWidget* parent)
    : SettingsDialog(texts, language, parent), owc_(owc) {
    setObjectName(QStringLiteral("dlgSensorSettings"));
    auto* grid = new QGridLayout(this);
    lblSensor_ = MakeLabel(this, "lblSensor");
    lblIfOpen_ = MakeLabel(this, "lblIfOpen");
    lblIfClosed_ = MakeLabel(this, "lblIfClosed");
    txtSensor = MakeEdit(this, "txtSensor");
    txtIfOpen = MakeEdit(this, "txtIfOpen");
    txtIfClosed = MakeEdit(this, "txtIfClosed");
    chkIsAnalog = MakeCheck(this, "chkIsAnalog");
    grid->addWidget(lblSensor_, 0, 0);
    grid->addWidget(txtSensor, 0, 1);
    grid->addWidget(lblIfOpen_, 1, 0);
    grid->addWidget(txtIfOpen, 1, 1);
    grid->addWidget(lblIfClosed_, 2, 0);
    grid->addWidget(txtIfClosed, 2, 1);
    grid->addWidget(chkIsAnalog, 3, 0, 1, 2);

    // Everything inside this group box is enabled or disabled by EnableAnalog, following the
    // analog check box.
    frmAnalogSettings = new QGroupBox(this);
    frmAnalogSettings->setObjectName(QStringLiteral("frmAnalogSettings"));
    frmAnalogSettings->setProperty("tag", QStringLiteral("as"));
    auto* analog = new QGridLayout(frmAnalogSettings);
    lblSensorWill_ = MakeLabel(frmAnalogSettings, "lblSensorWill");
    lblSensorWill_->setWordWrap(true);
    lblMin_ = MakeLabel(frmAnalogSettings, "lblMin");
    lblMax_ = MakeLabel(frmAnalogSettings, "lblMax");
    txtAnalogMin = MakeEdit(frmAnalogSettings, "txtAnalogMin");
    txtAnalogMax = MakeEdit(frmAnalogSettings, "txtAnalogMax");
    txtAnalogMin->setMinimumWidth(70);
    txtAnalogMax->setMinimumWidth(70);
    lblCurrReading_ = MakeLabel(frmAnalogSettings, "lblCurrReading");
    lblValCurrReading = MakeLabel(frmAnalogSettings, "lblValCurrReading");
    lblValCurrReading->setText(QStringLiteral("N.A."));
    cmdRefresh = new QPushButton(frmAnalogSettings);
    cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    // Turning off auto-default keeps Refresh from taking over Enter from the default OK button
    // while the dialog is open.
    cmdRefresh->setAutoDefault(false);
    analog->addWidget(lblSensorWill_, 0, 0, 1, 4);
    analog->addWidget(lblMin_, 1, 0);
    analog->addWidget(txtAnalogMin, 1, 1);
    analog->addWidget(lblMax_, 1, 2);
    analog->addWidget(txtAnalogMax, 1, 3);
    analog->addWidget(lblCurrReading_, 2, 0, 1, 2);
    analog->addWidget(lblValCurrReading, 2, 2);
    analog->addWidget(cmdRefresh, 2, 3);
    grid->addWidget(frmAnalogSettings, 4, 0, 1, 2);
    AddButtons(grid, 5);

    connect(chkIsAnalog, &QCheckBox::toggled, this, [this] { EnableAnalog(); });
    // This reads the input chosen by SetWhichSensor. A non-zero return shows "Error"; otherwise
    // the value is shown, so a reading of 734 displays "734".
    connect(cmdRefresh, &QPushButton::clicked, this, [this] {
        int32_t reading = 0;
        lblValCurrReading->setText(owc_.ReadInputAnalog(whichSensor_, &reading) != 0
                                       ? QStringLiteral("Error")
                                       : QString::number(reading));
    });
    // EnableAnalog runs after construction so the analog group starts disabled while the box is
    // unchecked.
    ApplyTexts();
    EnableAnalog();
}

// Every control inside the frame tagged "as" follows the box.
void dlgSensorSettings::EnableAnalog() {
    // findChildren searches all descendants, so controls nested deeper in the group follow the box
    // too. The group box itself stays enabled.
    const bool on = chkIsAnalog->isChecked();
    for (QWidget* w : frmAnalogSettings->findChildren<QWidget*>()) w->setEnabled(on);
}

// setChecked emits no toggled signal when the value does not change, so the enabled state is
// brought in line explicitly.
void dlgSensorSettings::SetIsAnalog(bool analog) {
    chkIsAnalog->setChecked(analog);
    EnableAnalog();
}

void dlgSensorSettings::ApplyTexts() {
    SettingsDialog::ApplyTexts();
    lblSensor_->setText(Text(txt::SensorNameLabel, "Sensor name"));
    lblIfOpen_->setText(Text(txt::IfOpenDisplay, "If open display"));
    lblIfClosed_->setText(Text(txt::IfClosedDisplay, "If closed display"));
    chkIsAnalog->setText(Text(txt::SensorIsAnalog, "Sensor is analog"));
    frmAnalogSettings->setTitle(Text(txt::AnalogSettings, "Analog settings"));
    lblSensorWill_->setText(
        Text(txt::SensorWillBecomeActive,
             "Sensor will become active (closed) if reading is within these values:"));
    lblMin_->setText(Text(txt::Min, "Min:"));
    lblMax_->setText(Text(txt::Max, "Max:"));
    lblCurrReading_->setText(Text(txt::CurrentReading, "Current reading:"));
    cmdRefresh->setText(Text(txt::Refresh, "Refresh"));
}

// This dialog has a single field, the poll period, on row 0, with the buttons on row 1.
dlgConnectionSettings::dlgConnectionSettings(const MlStringModule& texts, LanguageService& language,
                                             QWidget* parent)
    : SettingsDialog(texts, language, parent) {
    setObjectName(QStringLiteral("dlgConnectionSettings"));
    auto* grid = new QGridLayout(this);
    lblRefresh_ = MakeLabel(this, "lblRefresh");
    txtRefresh = MakeEdit(this, "txtRefresh");
    txtRefresh->setMinimumWidth(80);
    grid->addWidget(lblRefresh_, 0, 0);
    grid->addWidget(txtRefresh, 0, 1);
    AddButtons(grid, 1);
    ApplyTexts();
}

// This is the only dialog whose title comes from ApplyTexts; the relay and sensor titles are set
// for each item when it is opened.
void dlgConnectionSettings::ApplyTexts() {
    SettingsDialog::ApplyTexts();
    setWindowTitle(Text(txt::ConnectionSettingsCaption, "Connection settings"));
    lblRefresh_->setText(Text(txt::RefreshPeriod, "Refresh period (ms):"));
}

// The three dialogs are created once here, without a parent, and reused for every edit. owc goes
// only to the sensor dialog. labelForm may be empty, and every call site checks it before calling.
SettingsDialogs::SettingsDialogs(RelayBoxState& state, OuterWorldControl& owc,
                                 const DriverSettings& settings, PollLoop& loop,
                                 const MlStringModule& texts, LanguageService& language,
                                 std::function<void()> labelForm)
    : state_(state),
      settings_(settings),
      loop_(loop),
      texts_(texts),
      labelForm_(std::move(labelForm)),
      relay_(std::make_unique<dlgRelaySettings>(texts, language)),
      sensor_(std::make_unique<dlgSensorSettings>(texts, language, owc)),
      connection_(std::make_unique<dlgConnectionSettings>(texts, language)) {}

// The destructor is defined here, where the dialog types are complete, so the unique_ptr members
// can delete them.
SettingsDialogs::~SettingsDialogs() = default;

namespace {

// The cast relies on every dialog passed in being a SettingsDialog, which holds for all three
// callers. The return value is true only when OK closed the dialog.
bool RunModal(QDialog& dialog) {
    korvex::ui::SetAlwaysOnTop(dialog, true);
    dialog.exec();
    return static_cast<SettingsDialog&>(dialog).result();
}

}  // namespace

// index is 0-based and at() throws std::out_of_range when it is outside the relay list. The poll
// loop stays paused until return. Cancel returns false and leaves the relay unchanged.
bool SettingsDialogs::EditRelay(int index) {
    PollPause pause(loop_);
    Relay& r = state_.relays.at(index);
    dlgRelaySettings& d = *relay_;
    d.SetPulse(r.pulsed);
    d.SetProtected(r.isProtected);
    d.setWindowTitle(texts_.GetText(txt::SettingsForRelay, QStringLiteral("Settings for relay ")) +
                     QString::number(index + 1));
    d.txtRelay->setText(r.name);
    d.txtIfOpen->setText(r.openLabel);
    d.txtIfClosed->setText(r.closedLabel);
    d.txtPulsePeriod->setText(QString::number(r.pulsePeriod));
    if (!RunModal(d)) return false;
    Relay& edited = state_.relays.at(index);
    edited.name = d.txtRelay->text();
    edited.openLabel = d.txtIfOpen->text();
    edited.closedLabel = d.txtIfClosed->text();
    edited.pulsed = d.chkPulse->isChecked();
    edited.isProtected = d.chkProtectRelay->isChecked();
    // The pulse period is turned into a number through PulsePeriodFromText rather than a plain
    // conversion.
    edited.pulsePeriod = PulsePeriodFromText(d.txtPulsePeriod->text());
    // The window labels are refreshed from the new names before this relay's settings are written.
    if (labelForm_) labelForm_();
    SaveRelaySettings(settings_, state_, index);
    return true;
}

// Works like EditRelay for a sensor. SetWhichSensor runs before the dialog opens so that Refresh
// reads this sensor's input.
bool SettingsDialogs::EditSensor(int index) {
    PollPause pause(loop_);
    Sensor& s = state_.sensors.at(index);
    dlgSensorSettings& d = *sensor_;
    d.setWindowTitle(
        texts_.GetText(txt::SettingsForSensor, QStringLiteral("Settings for Sensor ")) +
        QString::number(index + 1));
    d.txtSensor->setText(s.name);
    d.txtIfOpen->setText(s.openLabel);
    d.txtIfClosed->setText(s.closedLabel);
    d.SetIsAnalog(s.analog);
    d.txtAnalogMax->setText(QString::number(s.analogMax));
    d.txtAnalogMin->setText(QString::number(s.analogMin));
    d.SetWhichSensor(index);
    if (!RunModal(d)) return false;
    Sensor& edited = state_.sensors.at(index);
    edited.name = d.txtSensor->text();
    edited.openLabel = d.txtIfOpen->text();
    edited.closedLabel = d.txtIfClosed->text();
    edited.analog = d.chkIsAnalog->isChecked();
    // Each bound goes through AnalogBoundFromText with its own second argument: 512 for the
    // minimum and 1024 for the maximum.
    edited.analogMin = AnalogBoundFromText(d.txtAnalogMin->text(), 512);
    edited.analogMax = AnalogBoundFromText(d.txtAnalogMax->text(), 1024);
    if (labelForm_) labelForm_();
    SaveSensorSettings(settings_, state_, index);
    return true;
}

// PollPause lives in the inner block, so polling resumes before the new interval is applied.
bool SettingsDialogs::EditRefresh() {
    bool confirmed = false;
    {
        PollPause pause(loop_);
        dlgConnectionSettings& d = *connection_;
        d.txtRefresh->setText(QString::number(state_.refreshPeriod));
        confirmed = RunModal(d);
        if (confirmed) {
            state_.refreshPeriod = RefreshPeriodFromText(d.txtRefresh->text());
            SaveRefreshPeriod(settings_, state_);
        }
    }
    // The interval is applied even on Cancel, when it is simply the unchanged stored period.
    loop_.SetInterval(state_.refreshPeriod);
    return confirmed;
}

}  // namespace korvex::relaybox::ui
