/*
 * Builds the configuration dialog, fills it from the shared FocuserState and reads it back as
 * SetupFields. ShowSetup hands the dialog to RunSetupDialog together with Fill and an apply step,
 * which calls inicio.ApplySetup with Fields() only when OK set result_. Fill locks the advanced
 * motor group again each time it runs, and EnableModifications unlocks it after a confirmation.
 * The limit, reset and new-position buttons do not wait for OK. SetMark writes the marks into the
 * state and, once both exist, minStep and maxStep; ResetPosition and SetNewPosition call
 * owc.SetFocuserPosition. Cancel undoes none of this.
 */
#include "focuser/ui/frmSetup.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "focuser/texts/FocuserTexts.h"
#include "focuser/ui/Controls.h"
#include "framework/core/KorvexError.h"
#include "framework/core/NumberText.h"
#include "framework/core/VantaroUtils.h"
#include "framework/ui/KeyPreview.h"
#include "framework/ui/SetupRunner.h"
#include "framework/ui/WindowLook.h"
#include "framework/ui/WindowTexts.h"

namespace korvex::focuser::ui {
namespace {

// A fixed-width edit box, 70 pixels wide unless another width is given.
QLineEdit* Box(QWidget* parent, const char* name, int width = 70) {
    auto* box = Named<QLineEdit>(parent, name);
    box->setFixedWidth(width);
    return box;
}

// A box read as a 32-bit count; `def` when it holds no number.
int32_t Long(const QLineEdit* box, int32_t def) { return StrToLong(box->text(), def); }

}  // namespace

frmSetup::frmSetup(FocuserUiContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), ctx_(ctx) {
    setObjectName(QStringLiteral("frmSetup"));
    korvex::ui::ApplyWindowLook(*this);
    Build();
    Connect();
    // Escape runs Cancel (QDialog); only digits, backspace and "." reach the boxes.
    keys_ = new korvex::ui::KeyPreview(*this, &korvex::ui::DigitsAndPoint);
    korvex::ui::BindTexts(*this, ctx_.language, ctx_.texts, [this] { ApplyTexts(); });
    // Fill writes the same line again each time it runs.
    lblDriverInfo_->setText(QStringLiteral("Korvex Focuser Version ") + ctx_.process.VersionText);
    // Always on top regardless of the AlwaysOnTop setting, which the hand box follows.
    korvex::ui::SetAlwaysOnTop(*this, true);
}

void frmSetup::Build() {
    chkAlwaysTop_ = Named<QCheckBox>(this, "chkAlwaysTop");

    frame2_ = Named<QGroupBox>(this, "Frame2");
    auto* temp = new QGridLayout(frame2_);
    intProbeCB_ = Named<QCheckBox>(frame2_, "IntProbeCB");
    intTempTL_ = Named<QLabel>(frame2_, "IntTempTL");
    extProbeCB_ = Named<QCheckBox>(frame2_, "ExtProbeCB");
    extTempTL_ = Named<QLabel>(frame2_, "ExtTempTL");
    chkTPAbsolute_ = Named<QCheckBox>(frame2_, "chkTPAbsolute");
    lblCheckEvery_ = Named<QLabel>(frame2_, "lblCheckEvery");
    txtCheckEvery_ = Box(frame2_, "txtCheckEvery");
    lblMinDelta_ = Named<QLabel>(frame2_, "lblMinDelta");
    txtMinDelta_ = Box(frame2_, "txtMinDelta");
    lblSteps_ = Named<QLabel>(frame2_, "lblSteps");
    temp->addWidget(intProbeCB_, 0, 0);
    temp->addWidget(intTempTL_, 0, 1);
    temp->addWidget(extProbeCB_, 1, 0);
    temp->addWidget(extTempTL_, 1, 1);
    temp->addWidget(chkTPAbsolute_, 2, 0, 1, 3);
    temp->addWidget(lblCheckEvery_, 3, 0);
    temp->addWidget(txtCheckEvery_, 3, 1);
    temp->addWidget(lblMinDelta_, 4, 0);
    temp->addWidget(txtMinDelta_, 4, 1);
    temp->addWidget(lblSteps_, 4, 2);

    frame1_ = Named<QGroupBox>(this, "Frame1");
    auto* motion = new QGridLayout(frame1_);
    lblMinPos_ = Named<QLabel>(frame1_, "lblMinPos");
    minStepTF_ = Box(frame1_, "MinStepTF");
    lblMaxPos_ = Named<QLabel>(frame1_, "lblMaxPos");
    maxStepTF_ = Box(frame1_, "MaxStepTF");
    lblStepSize_ = Named<QLabel>(frame1_, "lblStepSize");
    stepSizeTF_ = Box(frame1_, "StepSizeTF");
    frame3_ = Named<QGroupBox>(frame1_, "Frame3");
    auto* limits = new QHBoxLayout(frame3_);
    cmdNowOuterMost_ = Button(frame3_, "cmdNowOuterMost");
    cmdNowInnerMost_ = Button(frame3_, "cmdNowInnerMost");
    limits->addWidget(cmdNowOuterMost_);
    limits->addWidget(cmdNowInnerMost_);
    cmdResetPos_ = Button(frame1_, "cmdResetPos");
    cmdSetNewPos_ = Button(frame1_, "cmdSetNewPos");
    newPosTF_ = Box(frame1_, "NewPosTF");
    chkRevButton_ = Named<QCheckBox>(frame1_, "chkRevButton");
    motion->addWidget(lblMinPos_, 0, 0);
    motion->addWidget(minStepTF_, 0, 1);
    motion->addWidget(lblMaxPos_, 0, 2);
    motion->addWidget(maxStepTF_, 0, 3);
    motion->addWidget(lblStepSize_, 1, 0, 1, 3);
    motion->addWidget(stepSizeTF_, 1, 3);
    motion->addWidget(frame3_, 2, 0, 1, 4);
    motion->addWidget(cmdResetPos_, 3, 0, 1, 2);
    motion->addWidget(cmdSetNewPos_, 4, 0, 1, 2);
    motion->addWidget(newPosTF_, 4, 2);
    motion->addWidget(chkRevButton_, 5, 0, 1, 4);

    frame4_ = Named<QGroupBox>(this, "Frame4");
    auto* advanced = new QGridLayout(frame4_);
    cmdEnableModifs_ = Button(frame4_, "cmdEnableModifs");
    lblMotorType_ = Named<QLabel>(frame4_, "lblMotorType");
    cmbMotorModel_ = Named<QComboBox>(frame4_, "cmbMotorModel");
    // The item order is the index stored as state.model: 0 Unipolar, 1 Bipolar, 2 DC, 3 Step&Dir.
    // Fill and Fields map between the two through currentIndex.
    cmbMotorModel_->addItems({QStringLiteral("Unipolar"), QStringLiteral("Bipolar"),
                              QStringLiteral("DC"), QStringLiteral("Step&Dir")});
    lblPower_ = Named<QLabel>(frame4_, "lblPower");
    lblWhileMoving_ = Named<QLabel>(frame4_, "lblWhileMoving");
    txtMaxDuty_ = Box(frame4_, "txtMaxDuty");
    lblWhileStopped_ = Named<QLabel>(frame4_, "lblWhileStopped");
    txtStoppedDuty_ = Box(frame4_, "txtStoppedDuty");
    chkHalfstep_ = Named<QCheckBox>(frame4_, "chkHalfstep");
    txtMoveRate_ = Box(frame4_, "txtMoveRate");
    lblMoveRate_ = Named<QLabel>(frame4_, "lblMoveRate");
    lblBacklash_ = Named<QLabel>(frame4_, "lblBacklash");
    txtBacklash_ = Box(frame4_, "txtBacklash");
    lblBacklashSteps_ = Named<QLabel>(frame4_, "lblBacklashSteps");
    frameStepMode_ = Named<QGroupBox>(frame4_, "frameStepMode");
    auto* modes = new QGridLayout(frameStepMode_);
    // QRadioButtons that share a parent are exclusive by default, so the four modes form one
    // choice. Index i sits at row i/2, column i%2 and keeps i in its objectName, so optStepMode(3)
    // sits at row 1, column 1. Fill, Fields and ApplyTexts all index optStepMode_ the same way.
    for (int i = 0; i < 4; ++i) {
        optStepMode_[i] = new QRadioButton(frameStepMode_);
        optStepMode_[i]->setObjectName(QStringLiteral("optStepMode(%1)").arg(i));
        modes->addWidget(optStepMode_[i], i / 2, i % 2);
    }
    advanced->addWidget(cmdEnableModifs_, 0, 0, 1, 4);
    advanced->addWidget(lblMotorType_, 1, 0);
    advanced->addWidget(cmbMotorModel_, 1, 1, 1, 2);
    advanced->addWidget(chkHalfstep_, 1, 3);
    advanced->addWidget(lblPower_, 2, 0);
    advanced->addWidget(lblWhileMoving_, 2, 1);
    advanced->addWidget(txtMaxDuty_, 2, 2);
    advanced->addWidget(lblWhileStopped_, 3, 1);
    advanced->addWidget(txtStoppedDuty_, 3, 2);
    advanced->addWidget(txtMoveRate_, 4, 0);
    advanced->addWidget(lblMoveRate_, 4, 1, 1, 3);
    advanced->addWidget(lblBacklash_, 5, 0);
    advanced->addWidget(txtBacklash_, 5, 1);
    advanced->addWidget(lblBacklashSteps_, 5, 2);
    advanced->addWidget(frameStepMode_, 6, 0, 1, 4);

    cmdOK_ = Button(this, "cmdOK");
    cmdCancel_ = Button(this, "cmdCancel");
    lblDriverInfo_ = Named<QLabel>(this, "lblDriverInfo");
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblDriverInfo_, 1);
    bottom->addWidget(cmdOK_);
    bottom->addWidget(cmdCancel_);

