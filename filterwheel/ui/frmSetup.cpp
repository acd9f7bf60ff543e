/*
 * Builds the configuration dialog and moves motor settings between its controls and ctx_.state.
 * Prepare fills the controls from the state with the motor controls locked, and
 * EnableModifications unlocks them after the user confirms. Apply writes the controls back, saves
 * the always-on-top choice and pushes the wheel configuration to ctx_.hw. Duties are shown as
 * percent and stored as parts of 1024, converted by PercentOf and DutyOf. Number boxes are
 * corrected on focus loss through eventFilter, and OK, Cancel, Escape and the close button all end
 * in Finish.
 */
#include "filterwheel/ui/frmSetup.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "filterwheel/texts/FilterWheelTexts.h"
#include "filterwheel/ui/FilterWheelUiContext.h"
#include "framework/core/NumberText.h"
#include "framework/core/VantaroUtils.h"
#include "framework/ui/KeyPreview.h"
#include "framework/ui/TopmostAndUrl.h"
#include "framework/ui/WindowLook.h"
#include "framework/ui/WindowTexts.h"

namespace korvex::filterwheel::ui {
namespace {

using korvex::ui::KeyPreview;

QString Indexed(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// The box's text as a whole number; the fallback (also put in the box) when it is not one.
int32_t BoxNumber(QLineEdit& box, int32_t fallback) {
    // Parsing as a double accepts decimals, which RoundToInt32 turns into a whole number. A value
    // outside the int32 range, such as "3e10", falls back just like text that is not a number.
    bool ok = false;
    const double v = box.text().trimmed().toDouble(&ok);
    if (!ok || v < -2147483648.0 || v > 2147483647.0) {
        box.setText(QString::number(fallback));
        return fallback;
    }
    return RoundToInt32(v);
}

// Duty is in parts of 1024: 512 gives 50 and 1024 gives 100, and DutyOf maps 25 back to 256. A
// duty of 1000 is 97.65625 percent before rounding, and no whole percent maps back to exactly
// 1000, so a round trip can change the stored duty.
int32_t PercentOf(int32_t duty) { return RoundToInt32(duty * 100.0 / 1024.0); }
int32_t DutyOf(int32_t percent) { return RoundToInt32(percent * 1024.0 / 100.0); }

}  // namespace

frmSetup::frmSetup(FilterWheelUiContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setObjectName(QStringLiteral("frmSetup"));
    korvex::ui::ApplyWindowLook(*this);
    auto* top = new QVBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);

    chkAlwaysTop_ = new QCheckBox(this);
    chkAlwaysTop_->setObjectName(QStringLiteral("chkAlwaysTop"));
    top->addWidget(chkAlwaysTop_);

    frame4_ = new QGroupBox(this);
    frame4_->setObjectName(QStringLiteral("Frame4"));
    auto* grid = new QGridLayout(frame4_);
    // Heads the advanced group; Prepare disables all of the group's other controls.
    cmdEnableModifs_ = new QPushButton(frame4_);
    cmdEnableModifs_->setObjectName(QStringLiteral("cmdEnableModifs"));
    cmdEnableModifs_->setAutoDefault(false);
    grid->addWidget(cmdEnableModifs_, 0, 0, 1, 3);

    // Only these five label slots are created: 9 is the motor type label, and 1 to 4 sit beside
    // the duty and rate boxes.
    for (int i : {1, 2, 3, 4, 9}) {
        maxStepL_[i] = new QLabel(frame4_);
        maxStepL_[i]->setObjectName(Indexed("MaxStepL", i));
    }
    cmbMotorModel_ = new QComboBox(frame4_);
    cmbMotorModel_->setObjectName(QStringLiteral("cmbMotorModel"));
    // The combo index is the stored model number, 0 to 3.
    cmbMotorModel_->addItems({QStringLiteral("Unipolar"), QStringLiteral("Bipolar"),
                              QStringLiteral("DC"), QStringLiteral("Step&Dir")});
    grid->addWidget(maxStepL_[9], 1, 0);
    grid->addWidget(cmbMotorModel_, 1, 1);

    auto makeBox = [this](const char* name) {
        auto* box = new QLineEdit(frame4_);
        box->setObjectName(QString::fromLatin1(name));
        box->setMaximumWidth(70);
        // Every number box reports to this dialog's eventFilter, which corrects its value when the
        // box loses focus.
        box->installEventFilter(this);
        return box;
    };
    txtMoveRate_ = makeBox("txtMoveRate");
    grid->addWidget(txtMoveRate_, 2, 1);
    grid->addWidget(maxStepL_[4], 2, 2);
    grid->addWidget(maxStepL_[2], 3, 1);  // "% Power" heading over the two duties
    txtStoppedDuty_ = makeBox("txtStoppedDuty");
    grid->addWidget(txtStoppedDuty_, 4, 1);
    grid->addWidget(maxStepL_[3], 4, 2);
    txtMaxDuty_ = makeBox("txtMaxDuty");
    grid->addWidget(txtMaxDuty_, 5, 1);
    grid->addWidget(maxStepL_[1], 5, 2);
    chkHalfstep_ = new QCheckBox(frame4_);
    chkHalfstep_->setObjectName(QStringLiteral("chkHalfstep"));
    grid->addWidget(chkHalfstep_, 6, 0, 1, 3);
    for (int i = 0; i < 4; ++i) {
        optStepMode_[i] = new QRadioButton(frame4_);
        optStepMode_[i]->setObjectName(Indexed("optStepMode", i));
        // Two options per row, on rows 7 and 8: even i spans columns 0 and 1, and odd i sits in
        // column 2.
        grid->addWidget(optStepMode_[i], 7 + i / 2, (i % 2) * 2, 1, i % 2 ? 1 : 2);
    }
    top->addWidget(frame4_);

