/*
 * Builds and refreshes the relay box's hand control window: a header with link state and version,
 * the two script switches, one row per relay and per sensor, and the settings and log buttons.
 * Buttons act through ctx_.control or flip flags in ctx_.state, then redraw from that shared
 * state; name clicks and the connection settings button only emit signals for others to handle.
 * ApplyTexts sets the captions that depend on the language, LabelForm the parts that follow the
 * model's names and flags, and RelayStatus, SensorStatus and Conectado one row or the link text
 * each. ShowPolled redraws only the item last polled.
 */
#include "relaybox/ui/frmHandBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/core/WebSites.h"
#include "framework/ui/ClickFilter.h"
#include "framework/ui/Pictures.h"
#include "framework/ui/WindowLook.h"
#include "relaybox/core/RelayRules.h"
#include "relaybox/texts/RelayBoxTexts.h"
#include "relaybox/ui/RelayBoxUiContext.h"
#include "relaybox/ui/WindowsColour.h"

namespace korvex::relaybox::ui {
namespace {

// Builds control-array style object names, e.g. name "txtRelName" and index 3 give
// "txtRelName(3)".
QString Indexed(const char* name, int index) {
    return QString::fromLatin1(name) + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

QLabel* MakeLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

// Auto-default is turned off so a focused button never turns into the default button; a width of 0
// or less leaves the width to the layout.
QPushButton* MakeButton(QWidget* parent, const QString& name, int width = 0) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    if (width > 0) button->setFixedWidth(width);
    return button;
}

// A 16 by 16 square whose colour SetShape sets later through a style sheet.
QLabel* MakeShape(QWidget* parent, const QString& name) {
    QLabel* shape = MakeLabel(parent, name);
    shape->setFixedSize(16, 16);
    return shape;
}

// An underlined name with a pointing hand; a click runs onClick through the framework's click
// filter, since a QLabel has no clicked signal of its own.
QLabel* MakeNameLabel(QWidget* parent, const QString& name, std::function<void()> onClick) {
    QLabel* label = MakeLabel(parent, name);
    label->setCursor(Qt::PointingHandCursor);
    label->setMinimumWidth(110);
    QFont font = label->font();  // a style sheet would drop the window's text colour
    font.setUnderline(true);
    label->setFont(font);
    korvex::ui::OnClick(*label, std::move(onClick));
    return label;
}

}  // namespace

frmHandBox::frmHandBox(RelayBoxUiContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("frmHandBox"));
    korvex::ui::ApplyWindowLook(*this);
    auto* top = new QVBoxLayout(this);

    // Link state and version.
    auto* header = new QHBoxLayout;
    // Shows the link state; bold so it stands out, and its text is set by Conectado.
    conectadoText_ = MakeLabel(this, QStringLiteral("ConectadoText"));
    QFont bold = conectadoText_->font();
    bold.setBold(true);
    conectadoText_->setFont(bold);
    lblVer_ = MakeLabel(this, QStringLiteral("lblVer"));
    header->addWidget(conectadoText_);
    header->addStretch();
    header->addWidget(lblVer_);
    top->addLayout(header);