    auto* left = new QVBoxLayout;
    left->addWidget(chkAlwaysTop_);
    left->addWidget(frame2_);
    left->addWidget(frame1_);
    left->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(frame4_, 0, Qt::AlignTop);
    auto* all = new QVBoxLayout(this);
    all->addLayout(columns);
    all->addLayout(bottom);
    // The dialog takes its layout's size and cannot be resized.
    all->setSizeConstraint(QLayout::SetFixedSize);
}

void frmSetup::Connect() {
    // OK and Cancel record result_ before closing, and ShowSetup's apply step reads it.
    connect(cmdOK_, &QPushButton::clicked, this, [this] {
        result_ = true;
        accept();
    });
    connect(cmdCancel_, &QPushButton::clicked, this, [this] {
        result_ = false;
        reject();
    });
    // Escape reaches reject() without going through the Cancel button, so result_ is cleared here
    // as well.
    connect(this, &QDialog::rejected, this, [this] { result_ = false; });
    // Ticking one sensor unticks the other; unticking leaves both off (the internal one).
    connect(intProbeCB_, &QCheckBox::clicked, this, [this](bool on) {
        if (on) extProbeCB_->setChecked(false);
    });
    connect(extProbeCB_, &QCheckBox::clicked, this, [this](bool on) {
        if (on) intProbeCB_->setChecked(false);
    });
    // Field checks when a box is left; leaving is never refused.
    connect(stepSizeTF_, &QLineEdit::editingFinished, this, [this] {
        // The text is replaced by 2.00 when it reads as negative or starts with '-', so "-0" is
        // caught even if it is not read as below zero. Any other text stays as typed.
        if (StrToDouble(stepSizeTF_->text(), 2.0) < 0 || stepSizeTF_->text().startsWith('-'))
            stepSizeTF_->setText(QStringLiteral("2.00"));
    });
    connect(txtMaxDuty_, &QLineEdit::editingFinished, this, [this] {
        // A value outside 0..100 is reset to 100, so "150" becomes "100". Text that is not a
        // number reads as 100 and stays as typed, and Fields later reads it as 100 too.
        const int32_t v = Long(txtMaxDuty_, 100);
        if (v < 0 || v > 100) txtMaxDuty_->setText(QStringLiteral("100"));
    });
    connect(txtStoppedDuty_, &QLineEdit::editingFinished, this, [this] {
        // The same rule with 0 as both the reset and the fallback: "120" becomes "0".
        const int32_t v = Long(txtStoppedDuty_, 0);
        if (v < 0 || v > 100) txtStoppedDuty_->setText(QStringLiteral("0"));
    });
    connect(txtMoveRate_, &QLineEdit::editingFinished, this, [this] {
        // Only a negative rate is corrected, to 0; there is no upper bound.
        if (Long(txtMoveRate_, 10) < 0) txtMoveRate_->setText(QStringLiteral("0"));
    });
    connect(cmdEnableModifs_, &QPushButton::clicked, this, &frmSetup::EnableModifications);
    connect(cmdNowInnerMost_, &QPushButton::clicked, this, [this] { SetMark(true); });
    connect(cmdNowOuterMost_, &QPushButton::clicked, this, [this] { SetMark(false); });
    connect(cmdResetPos_, &QPushButton::clicked, this, &frmSetup::ResetPosition);
    connect(cmdSetNewPos_, &QPushButton::clicked, this, &frmSetup::SetNewPosition);
}