    auto* bottom = new QHBoxLayout;
    lblDriverInfo_ = new QLabel(this);
    lblDriverInfo_->setObjectName(QStringLiteral("lblDriverInfo"));
    cmdOK_ = new QPushButton(this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel_ = new QPushButton(this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK_->setAutoDefault(false);
    cmdCancel_->setAutoDefault(false);
    bottom->addWidget(lblDriverInfo_);
    bottom->addStretch();
    bottom->addWidget(cmdOK_);
    bottom->addWidget(cmdCancel_);
    top->addLayout(bottom);

    connect(cmdOK_, &QPushButton::clicked, this, [this] { Finish(true); });
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { Finish(false); });
    connect(cmdEnableModifs_, &QPushButton::clicked, this, [this] { EnableModifications(); });

    // Escape cancels like the Cancel button; any other key the preview sees is judged by
    // DigitsAndPoint.
    keys_ = new KeyPreview(*this, [this](const QKeyEvent& key) {
        if (key.key() == Qt::Key_Escape) {
            Finish(false);
            return KeyPreview::Verdict::Consumed;
        }
        return korvex::ui::DigitsAndPoint(key);
    });

    korvex::ui::BindTexts(*this, ctx_.language, ctx_.texts, [this] { ApplyTexts(); });
    // The dialog itself is set always on top here, independent of chkAlwaysTop_.
    korvex::ui::SetAlwaysOnTop(*this, true);
    lblDriverInfo_->setText(QStringLiteral("Korvex controller Version ") +
                            ctx_.process.VersionText);
}

void frmSetup::ApplyTexts() {
    const MlStringModule& t = ctx_.texts;
    setWindowTitle(t.GetText(txt::Configuration, QStringLiteral("Configuration")));
    frame4_->setTitle(t.GetText(txt::Advanced, {}));
    frame4_->setToolTip(t.GetText(txt::AdvancedTip, {}));
    optStepMode_[0]->setText(t.GetText(txt::StepVantaro, {}));
    optStepMode_[1]->setText(t.GetText(txt::StepVantaroInverted, {}));
    optStepMode_[2]->setText(t.GetText(txt::StepRf, {}));
    optStepMode_[3]->setText(t.GetText(txt::StepRfInverted, {}));
    txtMoveRate_->setToolTip(t.GetText(txt::MoveRateTip, {}));
    txtStoppedDuty_->setToolTip(t.GetText(txt::StoppedDutyTip, {}));
    txtMaxDuty_->setToolTip(t.GetText(txt::MaxDutyTip, {}));
    chkHalfstep_->setText(t.GetText(txt::Halfstep, {}));
    chkHalfstep_->setToolTip(t.GetText(txt::HalfstepTip, {}));
    maxStepL_[1]->setText(t.GetText(txt::WhileMoving, {}));
    maxStepL_[2]->setText(t.GetText(txt::PercentPower, {}));
    maxStepL_[3]->setText(t.GetText(txt::WhileStopped, {}));
    maxStepL_[4]->setText(t.GetText(txt::MsBetweenSteps, {}));
    maxStepL_[9]->setText(t.GetText(txt::MotorType, {}));
    cmdEnableModifs_->setText(t.GetText(txt::EnableModifs, {}));
    chkAlwaysTop_->setText(t.GetText(txt::AlwaysTop, {}));
    chkAlwaysTop_->setToolTip(t.GetText(txt::AlwaysTopTip, {}));
    cmdOK_->setText(t.GetText(txt::Ok, QStringLiteral("&OK")));
    cmdCancel_->setText(t.GetText(txt::Cancel, QStringLiteral("&Cancel")));
}

// Fallbacks when a box is not a number: 100 for the running duty, 0 for the stopped duty and 10
// for the move rate, each also written back into its box.
int32_t frmSetup::MaxDuty() { return BoxNumber(*txtMaxDuty_, 100); }
int32_t frmSetup::StoppedDuty() { return BoxNumber(*txtStoppedDuty_, 0); }
int32_t frmSetup::MoveRate() { return BoxNumber(*txtMoveRate_, 10); }
void frmSetup::SetMaxDuty(int32_t percent) { txtMaxDuty_->setText(QString::number(percent)); }
void frmSetup::SetStoppedDuty(int32_t percent) {
    txtStoppedDuty_->setText(QString::number(percent));
}
void frmSetup::SetMoveRate(int32_t ms) { txtMoveRate_->setText(QString::number(ms)); }
int frmSetup::motorModel() const { return cmbMotorModel_->currentIndex(); }
void frmSetup::SetMotorModel(int model) {
    // A model outside 0 to 3 clears the selection to index -1, which Apply later stores as 0.
    cmbMotorModel_->setCurrentIndex(model >= 0 && model < 4 ? model : -1);
}
int frmSetup::halfstep() const { return chkHalfstep_->isChecked() ? 1 : 0; }
void frmSetup::SetHalfstep(int value) { chkHalfstep_->setChecked(value != 0); }

// Covers the motor boxes, the combo, the half-step box and all step-mode options, but not
// chkAlwaysTop_ or the unlock button.
void frmSetup::SetMotorEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{txtMaxDuty_, txtStoppedDuty_, txtMoveRate_,
                                                      cmbMotorModel_, chkHalfstep_}) {
        w->setEnabled(enabled);
    }
    for (QRadioButton* option : optStepMode_) option->setEnabled(enabled);
}