    // Script switches and the logo.
    auto* switches = new QGridLayout;
    label8_ = MakeLabel(this, QStringLiteral("Label8"));
    label9_ = MakeLabel(this, QStringLiteral("Label9"));
    lblRelayScriptsOnOff_ = MakeLabel(this, QStringLiteral("lblRelayScriptsOnOff"));
    lblSensorScriptsOnOff_ = MakeLabel(this, QStringLiteral("lblSensorScriptsOnOff"));
    // Wide enough that switching between "ON" and "OFF" does not move the buttons beside it.
    for (QLabel* l : {lblRelayScriptsOnOff_, lblSensorScriptsOnOff_}) l->setMinimumWidth(36);
    cmdRelayScriptsOnOff_ = MakeButton(this, QStringLiteral("cmdRelayScriptsOnOff"));
    cmdSensorScriptsOnOff_ = MakeButton(this, QStringLiteral("cmdSensorScriptsOnOff"));
    switches->addWidget(label8_, 0, 0);
    switches->addWidget(lblRelayScriptsOnOff_, 0, 1);
    switches->addWidget(cmdRelayScriptsOnOff_, 0, 2);
    switches->addWidget(label9_, 1, 0);
    switches->addWidget(lblSensorScriptsOnOff_, 1, 1);
    switches->addWidget(cmdSensorScriptsOnOff_, 1, 2);
    // The empty column 3 takes the spare width, pushing the logo in column 4 to the right edge.
    switches->setColumnStretch(3, 1);
    auto* logo = new korvex::ui::PictureLink(&korvex::ui::PaintMakerLogo, this);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setFixedSize(87, 60);
    imgLogo_ = logo;
    // The logo spans both switch rows.
    switches->addWidget(logo, 0, 4, 2, 1);
    top->addLayout(switches);
    connect(logo, &korvex::ui::PictureLink::clicked, this, [this] {
        korvex::ui::OpenUrl(QString::fromLatin1(kMakerWebSite), ctx_.boxes, ctx_.openUrl);
    });
    // Each toggle flips its flag in the shared state and then calls LabelForm so the ON/OFF label
    // follows at once.
    connect(cmdRelayScriptsOnOff_, &QPushButton::clicked, this, [this] {
        ctx_.state.relayScriptsOn = !ctx_.state.relayScriptsOn;
        LabelForm();
    });
    connect(cmdSensorScriptsOnOff_, &QPushButton::clicked, this, [this] {
        ctx_.state.sensorScriptsOn = !ctx_.state.sensorScriptsOn;
        LabelForm();
    });

    // Relays.
    frame1_ = new QGroupBox(this);
    frame1_->setObjectName(QStringLiteral("frame1"));
    auto* relays = new QGridLayout(frame1_);
    relays->setVerticalSpacing(2);
    label3_ = MakeLabel(frame1_, QStringLiteral("Label3"));
    label4_ = MakeLabel(frame1_, QStringLiteral("Label4"));
    label1_ = MakeLabel(frame1_, QStringLiteral("Label1"));
    // Header columns line up with the rows below: name and its two markers span 1..3, shape and
    // status 4..5, and one caption covers the three buttons in 6..8.
    relays->addWidget(label3_, 0, 1, 1, 3);
    relays->addWidget(label4_, 0, 4, 1, 2);
    relays->addWidget(label1_, 0, 6, 1, 3);
    for (int i = 0; i < kItems; ++i) {
        const int row = i + 1;
        // Row numbers are counted from 1 while the indexes used for the state arrays start at 0.
        relays->addWidget(new QLabel(QString::number(row) + QLatin1Char(':'), frame1_), row, 0);
        txtRelName_[i] = MakeNameLabel(frame1_, Indexed("txtRelName", i),
                                       [this, i] { emit RelaySettingsRequested(i); });
        lblPulse_[i] = MakeLabel(frame1_, Indexed("lblPulse", i));
        lblPulse_[i]->setText(QStringLiteral("P"));
        lblProtected_[i] = MakeLabel(frame1_, Indexed("lblProtected", i));
        lblProtected_[i]->setText(QStringLiteral("!"));
        for (QLabel* marker : {lblPulse_[i], lblProtected_[i]}) {
            // Both markers are always created; LabelForm only shows or hides them from the relay's
            // pulsed and isProtected flags.
            marker->setStyleSheet(QStringLiteral("color: yellow; font-weight: bold;"));
        }
        shpRelay_[i] = MakeShape(frame1_, Indexed("shpRelay", i));
        txtRelStatus_[i] = MakeLabel(frame1_, Indexed("txtRelStatus", i));
        txtRelStatus_[i]->setMinimumWidth(100);
        cmdOpenRelay_[i] = MakeButton(frame1_, Indexed("cmdOpenRelay", i), 44);
        cmdCloseRelay_[i] = MakeButton(frame1_, Indexed("cmdCloseRelay", i), 44);
        cmdChangeRelay_[i] = MakeButton(frame1_, Indexed("cmdChangeRelay", i), 50);
        relays->addWidget(txtRelName_[i], row, 1);
        relays->addWidget(lblPulse_[i], row, 2);
        relays->addWidget(lblProtected_[i], row, 3);
        relays->addWidget(shpRelay_[i], row, 4);
        relays->addWidget(txtRelStatus_[i], row, 5);
        relays->addWidget(cmdOpenRelay_[i], row, 6);
        relays->addWidget(cmdCloseRelay_[i], row, 7);
        relays->addWidget(cmdChangeRelay_[i], row, 8);
        // Each button sends its command for relay i, then redraws the row from whatever level the
        // model holds right after the call.
        const auto command = [this, i](RelayCommand c) {
            ctx_.control.Command(i, c);
            RelayStatus(i, ctx_.state.relays[i].level);
        };
        connect(cmdOpenRelay_[i], &QPushButton::clicked, this,
                [command] { command(RelayCommand::Open); });
        connect(cmdCloseRelay_[i], &QPushButton::clicked, this,
                [command] { command(RelayCommand::Close); });
        connect(cmdChangeRelay_[i], &QPushButton::clicked, this,
                [command] { command(RelayCommand::Change); });
    }
    // The status column takes the spare width, so the buttons stay at their fixed widths.
    relays->setColumnStretch(5, 1);
    top->addWidget(frame1_);

