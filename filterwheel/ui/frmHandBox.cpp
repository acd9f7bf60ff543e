/*
 * Builds the main hand box widget and keeps it in step with ctx_.state. The constructor lays out
 * the header links, status labels, eight slot buttons and two action buttons, and sets the
 * start-up texts. Slot clicks go straight to ctx_.hw as 1-based slot moves, while the Calibration
 * and Configuration buttons only emit signals. RefreshSlotButtons and ShowPolled are called from
 * outside to redraw the slot table and polled state, and language changes go through ApplyTexts.
 */
#include "filterwheel/ui/frmHandBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "filterwheel/texts/FilterWheelTexts.h"
#include "filterwheel/ui/FilterWheelUiContext.h"
#include "framework/core/WebSites.h"
#include "framework/ui/Pictures.h"
#include "framework/ui/WindowLook.h"
#include "framework/ui/WindowTexts.h"

namespace korvex::filterwheel::ui {
namespace {

QString Indexed(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

}  // namespace

frmHandBox::frmHandBox(FilterWheelUiContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("frmHandBox"));
    korvex::ui::ApplyWindowLook(*this);
    auto* top = new QVBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);

    auto* header = new QHBoxLayout;
    // Both pictures are clickable links. A click passes the site address, the message box service
    // and the context's URL opener to OpenUrl.
    auto* logo = new korvex::ui::PictureLink(&korvex::ui::PaintMakerLogo, this);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setFixedSize(87, 60);  // 1305 x 900 twips
    imgLogo_ = logo;
    auto* ascom = new korvex::ui::PictureLink(&korvex::ui::PaintAscomBadge, this);
    ascom->setObjectName(QStringLiteral("picASCOM"));
    ascom->setFixedSize(48, 56);  // 720 x 840 twips
    picAscom_ = ascom;
    connect(logo, &korvex::ui::PictureLink::clicked, this, [this] {
        korvex::ui::OpenUrl(QString::fromLatin1(kMakerWebSite), ctx_.boxes, ctx_.openUrl);
    });
    connect(ascom, &korvex::ui::PictureLink::clicked, this, [this] {
        korvex::ui::OpenUrl(QString::fromLatin1(kAscomWebSite), ctx_.boxes, ctx_.openUrl);
    });
    header->addWidget(logo);
    header->addStretch();
    header->addWidget(ascom);
    top->addLayout(header);

    label2_ = new QLabel(this);
    label2_->setObjectName(QStringLiteral("Label2"));
    top->addWidget(label2_);

