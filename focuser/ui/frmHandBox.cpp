/*
 * Builds the focuser's main window and connects it to the core: a picture column with two site
 * links, the position and temperature readings, the profile frame, a motor-control group and four
 * bottom buttons. Presses go straight to ctx_.owc (FocuserGoto, FocuserHalt) and compensation
 * clicks go to ctx_.compensation, while Profiles, Configuration and About only emit signals.
 * Readings come from the shared FocuserState by three paths: ShowDisplay as the inicio display
 * hook, ShowStartValues at the end of start-up, and ShowPolled after each poll. Changes the code
 * makes to the scroll bar and the compensation box happen under QSignalBlocker, so their handlers
 * do not run again.
 */
#include "focuser/ui/frmHandBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "focuser/texts/FocuserTexts.h"
#include "focuser/ui/Controls.h"
#include "framework/core/NumberText.h"
#include "framework/core/VantaroUtils.h"
#include "framework/core/WebSites.h"
#include "framework/ui/KeyPreview.h"
#include "framework/ui/Pictures.h"
#include "framework/ui/ScreenPlacement.h"
#include "framework/ui/Twips.h"
#include "framework/ui/WindowLook.h"
#include "framework/ui/WindowTexts.h"

namespace korvex::focuser::ui {
namespace {

using korvex::ui::PictureLink;

// Makes a bold, right-aligned reading label 1.4 times the inherited size. A font set in pixels
// reports a point size of -1, so its pixel size is scaled by 7/5 in integer math instead: 15 px
// becomes 21 and 16 px becomes 22.
QLabel* Bold(QWidget* parent, const char* name) {
    auto* label = Named<QLabel>(parent, name);
    QFont font = label->font();
    font.setBold(true);
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * 1.4);
    } else {
        font.setPixelSize(font.pixelSize() * 7 / 5);
    }
    label->setFont(font);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(90);
    return label;
}

}  // namespace

// Written as !(celsius >= -25.0) so that a NaN reading also shows N.A. Any other value is printed
// with one decimal in the default QLocale's format, so the decimal separator follows that locale.
QString TemperatureText(double celsius) {
    if (!(celsius >= -25.0)) return QStringLiteral("N.A.");
    return QLocale().toString(RoundHalfEven(celsius * 10) / 10, 'f', 1);
}

