/*
 * Builds the configuration dialog at fixed twips places and moves settings between its controls
 * and the rotator state. ShowSetup prepares it with SetEnablement and then Fill, using fields made
 * from the state, and after OK it reads Fields, which also normalises the four advanced number
 * boxes. Ok and Cancel record the result and hide the dialog. closeEvent turns the close box into
 * Cancel unless the process is closing down, so one dialog object serves every run. A key filter
 * lets digits and the point through and turns Escape into Cancel, and the advanced boxes are also
 * rewritten when they lose focus.
 */
#include "rotator/ui/frmSetup.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "framework/core/VantaroUtils.h"
#include "framework/ui/KeyPreview.h"
#include "framework/ui/TopmostAndUrl.h"
#include "framework/ui/Twips.h"
#include "framework/ui/WindowLook.h"
#include "framework/ui/WindowTexts.h"
#include "rotator/texts/RotatorTexts.h"
#include "rotator/ui/ZonePicture.h"

namespace korvex::rotator::ui {
namespace {

using korvex::ui::ApplyWindowLook;
using korvex::ui::KeyPreview;
using korvex::ui::PlaceTwips;

const QString kDegreeSign = QStringLiteral("\u00BA");

// Creates a named child of the parent at a twips place. The parent owns it through Qt's object
// tree.
template <class W>
W* Make(QWidget* parent, const QString& name, int left, int top, int width, int height) {
    auto* widget = new W(parent);
    widget->setObjectName(name);
    PlaceTwips(*widget, left, top, width, height);
    return widget;
}

// Builds control-array names such as "optStepMode(2)" from a base name and an index.
QString Indexed(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// autoDefault is off so that focusing a button in this QDialog does not make it the button that
// Enter presses.
QPushButton* MakeButton(QWidget* parent, const QString& name, int left, int top, int width,
                        int height = 375) {
    auto* button = Make<QPushButton>(parent, name, left, top, width, height);
    button->setAutoDefault(false);
    return button;
}

// Every text box is 285 twips high, so callers give only the width.
QLineEdit* MakeBox(QWidget* parent, const char* name, int left, int top, int width) {
    return Make<QLineEdit>(parent, QString::fromLatin1(name), left, top, width, 285);
}

// Every label is 225 twips high.
QLabel* MakeLabel(QWidget* parent, const QString& name, int left, int top, int width) {
    return Make<QLabel>(parent, name, left, top, width, 225);
}

}  // namespace

// Title, system menu and close button only: CustomizeWindowHint leaves out minimize and maximize.
frmSetup::frmSetup(RotatorUiContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setObjectName(QStringLiteral("frmSetup"));
    ApplyWindowLook(*this);
    setFixedSize(korvex::ui::TwipsSize(kWidthTwips, kHeightTwips));
    BuildControls();
    ConnectControls();

    // Escape is consumed here so that it takes the same path as the Cancel button, not QDialog's
    // own reject. Every other key goes through the digits-and-point rule.
    keys_ = new KeyPreview(*this, [this](const QKeyEvent& key) {
        if (key.key() == Qt::Key_Escape) {
            Cancel();
            return KeyPreview::Verdict::Consumed;
        }
        return korvex::ui::DigitsAndPoint(key);
    });
    // These four boxes take this dialog as their event filter, and eventFilter rewrites their text
    // when they lose focus.
    for (QLineEdit* box : {txtMaxDuty_, txtStoppedDuty_, txtMoveRateMin_, txtMoveRateMax_}) {
        box->installEventFilter(this);
    }

    korvex::ui::BindTexts(*this, ctx_.language, ctx_.texts, [this] { ApplyTexts(); });
    // The dialog is always topmost, whatever the AlwaysOnTop setting that the hand box follows.
    korvex::ui::SetAlwaysOnTop(*this, true);
    // The driver's description and version are not translated, so they are set once here and not
    // in ApplyTexts.
    lblDriverInfo_->setText(QString::fromUtf8(ctx_.owc.Build().registrationDescription) +
                            QStringLiteral(" Version ") + ctx_.process.VersionText);
}

void frmSetup::BuildControls() {
    chkAlwaysTop_ = Make<QCheckBox>(this, QStringLiteral("chkAlwaysTop"), 240, 240, 4800, 255);

    // Motion related parameters.
    frame1_ = Make<QGroupBox>(this, QStringLiteral("Frame1"), 120, 600, 4935, 2835);
    lblStepDegree_ = MakeLabel(frame1_, QStringLiteral("lblStepDegree"), 120, 600, 1290);
    // The box sits 120 twips higher than its caption, as in every row below.
    txtStepsDegree_ = MakeBox(frame1_, "txt_stepsDegree", 1440, 480, 900);

    // A group box draws its title above its frame: its first row starts below both (330 twips).
    frame2_ = Make<QGroupBox>(frame1_, QStringLiteral("Frame2"), 2520, 330, 2295, 1170);
    lblNoCrossFrom0_ = MakeLabel(frame2_, Indexed("lblNoCrossFrom", 0), 120, 450, 480);
    txtFZMin_ = MakeBox(frame2_, "txt_FZMin", 600, 330, 540);
    lblNoCrossTo3_ = MakeLabel(frame2_, Indexed("lblNoCrossTo", 3), 1200, 450, 360);
    txtFZMax_ = MakeBox(frame2_, "txt_FZMax", 1560, 330, 540);
    lblNoCross1_ = MakeLabel(frame2_, Indexed("lblNoCross", 1), 2130, 330, 105);
    // Check redraws the picture from the typed boxes only. Nothing is stored until OK.
    cmdCheckFZ_ = MakeButton(frame2_, QStringLiteral("cmdCheckFZ"), 600, 720, 1200);

    label5_ = MakeLabel(frame1_, QStringLiteral("Label5"), 120, 1080, 825);
    txtBacklash_ = MakeBox(frame1_, "txt_backlash", 960, 960, 780);
    label6_ = MakeLabel(frame1_, QStringLiteral("Label6"), 1800, 1080, 690);

    // The two backlash modes are sibling radio buttons in frame1_, and Qt's auto-exclusivity makes
    // them one group. The two apply-on options form a separate group because they live in frame3_.
    backlashMode_[0] =
        Make<QRadioButton>(frame1_, Indexed("backlashMode", 0), 240, 1560, 1425, 270);
    backlashMode_[1] =
        Make<QRadioButton>(frame1_, Indexed("backlashMode", 1), 240, 1920, 1425, 270);
    frame3_ = Make<QGroupBox>(frame1_, QStringLiteral("Frame3"), 1680, 1560, 3135, 660);
    applyBacklashOn_[0] =
        Make<QRadioButton>(frame3_, Indexed("applyBacklashOn", 0), 120, 330, 1440, 270);
    applyBacklashOn_[1] =
        Make<QRadioButton>(frame3_, Indexed("applyBacklashOn", 1), 1680, 330, 1380, 270);

    // Set-new-position row: a button, a degrees box and a degree label.
    cmdSetNewPos_ = MakeButton(frame1_, QStringLiteral("cmdSetNewPos"), 240, 2280, 1395);
    newPosTF_ = MakeBox(frame1_, "NewPosTF", 1680, 2280, 540);
    lblNoCross2_ = MakeLabel(frame1_, Indexed("lblNoCross", 2), 2280, 2280, 120);
    cmdSetHoriz_ = MakeButton(frame1_, QStringLiteral("cmdSetHoriz"), 3000, 2280, 1695);

    // Advanced parameters.
    frame4_ = Make<QGroupBox>(this, QStringLiteral("Frame4"), 120, 3480, 4935, 3255);
    // Lower and a little shorter than the other buttons: clear of the title and the motor row.
    cmdEnableModifs_ = MakeButton(frame4_, QStringLiteral("cmdEnableModifs"), 600, 330, 3735, 345);
    // The index in maxStepL_ is part of each label's name and does not follow the order of the
    // rows.
    maxStepL_[9] = MakeLabel(frame4_, Indexed("MaxStepL", 9), 120, 720, 945);
    cmbMotorModel_ =
        Make<QComboBox>(frame4_, QStringLiteral("cmbMotorModel"), 1080, 720, 1320, 315);
    // The item order is the index stored as motorModel (0 Unipolar, 1 Bipolar, 2 DC, 3 Step&Dir).
    // Fill and Fields use that index directly.
    cmbMotorModel_->addItems({QStringLiteral("Unipolar"), QStringLiteral("Bipolar"),
                              QStringLiteral("DC"), QStringLiteral("Step&Dir")});
    maxStepL_[2] = MakeLabel(frame4_, Indexed("MaxStepL", 2), 3840, 720, 1020);
    chkHalfstep_ = Make<QCheckBox>(frame4_, QStringLiteral("chkHalfstep"), 120, 1080, 2040, 270);
    // The two power captions end just before their boxes, whatever the language's length.
    maxStepL_[1] = MakeLabel(frame4_, Indexed("MaxStepL", 1), 2220, 1080, 1440);
    maxStepL_[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtMaxDuty_ = MakeBox(frame4_, "txtMaxDuty", 3720, 960, 600);
    maxStepL_[3] = MakeLabel(frame4_, Indexed("MaxStepL", 3), 2220, 1440, 1440);
    maxStepL_[3]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtStoppedDuty_ = MakeBox(frame4_, "txtStoppedDuty", 3720, 1320, 600);
    maxStepL_[0] = MakeLabel(frame4_, Indexed("MaxStepL", 0), 240, 1560, 1920);
    maxStepL_[4] = MakeLabel(frame4_, Indexed("MaxStepL", 4), 240, 2040, 360);
    txtMoveRateMin_ = MakeBox(frame4_, "txtMoveRateMin", 600, 1920, 900);
    maxStepL_[5] = MakeLabel(frame4_, Indexed("MaxStepL", 5), 1620, 2040, 420);
    txtMoveRateMax_ = MakeBox(frame4_, "txtMoveRateMax", 2040, 1920, 900);
    maxStepL_[6] = MakeLabel(frame4_, Indexed("MaxStepL", 6), 3120, 2040, 1770);

    // A borderless frame: the wiring options are one exclusive group.
    frame5_ = Make<QWidget>(frame4_, QStringLiteral("Frame5"), 120, 2400, 4695, 720);
    // Two columns (left 120 and 2400) by two rows (top 0 and 360). Indexes 0 and 1 fill the first
    // row and 2 and 3 the second, and each index is the wiringMode value that Fill and Fields use.
    const int optionPlaces[4][2] = {{120, 0}, {2400, 0}, {120, 360}, {2400, 360}};
    for (int i = 0; i < 4; ++i) {
        optStepMode_[i] = Make<QRadioButton>(frame5_, Indexed("optStepMode", i), optionPlaces[i][0],
                                             optionPlaces[i][1], 2160, 300);
    }

    // Zone picture and its legend.
    for (int i = 0; i < 4; ++i) {
        // Label1 to Label4 are stacked 280 twips apart at 840, 1120, 1400 and 1680. The last ends
        // at 1905, above the picture at 2040.
        label_[i] =
            MakeLabel(this, QStringLiteral("Label%1").arg(i + 1), 5160, 840 + 280 * i, 3060);
    }
    picDegrees_ = new ZonePicture(this);
    picDegrees_->setObjectName(QStringLiteral("picDegrees"));
    PlaceTwips(*picDegrees_, 5160, 2040, 3015, 2775);

    // The driver info line runs along the bottom, to the left of Cancel and OK.
    lblDriverInfo_ = MakeLabel(this, QStringLiteral("lblDriverInfo"), 120, 6840, 5880);
    cmdCancel_ = MakeButton(this, QStringLiteral("cmdCancel"), 6120, 6720, 975);
    cmdOK_ = MakeButton(this, QStringLiteral("cmdOK"), 7200, 6720, 975);
}

void frmSetup::ConnectControls() {
    // Radio clicks go to BacklashModeClicked with the option's index. clicked fires only on user
    // action, so Fill's setChecked calls never reach it.
    connect(cmdOK_, &QPushButton::clicked, this, &frmSetup::Ok);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmSetup::Cancel);
    connect(cmdEnableModifs_, &QPushButton::clicked, this, &frmSetup::EnableModifications);
    connect(backlashMode_[0], &QRadioButton::clicked, this, [this] { BacklashModeClicked(0); });
    connect(backlashMode_[1], &QRadioButton::clicked, this, [this] { BacklashModeClicked(1); });
    connect(cmdCheckFZ_, &QPushButton::clicked, this, &frmSetup::CheckZone);
    connect(cmdSetHoriz_, &QPushButton::clicked, this, &frmSetup::SetHorizontal);
    connect(cmdSetNewPos_, &QPushButton::clicked, this, &frmSetup::SetNewPosition);
}

void frmSetup::ApplyTexts() {
    const MlStringModule& t = ctx_.texts;
    // Looks up each id with the English text as the fallback. Id 210 serves both degree labels.
    auto text = [&t](int id, const char* english) {
        return t.GetText(id, QString::fromUtf8(english));
    };
    setWindowTitle(text(150, "Configuration"));
    chkAlwaysTop_->setText(text(190, "Main window always shown"));
    chkAlwaysTop_->setToolTip(text(191, "Click to have the windows always visible"));
    frame1_->setTitle(text(177, "Motion related parameters"));
    lblStepDegree_->setText(text(215, "Steps / degree:"));
    const QString stepsTip =
        text(256, "Specifies the number of steps needed to rotate 1º. Disabled if not at 0º!");
    lblStepDegree_->setToolTip(stepsTip);
    txtStepsDegree_->setToolTip(stepsTip);
    frame2_->setTitle(text(236, "Forbidden zone"));
    frame2_->setToolTip(text(250,
                             "Defines a zone (from and to can be the same) where the "
                             "rotator should never be, to avoid colisions"));
    lblNoCrossFrom0_->setText(text(238, "From:"));
    txtFZMin_->setToolTip(text(253, "Minimum angle where the rotator should never go"));
    lblNoCrossTo3_->setText(text(239, "To:"));
    txtFZMax_->setToolTip(text(252, "Maximum angle where the rotator should never go"));
    lblNoCross1_->setText(text(210, "º"));
    cmdCheckFZ_->setText(text(237, "Check"));
    cmdCheckFZ_->setToolTip(text(251, "Test current zone, updates the graphic"));
    label5_->setText(text(264, "Backlash:"));
    label6_->setText(text(263, "steps"));
    // This tooltip has no text id and stays the same in every language.
    txtBacklash_->setToolTip(QStringLiteral("compensation steps"));
    backlashMode_[0]->setText(text(269, "Two direction"));
    backlashMode_[0]->setToolTip(text(270,
                                      "Applies backlash correction in each change of "
                                      "direction"));
    backlashMode_[1]->setText(text(267, "One dir only"));
    backlashMode_[1]->setToolTip(text(268,
                                      "Applies backlash correction so the final motion is "
                                      "always the same (positive or negative)"));
    frame3_->setTitle(text(178, "One dir backlash, apply on:"));
    applyBacklashOn_[0]->setText(text(265, "Increment"));
    applyBacklashOn_[1]->setText(text(266, "Decrement"));
    cmdSetNewPos_->setText(text(223, "Set new pos to:"));
    cmdSetNewPos_->setToolTip(text(224, "Activates the specified position."));
    newPosTF_->setToolTip(text(254,
                               "Resets current position - look at the telescope to avoid "
                               "cable mangling!"));
    lblNoCross2_->setText(text(210, "º"));
    cmdSetHoriz_->setText(text(213, "Set horizontal"));
    cmdSetHoriz_->setToolTip(text(255,
                                  "Sets current position as 0º, and resets the forbidden "
                                  "zone"));
    frame4_->setTitle(text(160, "Advanced parameters - do not change unless sure!"));
    frame4_->setToolTip(text(161,
                             "Please don't touch these unless you are sure of what you "
                             "are doing"));
    cmdEnableModifs_->setText(text(166, "Enable modifications to these parameters"));
    cmdEnableModifs_->setToolTip(text(248, "Unblocks the advanced parameters."));
    maxStepL_[9]->setText(text(172, "Motor type:"));
    cmbMotorModel_->setToolTip(text(246, "Specify the model of your motor"));
    maxStepL_[2]->setText(text(175, "% Power"));
    maxStepL_[1]->setText(text(176, "... while moving"));
    txtMaxDuty_->setToolTip(text(169,
                                 "How much power of the supply will go to the motor while "
                                 "moving"));
    chkHalfstep_->setText(text(170, "HalfStep mode"));
    chkHalfstep_->setToolTip(text(171,
                                  "Takes two pulses to move one step. Smoother. Don't "
                                  "select unless at position 0º!"));
    maxStepL_[3]->setText(text(174, "... while stopped"));
    txtStoppedDuty_->setToolTip(text(168,
                                     "... power for the stopped motor. 0 for most cases. "
                                     "CARE if high value motor can get really hot!"));
    maxStepL_[0]->setText(text(186, "Speed, acceleration:"));
    maxStepL_[0]->setToolTip(text(249,
                                  "Specify min and max speeds. Both can be the same, or "
                                  "else Max value should be lower than Min."));
    maxStepL_[4]->setText(text(173, "Min:"));
    txtMoveRateMin_->setToolTip(text(257,
                                     "time (us) between steps. Specify a high value to "
                                     "allow effective acceleration."));
    maxStepL_[5]->setText(text(241, "Max:"));
    txtMoveRateMax_->setToolTip(text(167,
                                     "time (us) between steps at max speed. Should be "
                                     "smaller than \"Min:\". 3000 to 1000 are usually good "
                                     "values."));
    maxStepL_[6]->setText(text(240, "uSecs between steps"));
    // Listed in optStepMode_ order, which is the wiringMode index; the ids are not in ascending
    // order.
    const struct {
        int id;
        const char* english;
    } modes[4] = {{165, "Motor mode Vantaro"},
                  {162, "Vantaro - inverted"},
                  {164, "Motor mode RF/Moonlite"},
                  {163, "RF/Moonlite - inverted"}};
    for (int i = 0; i < 4; ++i) {
        optStepMode_[i]->setText(text(modes[i].id, modes[i].english));
        // All four options share the one tooltip, id 247.
        optStepMode_[i]->setToolTip(text(247, "Select depending on the wiring of your motor."));
    }
    label_[0]->setText(text(244, "Rotation zone definition and limits"));
    label_[1]->setText(text(243, "White: allowed"));
    label_[2]->setText(text(242, "Red: forbidden"));
    label_[3]->setText(text(258, "Blue: actual"));
    cmdCancel_->setText(text(189, "&Cancel"));
    cmdOK_->setText(text(188, "&OK"));
}

void frmSetup::SetAdvancedEnabled(bool enabled) {
    // These are all the inputs in Frame4, but not cmdEnableModifs_ or the captions, so the unlock
    // button stays usable while the rest is locked.
    for (QWidget* control : std::initializer_list<QWidget*>{
             txtMaxDuty_, txtStoppedDuty_, cmbMotorModel_, chkHalfstep_, optStepMode_[0],
             optStepMode_[1], optStepMode_[2], optStepMode_[3], txtMoveRateMin_, txtMoveRateMax_}) {
        control->setEnabled(enabled);
    }
}

void frmSetup::SetEnablement() {
    // Runs before each showing. It locks the advanced parameters again, enables the apply-on
    // options only in one-direction mode, and lets StepsPerDegreeEditable decide for the steps
    // box.
    SetAdvancedEnabled(false);
    const bool oneDirection = ctx_.state.backlashMode == kBacklashOneDirection;
    applyBacklashOn_[0]->setEnabled(oneDirection);
    applyBacklashOn_[1]->setEnabled(oneDirection);
    txtStepsDegree_->setEnabled(StepsPerDegreeEditable(ctx_.state));
}

void frmSetup::Fill(const SetupFields& fields) {
    txtFZMin_->setText(fields.zoneLow);
    txtFZMax_->setText(fields.zoneHigh);
    txtBacklash_->setText(fields.backlash);
    txtStepsDegree_->setText(fields.stepsPerDegree);
    chkAlwaysTop_->setChecked(fields.alwaysOnTop);
    // An index outside the combo's range clears the selection (-1). For example, motorModel 4 with
    // four items shows no item.
    cmbMotorModel_->setCurrentIndex(
        fields.motorModel >= 0 && fields.motorModel < cmbMotorModel_->count() ? fields.motorModel
                                                                              : -1);
    chkHalfstep_->setChecked(fields.halfStep != 0);
    txtMaxDuty_->setText(fields.maxDuty);
    txtStoppedDuty_->setText(fields.stoppedDuty);
    txtMoveRateMin_->setText(fields.moveRateMin);
    txtMoveRateMax_->setText(fields.moveRateMax);
    // A wiringMode outside 0 to 3 leaves the radio buttons as they were.
    if (fields.wiringMode >= 0 && fields.wiringMode < 4) {
        optStepMode_[fields.wiringMode]->setChecked(true);
    }
    // Any mode other than one-direction checks "Two direction", and any apply-on value other than
    // decreasing checks "Increment".
    backlashMode_[fields.backlashMode == kBacklashOneDirection ? 1 : 0]->setChecked(true);
    applyBacklashOn_[fields.applyOneDirectionOn == kApplyOnDecreasing ? 1 : 0]->setChecked(true);
}

// Not const, because the four number boxes are rewritten as they are read.
SetupFields frmSetup::Fields() {
    SetupFields fields;
    fields.alwaysOnTop = chkAlwaysTop_->isChecked();
    fields.stepsPerDegree = txtStepsDegree_->text();
    fields.zoneLow = txtFZMin_->text();
    fields.zoneHigh = txtFZMax_->text();
    fields.backlash = txtBacklash_->text();
    // backlashMode_[0] checked means two-direction; anything else counts as one-direction.
    fields.backlashMode =
        backlashMode_[0]->isChecked() ? kBacklashTwoDirection : kBacklashOneDirection;
    fields.applyOneDirectionOn =
        applyBacklashOn_[0]->isChecked() ? kApplyOnIncreasing : kApplyOnDecreasing;
    // currentIndex is -1 when no item is selected, e.g. after Fill met an out-of-range model.
    fields.motorModel = cmbMotorModel_->currentIndex();
    fields.halfStep = chkHalfstep_->isChecked() ? 1 : 0;
    const struct {
        QLineEdit* box;
        const char* fallback;
        QString SetupFields::*field;
    } numbers[] = {{txtMaxDuty_, kMaxDutyFallback, &SetupFields::maxDuty},
                   {txtStoppedDuty_, kStoppedDutyFallback, &SetupFields::stoppedDuty},
                   {txtMoveRateMin_, kMoveRateFallback, &SetupFields::moveRateMin},
                   {txtMoveRateMax_, kMoveRateFallback, &SetupFields::moveRateMax}};
    // Each advanced box goes through ReadNumberBox with its own fallback. The text it returns is
    // written both back into the box and into the field, so the dialog shows exactly what is
    // applied.
    for (const auto& number : numbers) {
        const BoxRead read =
            ReadNumberBox(number.box->text(), QString::fromLatin1(number.fallback));
        number.box->setText(read.text);
        fields.*number.field = read.text;
    }
    // Starts from the state's wiring mode, which stands when no option is checked. A checked
    // option replaces it.
    fields.wiringMode = ctx_.state.wiringMode;
    for (int i = 0; i < 4; ++i) {
        if (optStepMode_[i]->isChecked()) fields.wiringMode = i;
    }
    return fields;
}

void frmSetup::DrawStoredZone() {
    // std::trunc drops the fraction towards zero before the int conversion. For example, zoneLow
    // 179.7 draws from degree 179.
    picDegrees_->Draw(static_cast<int>(std::trunc(ctx_.state.zoneLow)),
                      static_cast<int>(std::trunc(ctx_.state.zoneHigh)), ctx_.state.position);
}

void frmSetup::Ok() {
    // Steps per degree divides every angle conversion: refuse anything but a positive number.
    if (!(StrToDouble(txtStepsDegree_->text(), -1) > 0)) {
        MessageRequest request;
        request.text = ctx_.texts.GetText(
            txt::StepsPerDegreeBad,
            QStringLiteral("Steps / degree must be a number greater than 0. The settings were not "
                           "applied."));
        request.title =
            ctx_.texts.GetText(txt::StepsPerDegreeTitle, QStringLiteral("Invalid steps / degree"));
        request.icon = MsgIcon::Warning;
        request.buttons = MsgButtons::OK;
        ctx_.boxes.Show(request);
        // Focus and selection go back to the steps box for retyping. The dialog stays open and
        // result_ is left as it was.
        txtStepsDegree_->setFocus();
        txtStepsDegree_->selectAll();
        return;
    }
    result_ = true;
    setResult(QDialog::Accepted);  // what exec() returns to the setup runner
    // hide() ends the modal run, as for any QDialog shown with exec(), and keeps the object for
    // the next run.
    hide();
}

// Same path as Ok without the check: the result is recorded and then the dialog hides.
void frmSetup::Cancel() {
    result_ = false;
    setResult(QDialog::Rejected);
    hide();
}

// Only an OK answer unlocks the advanced controls, and they stay unlocked until the next
// SetEnablement.
void frmSetup::EnableModifications() {
    const MlStringModule& t = ctx_.texts;
    MessageRequest request;
    request.text =
        t.GetText(98, QStringLiteral("This will enable you to FREELY change these parameters.")) +
        QLatin1Char('\n') +
        t.GetText(99, QStringLiteral("Please check the tool tips passing the mouse over all "
                                     "fields.")) +
        QLatin1Char('\n') +
        t.GetText(100, QStringLiteral("There is REAL RISK of damaging the motor if not properly "
                                      "set!")) +
        QLatin1Char('\n') + t.GetText(101, QStringLiteral("Are you sure you want to proceed?"));
    request.title = t.GetText(102, QStringLiteral("Please read carefully"));
    request.buttons = MsgButtons::OKCancel;
    if (ctx_.boxes.Show(request) == MsgResult::OK) SetAdvancedEnabled(true);
}

// Option 1 is one-direction. The apply-on choice is reset to the stored state on every click, so
// after picking Decrement, clicking a mode again brings back the state's value.
void frmSetup::BacklashModeClicked(int option) {
    const bool oneDirection = option == 1;
    applyBacklashOn_[0]->setEnabled(oneDirection);
    applyBacklashOn_[1]->setEnabled(oneDirection);
    applyBacklashOn_[ctx_.state.applyOneDirectionOn == kApplyOnDecreasing ? 1 : 0]->setChecked(
        true);
}

void frmSetup::CheckZone() {
    // Draws the span that CheckZoneBoxes makes of the typed boxes, with the stored position in
    // blue.
    const ZoneSpan span = CheckZoneBoxes(txtFZMin_->text(), txtFZMax_->text());
    picDegrees_->Draw(span.from, span.to, ctx_.state.position);
}

void frmSetup::SetHorizontal() {
    const MlStringModule& t = ctx_.texts;
    MessageRequest request;
    request.text =
        t.GetText(219, QStringLiteral("Are you sure the camera is now in horizontal position?")) +
        QLatin1Char('\n') +
        t.GetText(220,
                  QStringLiteral("The no-cross point will be also reset to 180") + kDegreeSign) +
        QLatin1Char('\n') + t.GetText(221, QStringLiteral("No undo or cancel possible"));
    request.title = t.GetText(222, QStringLiteral("Question"));
    request.icon = MsgIcon::Warning;
    request.buttons = MsgButtons::YesNo;
    // Any answer but Yes changes nothing.
    if (ctx_.boxes.Show(request) != MsgResult::Yes) return;
    // The driver is told first. Then the zone boxes show 180 to 180, CheckZone redraws them, and
    // the steps box is enabled without asking StepsPerDegreeEditable.
    ctx_.owc.SetHorizontal();
    txtFZMin_->setText(QStringLiteral("180"));
    txtFZMax_->setText(QStringLiteral("180"));
    CheckZone();
    txtStepsDegree_->setEnabled(true);
}

void frmSetup::SetNewPosition() {
    const MlStringModule& t = ctx_.texts;
    const QString typed = newPosTF_->text();
    // No value means ValidateNewPosition refused the text, and the message then gives the 0 to 359
    // range.
    const std::optional<int32_t> degrees = ValidateNewPosition(typed);
    MessageRequest request;
    if (!degrees) {
        request.text = t.GetText(227, QStringLiteral("Invalid position ")) + typed +
                       QLatin1Char('.') + QLatin1Char('\n') +
                       t.GetText(228, QStringLiteral("Should be between 0 and 359") + kDegreeSign);
        request.title = QStringLiteral("Error!");
        request.icon = MsgIcon::Warning;
        request.buttons = MsgButtons::OK;
        ctx_.boxes.Show(request);
        // The refused text is removed from the box.
        newPosTF_->clear();
        return;
    }
    request.text = t.GetText(225, QStringLiteral("This will set the current position as ")) +
                   QString::number(*degrees) + kDegreeSign + QLatin1Char('.') + QLatin1Char('\n') +
                   t.GetText(226, QStringLiteral("No undo possible!"));
    request.title = t.GetText(114, QStringLiteral("Are you sure?"));
    request.buttons = MsgButtons::OKCancel;
    if (ctx_.boxes.Show(request) != MsgResult::OK) return;
    // Runs only after OK. The box is then rewritten with QString::number of the accepted value.
    ctx_.owc.SetNewPosition(*degrees);
    newPosTF_->setText(QString::number(*degrees));
}

// The count is kept by the key filter built in the constructor.
int frmSetup::KeyBeeps() const { return keys_->Beeps(); }

void frmSetup::closeEvent(QCloseEvent* event) {
    // During close-down the close goes ahead, so the dialog really closes.
    if (ctx_.process.ClosingDown) {
        event->accept();
        return;
    }
    // While the driver runs the close box only hides the dialog, and counts as Cancel.
    event->ignore();
    Cancel();
}

void frmSetup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each showing redraws the stored zone, which replaces any Check drawing left from an earlier
    // run.
    DrawStoredZone();
}

bool frmSetup::eventFilter(QObject* watched, QEvent* event) {
    // Runs for the four boxes given this filter in the constructor. On focus loss, each box's text
    // is replaced by its checker's result. qobject_cast gives null for any other object, which
    // then matches none of the boxes.
    if (event->type() == QEvent::FocusOut) {
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (box == txtMaxDuty_) box->setText(CheckMaxDutyBox(box->text()));
        if (box == txtStoppedDuty_) box->setText(CheckStoppedDutyBox(box->text()));
        if (box == txtMoveRateMin_ || box == txtMoveRateMax_) {
            box->setText(CheckMoveRateBox(box->text()));
        }
    }
    // The event always goes on to QDialog's filter, so normal focus handling still takes place.
    return QDialog::eventFilter(watched, event);
}

}  // namespace korvex::rotator::ui
