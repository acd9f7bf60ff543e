/*
 * Builds and runs the pin-by-pin configuration dialog: one grid row per pin (heading, name,
 * activate and deactivate boxes, slow PWM list, mode list) under a heading row, then the internal
 * offset box, the generation check box, OK and Cancel. The constructor builds the controls,
 * installs a key filter, binds the texts to the language and fills every row from
 * FillSetup(state). Fields() reads the controls back, first rewriting any number box that holds no
 * number to its fallback text. OK is refused while any number box does not fit 16 bits. result_
 * records whether the last close came through OK or through reject().
 */
#include "pinbypin/ui/frmSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/core/MessageBoxService.h"
#include "framework/ui/KeyPreview.h"
#include "framework/ui/TopmostAndUrl.h"
#include "framework/ui/WindowLook.h"
#include "framework/ui/WindowTexts.h"
#include "pinbypin/texts/PinByPinTexts.h"
#include "pinbypin/ui/PinByPinUiContext.h"

namespace korvex::pinbypin::ui {
namespace {

using korvex::ui::KeyPreview;

// List items are fixed texts, the same in every language.
const char* const kSlowPwmItems[kSlowPwmChoices] = {"Always ON", "90%", "80%", "70%", "60%",
                                                    "50%",       "40%", "30%", "20%", "10%"};
// The position in each list is the value Fill selects and Fields reads back, so the order of these
// items fixes what a stored number means: the tests store AbsExternal as "1" and show AbsInternal
// as "Abs internal".
const char* const kPinModeItems[kPinModeChoices] = {"Delta (ext-int)", "Abs external",
                                                    "Abs internal"};

// Widths in pixels that keep the column headings, whose spaces align them, over their columns.
constexpr int kThresholdWidth = 48;
constexpr int kSlowPwmWidth = 96;

// Gives the indexed object name the tests look up, e.g. Indexed("txtPinName", 2) is
// "txtPinName(2)".
QString Indexed(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// The widget is created with `parent`, so Qt's parent-child ownership deletes it with the dialog;
// the raw pointers kept in the members are never deleted by hand.
template <class W>
W* Make(QWidget* parent, const QString& name) {
    auto* widget = new W(parent);
    widget->setObjectName(name);
    return widget;
}

// Items are added in array order, so list index i shows items[i]; `count` must not exceed the
// length of `items`.
QComboBox* MakeList(QWidget* parent, const QString& name, const char* const* items, int count) {
    auto* list = Make<QComboBox>(parent, name);
    for (int i = 0; i < count; ++i) list->addItem(QString::fromLatin1(items[i]));
    return list;
}

}  // namespace

// CustomizeWindowHint turns off Qt's default title-bar buttons, so only the title, the system menu
// and the close box listed here appear; there is no minimize or maximize.
frmSetup::frmSetup(PinByPinUiContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setObjectName(QStringLiteral("frmSetup"));
    korvex::ui::ApplyWindowLook(*this);
    BuildControls();

    // Names take any key; the number boxes digits, "." and Backspace (no minus sign); the
    // lists, the check box and the buttons their own keys. Esc is Cancel wherever the focus is.
    keys_ = new KeyPreview(*this, [this](const QKeyEvent& key) {
        // Esc is checked before the number-box filter, so it cancels even from a box that accepts
        // only digits and a point.
        if (key.key() == Qt::Key_Escape) {
            reject();
            return KeyPreview::Verdict::Consumed;
        }
        // The box is recognised by its pointer, not by its text, so an empty threshold box is
        // still filtered. The tests show "a-1.5" typed there leaving "1.5" with two beeps.
        if (IsNumberBox(focusWidget())) return korvex::ui::DigitsAndPoint(key);
        return KeyPreview::Verdict::Pass;
    });

    // ApplyTexts runs at load, since the title reads "Configuration" straight after construction,
    // and again on each language switch, as the Spanish layout test shows.
    korvex::ui::BindTexts(*this, ctx_.language, ctx_.texts, [this] { ApplyTexts(); });
    korvex::ui::SetAlwaysOnTop(*this, true);
    // Fill comes last because NumberRowHeadings reads chkIsV2_, so every control must already
    // exist.
    Fill(FillSetup(ctx_.state));
}

void frmSetup::BuildControls() {
    auto* top = new QVBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);  // the dialog takes the size its rows need
    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(6);
    label3_ = Make<QLabel>(this, QStringLiteral("Label3"));
    label1_ = Make<QLabel>(this, QStringLiteral("Label1"));
    label4_ = Make<QLabel>(this, QStringLiteral("Label4"));
    rows->addWidget(label3_, 0, 1);
    // The heading spans grid columns 2 to 4, over the two threshold boxes and the slow PWM list;
    // the spaces in its text line up only with the fixed widths set below.
    rows->addWidget(label1_, 0, 2, 1, 3);
    rows->addWidget(label4_, 0, 5);
    // Grid row 0 holds the headings, so pin i sits on row i + 1.
    for (int i = 0; i < kPins; ++i) {
        const int r = i + 1;
        label2_[i] = Make<QLabel>(this, Indexed("Label2", i));
        txtPinName_[i] = Make<QLineEdit>(this, Indexed("txtPinName", i));
        txtPinName_[i]->setMinimumWidth(140);
        txtDeltaToActivate_[i] = Make<QLineEdit>(this, Indexed("txtDeltaToActivate", i));
        txtDeltaToDeactivate_[i] = Make<QLineEdit>(this, Indexed("txtDeltaToDeactivate", i));
        for (QLineEdit* box : {txtDeltaToActivate_[i], txtDeltaToDeactivate_[i]}) {
            box->setFixedWidth(kThresholdWidth);
        }
        // Each row's slow PWM list holds the same ten items; a stored slowPwm of 3 selects "70%",
        // 7 selects "30%".
        cmbSlowPWM_[i] = MakeList(this, Indexed("cmbSlowPWM", i), kSlowPwmItems, kSlowPwmChoices);
        cmbSlowPWM_[i]->setFixedWidth(kSlowPwmWidth);
        cmbPinMode_[i] = MakeList(this, Indexed("cmbPinMode", i), kPinModeItems, kPinModeChoices);
        rows->addWidget(label2_[i], r, 0);
        rows->addWidget(txtPinName_[i], r, 1);
        rows->addWidget(txtDeltaToActivate_[i], r, 2);
        rows->addWidget(txtDeltaToDeactivate_[i], r, 3);
        rows->addWidget(cmbSlowPWM_[i], r, 4);
        rows->addWidget(cmbPinMode_[i], r, 5);
    }
    top->addLayout(rows);