void frmSetup::ApplyTexts() {
    const MlStringModule& t = ctx_.texts;
    // T pairs each string id with its English fallback, converted from UTF-8, so each line below
    // names only those two.
    auto T = [&t](int id, const char* english) {
        return t.GetText(id, QString::fromUtf8(english));
    };
    setWindowTitle(T(txt::Configuration, "Configuration"));
    chkAlwaysTop_->setText(T(txt::AlwaysTop, "Main window always shown"));
    chkAlwaysTop_->setToolTip(T(txt::AlwaysTopTip, "Click to have the windows always visible"));
    frame2_->setTitle(T(txt::TempFrame, "Temperature control parameters"));
    // Both sensor captions end in an open bracket because Fill puts the reading and " °C )" in the
    // label beside each box.
    intProbeCB_->setText(T(txt::UseInternal, "Use INTERNAL sensor  ("));
    extProbeCB_->setText(T(txt::UseExternal, "Use EXTERNAL sensor ("));
    intProbeCB_->setToolTip(T(txt::InternalTip, "Check to use the internal temp. sensor"));
    extProbeCB_->setToolTip(T(txt::ExternalTip, "Check to use the external temp. sensor"));
    chkTPAbsolute_->setText(T(txt::Absolute, "Temp comp profiles are absolute"));
    chkTPAbsolute_->setToolTip(
        T(txt::AbsoluteTip,
          "When temp. comp. is active, it will go straigh through the line defined with the "
          "profile's points; if not absolute, it will assume currently focused and then go through "
          "a parallel line (check users' manual in case of doubt)."));
    lblCheckEvery_->setText(T(txt::CheckEvery, "Min secs between checks"));
    txtCheckEvery_->setToolTip(
        T(txt::CheckEveryTip,
          "Once adjusted, it won't check again until this number of seconds has elapsed"));
    lblMinDelta_->setText(T(txt::MinDelta, "Ignore delta < "));
    lblSteps_->setText(T(txt::Steps, "steps"));
    txtMinDelta_->setToolTip(T(txt::MinDeltaTip,
                               "Temp. variation should be greater than this number to have any "
                               "effect on focuser position"));
    frame1_->setTitle(T(txt::MotionFrame, "Motion related parameters"));
    lblMinPos_->setText(T(txt::MinPos, "Min. pos:"));
    lblMaxPos_->setText(T(txt::MaxPos, "Max. pos:"));
    lblStepSize_->setText(T(txt::StepSize, "Dist/step (microns):"));
    frame3_->setTitle(T(txt::SetLimits, "Set limits"));
    cmdNowOuterMost_->setText(T(txt::SetOutermost, "Set outermost"));
    cmdNowOuterMost_->setToolTip(
        T(txt::OutermostTip, "Set when focuser is (almost) fully racked out"));
    cmdNowInnerMost_->setText(T(txt::SetInnermost, "Set innermost"));
    cmdNowInnerMost_->setToolTip(
        T(txt::InnermostTip, "Set when focuser is (almost) fully racked in"));
    cmdResetPos_->setText(T(txt::ResetPos, "Reset position"));
    cmdResetPos_->setToolTip(T(txt::ResetPosTip, "Will set the focuser at 1/2 Max. position"));
    cmdSetNewPos_->setText(T(txt::SetNewPos, "Set new pos to:"));
    cmdSetNewPos_->setToolTip(T(
        txt::SetNewPosTip, "Will set the focuser at the specified position. No motion involved!"));
    chkRevButton_->setText(T(txt::RevButtons, "Reverse buttons' motion"));
    frame4_->setTitle(T(txt::AdvancedFrame, "Advanced parameters - do not change unless sure!"));
    frame4_->setToolTip(
        T(txt::AdvancedTip, "Please don't touch these unless you are sure of what you are doing"));
    cmdEnableModifs_->setText(T(txt::EnableModifs, "Enable modifications to these parameters"));
    lblMotorType_->setText(T(txt::MotorType, "Motor type:"));
    cmbMotorModel_->setToolTip(T(txt::MotorTypeTip, "choose the kind of motor you have"));
    lblPower_->setText(T(txt::Power, "% Power"));
    lblWhileMoving_->setText(T(txt::WhileMoving, "... while moving"));
    lblWhileStopped_->setText(T(txt::WhileStopped, "... while stopped"));
    txtMaxDuty_->setToolTip(
        T(txt::MaxDutyTip, "How much power of the supply will go to the motor while moving"));
    txtStoppedDuty_->setToolTip(T(txt::StoppedDutyTip,
                                  "... power for the stopped motor. 0 for most cases. CARE if high "
                                  "value motor can get really hot!"));
    chkHalfstep_->setText(T(txt::Halfstep, "HalfStep mode"));
    chkHalfstep_->setToolTip(T(txt::HalfstepTip,
                               "Takes two pulses to move one step. Smoother. If limits are set "
                               "you'll have to configure them again."));
    lblMoveRate_->setText(T(txt::MoveRate, "microseconds between steps"));
    txtMoveRate_->setToolTip(
        T(txt::MoveRateTip, "time (us) between steps. 10000 is a good value to start."));
    // The Backlash caption has no string id and stays English in every language.
    lblBacklash_->setText(QStringLiteral("Backlash"));
    lblBacklashSteps_->setText(T(txt::BacklashSteps, "steps."));
    txtBacklash_->setToolTip(
        T(txt::BacklashTip,
          "for improved accuracy, measure and enter here the number of backlash steps"));
    // The ids and English texts are matched by index to optStepMode_, so their order must follow
    // the radio buttons; all four share one wiring tooltip.
    const int modeIds[4] = {txt::ModeVantaro, txt::ModeVantaroInv, txt::ModeMoonlite,
                            txt::ModeMoonliteInv};
    const char* modeTexts[4] = {"Motor mode Vantaro", "Vantaro - inverted",
                                "Motor mode RF/Moonlite", "RF/Moonlite - inverted"};
    for (int i = 0; i < 4; ++i) {
        optStepMode_[i]->setText(T(modeIds[i], modeTexts[i]));
        optStepMode_[i]->setToolTip(T(txt::WiringTip, "Wiring - see manual in case of doubt"));
    }
    cmdOK_->setText(T(txt::Ok, "&OK"));
    cmdCancel_->setText(T(txt::Cancel, "&Cancel"));
}