    // Sensors.
    frame2_ = new QGroupBox(this);
    frame2_->setObjectName(QStringLiteral("Frame2"));
    auto* sensors = new QGridLayout(frame2_);
    sensors->setVerticalSpacing(2);
    label7_ = MakeLabel(frame2_, QStringLiteral("Label7"));
    label6_ = MakeLabel(frame2_, QStringLiteral("Label6"));
    label2_ = MakeLabel(frame2_, QStringLiteral("Label2"));
    sensors->addWidget(label7_, 0, 1);
    sensors->addWidget(label6_, 0, 2, 1, 2);
    sensors->addWidget(label2_, 0, 4);
    for (int i = 0; i < kItems; ++i) {
        const int row = i + 1;
        sensors->addWidget(new QLabel(QString::number(row) + QLatin1Char(':'), frame2_), row, 0);
        txtSensorName_[i] = MakeNameLabel(frame2_, Indexed("txtSensorName", i),
                                          [this, i] { emit SensorSettingsRequested(i); });
        shpSensor_[i] = MakeShape(frame2_, Indexed("shpSensor", i));
        txtSensorStatus_[i] = MakeLabel(frame2_, Indexed("txtSensorStatus", i));
        txtSensorStatus_[i]->setMinimumWidth(100);
        cmdCheckSensor_[i] = MakeButton(frame2_, Indexed("cmdCheckSensor", i));
        cmdCheckSensor_[i]->setText(QStringLiteral("Check"));  // the same in every language
        sensors->addWidget(txtSensorName_[i], row, 1);
        sensors->addWidget(shpSensor_[i], row, 2);
        sensors->addWidget(txtSensorStatus_[i], row, 3);
        sensors->addWidget(cmdCheckSensor_[i], row, 4);
        // Forces a check of sensor i and redraws its row from the level the model holds
        // afterwards.
        connect(cmdCheckSensor_[i], &QPushButton::clicked, this, [this, i] {
            ctx_.control.ForceCheck(i);
            SensorStatus(i, ctx_.state.sensors[i].level);
        });
    }
    sensors->setColumnStretch(3, 1);
    top->addWidget(frame2_);

    // Settings and log.
    auto* bottom = new QHBoxLayout;
    cmdConnSettings_ = MakeButton(this, QStringLiteral("cmdConnSettings"));
    cmdShowHideLog_ = MakeButton(this, QStringLiteral("cmdShowHideLog"));
    bottom->addWidget(cmdConnSettings_);
    bottom->addStretch();
    bottom->addWidget(cmdShowHideLog_);
    top->addLayout(bottom);
    // Only emits ConnectionSettingsRequested; the dialog is run by whoever is connected to that
    // signal.
    connect(cmdConnSettings_, &QPushButton::clicked, this,
            &frmHandBox::ConnectionSettingsRequested);
    // The log is shown or hidden by the value before the flip, and LabelForm then swaps the
    // button's caption to match the new value.
    connect(cmdShowHideLog_, &QPushButton::clicked, this, [this] {
        const bool wasShown = ctx_.state.logShown;
        ctx_.state.logShown = !wasShown;
        if (wasShown) {
            ctx_.log.Hide();
        } else {
            ctx_.log.Show();
        }
        LabelForm();
    });