frmHandBox::frmHandBox(FocuserUiContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setObjectName(QStringLiteral("frmHandBox"));
    korvex::ui::ApplyWindowLook(*this);
    // The controls must exist before ConnectControls wires them and before ApplyTexts, which
    // BindTexts is given, writes into them.
    BuildControls();
    ConnectControls();
    keys_ = new korvex::ui::KeyPreview(*this, &korvex::ui::DigitsOnly);
    korvex::ui::BindTexts(*this, ctx_.language, ctx_.texts, [this] { ApplyTexts(); });
    korvex::ui::SetAlwaysOnTop(*this, ctx_.process.AlwaysOnTop);
    // Reads state.tempCompActive, so the motion buttons start disabled when compensation is
    // already on.
    EnableMotionControls();
    // From here on, ShowDisplay is the window's part of RefreshDisplay; it needs every control
    // built above.
    ctx_.inicio.SetDisplayHook([this] { ShowDisplay(); });
    // SetFixedSize makes the window take its layout's size hint and stops the user resizing it, so
    // the window refits when texts change length.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// The hook captured this, so an empty one is installed before the window goes.
frmHandBox::~frmHandBox() { ctx_.inicio.SetDisplayHook({}); }

void frmHandBox::BuildControls() {
    auto* top = new QHBoxLayout;
    auto* pictures = new QVBoxLayout;
    auto* logo = new PictureLink(&korvex::ui::PaintMakerLogo, this);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setFixedSize(korvex::ui::TwipsSize(1305, 1275));
    imgLogo_ = logo;
    auto* ascom = new PictureLink(&korvex::ui::PaintAscomBadge, this);
    ascom->setObjectName(QStringLiteral("picASCOM"));
    ascom->setFixedSize(korvex::ui::TwipsSize(720, 840));
    picAscom_ = ascom;
    pictures->addWidget(logo, 0, Qt::AlignHCenter);
    pictures->addWidget(ascom, 0, Qt::AlignHCenter);
    pictures->addStretch();
    top->addLayout(pictures);

    auto* readings = new QGridLayout;
    positionL_ = Named<QLabel>(this, "PositionL");
    positionTF_ = Bold(this, "PositionTF");
    temperature_ = Named<QLabel>(this, "Temperature");
    tempTF_ = Bold(this, "TempTF");
    tempL_ = Named<QLabel>(this, "TempL");
    label2_ = Named<QLabel>(this, "Label2");
    lbLastMove_ = Named<QLabel>(this, "lbLastMove");
    lbWhichProbe_ = Named<QLabel>(this, "lbWhichProbe");
    tempCompCB_ = Named<QCheckBox>(this, "TempCompCB");
    // Grid rows, in order: position, temperature with its unit, last move, sensor line,
    // compensation box and profile frame; the last three span all three columns.
    readings->addWidget(positionL_, 0, 0);
    readings->addWidget(positionTF_, 0, 1);
    readings->addWidget(temperature_, 1, 0);
    readings->addWidget(tempTF_, 1, 1);
    readings->addWidget(tempL_, 1, 2);
    readings->addWidget(label2_, 2, 0);
    readings->addWidget(lbLastMove_, 2, 1, Qt::AlignRight);
    readings->addWidget(lbWhichProbe_, 3, 0, 1, 3);
    readings->addWidget(tempCompCB_, 4, 0, 1, 3);
    frame1_ = Named<QGroupBox>(this, "Frame1");
    auto* frameLayout = new QHBoxLayout(frame1_);
    lblCurrProf_ = Named<QLabel>(frame1_, "lblCurrProf");
    frameLayout->addWidget(lblCurrProf_);
    readings->addWidget(frame1_, 5, 0, 1, 3);
    top->addLayout(readings, 1);

    moveFrame_ = Named<QGroupBox>(this, "MoveFrame");
    auto* move = new QGridLayout(moveFrame_);
    cmdIn_ = Button(moveFrame_, "cmdIn");
    cmdOut_ = Button(moveFrame_, "cmdOut");
    txtStepInc_ = Named<QLineEdit>(moveFrame_, "txtStepInc");
    txtStepInc_->setAlignment(Qt::AlignCenter);
    txtStepInc_->setMaximumWidth(70);
    scrollSteps_ = new QScrollBar(Qt::Horizontal, moveFrame_);
    scrollSteps_->setObjectName(QStringLiteral("scrollSteps"));
    // The valueChanged handler maps the bar's positions 0..10 to steps of value*5+1: 0 gives 1, 3
    // gives 16 and 10 gives 51. A page step of 1 makes a click on the track move one position.
    scrollSteps_->setRange(0, 10);
    scrollSteps_->setPageStep(1);
    cmdContIN_ = Button(moveFrame_, "cmdContIN");
    cmdGoto_ = Button(moveFrame_, "cmdGoto");
    txtGoto_ = Named<QLineEdit>(moveFrame_, "txtGoto");
    txtGoto_->setMaximumWidth(90);
    move->addWidget(cmdIn_, 0, 0);
    move->addWidget(txtStepInc_, 0, 1);
    move->addWidget(cmdOut_, 0, 2);
    move->addWidget(scrollSteps_, 1, 0, 1, 3);
    move->addWidget(cmdContIN_, 2, 0);
    move->addWidget(cmdGoto_, 2, 1);
    move->addWidget(txtGoto_, 2, 2);

    cmdContOUT_ = Button(this, "cmdContOUT");
    cmdTempCompProf_ = Button(this, "cmdTempCompProf");
    cmdSetup_ = Button(this, "cmdSetup");
    aboutButton_ = Button(this, "AboutButton");
    auto* bottom = new QGridLayout;
    bottom->addWidget(cmdContOUT_, 0, 0);
    bottom->addWidget(cmdTempCompProf_, 0, 1);
    bottom->addWidget(cmdSetup_, 1, 0);
    bottom->addWidget(aboutButton_, 1, 1);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(moveFrame_);
    all->addLayout(bottom);
}

void frmHandBox::ConnectControls() {
    connect(static_cast<PictureLink*>(imgLogo_), &PictureLink::clicked, this,
            [this] { OpenSite(kMakerWebSite); });
    connect(static_cast<PictureLink*>(picAscom_), &PictureLink::clicked, this,
            [this] { OpenSite(kAscomWebSite); });
    // Moves are sent on mouse down; only the continuous ones halt on release.
    connect(cmdIn_, &QPushButton::pressed, this, [this] { StepIn(true); });
    connect(cmdOut_, &QPushButton::pressed, this, [this] { StepIn(false); });
    // When the buttons are not reversed, Cont-IN heads for maxStep, matching StepIn, where In
    // raises the count; when reversed, it heads for minStep. The released handlers halt the move
    // wherever it has got to.
    connect(cmdContIN_, &QPushButton::pressed, this, [this] {
        ctx_.owc.FocuserGoto(ctx_.state.revButtons ? ctx_.state.minStep : ctx_.state.maxStep);
    });
    connect(cmdContOUT_, &QPushButton::pressed, this, [this] {
        ctx_.owc.FocuserGoto(ctx_.state.revButtons ? ctx_.state.maxStep : ctx_.state.minStep);
    });
    connect(cmdContIN_, &QPushButton::released, this, [this] { ctx_.owc.FocuserHalt(); });
    connect(cmdContOUT_, &QPushButton::released, this, [this] { ctx_.owc.FocuserHalt(); });
    connect(cmdGoto_, &QPushButton::clicked, this, &frmHandBox::Goto);
    // Dragging the bar overrides any typed step: position 3 sets buttonStepInc to 16 and rewrites
    // the box. The largest value, 51, fits in int16_t.
    connect(scrollSteps_, &QScrollBar::valueChanged, this, [this](int value) {
        ctx_.state.buttonStepInc = static_cast<int16_t>(value * 5 + 1);
        txtStepInc_->setText(QString::number(ctx_.state.buttonStepInc));
    });
    // An empty or too large step keeps the step in force, shown again.
    connect(txtStepInc_, &QLineEdit::editingFinished, this, [this] {
        ctx_.state.buttonStepInc = StrToShort(txtStepInc_->text(), ctx_.state.buttonStepInc);
        txtStepInc_->setText(QString::number(ctx_.state.buttonStepInc));
    });
    // Wired to clicked, which only user clicks emit, so setChecked calls elsewhere never reach
    // TempCompClicked on their own.
    connect(tempCompCB_, &QCheckBox::clicked, this, &frmHandBox::TempCompClicked);
    connect(cmdTempCompProf_, &QPushButton::clicked, this, &frmHandBox::ProfilesRequested);
    connect(cmdSetup_, &QPushButton::clicked, this, &frmHandBox::SetupRequested);
    connect(aboutButton_, &QPushButton::clicked, this, &frmHandBox::AboutRequested);
}

void frmHandBox::ApplyTexts() {
    const MlStringModule& t = ctx_.texts;
    positionL_->setText(t.GetText(txt::PositionLabel, QStringLiteral("Position:")));
    temperature_->setText(t.GetText(txt::Temperature, QStringLiteral("Temperature:")));
    tempL_->setText(t.GetText(txt::Celsius, QStringLiteral("°C")));
    tempCompCB_->setText(t.GetText(txt::TempComp, QStringLiteral("Temperature compensation")));
    label2_->setText(t.GetText(txt::LastMove, QStringLiteral("Last move:")));
    // The design-time placeholder is written only while the label is empty, so a language change
    // does not overwrite an INC+ or DEC- already shown from the state. lblCurrProf_ below follows
    // the same rule for the profile name.
    if (lbLastMove_->text().isEmpty())
        lbLastMove_->setText(t.GetText(txt::LastMoveDesign, QStringLiteral("Int")));
    lbWhichProbe_->setText(
        ctx_.state.extProbeInUse
            ? t.GetText(txt::ExternalInUse, QStringLiteral("External sensor in use"))
            : t.GetText(txt::InternalInUse, QStringLiteral("Internal sensor in use")));
    frame1_->setTitle(t.GetText(txt::CurrentProfile, QStringLiteral("Current profile: ")));
    if (lblCurrProf_->text().isEmpty())
        lblCurrProf_->setText(t.GetText(txt::DefaultProfile, QStringLiteral("Default")));
    moveFrame_->setTitle(t.GetText(txt::MotorControl, QStringLiteral("Motor control")));
    cmdIn_->setText(t.GetText(txt::In, QStringLiteral("In")));
    cmdOut_->setText(t.GetText(txt::Out, QStringLiteral("Out")));
    cmdContIN_->setText(t.GetText(txt::ContIn, QStringLiteral("Cont-IN")));
    cmdGoto_->setText(t.GetText(txt::Goto, QStringLiteral("GOTO")));
    cmdContOUT_->setText(t.GetText(txt::ContOut, QStringLiteral("Cont-OUT")));
    cmdTempCompProf_->setText(t.GetText(txt::Profiles, QStringLiteral("Profiles")));
    cmdSetup_->setText(t.GetText(txt::Configuration, QStringLiteral("Configuration")));
    aboutButton_->setText(t.GetText(txt::About, QStringLiteral("About...")));
    picAscom_->setToolTip(
        t.GetText(txt::AscomTip, QStringLiteral("Click to go to the ASCOM web site")));
    imgLogo_->setToolTip(
        t.GetText(txt::LogoTip, QStringLiteral("Click to go to Vantaro's web site")));
    SetCaption();
}

void frmHandBox::SetCaption() {
    setWindowTitle(ctx_.process.InstancePrefix +
                   ctx_.texts.GetText(txt::Caption, QStringLiteral("THIRD Korvex focuser")));
}

void frmHandBox::ShowDisplay() {
    const FocuserState& s = ctx_.state;
    lbWhichProbe_->setText(
        s.extProbeInUse
            ? ctx_.texts.GetText(txt::ExternalInUse, QStringLiteral("External sensor in use"))
            : ctx_.texts.GetText(txt::InternalInUse, QStringLiteral("Internal sensor in use")));
    tempTF_->setText(TemperatureText(s.currentTemp));
    positionTF_->setText(QString::number(s.position));
    // The profile key loses its first four characters. A key of four characters or fewer leaves
    // the label empty, and the next ApplyTexts then shows the Default text.
    lblCurrProf_->setText(s.currentProfileKey.mid(4));
}

void frmHandBox::ShowStartValues() {
    const FocuserState& s = ctx_.state;
    lbLastMove_->setText(s.lastMoveWasInc ? QStringLiteral("INC+") : QStringLiteral("DEC-"));
    txtStepInc_->setText(QString::number(s.buttonStepInc));
    const int16_t step = s.buttonStepInc;
    // Only a different position counts as a change (which would set the step from the bar).
    const int bar = step > 51 ? 5 : static_cast<int>(RoundHalfEven(step / 5.0));
    if (bar != scrollSteps_->value()) {
        // The blocker keeps valueChanged from running, so the step is set directly here instead.
        const QSignalBlocker block(scrollSteps_);
        scrollSteps_->setValue(bar);
        ctx_.state.buttonStepInc = static_cast<int16_t>(scrollSteps_->value() * 5 + 1);
        txtStepInc_->setText(QString::number(ctx_.state.buttonStepInc));
    }
    // Only shows tempCompActive; TempCompClicked and EnableMotionControls do not run here.
    const QSignalBlocker block(tempCompCB_);
    tempCompCB_->setChecked(s.tempCompActive);
}

void frmHandBox::ShowPolled() {
    // While LinkUp is false, markers replace both readings and the last move keeps its text.
    if (!ctx_.owc.LinkUp()) {
        tempTF_->setText(QStringLiteral("N.C."));
        positionTF_->setText(QStringLiteral("NO CONN"));
        return;
    }
    const FocuserState& s = ctx_.state;
    lbLastMove_->setText(s.lastMoveWasInc ? QStringLiteral("INC+") : QStringLiteral("DEC-"));
    positionTF_->setText(QString::number(s.position));
    tempTF_->setText(TemperatureText(s.currentTemp));
}

void frmHandBox::LanguageFollowed() {
    ctx_.inicio.RefreshDisplay();
    SetCaption();
}

void frmHandBox::SetTempComp(bool ticked, bool activate) {
    // Example: with the box ticked, SetTempComp(true) returns at once, while SetTempComp(true,
    // true) still runs TempCompClicked(true) and so calls BoxClicked again.
    if (tempCompCB_->isChecked() == ticked && !activate) return;
    {
        const QSignalBlocker block(tempCompCB_);
        tempCompCB_->setChecked(ticked);
    }
    TempCompClicked(ticked);
}

void frmHandBox::TempCompClicked(bool ticked) {
    // BoxClicked takes the request and FitSelected() from the profiles and returns the state the
    // box should show. If that differs from the box, the box is corrected silently; for example, a
    // click to tick that returns false leaves the box unticked.
    const bool shown = ctx_.compensation.BoxClicked(ticked, ctx_.profiles.FitSelected());
    if (shown != tempCompCB_->isChecked()) {
        const QSignalBlocker block(tempCompCB_);
        tempCompCB_->setChecked(shown);
    }
    EnableMotionControls();
}

void frmHandBox::EnableMotionControls() {
    // Follows the state flag rather than the box, so the buttons match what BoxClicked left in the
    // state. Profiles and Configuration are locked together with the motion buttons.
    const bool enabled = !ctx_.state.tempCompActive;
    for (QWidget* w : {static_cast<QWidget*>(cmdTempCompProf_), static_cast<QWidget*>(cmdContIN_),
                       static_cast<QWidget*>(cmdContOUT_), static_cast<QWidget*>(cmdIn_),
                       static_cast<QWidget*>(cmdOut_), static_cast<QWidget*>(cmdGoto_),
                       static_cast<QWidget*>(cmdSetup_)})
        w->setEnabled(enabled);
}

void frmHandBox::StepIn(bool in) {
    const FocuserState& s = ctx_.state;
    // Not reversed, In raises the count; reversed, the roles swap.
    const bool up = in != s.revButtons;
    // Widened to 64 bits so that position plus or minus the step cannot overflow before clamping.
    // Only the limit in the direction of travel applies: at position 10 with step 16 and minStep
    // 0, a move down gives -6 and is sent as 0; with maxStep 50000, a move up from 49990 gives
    // 50006 and is sent as 50000.
    int64_t target = int64_t{s.position} + (up ? s.buttonStepInc : -s.buttonStepInc);
    if (up && target >= s.maxStep) target = s.maxStep;
    if (!up && target <= s.minStep) target = s.minStep;
    ctx_.owc.FocuserGoto(static_cast<int32_t>(target));
}

void frmHandBox::Goto() {
    // Text that is not a number reads as -1, which fails the range check when minStep is 0 or
    // more. The trimmed-text test also refuses a blank box when -1 lies inside the limits.
    const int32_t target = StrToLong(txtGoto_->text(), -1);
    const bool typed = !txtGoto_->text().trimmed().isEmpty();
    if (typed && ctx_.state.minStep <= target && target <= ctx_.state.maxStep) {
        ctx_.owc.FocuserGoto(target);
        return;
    }
    // Any refusal shows one OK-only box and sends no move.
    MessageRequest request;
    request.text = ctx_.texts.GetText(txt::OutOfBounds,
                                      QStringLiteral("Position out of bounds, please check!"));
    request.buttons = MsgButtons::OK;
    ctx_.boxes.Show(request);
}

void frmHandBox::AdjustScreenPosition() { korvex::ui::AdjustScreenPosition(*this); }

void frmHandBox::OpenSite(const char* url) {
    korvex::ui::OpenUrl(QString::fromLatin1(url), ctx_.boxes, ctx_.openUrl);
}

int frmHandBox::KeyBeeps() const { return keys_->Beeps(); }

}  // namespace korvex::focuser::ui