void frmSetup::LockAdvanced(bool locked) {
    // Locks the duty, rate, backlash, motor and half-step fields and the step-mode radios.
    // cmdEnableModifs_ stays usable, and the limit and position fields are never locked here.
    for (QWidget* w : {static_cast<QWidget*>(txtMaxDuty_), static_cast<QWidget*>(txtStoppedDuty_),
                       static_cast<QWidget*>(txtMoveRate_), static_cast<QWidget*>(txtBacklash_),
                       static_cast<QWidget*>(cmbMotorModel_), static_cast<QWidget*>(chkHalfstep_)})
        w->setEnabled(!locked);
    for (QRadioButton* option : optStepMode_) option->setEnabled(!locked);
}

void frmSetup::Fill() {
    const FocuserState& s = ctx_.state;
    lblDriverInfo_->setText(QStringLiteral("Korvex Focuser Version ") + ctx_.process.VersionText);
    // Every fill starts with the advanced group locked, whatever EnableModifications did before.
    LockAdvanced(true);
    maxStepTF_->setText(QString::number(s.maxStep));
    minStepTF_->setText(QString::number(s.minStep));
    stepSizeTF_->setText(QString::number(s.stepSize, 'f', 2));
    chkAlwaysTop_->setChecked(ctx_.process.AlwaysOnTop);
    // intTemp goes through DefaultText with no lower bound. An extTemp below -25.0, or NaN, shows
    // N.A., the same cut-off that TemperatureText uses.
    intTempTL_->setText(DefaultText(s.intTemp) + QStringLiteral(" °C )"));
    extTempTL_->setText((s.extTemp >= -25.0 ? DefaultText(s.extTemp) : QStringLiteral("N.A.")) +
                        QStringLiteral(" °C )"));
    // Exactly one sensor box is ticked when filling. setChecked does not emit clicked, so the
    // exclusivity handlers in Connect do not run here.
    extProbeCB_->setChecked(s.extProbeInUse);
    intProbeCB_->setChecked(!s.extProbeInUse);
    txtBacklash_->setText(QString::number(s.backlash));
    // A model outside 0..3 leaves the combo with no selection (-1), which Fields reads back as
    // model 0.
    cmbMotorModel_->setCurrentIndex(s.model >= 0 && s.model < 4 ? s.model : -1);
    chkHalfstep_->setChecked(s.halfstep != 0);
    // The duty boxes show DutyToPercent of the stored duties, and Fields hands the box values back
    // as maxDutyPercent and stoppedDutyPercent.
    txtMaxDuty_->setText(QString::number(DutyToPercent(s.maxDuty)));
    txtStoppedDuty_->setText(QString::number(DutyToPercent(s.stoppedDuty)));
    txtMoveRate_->setText(QString::number(s.moveRate));
    txtCheckEvery_->setText(QString::number(s.tcCheckEvery));
    txtMinDelta_->setText(QString::number(s.tcMinDelta));
    chkTPAbsolute_->setChecked(s.tcAbsolute);
    // A stepMode outside 0..3 checks nothing, so the radio left from an earlier fill stays checked
    // (none on the first fill), and Fields reports that one, or 0 if none is checked.
    if (s.stepMode >= 0 && s.stepMode < 4) optStepMode_[s.stepMode]->setChecked(true);
    chkRevButton_->setChecked(s.revButtons);
}