    // Reapplies the captions and then the model's names and flags whenever the language changes.
    connect(&ctx_.language, &LanguageService::LanguageChanged, this, [this] {
        ApplyTexts();
        LabelForm();
    });
    ApplyTexts();
    LabelForm();
    // Until Conectado runs again, the link text reads "waiting", whatever the model's connection
    // value is.
    conectadoText_->setText(
        ctx_.texts.GetText(txt::WaitingForConn, QStringLiteral("Waiting for conn")));
    // Draws each row from the model's current level, which also records that level for later
    // redraws by ApplyTexts.
    for (int i = 0; i < kItems; ++i) {
        RelayStatus(i, ctx_.state.relays[i].level);
        SensorStatus(i, ctx_.state.sensors[i].level);
    }
}

void frmHandBox::ApplyTexts() {
    const MlStringModule& t = ctx_.texts;
    const auto text = [&t](int id, const char* english) {
        return t.GetText(id, QString::fromUtf8(english));
    };
    // The title is the process instance prefix, then the port name, then a fixed suffix.
    setWindowTitle(ctx_.process.InstancePrefix + ctx_.portName + QStringLiteral(" Korvex Quill"));
    lblVer_->setText(QStringLiteral("Quill v. ") + ctx_.process.VersionText);
    frame1_->setTitle(text(txt::RelayStatusFrame, "Relay Status"));
    label3_->setText(text(txt::RelayNameHeader, "Relay Name"));
    label4_->setText(text(txt::Status, "Status"));
    // One caption spaced by hand to sit over the three button columns.
    label1_->setText(text(txt::RelayColumns, "Open       Close      Change"));
    frame2_->setTitle(text(txt::SensorStatusFrame, "Sensor Status"));
    label7_->setText(text(txt::SensorNameHeader, "Sensor Name"));
    label6_->setText(text(txt::Status, "Status"));
    label2_->setText(text(txt::ForceCheck, "Force check"));
    label8_->setText(text(txt::RelayScripts, "Relay Scripts:"));
    label9_->setText(text(txt::SensorScripts, "Sensor Scripts:"));
    cmdRelayScriptsOnOff_->setText(text(txt::Change, "Change"));
    cmdSensorScriptsOnOff_->setText(text(txt::Change, "Change"));
    cmdConnSettings_->setText(text(txt::ConnectionSettingsButton, "Connection Settings"));
    imgLogo_->setToolTip(text(txt::LogoTip, "Click to go to Vantaro's web site"));
    for (int i = 0; i < kItems; ++i) {
        txtRelName_[i]->setToolTip(text(txt::ChangeSettingsTip, "Click to change settings"));
        txtSensorName_[i]->setToolTip(text(txt::ChangeSettingsTip, "Click to change settings"));
        // Open and change buttons take one text id per row, e.g. row index 2 uses OpenButtonFirst
        // + 2, while the close button shares one id for every row.
        cmdOpenRelay_[i]->setText(text(txt::OpenButtonFirst + i, "O"));
        cmdOpenRelay_[i]->setToolTip(text(txt::OpenRelayTip, "Click to open relay"));
        cmdCloseRelay_[i]->setText(text(txt::CloseButton, "C"));
        cmdCloseRelay_[i]->setToolTip(text(txt::CloseRelayTip, "Click to close relay"));
        cmdChangeRelay_[i]->setText(text(txt::ChangeButtonFirst + i, "chg"));
        cmdChangeRelay_[i]->setToolTip(text(txt::ChangeStateTip, "Click to change state"));
        cmdCheckSensor_[i]->setToolTip(text(txt::CheckNowTip, "Click to check now"));
    }
    // Texts shown from the state follow the language at once; the rows keep their levels.
    Conectado();
    for (int i = 0; i < kItems; ++i) {
        RelayStatus(i, relayShown_[i]);
        SensorStatus(i, sensorShown_[i]);
    }
}

