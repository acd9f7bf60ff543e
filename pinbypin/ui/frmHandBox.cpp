/*
 * Builds and refreshes the pin-by-pin hand box window. It shows the logo, version, temperatures
 * and connection text, and one frame per pin with ON/OFF/Auto radio buttons, a round status LED
 * and an on/off label. The window reads everything from the shared state in the context and writes
 * back only a pin's operating mode when its radio is clicked. ShowPolled redraws from the state
 * after each poll, ApplyTexts re-labels on a language change, and SetFrameCaptions renames frames
 * after the pin names or generation change. The Configuration button only emits SetupRequested.
 */
#include "pinbypin/ui/frmHandBox.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "framework/core/WebSites.h"
#include "framework/ui/Pictures.h"
#include "framework/ui/Twips.h"
#include "framework/ui/WindowLook.h"
#include "pinbypin/core/PinRules.h"
#include "pinbypin/texts/PinByPinTexts.h"
#include "pinbypin/ui/PinByPinUiContext.h"

namespace korvex::pinbypin::ui {
namespace {

// Indicator fills and text colours (Windows order blue-green-red, shown here as RGB).
const QColor kGreen(0x00, 0xFF, 0x00);
// Cyan marks a pin running a slow-PWM duty cycle, green a pin fully on and red a pin off.
const QColor kCyan(0x00, 0xFF, 0xFF);
const QColor kRed(0xFF, 0x00, 0x00);

// Builds the indexed object name, for example Indexed("rdOperMode", 5) gives "rdOperMode(5)".
QString Indexed(const char* name, int index) {
    return QString::fromLatin1(name) + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

// Divides the tenths by 10.0 and formats with one decimal in the current locale, so 215 gives
// "21.5ºC", or "21,5ºC" where the locale uses a comma.
QString Degrees(int32_t tenths) {
    return QLocale().toString(tenths / 10.0, 'f', 1) + QStringLiteral("ºC");
}

}  // namespace

// Every widget is parented to this window or to a pin frame, so Qt deletes them with the window.
// The final calls fill texts, indicators, radios and captions from the state before the first
// poll.
frmHandBox::frmHandBox(PinByPinUiContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("frmHandBox"));
    korvex::ui::ApplyWindowLook(*this);
    auto* top = new QVBoxLayout(this);

    // The maker's picture on the left, the version over the temperatures on the right.
    auto* header = new QHBoxLayout;
    auto* logo = new korvex::ui::PictureLink(&korvex::ui::PaintMakerLogo, this);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setFixedSize(korvex::ui::TwipsSize(1305, 1275));
    logo->setCursor(Qt::PointingHandCursor);
    // Opens the maker's site through the context's message boxes and URL opener.
    connect(logo, &korvex::ui::PictureLink::clicked, this, [this] {
        korvex::ui::OpenUrl(QString::fromLatin1(kMakerWebSite), ctx_.boxes, ctx_.openUrl);
    });
    imgLogo_ = logo;
    lblVersion_ = new QLabel(this);
    lblVersion_->setObjectName(QStringLiteral("lblVersion"));
    auto* right = new QVBoxLayout;
    right->addWidget(lblVersion_, 0, Qt::AlignRight);
    header->addWidget(imgLogo_, 0, Qt::AlignTop);
    header->addSpacing(8);
    header->addLayout(right, 1);
    top->addLayout(header);