SetupFields frmSetup::Fields() const {
    SetupFields f;
    // Each box has a fixed fallback for text that is not a number: an empty max box gives 50000,
    // min 0, backlash 1, move rate 10, min delta 1 and check interval 1800.
    f.maxStep = Long(maxStepTF_, 50000);
    f.minStep = Long(minStepTF_, 0);
    f.stepSize = StrToDouble(stepSizeTF_->text(), 2.0);
    f.alwaysOnTop = chkAlwaysTop_->isChecked();
    f.useExternalProbe = extProbeCB_->isChecked();
    // No selection (-1) is returned as model 0.
    f.model = cmbMotorModel_->currentIndex() < 0 ? 0 : cmbMotorModel_->currentIndex();
    f.halfstep = chkHalfstep_->isChecked() ? 1 : 0;
    f.maxDutyPercent = Long(txtMaxDuty_, 100);
    f.stoppedDutyPercent = Long(txtStoppedDuty_, 0);
    f.backlash = Long(txtBacklash_, 1);
    f.moveRate = Long(txtMoveRate_, 10);
    f.minDelta = Long(txtMinDelta_, 1);
    f.checkEvery = Long(txtCheckEvery_, 1800);
    f.tcAbsolute = chkTPAbsolute_->isChecked();
    // stepMode starts at 0, so with no radio checked the mode is 0. The radios are exclusive, so
    // at most one index is taken.
    f.stepMode = 0;
    for (int i = 0; i < 4; ++i) {
        if (optStepMode_[i]->isChecked()) f.stepMode = i;
    }
    f.revButtons = chkRevButton_->isChecked();
    return f;
}

