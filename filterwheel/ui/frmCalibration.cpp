/*
 * Builds and runs the calibration dialog. It has mode radio buttons, a motor row for jogging,
 * typed moves and setting the step counter, and one row per slot table entry. Motor and mode
 * actions become requests to ctx_.hw, while the slot table in ctx_.state is edited directly and
 * redrawn through ShowRow. The constructor registers the window in ctx_.calibration and the
 * destructor clears it, and ShowCalibration relies on that to refuse a second window. While the
 * code itself fills controls it sets loading_, and ModeClicked and ValidClicked return at once
 * while it is set.
 */
#include "filterwheel/ui/frmCalibration.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "filterwheel/texts/FilterWheelTexts.h"
#include "filterwheel/ui/FilterWheelUiContext.h"
#include "filterwheel/ui/frmHandBox.h"
#include "framework/ui/WindowLook.h"
#include "framework/ui/WindowTexts.h"

namespace korvex::filterwheel::ui {
namespace {

// Builds indexed object names: Indexed("chkValid", 3) gives "chkValid(3)", so each row's controls
// carry a distinct name.
QString Indexed(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// Shown in a slot row in place of a number when its entry holds kNotCalibrated.
const QString kNoPosition = QStringLiteral(" ---- ");

}  // namespace

// Controls are created and wired first, then filled from ctx_.state. The window flags leave only
// the title bar, system menu and close button.
frmCalibration::frmCalibration(FilterWheelUiContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setObjectName(QStringLiteral("frmCalibration"));
    korvex::ui::ApplyWindowLook(*this);
    auto* top = new QVBoxLayout(this);
    // SetFixedSize makes the dialog take its layout's size hint, so captions that change length
    // with the language also resize the window.
    top->setSizeConstraint(QLayout::SetFixedSize);

    auto* modes = new QHBoxLayout;
    for (int m = 0; m < 2; ++m) {
        rdbOperatingMode_[m] = new QRadioButton(this);
        rdbOperatingMode_[m]->setObjectName(Indexed("rdb_OperatingMode", m));
        modeCaption_[m] = new QLabel(this);
        modeCaption_[m]->setObjectName(m == 0 ? QStringLiteral("Label3")
                                              : QStringLiteral("Label4"));
        modes->addWidget(rdbOperatingMode_[m]);
        modes->addWidget(modeCaption_[m]);
        modes->addSpacing(16);
        // m is captured by value, so each radio button reports its own index, 0 or 1.
        connect(rdbOperatingMode_[m], &QRadioButton::clicked, this, [this, m] { ModeClicked(m); });
    }
    modes->addStretch();
    top->addLayout(modes);

    auto* motor = new QGridLayout;
    txtCurPos_ = new QLineEdit(this);
    txtCurPos_->setObjectName(QStringLiteral("txtCurPos"));
    txtCurPos_->setReadOnly(true);
    txtCurPos_->setMaximumWidth(90);
    txtMoving_ = new QLabel(this);
    txtMoving_->setObjectName(QStringLiteral("txtMoving"));
    // Buttons made here are not auto-default, so pressing Enter in a line edit does not trigger
    // one of them.
    auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    btnLeftLeft_ = button("btnLeftLeft");
    btnLeft_ = button("btnLeft");
    btnRight_ = button("btnRight");
    btnRightRight_ = button("btnRightRight");
    for (QPushButton* b : {btnLeftLeft_, btnLeft_, btnRight_, btnRightRight_}) {
        b->setMaximumWidth(40);
    }
    txtGotoPos_ = new QLineEdit(this);
    txtGotoPos_->setObjectName(QStringLiteral("txtGotoPos"));
    txtGotoPos_->setMaximumWidth(90);
    btnGoto_ = button("btn_Goto");
    btnSetPos_ = button("btn_SetPos");
    motor->addWidget(btnLeftLeft_, 0, 0);
    motor->addWidget(btnLeft_, 0, 1);
    motor->addWidget(txtCurPos_, 0, 2);
    motor->addWidget(btnRight_, 0, 3);
    motor->addWidget(btnRightRight_, 0, 4);
    motor->addWidget(txtMoving_, 0, 5);
    motor->addWidget(txtGotoPos_, 1, 2);
    motor->addWidget(btnGoto_, 1, 3, 1, 2);
    motor->addWidget(btnSetPos_, 1, 5);
    motor->setColumnStretch(6, 1);
    top->addLayout(motor);

    auto* rows = new QGridLayout;
    label1_ = new QLabel(this);
    label1_->setObjectName(QStringLiteral("Label1"));
    rows->addWidget(label1_, 0, 0, 1, 2);
    for (int i = 0; i < kWindowSlots; ++i) {
        rowNumber_[i] = new QLabel(this);
        rowNumber_[i]->setObjectName(Indexed("Label2", i));
        txtSlotPos_[i] = new QLabel(this);
        txtSlotPos_[i]->setObjectName(Indexed("txtSlotPos", i));
        txtSlotPos_[i]->setMinimumWidth(60);
        txtSlotPos_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        chkValid_[i] = new QCheckBox(this);
        chkValid_[i]->setObjectName(Indexed("chkValid", i));
        btnMoveToSlot_[i] = new QPushButton(this);
        btnMoveToSlot_[i]->setObjectName(Indexed("btnMoveToSlot", i));
        btnMoveToSlot_[i]->setAutoDefault(false);
        btnCopyPosToSlot_[i] = new QPushButton(this);
        btnCopyPosToSlot_[i]->setObjectName(Indexed("btnCopyPosToSlot", i));
        btnCopyPosToSlot_[i]->setAutoDefault(false);
        rows->addWidget(rowNumber_[i], i + 1, 0);
        rows->addWidget(txtSlotPos_[i], i + 1, 1);
        rows->addWidget(chkValid_[i], i + 1, 2);
        rows->addWidget(btnMoveToSlot_[i], i + 1, 3);
        rows->addWidget(btnCopyPosToSlot_[i], i + 1, 4);
        // Each row's handlers capture the row index i, which also indexes ctx_.state.slotTable.
        connect(chkValid_[i], &QCheckBox::clicked, this, [this, i] { ValidClicked(i); });
        connect(btnMoveToSlot_[i], &QPushButton::clicked, this, [this, i] { MoveToSlot(i); });
        connect(btnCopyPosToSlot_[i], &QPushButton::clicked, this, [this, i] { CopyPosToSlot(i); });
    }
    top->addLayout(rows);

    // The jog steps are -100, -10, +10 and +100, taken relative to the last polled position, not
    // to the typed value.
    connect(btnLeftLeft_, &QPushButton::clicked, this, [this] { Jog(-100); });
    connect(btnLeft_, &QPushButton::clicked, this, [this] { Jog(-10); });
    connect(btnRight_, &QPushButton::clicked, this, [this] { Jog(10); });
    connect(btnRightRight_, &QPushButton::clicked, this, [this] { Jog(100); });
    connect(btnGoto_, &QPushButton::clicked, this, [this] {
        // Goto and Set Pos both read txtGotoPos_. On a bad entry TypedSteps has already shown its
        // message and nothing is sent.
        if (auto steps = TypedSteps()) ctx_.hw.MoveToSteps(*steps);
    });
    connect(btnSetPos_, &QPushButton::clicked, this, [this] {
        if (auto steps = TypedSteps()) ctx_.hw.SetStepPosition(*steps);
    });

    // Load.
    loading_ = true;
    // BindTexts is given ApplyTexts as the callback that sets every caption from ctx_.texts.
    korvex::ui::BindTexts(*this, ctx_.language, ctx_.texts, [this] { ApplyTexts(); });
    txtGotoPos_->setText(ctx_.texts.GetText(txt::Zero, QStringLiteral("0")));
    txtMoving_->clear();
    txtCurPos_->setText(QString::number(ctx_.state.position));
    // ShowCalibration checks this registration to refuse a second window; the destructor undoes
    // it.
    ctx_.state.calibrationOpen = true;
    ctx_.calibration = this;
    const int16_t m = ctx_.state.operatingMode;
    // Only the two known modes select a radio button, and the mode value itself is the index. Any
    // other mode leaves both buttons unchecked.
    if (m == mode::Stepper || m == mode::Atik) rdbOperatingMode_[m]->setChecked(true);
    for (int i = 0; i < kWindowSlots; ++i) ShowRow(i);
    loading_ = false;
}

// Runs when ShowCalibration's local window leaves scope, so ctx_.calibration is null again before
// the hand box is refreshed.
frmCalibration::~frmCalibration() {
    ctx_.state.calibrationOpen = false;
    ctx_.calibration = nullptr;
}

void frmCalibration::ApplyTexts() {
    const MlStringModule& t = ctx_.texts;
    setWindowTitle(t.GetText(txt::CalibrationCaption, QStringLiteral("Filter wheel calibration")));
    modeCaption_[0]->setText(t.GetText(txt::StepperFw, {}));
    modeCaption_[1]->setText(t.GetText(txt::AtikNative, {}));
    btnGoto_->setText(t.GetText(txt::GoTo, {}));
    btnSetPos_->setText(t.GetText(txt::SetPos, {}));
    btnLeftLeft_->setText(t.GetText(txt::LeftLeft, {}));
    btnLeft_->setText(t.GetText(txt::Left, {}));
    btnRight_->setText(t.GetText(txt::Right, {}));
    // The far-right jog button keeps a fixed ">>" caption instead of a looked-up text.
    btnRightRight_->setText(QStringLiteral(">>"));
    label1_->setText(t.GetText(txt::FilterSlot, {}));
    txtCurPos_->setToolTip(t.GetText(txt::PositionWord, {}));
    for (int i = 0; i < kWindowSlots; ++i) {
        rowNumber_[i]->setText(t.GetText(txt::SlotNumber(i + 1), QString::number(i + 1)));
        btnMoveToSlot_[i]->setText(t.GetText(txt::MoveToSlot, {}));
        btnCopyPosToSlot_[i]->setText(t.GetText(txt::CopyPosToSlot, {}));
        // Room around the caption in either language.
        for (QPushButton* b : {btnMoveToSlot_[i], btnCopyPosToSlot_[i]}) {
            // Example: a caption 80 pixels wide gives a minimum width of 104.
            b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 24);
        }
    }
}

// A row counts as stored unless its position is kNotCalibrated. An unstored row shows kNoPosition,
// an unchecked box and a disabled move button.
void frmCalibration::ShowRow(int row) {
    const int32_t p = ctx_.state.slotTable[row].position;
    const bool stored = p != kNotCalibrated;
    txtSlotPos_[row]->setText(stored ? QString::number(p) : kNoPosition);
    chkValid_[row]->setChecked(stored);
    btnMoveToSlot_[row]->setEnabled(stored);
}

// Called from outside with polled values. An idle motor clears the moving label, which also
// removes the text MoveToSlot put there.
void frmCalibration::ShowPolled() {
    txtCurPos_->setText(QString::number(ctx_.state.position));
    txtMoving_->setText(ctx_.state.isMoving
                            ? ctx_.texts.GetText(txt::MovingLower, QStringLiteral("moving ..."))
                            : QString());
}

void frmCalibration::ModeClicked(int mode) {
    // Clicks while loading_ is set are dropped. Otherwise the radio index is sent as the new
    // operating mode, and ctx_.state is not changed here.
    if (loading_) return;
    ctx_.hw.SetOperatingMode(static_cast<int16_t>(mode));
}

// Shows a message with one OK button. The English text is passed to GetText as the default for
// textId.
void frmCalibration::Message(int textId, const char* english) {
    MessageRequest request;
    request.text = ctx_.texts.GetText(textId, QString::fromLatin1(english));
    request.buttons = MsgButtons::OK;
    ctx_.boxes.Show(request);
}

std::optional<int32_t> frmCalibration::TypedSteps() {
    bool ok = false;
    // The trimmed text must parse as a whole number from 0 to 2147483647. For example, "  250 "
    // gives 250, while "-5", "12.5" or "3000000000" show Incorrect position.
    const qlonglong v = txtGotoPos_->text().trimmed().toLongLong(&ok);
    if (!ok || v < 0 || v > 2147483647LL) {
        Message(txt::IncorrectPosition, "Incorrect position");
        return std::nullopt;
    }
    return static_cast<int32_t>(v);
}

void frmCalibration::Jog(int32_t delta) {
    const int32_t p = ctx_.state.position;
    // A backward jog that would pass zero goes to step 0 instead. At position 40, Jog(-100) moves
    // to 0, while at 150 it moves to 50.
    if (delta < 0 && p < -delta) {
        ctx_.hw.MoveToSteps(0);
    } else {
        ctx_.hw.MoveToSteps(p + delta);
    }
}

void frmCalibration::CopyPosToSlot(int row) {
    // A negative current position is not copied. Otherwise the entry takes the last polled
    // position and the row is redrawn at once.
    if (ctx_.state.position < 0) return;
    loading_ = true;
    ctx_.state.slotTable[row].position = ctx_.state.position;
    ShowRow(row);
    loading_ = false;
}

void frmCalibration::ValidClicked(int row) {
    if (loading_) return;
    // Clearing a row clears every row after it; checking an empty row is undone the same way.
    loading_ = true;
    for (int i = row; i < kWindowSlots; ++i) {
        ctx_.state.slotTable[i].position = kNotCalibrated;
        ShowRow(i);
    }
    loading_ = false;
}

void frmCalibration::MoveToSlot(int row) {
    const int32_t p = ctx_.state.slotTable[row].position;
    // An entry without a stored position shows Invalid position and sends no move.
    if (p == kNotCalibrated) {
        Message(txt::InvalidPosition, "Invalid position");
        return;
    }
    ctx_.hw.MoveToSteps(p);
    // The moving text is set at once; the next ShowPolled replaces it from the polled state.
    txtMoving_->setText(ctx_.texts.GetText(txt::MovingDots, QStringLiteral("Moving...")));
}

// calibrationOpen is cleared as soon as the window closes, before the destructor runs.
void frmCalibration::closeEvent(QCloseEvent* event) {
    ctx_.state.calibrationOpen = false;
    QDialog::closeEvent(event);
}

void ShowCalibration(frmHandBox& handBox, FilterWheelUiContext& ctx) {
    if (ctx.calibration) return;  // already open (a client's SetupDialog during the user's)
    {
        // The window lives only in this block, and exec blocks until it is closed. Leaving the
        // block destroys the window and clears ctx.calibration.
        frmCalibration window(ctx, &handBox);
        window.exec();
    }
    handBox.RefreshSlotButtons();
    FilterWheelState& s = ctx.state;
    // Searches the slot table from its last entry down; the highest stored entry k sets totalSlots
    // to k + 1. Example: entries 0 to 2 stored and the rest kNotCalibrated give 3, and an empty
    // table leaves totalSlots unchanged.
    for (int k = kSlotEntries - 1; k >= 0; --k) {
        if (s.slotTable[k].position != kNotCalibrated) {
            s.totalSlots = k + 1;
            break;
        }
    }
    // The current slot is unknown after calibration, so the hand box shows the dash and
    // currentSlot is reset before the move to slot 1.
    s.slotShown = ctx.texts.GetText(txt::Dash, QStringLiteral("-"));
    handBox.ShowPolled();
    s.currentSlot = 0;
    ctx.hw.GotoSlot(1);
}

}  // namespace korvex::filterwheel::ui