    auto* bottom = new QHBoxLayout;
    label9_ = Make<QLabel>(this, QStringLiteral("Label9"));
    txtIntOffset_ = Make<QLineEdit>(this, QStringLiteral("txtIntOffset"));
    txtIntOffset_->setFixedWidth(kThresholdWidth);
    chkIsV2_ = Make<QCheckBox>(this, QStringLiteral("chkIsV2"));
    cmdOK_ = Make<QPushButton>(this, QStringLiteral("cmdOK"));
    cmdCancel_ = Make<QPushButton>(this, QStringLiteral("cmdCancel"));
    // With autoDefault off, neither button becomes the default, so Enter in a box presses neither
    // OK nor Cancel.
    for (QPushButton* button : {cmdOK_, cmdCancel_}) button->setAutoDefault(false);
    bottom->addWidget(label9_);
    bottom->addWidget(txtIntOffset_);
    bottom->addSpacing(18);
    bottom->addWidget(chkIsV2_);
    bottom->addStretch();
    bottom->addWidget(cmdOK_);
    bottom->addWidget(cmdCancel_);
    top->addSpacing(8);
    top->addLayout(bottom);

    // OK goes through Ok(), which can refuse and keep the dialog open, rather than straight to
    // accept().
    connect(cmdOK_, &QPushButton::clicked, this, [this] { Ok(); });
    // This calls the reject() override, so result_ becomes false here as it does for Esc and the
    // close box.
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { reject(); });
    // The row headings follow the generation as it is ticked.
    connect(chkIsV2_, &QCheckBox::toggled, this, [this] { NumberRowHeadings(); });
}