// True only when the OK/Cancel box returns MsgResult::OK; any other result counts as a refusal.
bool frmSetup::Ask(const QString& text, const QString& title) {
    MessageRequest request{text, title, MsgIcon::None, MsgButtons::OKCancel};
    return ctx_.boxes.Show(request) == MsgResult::OK;
}

void frmSetup::Tell(const QString& text, const QString& title, bool warning) {
    ctx_.boxes.Show({text, title, warning ? MsgIcon::Warning : MsgIcon::None, MsgButtons::OK});
}

void frmSetup::EnableModifications() {
    const MlStringModule& t = ctx_.texts;
    // The four warning lines are joined with newlines into one question.
    const QString text =
        t.GetText(txt::Modifs1,
                  QStringLiteral("This will enable you to FREELY change these parameters.")) +
        '\n' +
        t.GetText(txt::Modifs2,
                  QStringLiteral("Please check the tool tips passing the mouse over all fields.")) +
        '\n' +
        t.GetText(txt::Modifs3,
                  QStringLiteral("There is REAL RISK of damaging the motor if not properly set!")) +
        '\n' + t.GetText(txt::Modifs4, QStringLiteral("Are you sure you want to proceed?"));
    // Only OK unlocks the advanced group, and it stays unlocked until the next Fill.
    if (Ask(text, t.GetText(txt::ModifsTitle, QStringLiteral("Please read carefully"))))
        LockAdvanced(false);
}