// Every Prepare locks the motor controls again. Duties are converted from parts of 1024 to
// percent, and a step mode outside 0 to 3 leaves the options as they were.
void frmSetup::Prepare() {
    SetMotorEnabled(false);
    const FilterWheelState& s = ctx_.state;
    chkAlwaysTop_->setChecked(ctx_.process.AlwaysOnTop);
    SetMotorModel(s.model);
    SetHalfstep(s.halfstep);
    SetMaxDuty(PercentOf(s.maxDuty));
    SetStoppedDuty(PercentOf(s.stoppedDuty));
    SetMoveRate(s.moveRate);
    if (s.stepMode >= 0 && s.stepMode < 4) optStepMode_[s.stepMode]->setChecked(true);
}

void frmSetup::Apply() {
    FilterWheelState& s = ctx_.state;
    ctx_.process.AlwaysOnTop = chkAlwaysTop_->isChecked();
    // Saved as "1" or "0" under the AlwaysOnTop key, with an empty section argument.
    ctx_.settings.Save({}, QStringLiteral("AlwaysOnTop"),
                       ctx_.process.AlwaysOnTop ? QStringLiteral("1") : QStringLiteral("0"));
    // Values are read back through the same getters, so an unparsable box is replaced by its
    // fallback here too. Duties go back from percent to parts of 1024.
    s.model = motorModel() < 0 ? 0 : motorModel();
    s.halfstep = halfstep();
    s.moveRate = MoveRate();
    s.maxDuty = DutyOf(MaxDuty());
    s.stoppedDuty = DutyOf(StoppedDuty());
    // Step mode is 0 unless an option is checked, in which case it takes the checked option's
    // index.
    s.stepMode = 0;
    for (int i = 0; i < 4; ++i) {
        if (optStepMode_[i]->isChecked()) s.stepMode = i;
    }
    // The configuration is pushed with the current operating mode, after every field of the state
    // has been updated.
    ctx_.hw.PushWheelConfiguration(s.operatingMode);
}

void frmSetup::EnableModifications() {
    const MlStringModule& t = ctx_.texts;
    MessageRequest request;
    request.text = t.GetText(txt::EnableLine1, {}) + QLatin1Char('\n') +
                   t.GetText(txt::EnableLine2, {}) + QLatin1Char('\n') +
                   t.GetText(txt::EnableLine3, {}) + QLatin1Char('\n') +
                   t.GetText(txt::EnableLine4, {});
    request.title = t.GetText(txt::EnableTitle, {});
    request.buttons = MsgButtons::OKCancel;
    // Only an OK answer to the four-line warning unlocks the motor controls; Cancel leaves them
    // disabled.
    if (ctx_.boxes.Show(request) == MsgResult::OK) SetMotorEnabled(true);
}

void frmSetup::Finish(bool ok) {
    // result_ is set before accept or reject, so it already holds the outcome when exec returns.
    result_ = ok;
    if (ok) {
        accept();
    } else {
        reject();
    }
}

int frmSetup::KeyBeeps() const { return keys_->Beeps(); }

void frmSetup::closeEvent(QCloseEvent* event) {
    // During shutdown the close goes through. Otherwise it becomes Finish(false), which rejects
    // the dialog just as Cancel does.
    if (ctx_.process.ClosingDown) {
        event->accept();
        return;
    }
    event->ignore();
    Finish(false);
}

bool frmSetup::eventFilter(QObject* watched, QEvent* event) {
    // Range checks on focus loss: a duty outside 0 to 100 becomes 100 for the running box or 0 for
    // the stopped box, so 150 typed as the running duty becomes 100. A negative move rate becomes
    // 0. The event still goes on to QDialog::eventFilter.
    if (event->type() == QEvent::FocusOut) {
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (box == txtMaxDuty_) {
            const int32_t v = MaxDuty();
            if (v > 100 || v < 0) SetMaxDuty(100);
        } else if (box == txtStoppedDuty_) {
            const int32_t v = StoppedDuty();
            if (v > 100 || v < 0) SetStoppedDuty(0);
        } else if (box == txtMoveRate_) {
            if (MoveRate() < 0) SetMoveRate(0);
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace korvex::filterwheel::ui