// Each GetText call carries the English text, which is what the control shows when the string
// module has nothing for that id.
void frmSetup::ApplyTexts() {
    const MlStringModule& t = ctx_.texts;
    setWindowTitle(t.GetText(txt::Configuration, QStringLiteral("Configuration")));
    label1_->setText(
        t.GetText(txt::ColumnHeadings, QStringLiteral("Activate     Deactivate  Slow PWM")));
    label3_->setText(t.GetText(txt::PinName, QStringLiteral("Pin name")));
    label4_->setText(t.GetText(txt::Mode, QStringLiteral("Mode")));
    label9_->setText(t.GetText(txt::IntSensOffset, QStringLiteral("Int. sens. offset:")));
    chkIsV2_->setText(t.GetText(txt::IsV2, QStringLiteral("v. 2 Controller")));
    chkIsV2_->setToolTip(t.GetText(
        txt::IsV2Tip, QStringLiteral("Check if your controller is an Kestrion 2 or Balvenor 2")));
    cmdOK_->setText(t.GetText(txt::Ok, QStringLiteral("OK")));
    cmdCancel_->setText(t.GetText(txt::Cancel, QStringLiteral("Cancel")));
}

// The list indexes come straight from the fields and are not range-checked here. NumberRowHeadings
// is called explicitly because setChecked emits toggled only when the state actually changes:
// filling an unticked box into an unticked box would otherwise leave the headings unset.
void frmSetup::Fill(const SetupFields& fields) {
    for (int i = 0; i < kPins; ++i) {
        const SetupRow& row = fields.rows[i];
        txtPinName_[i]->setText(row.pinName);
        txtDeltaToActivate_[i]->setText(row.activate);
        txtDeltaToDeactivate_[i]->setText(row.deactivate);
        cmbSlowPWM_[i]->setCurrentIndex(row.slowPwm);
        cmbPinMode_[i]->setCurrentIndex(row.pinMode);
    }
    txtIntOffset_->setText(fields.intOffset);
    chkIsV2_->setChecked(fields.isV2);
    NumberRowHeadings();
}

// ReadBox runs before each box's text is read, and only for its side effect: a box with no number
// is rewritten to its fallback, so the row carries that text. Its 16-bit result is discarded. For
// example, "x" in an activate box becomes "1", while "2.5" is passed on as it stands.
SetupFields frmSetup::Fields() {
    SetupFields fields;
    for (int i = 0; i < kPins; ++i) {
        SetupRow& row = fields.rows[i];
        row.pinName = txtPinName_[i]->text();
        ReadBox(*txtDeltaToActivate_[i], kActivateFallback);
        ReadBox(*txtDeltaToDeactivate_[i], kDeactivateFallback);
        row.activate = txtDeltaToActivate_[i]->text();
        row.deactivate = txtDeltaToDeactivate_[i]->text();
        row.slowPwm = cmbSlowPWM_[i]->currentIndex();
        row.pinMode = cmbPinMode_[i]->currentIndex();
    }
    ReadBox(*txtIntOffset_, kIntOffsetFallback);
    fields.intOffset = txtIntOffset_->text();
    fields.isV2 = chkIsV2_->isChecked();
    return fields;
}

// ReadShortBox gives both the text to leave in the box and an optional value. When there is no
// value, the fallback string is converted with toShort, e.g. "1" gives 1. The box is always set to
// read.text, so whether its text changes depends on ReadShortBox.
int16_t frmSetup::ReadBox(QLineEdit& box, const char* fallback) {
    const ShortBox read = ReadShortBox(box.text(), QString::fromLatin1(fallback));
    box.setText(read.text);
    return read.value.value_or(static_cast<int16_t>(QString::fromLatin1(fallback).toShort()));
}