    auto* temps = new QGridLayout;
    label1_ = new QLabel(this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label2_ = new QLabel(this);
    label2_->setObjectName(QStringLiteral("Label2"));
    label3_ = new QLabel(this);
    label3_->setObjectName(QStringLiteral("Label3"));
    txtInternalTemp_ = new QLabel(this);
    txtInternalTemp_->setObjectName(QStringLiteral("txtInternalTemp"));
    txtExternalTemp_ = new QLabel(this);
    txtExternalTemp_->setObjectName(QStringLiteral("txtExternalTemp"));
    txtDelta_ = new QLabel(this);
    txtDelta_->setObjectName(QStringLiteral("txtDelta"));
    temps->addWidget(label1_, 0, 0);
    temps->addWidget(txtInternalTemp_, 0, 1);
    temps->addWidget(label2_, 1, 0);
    temps->addWidget(txtExternalTemp_, 1, 1);
    temps->addWidget(label3_, 2, 0);
    temps->addWidget(txtDelta_, 2, 1);
    conectadoText_ = new QLabel(this);
    conectadoText_->setObjectName(QStringLiteral("ConectadoText"));
    temps->setColumnStretch(1, 1);
    right->addLayout(temps);
    right->addWidget(conectadoText_);

    auto* pins = new QGridLayout;
    // Pin frames go two per row: frame i sits at row i / 2, column i % 2.
    for (int i = 0; i < kPins; ++i) {
        frmPin_[i] = new QGroupBox(this);
        frmPin_[i]->setObjectName(Indexed("frmPin", i));
        auto* grid = new QGridLayout(frmPin_[i]);
        // One group per frame: each pin keeps its own choice.
        auto* group = new QButtonGroup(frmPin_[i]);
        const char* choices[] = {"ON", "OFF", "Auto"};
        for (int m = 0; m < 3; ++m) {
            // Buttons are numbered 3 per pin, so pin 1's OFF is b = 4. The click then writes mode
            // b % 3 = 1 to pin b / 3 = 1, so the radio order ON, OFF, Auto is the stored mode
            // value.
            const int b = 3 * i + m;
            rdOperMode_[b] = new QRadioButton(QString::fromLatin1(choices[m]), frmPin_[i]);
            rdOperMode_[b]->setObjectName(Indexed("rdOperMode", b));
            group->addButton(rdOperMode_[b]);
            grid->addWidget(rdOperMode_[b], m, 0);
            // clicked fires only on user action, not on setChecked, so SelectModes never writes
            // back into the state.
            connect(rdOperMode_[b], &QRadioButton::clicked, this,
                    [this, b] { ctx_.state.operatingMode[b / 3] = static_cast<int16_t>(b % 3); });
        }
        label4_[i] = new QLabel(frmPin_[i]);
        label4_[i]->setObjectName(Indexed("Label4", i));
        ledStatus_[i] = new QLabel(frmPin_[i]);
        ledStatus_[i]->setObjectName(Indexed("LedStatus", i));
        ledStatus_[i]->setFixedSize(18, 18);
        txtOnOff_[i] = new QLabel(frmPin_[i]);
        txtOnOff_[i]->setObjectName(Indexed("txtOnOff", i));
        txtOnOff_[i]->setStyleSheet(QStringLiteral("background: black; font-weight: bold;"));
        txtOnOff_[i]->setAlignment(Qt::AlignCenter);
        txtOnOff_[i]->setMinimumWidth(48);
        grid->addWidget(label4_[i], 0, 1, Qt::AlignCenter);
        grid->addWidget(ledStatus_[i], 1, 1, Qt::AlignCenter);
        grid->addWidget(txtOnOff_[i], 2, 1, Qt::AlignCenter);
        pins->addWidget(frmPin_[i], i / 2, i % 2);
    }
    top->addLayout(pins);

    cmdSetup_ = new QPushButton(this);
    cmdSetup_->setObjectName(QStringLiteral("cmdSetup"));
    connect(cmdSetup_, &QPushButton::clicked, this, &frmHandBox::SetupRequested);
    top->addWidget(cmdSetup_, 0, Qt::AlignRight);

    // Re-labels on each language switch; numbers and indicators are redrawn by LanguageFollowed.
    connect(&ctx_.language, &LanguageService::LanguageChanged, this, [this] { ApplyTexts(); });
    ApplyTexts();
    // This text is a fixed English literal, not looked up in the table, here and in ShowPolled
    // alike.
    conectadoText_->setText(QStringLiteral("Waiting for conn"));
    for (int i = 0; i < kPins; ++i) ShowIndicator(i);
    SelectModes();
    SetFrameCaptions();
}

// Each lookup passes the English text as its fallback. The title and version come from the
// process's InstancePrefix and VersionText.
void frmHandBox::ApplyTexts() {
    const MlStringModule& t = ctx_.texts;
    setWindowTitle(ctx_.process.InstancePrefix + QStringLiteral("THIRD Korvex PinByPin"));
    lblVersion_->setText(QStringLiteral("Korvex PinByPin v. ") + ctx_.process.VersionText);
    label1_->setText(t.GetText(txt::InternalTemp, QStringLiteral("Internal Temp:")));
    label2_->setText(t.GetText(txt::ExternalTemp, QStringLiteral("External Temp:")));
    // "Delta:" has no table entry and reads the same in every language.
    label3_->setText(QStringLiteral("Delta:"));
    for (QLabel* l : label4_) l->setText(t.GetText(txt::Status, QStringLiteral("Status")));
    imgLogo_->setToolTip(
        t.GetText(txt::LogoTip, QStringLiteral("Click to go to Vantaro's web site")));
    cmdSetup_->setText(t.GetText(txt::Configuration, QStringLiteral("Configuration")));
}

// The connection text follows the state's connection value on every poll.
void frmHandBox::ShowPolled() {
    const PinByPinState& s = ctx_.state;
    switch (s.connection) {
        case ConnectionShown::Connected:
            conectadoText_->setText(
                ctx_.texts.GetText(txt::Connected, QStringLiteral("CONNECTED")));
            break;
        case ConnectionShown::Unconnected:
            conectadoText_->setText(
                ctx_.texts.GetText(txt::Unconnected, QStringLiteral("UNCONNECTED")));
            break;
        case ConnectionShown::Waiting:
            conectadoText_->setText(QStringLiteral("Waiting for conn"));
            break;
    }
    // Temperatures change only while connected; otherwise they keep the last values shown.
    if (s.connection == ConnectionShown::Connected) {
        txtInternalTemp_->setText(Degrees(s.internalTemp));
        txtExternalTemp_->setText(Degrees(s.externalTemp));
        // The delta is shown as a whole number, unlike the two temperatures, which are in tenths.
        txtDelta_->setText(QString::number(s.tempDelta) + QStringLiteral("ºC"));
    }
    for (int i = 0; i < kPins; ++i) ShowIndicator(i);
    SelectModes();
}

void frmHandBox::SelectModes() {
    for (int i = 0; i < kPins; ++i) {
        const int m = ctx_.state.operatingMode[i];
        // A mode outside 0..2 leaves that pin's radios as they were.
        if (m >= 0 && m < 3) rdOperMode_[3 * i + m]->setChecked(true);
    }
}

// The shown pin number depends on isV2, so this must run again after the generation or a name
// changes, as ShowSetup does after OK.
void frmHandBox::SetFrameCaptions() {
    for (int i = 0; i < kPins; ++i) {
        frmPin_[i]->setTitle(QStringLiteral("Pin ") +
                             QString::number(PinNumberShown(i, ctx_.state.isV2)) +
                             QStringLiteral(" : ") + ctx_.state.pinName[i]);
    }
}

// The control recomputes the indicators first, so ShowPolled draws them with the new state before
// the labels are re-applied.
void frmHandBox::LanguageFollowed() {
    ctx_.control.UpdatePinDisplay();
    ShowPolled();
    ApplyTexts();
}

// Sets the LED fill and the label text and colour from the pin's indicator.
void frmHandBox::ShowIndicator(int index) {
    QColor colour;
    QString text;
    switch (ctx_.state.indicator[index]) {
        // With no indicator the LED is a hollow circle and the label is empty. The early return
        // skips the colour styling below.
        case Indicator::None:
            ledStatus_[index]->setStyleSheet(
                QStringLiteral("border: 1px solid black; border-radius: 9px;"));
            txtOnOff_[index]->clear();
            return;
        case Indicator::On:
            colour = kGreen;
            text = QStringLiteral("ON");
            break;
        case Indicator::Duty:
            colour = kCyan;
            text =
                QString::number(DutyPercent(ctx_.state.indicatorSlowPwm[index])) + QLatin1Char('%');
            break;
        case Indicator::Off:
            colour = kRed;
            text = QStringLiteral("OFF");
            break;
    }
    ledStatus_[index]->setStyleSheet(
        QStringLiteral("background: %1; border: 1px solid black; border-radius: 9px;")
            .arg(colour.name()));
    txtOnOff_[index]->setText(text);
    // The label keeps its black background and takes the LED's colour as its text colour.
    txtOnOff_[index]->setStyleSheet(
        QStringLiteral("background: black; font-weight: bold; color: %1;").arg(colour.name()));
}

}  // namespace korvex::pinbypin::ui