void frmSetup::SetMark(bool inner) {
    const MlStringModule& t = ctx_.texts;
    FocuserState& s = ctx_.state;
    const QString question =
        inner
            ? t.GetText(
                  txt::InnerMark,
                  QStringLiteral("This will set the current position as the INNER focuser limit"))
            : t.GetText(
                  txt::OuterMark,
                  QStringLiteral("This will set the current position as the OUTER focuser limit"));
    if (!Ask(question,
             t.GetText(txt::MarkTitle, QStringLiteral("Are you sure you want to set this mark?"))))
        return;
    (inner ? s.innerMark : s.outerMark) = s.position;
    // The mark has already been written to the state above. A negative other mark counts as not
    // set: then only a note is shown, and minStep and maxStep stay as they were. Example: with
    // outerMark -1, setting inner at 1200 stores innerMark 1200 and leaves the limits alone.
    const int32_t other = inner ? s.outerMark : s.innerMark;
    if (other < 0) {
        Tell(inner
                 ? t.GetText(txt::WaitOuter,
                             QStringLiteral(
                                 "This limit won't be updated until the 'Outer' one has been set"))
                 : t.GetText(txt::WaitInner,
                             QStringLiteral(
                                 "This limit won't be updated until the 'Inner' one has been set")),
             t.GetText(txt::PleaseNote, QStringLiteral("Please note")));
        return;
    }
    // The confirmation box is shown before the limits are written; the state and both boxes change
    // after it closes.
    Tell(t.GetText(txt::Calibrated1,
                   QStringLiteral("Both limits set - motion will be limited from now on")) +
             '\n' +
             t.GetText(txt::Calibrated2,
                       QStringLiteral(
                           "You can change this later using the Min and Max pos fields above")),
         t.GetText(txt::CalibratedTitle, QStringLiteral("Calibration done")));
    // The marks may be set in either order and either direction: inner 12000 and outer 3000 give
    // minStep 3000 and maxStep 12000. The boxes are rewritten too, so on OK Fields returns these
    // limits rather than the old box text.
    s.minStep = std::min(s.innerMark, s.outerMark);
    s.maxStep = std::max(s.innerMark, s.outerMark);
    minStepTF_->setText(QString::number(s.minStep));
    maxStepTF_->setText(QString::number(s.maxStep));
}