// at() throws std::out_of_range for an index outside 0 to kPins - 1 instead of reading past the
// array.
int16_t frmSetup::DeltaToActivate(int index) {
    return ReadBox(*txtDeltaToActivate_.at(index), kActivateFallback);
}
void frmSetup::SetDeltaToActivate(int index, int16_t value) {
    txtDeltaToActivate_.at(index)->setText(QString::number(value));
}
int16_t frmSetup::DeltaToDeactivate(int index) {
    return ReadBox(*txtDeltaToDeactivate_.at(index), kDeactivateFallback);
}
void frmSetup::SetDeltaToDeactivate(int index, int16_t value) {
    txtDeltaToDeactivate_.at(index)->setText(QString::number(value));
}
// The list index is returned, not the item's text: index 0 is "Always ON".
int16_t frmSetup::SlowPWM(int index) const {
    return static_cast<int16_t>(cmbSlowPWM_.at(index)->currentIndex());
}
int16_t frmSetup::PinMode(int index) const {
    return static_cast<int16_t>(cmbPinMode_.at(index)->currentIndex());
}
int16_t frmSetup::IntSenOffset() { return ReadBox(*txtIntOffset_, kIntOffsetFallback); }
void frmSetup::SetIntSenOffset(int16_t value) { txtIntOffset_->setText(QString::number(value)); }

int frmSetup::KeyBeeps() const { return keys_->Beeps(); }

// The shown number depends on the generation, as the tests trace: unticked, row 0 reads "Pin 2"
// and row 3 "Pin 5"; ticked, row 0 reads "Pin 1".
void frmSetup::NumberRowHeadings() {
    for (int i = 0; i < kPins; ++i) {
        label2_[i]->setText(QStringLiteral("Pin ") +
                            QString::number(PinNumberShown(i, chkIsV2_->isChecked())));
    }
}

// When nothing has focus (null) the key is not treated as a number key, so the filter lets it
// pass.
bool frmSetup::IsNumberBox(const QWidget* widget) const {
    if (widget == nullptr) return false;
    if (widget == txtIntOffset_) return true;
    for (int i = 0; i < kPins; ++i) {
        if (widget == txtDeltaToActivate_[i] || widget == txtDeltaToDeactivate_[i]) return true;
    }
    return false;
}

// Uses the same ReadShortBox as ReadBox but leaves every box untouched. The search runs row by
// row, activate before deactivate, then the offset, so the first bad box in that order gets the
// focus. Text that is no number is not caught here: it gets a fallback value, and the "x" case in
// the tests raises no message.
QLineEdit* frmSetup::FirstBoxOutOfRange() const {
    const auto outOfRange = [](const QLineEdit* box, const char* fallback) {
        return !ReadShortBox(box->text(), QString::fromLatin1(fallback)).value.has_value();
    };
    for (int i = 0; i < kPins; ++i) {
        if (outOfRange(txtDeltaToActivate_[i], kActivateFallback)) return txtDeltaToActivate_[i];
        if (outOfRange(txtDeltaToDeactivate_[i], kDeactivateFallback)) {
            return txtDeltaToDeactivate_[i];
        }
    }
    if (outOfRange(txtIntOffset_, kIntOffsetFallback)) return txtIntOffset_;
    return nullptr;
}

void frmSetup::Ok() {
    // A number too large for the setting is refused, not cut: the dialog stays open and nothing
    // is applied.
    if (QLineEdit* box = FirstBoxOutOfRange()) {
        // The message is shown through ctx_.boxes rather than a QMessageBox, so the tests can read
        // what was asked.
        MessageRequest request;
        request.text = ctx_.texts.GetText(
            txt::NumberTooLarge,
            QStringLiteral(
                "Enter a whole number from -32768 to 32767. The settings were not applied."));
        request.title = ctx_.texts.GetText(txt::InvalidValue, QStringLiteral("Invalid value"));
        request.icon = MsgIcon::Warning;
        request.buttons = MsgButtons::OK;
        ctx_.boxes.Show(request);
        // Focus goes back to the refused box with its text selected, so retyping replaces it; the
        // typed "40000" is kept.
        box->setFocus();
        box->selectAll();
        return;
    }
    // result_ is set before accept() so it already holds true by the time exec() returns.
    result_ = true;
    accept();  // what exec() returns to the setup runner
}

// Every non-OK close ends here, including the test deadline, so result_ is false after any of
// them.
void frmSetup::reject() {
    result_ = false;
    QDialog::reject();
}

}  // namespace korvex::pinbypin::ui