// Refreshes the parts that come from the model's settings rather than from polling: names, pulse
// and protection markers, script switch labels and the log button's caption.
void frmHandBox::LabelForm() {
    const RelayBoxState& s = ctx_.state;
    for (int i = 0; i < kItems; ++i) {
        txtRelName_[i]->setText(s.relays[i].name);
        txtSensorName_[i]->setText(s.sensors[i].name);
        lblPulse_[i]->setVisible(s.relays[i].pulsed);
        lblProtected_[i]->setVisible(s.relays[i].isProtected);
    }
    const auto onOff = [](QLabel* label, bool on) {
        label->setText(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
        // ON is green and OFF red, e.g. kGreen turns into "color: #00ff00;".
        label->setStyleSheet(
            QStringLiteral("font-weight: bold; color: %1;").arg(CssColour(on ? kGreen : kRed)));
    };
    onOff(lblSensorScriptsOnOff_, s.sensorScriptsOn);
    onOff(lblRelayScriptsOnOff_, s.relayScriptsOn);
    // Fixed English captions, whatever the language.
    cmdShowHideLog_->setText(s.logShown ? QStringLiteral("Hide log") : QStringLiteral("Show log"));
}

// The grey border keeps an open item visible, since it is filled with the window background
// colour.
void frmHandBox::SetShape(QLabel* shape, int32_t colour) {
    shape->setStyleSheet(
        QStringLiteral("background: %1; border: 1px solid #808080;").arg(CssColour(colour)));
}

// Records the level first, so ApplyTexts can redraw this row later with the same level; RelayShown
// decides which of the three looks it gets.
void frmHandBox::RelayStatus(int index, int32_t level) {
    const Relay& r = ctx_.state.relays[index];
    relayShown_[index] = level;
    switch (RelayShown(level)) {
        case ItemShown::Unknown:
            // Unknown shows magenta and the translated "Unknown!" text; Open and Closed show the
            // relay's own labels from the model instead.
            SetShape(shpRelay_[index], kMagenta);
            txtRelStatus_[index]->setText(
                ctx_.texts.GetText(txt::Unknown, QStringLiteral("Unknown!")));
            break;
        case ItemShown::Open:
            SetShape(shpRelay_[index], kWindowBackground);
            txtRelStatus_[index]->setText(r.openLabel);
            break;
        case ItemShown::Closed:
            SetShape(shpRelay_[index], kRed);
            txtRelStatus_[index]->setText(r.closedLabel);
            break;
    }
}

// Works like RelayStatus for a sensor row, recording the level in sensorShown_ before choosing its
// look.
void frmHandBox::SensorStatus(int index, int32_t level) {
    const Sensor& s = ctx_.state.sensors[index];
    sensorShown_[index] = level;
    switch (SensorShown(level)) {
        case ItemShown::Unknown:
            SetShape(shpSensor_[index], kMagenta);
            txtSensorStatus_[index]->setText(
                ctx_.texts.GetText(txt::Unknown, QStringLiteral("Unknown!")));
            break;
        case ItemShown::Open:
            SetShape(shpSensor_[index], kWindowBackground);
            txtSensorStatus_[index]->setText(s.openLabel);
            break;
        case ItemShown::Closed:
            SetShape(shpSensor_[index], kRed);
            txtSensorStatus_[index]->setText(s.closedLabel);
            break;
    }
}

// Sets the link text from the model's connection value, each case taking its own translated text
// with an English fallback.
void frmHandBox::Conectado() {
    const MlStringModule& t = ctx_.texts;
    switch (ctx_.state.connection) {
        case ConnectionShown::Waiting:
            conectadoText_->setText(
                t.GetText(txt::WaitingForConn, QStringLiteral("Waiting for conn")));
            break;
        case ConnectionShown::Connected:
            conectadoText_->setText(t.GetText(txt::Connected, QStringLiteral("CONNECTED")));
            break;
        case ConnectionShown::Unconnected:
            conectadoText_->setText(t.GetText(txt::Unconnected, QStringLiteral("UNCONNECTED")));
            break;
        case ConnectionShown::NetworkDown:
            conectadoText_->setText(t.GetText(txt::NetworkDown, QStringLiteral("Network down!")));
            break;
    }
}

// Updates the link text every time, but redraws a sensor and relay row only when lastPolled is a
// valid index, so a value such as -1 leaves all rows unchanged.
void frmHandBox::ShowPolled() {
    Conectado();
    const int i = ctx_.state.lastPolled;
    if (i < 0 || i >= kItems) return;
    SensorStatus(i, ctx_.state.sensors[i].level);
    RelayStatus(i, ctx_.state.relays[i].level);
}

// Only the captions are redone here; names and flags come from the model and stay the same across
// languages.
void frmHandBox::LanguageFollowed() { ApplyTexts(); }

}  // namespace korvex::relaybox::ui
