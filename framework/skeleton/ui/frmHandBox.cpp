/*
 * Builds the hand box from fixed twips places, sends its button clicks straight to the hardware
 * layer, and fills its texts and shown count from the shared context. The count it shows is only
 * what the last poll left in the state, written there by ShowPolled; the window never reads the
 * controller itself.
 */
#include "framework/skeleton/ui/frmHandBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "framework/core/VantaroUtils.h"
#include "framework/skeleton/texts/SkeletonTexts.h"
#include "framework/ui/KeyPreview.h"
#include "framework/ui/Twips.h"
#include "framework/ui/WindowLook.h"
#include "framework/ui/WindowTexts.h"

namespace korvex::skeleton::ui {
namespace {

using korvex::ui::PlaceTwips;

// Creates a child control owned by `parent` through Qt's parenting, names it so tests can find it
// with findChild, and places it in twips.
template <class T>
T* Make(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    PlaceTwips(*control, left, top, width, height);
    return control;
}

}  // namespace

frmHandBox::frmHandBox(SkeletonUiContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setObjectName(QStringLiteral("frmHandBox"));
    korvex::ui::ApplyWindowLook(*this);
    // 3000 by 1680 twips is 200 by 112 pixels at 15 twips per pixel.
    setFixedSize(korvex::ui::TwipsSize(kWidthTwips, kHeightTwips));

    lblPosCaption_ = Make<QLabel>(this, "lblPosCaption", 120, 120, 1200, 285);
    lblPos_ = Make<QLabel>(this, "lblPos", 1380, 120, 1500, 285);
    txtMove_ = Make<QLineEdit>(this, "txtMove", 120, 630, 1200, 315);
    txtMove_->setText(QStringLiteral("0"));
    cmdMove_ = Make<QPushButton>(this, "cmdMove", 1380, 600, 1500, 375);
    cmdStop_ = Make<QPushButton>(this, "cmdStop", 120, 1140, 2760, 375);

    // Clicks go to the hardware layer, which does nothing while the link is down.
    connect(cmdMove_, &QPushButton::clicked, this,
            [this] { ctx_.owc.MoveTo(StrToLong(txtMove_->text(), 0)); });
    connect(cmdStop_, &QPushButton::clicked, this, [this] { ctx_.owc.Halt(); });

    // Only digits and backspace reach the controls (txtMove is the only one that takes text).
    keys_ = new korvex::ui::KeyPreview(*this, &korvex::ui::DigitsOnly);
    // Bound last, after every control exists, because ApplyTexts writes to lblPosCaption_,
    // cmdMove_ and cmdStop_.
    korvex::ui::BindTexts(*this, ctx_.language, ctx_.texts, [this] { ApplyTexts(); });
}

void frmHandBox::ApplyTexts() {
    const MlStringModule& t = ctx_.texts;
    // The title is the process's instance prefix followed by the caption; each lookup is passed
    // the English text as its second argument.
    setWindowTitle(ctx_.process.InstancePrefix +
                   t.GetText(txt::Caption, QStringLiteral("Korvex Skeleton")));
    lblPosCaption_->setText(t.GetText(txt::Position, QStringLiteral("Position:")));
    cmdMove_->setText(t.GetText(txt::Move, QStringLiteral("Move to")));
    cmdStop_->setText(t.GetText(txt::Stop, QStringLiteral("STOP!")));
}

void frmHandBox::ShowPolled() {
    // LinkUp chooses between the state's count and "N.C."; nothing here asks the controller.
    lblPos_->setText(ctx_.owc.LinkUp() ? QString::number(ctx_.state.position)
                                       : QStringLiteral("N.C."));
}

// The key filter counts each refused key; typing "1-5x0" drops '-' and 'x', which gives 2.
int frmHandBox::KeyBeeps() const { return keys_->Beeps(); }

}  // namespace korvex::skeleton::ui