    // Slot display: the current slot in large digits, moving state and mode beside it.
    auto* status = new QGridLayout;
    txtCurPos_ = new QLabel(this);
    txtCurPos_->setObjectName(QStringLiteral("txtCurPos"));
    txtCurPos_->setFont(korvex::ui::TahomaFont(15.75));
    txtCurPos_->setAlignment(Qt::AlignCenter);
    txtCurPos_->setMinimumWidth(48);
    txtCurPos_->setStyleSheet(QStringLiteral("color: #ffd000;"));
    txtMoving_ = new QLabel(this);
    txtMoving_->setObjectName(QStringLiteral("txtMoving"));
    txtOperMode_ = new QLabel(this);
    txtOperMode_->setObjectName(QStringLiteral("txtOperMode"));
    conectadoText_ = new QLabel(this);
    conectadoText_->setObjectName(QStringLiteral("ConectadoText"));
    // The slot digits span both status rows, with the moving and mode texts stacked to their right
    // and the connection text at the far right.
    status->addWidget(txtCurPos_, 0, 0, 2, 1);
    status->addWidget(txtMoving_, 0, 1);
    status->addWidget(txtOperMode_, 1, 1);
    status->addWidget(conectadoText_, 0, 2, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    status->setColumnStretch(1, 1);
    top->addLayout(status);

    auto* buttons = new QGridLayout;
    for (int i = 0; i < 8; ++i) {
        cmdGotoPos_[i] = new QPushButton(this);
        cmdGotoPos_[i]->setObjectName(Indexed("cmd_GotoPos", i));
        cmdGotoPos_[i]->setFixedWidth(48);
        buttons->addWidget(cmdGotoPos_[i], 0, i);
        // i is captured by value; GotoSlotClicked turns it into slot i + 1.
        connect(cmdGotoPos_[i], &QPushButton::clicked, this, [this, i] { GotoSlotClicked(i); });
    }
    top->addLayout(buttons);

    auto* actions = new QHBoxLayout;
    btnCalibration_ = new QPushButton(this);
    btnCalibration_->setObjectName(QStringLiteral("btnCalibration"));
    cmdConfig_ = new QPushButton(this);
    cmdConfig_->setObjectName(QStringLiteral("cmdConfig"));
    // These buttons only emit signals; the windows they lead to are not created here.
    connect(btnCalibration_, &QPushButton::clicked, this, &frmHandBox::CalibrationRequested);
    connect(cmdConfig_, &QPushButton::clicked, this, &frmHandBox::SetupRequested);
    actions->addWidget(btnCalibration_);
    actions->addStretch();
    actions->addWidget(cmdConfig_);
    top->addLayout(actions);

    korvex::ui::BindTexts(*this, ctx_.language, ctx_.texts, [this] { ApplyTexts(); });
    const MlStringModule& t = ctx_.texts;
    // Until the first poll, the slot shows a dash, the wheel shows stopped and the connection
    // shows waiting.
    txtCurPos_->setText(t.GetText(txt::Dash, QStringLiteral("-")));
    txtMoving_->setText(t.GetText(txt::Stopped, QStringLiteral("Stopped")));
    conectadoText_->setText(t.GetText(txt::WaitingForConn, QStringLiteral("Waiting for conn")));
    // Sets the mode label and the slot buttons' enabled state from the state as it stands at
    // construction.
    RefreshSlotButtons();
}

void frmHandBox::ApplyTexts() {
    const MlStringModule& t = ctx_.texts;
    // The title is the instance prefix followed by the caption. The version label is the looked-up
    // text followed by the process version text.
    setWindowTitle(ctx_.process.InstancePrefix +
                   t.GetText(txt::Caption, QStringLiteral("THIRD Korvex FilterWheel")));
    label2_->setText(t.GetText(txt::VersionLabel, QStringLiteral("Korvex Filter Wheel v. ")) +
                     ctx_.process.VersionText);
    for (int i = 0; i < 8; ++i) {
        cmdGotoPos_[i]->setText(t.GetText(txt::SlotNumber(i + 1), QString::number(i + 1)));
    }
    btnCalibration_->setText(t.GetText(txt::Calibration, QStringLiteral("Calibration")));
    cmdConfig_->setText(t.GetText(txt::Configuration, QStringLiteral("Configuration")));
    imgLogo_->setToolTip(
        t.GetText(txt::LogoTip, QStringLiteral("Click to go to Vantaro's web site")));
    picAscom_->setToolTip(
        t.GetText(txt::AscomTip, QStringLiteral("Click to go to the ASCOM web site")));
    // The mode label is included, so a language change also translates it again.
    txtOperMode_->setText(t.GetText(ModeTextId(ctx_.state.operatingMode), QString()));
}

void frmHandBox::RefreshSlotButtons() {
    const FilterWheelState& s = ctx_.state;
    txtOperMode_->setText(ctx_.texts.GetText(ModeTextId(s.operatingMode), QString()));
    for (int i = 0; i < 8; ++i) {
        // Stepper mode ties button i to slotTable[i]: for example, slotTable[2] at kNotCalibrated
        // disables button 3. The Atik mode enables buttons below kAtikSlots whatever the table
        // holds.
        if (s.operatingMode == mode::Stepper) {
            cmdGotoPos_[i]->setEnabled(s.slotTable[i].position != kNotCalibrated);
        } else if (s.operatingMode == mode::Atik) {
            cmdGotoPos_[i]->setEnabled(i < kAtikSlots);
        }
    }
}

void frmHandBox::GotoSlotClicked(int index) {
    // slotShown becomes the dash and is shown at once, so the dash stays until the state names a
    // new slot. Index 0 requests slot 1.
    ctx_.state.slotShown = ctx_.texts.GetText(txt::Dash, QStringLiteral("-"));
    txtCurPos_->setText(ctx_.state.slotShown);
    ctx_.hw.GotoSlot(static_cast<int16_t>(index + 1));
}

void frmHandBox::ShowPolled() {
    const FilterWheelState& s = ctx_.state;
    const MlStringModule& t = ctx_.texts;
    // Each of the three connection values shown sets the corner label.
    switch (s.connection) {
        case ConnectionShown::Connected:
            conectadoText_->setText(t.GetText(txt::Connected, QStringLiteral("CONNECTED")));
            break;
        case ConnectionShown::Unconnected:
            conectadoText_->setText(t.GetText(txt::Unconnected, QStringLiteral("UNCONNECTED")));
            break;
        case ConnectionShown::Waiting:
            conectadoText_->setText(QStringLiteral("Waiting for conn"));
            break;
    }
    // Reads only movingShown and slotShown from the state; nothing here queries ctx_.hw.
    txtMoving_->setText(s.movingShown ? t.GetText(txt::Moving, QStringLiteral("Moving"))
                                      : t.GetText(txt::Stopped, QStringLiteral("Stopped")));
    txtCurPos_->setText(s.slotShown);
    // The calibration window changes the mode while the hand box stays up.
    txtOperMode_->setText(t.GetText(ModeTextId(s.operatingMode), QString()));
}

// Applies every text again, including the title, the version label and the mode label.
void frmHandBox::LanguageFollowed() { ApplyTexts(); }

}  // namespace korvex::filterwheel::ui