void frmSetup::ResetPosition() {
    const MlStringModule& t = ctx_.texts;
    if (!Ask(t.GetText(txt::ResetPos1, QStringLiteral("This will set the current position as")) +
                 '\n' +
                 t.GetText(txt::ResetPos2,
                           QStringLiteral("in the middle of the whole range of the motor.")),
             t.GetText(txt::AreYouSure, QStringLiteral("Are you sure?"))))
        return;
    // Reads the limits from the boxes, not the state, so unsaved edits count and an empty max box
    // gives 50000. The sum is worked in double so that max - min cannot overflow 32 bits. Example:
    // min 0 and max 50000 give 50000/2 + 0 = 25000; min 1000 and max 4001 give 1500.5 + 1000 =
    // 2500.5 before RoundToInt32.
    const double max = Long(maxStepTF_, 50000);
    const double min = Long(minStepTF_, 0);
    try {
        ctx_.owc.SetFocuserPosition(RoundToInt32((max - min) / 2 + min));
    } catch (const KorvexError&) {
        // Boxes hold digits only: a negative middle cannot be typed.
    }
}

void frmSetup::SetNewPosition() {
    const MlStringModule& t = ctx_.texts;
    const FocuserState& s = ctx_.state;
    // An empty box or one that is not a number is refused like a negative one.
    const int32_t v = Long(newPosTF_, -1);
    // The refused text is quoted in the error message, and the box is then cleared.
    if (v < 0) {
        Tell(t.GetText(txt::InvalidPosition, QStringLiteral("Invalid position ")) +
                 newPosTF_->text(),
             t.GetText(txt::Error, QStringLiteral("Error!")), true);
        newPosTF_->clear();
        return;
    }
    // Checked against the limits in the state, not the min/max boxes, so box edits not yet saved
    // with OK do not count. Unlike an invalid entry, the text stays in the box for correction.
    if (v > s.maxStep || v < s.minStep) {
        Tell(
            t.GetText(txt::OutOfLimits, QStringLiteral("This value is out of the current limits!")),
            t.GetText(txt::PleaseCheck, QStringLiteral("Please check!")), true);
        return;
    }
    // The question quotes QString::number(v), the value as read, rather than the box text.
    if (!Ask(t.GetText(txt::NewPos1, QStringLiteral("This will set the current position as ")) +
                 QString::number(v) + '.' + '\n' +
                 t.GetText(txt::NewPos2, QStringLiteral("No undo possible!")),
             t.GetText(txt::AreYouSure, QStringLiteral("Are you sure?"))))
        return;
    // Sent at once, without waiting for OK; the box is then rewritten with the value as read.
    ctx_.owc.SetFocuserPosition(v);
    newPosTF_->setText(QString::number(v));
}

// The close box hides the dialog without touching the result of the last closing.
void frmSetup::closeEvent(QCloseEvent* event) {
    // QDialog::closeEvent rejects a visible dialog, which fires rejected and clears result_
    // through the handler in Connect; the value saved here is put back afterwards.
    const bool kept = result_;
    QDialog::closeEvent(event);
    result_ = kept;
}

int frmSetup::KeyBeeps() const { return keys_->Beeps(); }

// RunSetupDialog gets the hand box, the loop, the AlwaysOnTop flag, Fill and an apply step. The
// apply step does nothing unless result() is true; otherwise it passes Fields() and the
// AlwaysOnTop flag to inicio.ApplySetup.
void ShowSetup(QWidget& handBox, frmSetup& dialog, FocuserUiContext& ctx) {
    korvex::ui::RunSetupDialog(
        handBox, dialog, ctx.loop, ctx.process.AlwaysOnTop, [&dialog] { dialog.Fill(); },
        [&dialog, &ctx] {
            if (!dialog.result()) return;
            ctx.inicio.ApplySetup(dialog.Fields(), ctx.process.AlwaysOnTop);
        });
}

}  // namespace korvex::focuser::ui
