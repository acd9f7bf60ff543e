/*
 * Builds the hand box at fixed twips places, wires its buttons to the rotator driver in the
 * context (ctx_.owc) and shows the state that the main loop polls. The constructor builds the
 * controls, connects them, installs a key filter, sets the texts and registers ShowDisplay as the
 * display hook in ctx_.inicio. The destructor clears that hook again, because the hook calls into
 * this object. Every move is an absolute GotoAngle: the step buttons add to the state's position,
 * and the continuous buttons aim at a zone bound while pressed and halt on release. paintEvent
 * draws the orientation lines from the state's position and pier flip.
 */
#include "rotator/ui/frmHandBox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "framework/core/VantaroUtils.h"
#include "framework/core/WebSites.h"
#include "framework/ui/KeyPreview.h"
#include "framework/ui/Pictures.h"
#include "framework/ui/ScreenPlacement.h"
#include "framework/ui/TopmostAndUrl.h"
#include "framework/ui/Twips.h"
#include "framework/ui/WindowLook.h"
#include "framework/ui/WindowTexts.h"
#include "rotator/core/RotatorNumbers.h"
#include "rotator/texts/RotatorTexts.h"
#include "rotator/ui/RotatorPictures.h"

namespace korvex::rotator::ui {
namespace {

using korvex::ui::ApplyWindowLook;
using korvex::ui::KeyPreview;
using korvex::ui::PaintAscomBadge;
using korvex::ui::PaintMakerLogo;
using korvex::ui::PictureLink;
using korvex::ui::PlaceTwips;
using korvex::ui::StepArrowIcon;
using korvex::ui::TahomaFont;

using korvex::ui::TwipsToPx;

const QString kDegreeSign = QStringLiteral("\u00BA");
// The position label shows this while the link is down, and ShowPolled compares against it to
// force a redraw once the link returns.
const QString kNotConnected = QStringLiteral("N.C.");

// autoDefault is off so that a focused button does not become the one that Enter presses. The
// default height of 375 twips is 25 pixels at 15 twips per pixel.
QPushButton* MakeButton(QWidget* parent, const char* name, int left, int top, int width,
                        int height = 375) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    PlaceTwips(*button, left, top, width, height);
    return button;
}

// A square button in the move frame's top row. The icon is the button's side less 6 pixels, e.g.
// 375 twips gives 25 px and a 19 px icon, so it stays inside the border. The chevron count and the
// direction shape the arrow.
QPushButton* MakeStepButton(QWidget* parent, const char* name, int left, int chevrons,
                            bool pointsLeft) {
    QPushButton* button = MakeButton(parent, name, left, 360, 375, 375);
    const int side = TwipsToPx(375);
    button->setIcon(StepArrowIcon(chevrons, pointsLeft, side - 6));
    button->setIconSize(QSize(side - 6, side - 6));
    return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    PlaceTwips(*label, left, top, width, height);
    return label;
}

// Changes only the WindowText role, which a QLabel uses for its text, and leaves the rest of the
// inherited palette as it is.
void SetTextColour(QWidget& widget, const QColor& colour) {
    QPalette pal = widget.palette();
    pal.setColor(QPalette::WindowText, colour);
    widget.setPalette(pal);
}

}  // namespace

// A top-level window with a title, a system menu, a minimize button and a close button.
// CustomizeWindowHint drops the other decorations, so there is no maximize button on this
// fixed-size window.
frmHandBox::frmHandBox(RotatorUiContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setObjectName(QStringLiteral("frmHandBox"));
    ApplyWindowLook(*this);
    // The size is fixed at the designed height, and afterwards SetFolded changes only the height.
    setFixedSize(korvex::ui::TwipsSize(kWidthTwips, kDesignedHeightTwips));
    // Controls must exist before ConnectControls, which uses their pointers.
    BuildControls();
    ConnectControls();

    // Only digits and backspace reach the controls (txtGoto is the only one that takes text).
    keys_ = new KeyPreview(*this, &korvex::ui::DigitsOnly);

    // ApplyTexts never sets these two labels, so these starting texts stand until the first
    // SetPosition.
    lblPos_->setText(ctx_.texts.GetText(212, QStringLiteral("0") + kDegreeSign));
    lblStep_->setText(ctx_.texts.GetText(211, QStringLiteral("Step (0)")));
    korvex::ui::BindTexts(*this, ctx_.language, ctx_.texts, [this] { ApplyTexts(); });
    korvex::ui::SetAlwaysOnTop(*this, ctx_.process.AlwaysOnTop);
    // From here on, the display part of RefreshDisplay reaches this window through ShowDisplay.
    ctx_.inicio.SetDisplayHook([this] { ShowDisplay(); });
}

frmHandBox::~frmHandBox() { ctx_.inicio.SetDisplayHook({}); }

void frmHandBox::BuildControls() {
    // The logo and the badge are clickable pictures. They are kept as QWidget members, so
    // ConnectControls casts them back to PictureLink to reach their clicked signal.
    auto* logo = new PictureLink(&PaintMakerLogo, this);
    logo->setObjectName(QStringLiteral("imgLogo"));
    PlaceTwips(*logo, 240, 0, 1305, 1275);
    logo->setToolTip(QStringLiteral("Click to go to Vantaro's web site"));
    imgLogo_ = logo;

    auto* ascom = new PictureLink(&PaintAscomBadge, this);
    ascom->setObjectName(QStringLiteral("picASCOM"));
    PlaceTwips(*ascom, 1680, 240, 720, 840);
    picAscom_ = ascom;

    chkPierFlip_ = new QCheckBox(this);
    chkPierFlip_->setObjectName(QStringLiteral("chkPierFlip"));
    PlaceTwips(*chkPierFlip_, 240, 1320, 1530, 270);

    // Stop and More sit on the window itself, not in the move frame. Stop ends at 1200 + 375 =
    // 1575 twips, above the folded height of 2085, so both stay visible when the window is folded.
    cmdStop_ = MakeButton(this, "cmdStop", 1800, 1200, 1215);
    cmdMore_ = MakeButton(this, "cmdMore", 3120, 1200, 900);

    // Children of the frame are placed in frame coordinates, relative to the frame's top-left
    // corner at 240,1680 on the window.
    moveFrame_ = new QGroupBox(this);
    moveFrame_->setObjectName(QStringLiteral("MoveFrame"));
    PlaceTwips(*moveFrame_, 240, 1680, 3615, 2295);

    // The CW buttons point left and the CCW buttons point right. One, two and three chevrons mark
    // the 1, 10 and 45 degree steps.
    cmd45CW_ = MakeStepButton(moveFrame_, "cmd45CW", 120, 3, true);
    cmd10CW_ = MakeStepButton(moveFrame_, "cmd10CW", 600, 2, true);
    cmd1CW_ = MakeStepButton(moveFrame_, "cmd1CW", 1080, 1, true);
    cmd1CCW_ = MakeStepButton(moveFrame_, "cmd1CCW", 2160, 1, false);
    cmd10CCW_ = MakeStepButton(moveFrame_, "cmd10CCW", 2640, 2, false);
    cmd45CCW_ = MakeStepButton(moveFrame_, "cmd45CCW", 3120, 3, false);

    lblPos_ = MakeLabel(moveFrame_, "lblPos", 1320, 840, 1200, 360);
    lblPos_->setFont(TahomaFont(15.75));
    lblPos_->setAlignment(Qt::AlignCenter);
    SetTextColour(*lblPos_, QColor(255, 0, 0));
    lblStep_ = MakeLabel(moveFrame_, "lblStep", 1320, 1200, 1200, 255);
    lblStep_->setFont(TahomaFont(8.25));
    lblStep_->setAlignment(Qt::AlignCenter);
    SetTextColour(*lblStep_, QColor(0, 255, 255));

    cmdContCW_ = MakeButton(moveFrame_, "cmdContCW", 120, 840, 1170);
    // Designed at 2760,2520 on the window: the same place inside the frame.
    cmdContCCW_ = MakeButton(moveFrame_, "cmdContCCW", 2760 - 240, 2520 - 1680, 1020);

    cmdGoto_ = MakeButton(moveFrame_, "cmdGoto", 960, 1560, 900);
    txtGoto_ = new QLineEdit(moveFrame_);
    txtGoto_->setObjectName(QStringLiteral("txtGoto"));
    PlaceTwips(*txtGoto_, 1920, 1680, 690, 300);
    // Starts at 0 so that GotoTyped has a valid angle to read even before anything is typed.
    txtGoto_->setText(QStringLiteral("0"));
    lblNoCross1_ = MakeLabel(moveFrame_, "lblNoCross(1)", 2640, 1680, 240, 300);

    cmdSetup_ = MakeButton(this, "cmdSetup", 240, 4080, 1500);
    aboutButton_ = MakeButton(this, "AboutButton", 2760, 4080, 1200);
}

void frmHandBox::ConnectControls() {
    connect(static_cast<PictureLink*>(imgLogo_), &PictureLink::clicked, this,
            [this] { OpenSite(kMakerWebSite); });
    connect(static_cast<PictureLink*>(picAscom_), &PictureLink::clicked, this,
            [this] { OpenSite(kAscomWebSite); });
    // The tick writes straight into the shared state and repaints, because paintEvent passes
    // pierFlip to OrientationLines.
    connect(chkPierFlip_, &QCheckBox::toggled, this, [this](bool ticked) {
        ctx_.state.pierFlip = ticked;
        update();
    });
    connect(cmdStop_, &QPushButton::clicked, this, [this] { ctx_.owc.HaltRotator(); });
    // The window starts unfolded (folded_ is false), so the first click folds it.
    connect(cmdMore_, &QPushButton::clicked, this, [this] { SetFolded(!folded_); });

    // CW steps are negative and CCW steps positive. Each click asks for the current position plus
    // this many degrees.
    const struct {
        QPushButton* button;
        double degrees;
    } steps[] = {{cmd45CW_, -45}, {cmd10CW_, -10}, {cmd1CW_, -1},
                 {cmd1CCW_, 1},   {cmd10CCW_, 10}, {cmd45CCW_, 45}};
    for (const auto& step : steps) {
        // Copied out because the lambda must capture the number itself; the steps array is local
        // and is gone once this function returns.
        const double degrees = step.degrees;
        connect(step.button, &QPushButton::clicked, this, [this, degrees] { StepBy(degrees); });
    }

    // Continuous moves: towards the zone edge while pressed; the zone bounds the travel.
    connect(cmdContCCW_, &QPushButton::pressed, this, [this] {
        // CCW runs towards zoneLow and CW towards zoneHigh, as an absolute goto that the release
        // handlers below stop.
        double angle = ctx_.state.zoneLow;
        ctx_.owc.GotoAngle(angle);
    });
    connect(cmdContCW_, &QPushButton::pressed, this, [this] {
        double angle = ctx_.state.zoneHigh;
        ctx_.owc.GotoAngle(angle);
    });
    // Releasing either button halts the rotator, whether or not it has reached the bound.
    connect(cmdContCCW_, &QPushButton::released, this, [this] { ctx_.owc.HaltRotator(); });
    connect(cmdContCW_, &QPushButton::released, this, [this] { ctx_.owc.HaltRotator(); });

    connect(cmdGoto_, &QPushButton::clicked, this, &frmHandBox::GotoTyped);
    // Setup and About are only forwarded as signals; this window opens neither dialog itself.
    connect(cmdSetup_, &QPushButton::clicked, this, &frmHandBox::SetupRequested);
    connect(aboutButton_, &QPushButton::clicked, this, &frmHandBox::AboutRequested);
}

// The More button's caption depends on folded_, so a language change keeps the right direction.
// SetCaption comes last, because the caption joins the instance prefix to the build's translated
// title.
void frmHandBox::ApplyTexts() {
    const MlStringModule& t = ctx_.texts;
    chkPierFlip_->setText(t.GetText(245, QStringLiteral("Pier flip")));
    cmdStop_->setText(t.GetText(206, QStringLiteral("STOP!")));
    cmdMore_->setText(folded_ ? t.GetText(217, QStringLiteral("More >>"))
                              : t.GetText(207, QStringLiteral("Less <<")));
    cmdContCCW_->setText(t.GetText(208, QStringLiteral("CCW - Cont")));
    cmdContCW_->setText(t.GetText(209, QStringLiteral("Cont - CW")));
    cmdGoto_->setText(t.GetText(145, QStringLiteral("GoTo:")));
    lblNoCross1_->setText(t.GetText(210, kDegreeSign));
    cmdSetup_->setText(t.GetText(150, QStringLiteral("Configuration")));
    aboutButton_->setText(t.GetText(149, QStringLiteral("About...")));
    SetCaption();
}

void frmHandBox::SetCaption() {
    // The build supplies both the title's text id and its fallback text; the process's instance
    // prefix goes in front of them.
    const RotatorBuild& build = ctx_.owc.Build();
    setWindowTitle(ctx_.process.InstancePrefix +
                   ctx_.texts.GetText(build.titleTextId, QString::fromUtf8(build.titleText)));
}

// The angle comes in whole degrees, while the step count is read from the shared state. For
// example, 37 with stepCount 1480 shows "37º" and "Step (1480)".
void frmHandBox::SetPosition(int32_t degrees) {
    lblPos_->setText(QString::number(degrees) + kDegreeSign);
    lblStep_->setText(ctx_.texts.GetText(218, QStringLiteral("Step (")) +
                      QString::number(ctx_.state.stepCount) + QLatin1Char(')'));
}

void frmHandBox::ShowDisplay() {
    // The position is rounded for the label. setChecked emits toggled only on a real change, and
    // the handler then writes the same pierFlip back.
    SetPosition(RoundToInt32(ctx_.state.position));
    chkPierFlip_->setChecked(ctx_.state.pierFlip);
}

void frmHandBox::AdjustScreenPosition() { korvex::ui::AdjustScreenPosition(*this); }

void frmHandBox::LanguageFollowed() {
    ctx_.inicio.RefreshDisplay();
    SetCaption();
}

// Redraws only when the position differs from the last one shown, or when the label still says
// N.C.; the second case makes a reconnect at an unchanged angle replace N.C. LastShownPosition
// changes only after a redraw. While the link is down, only the label is set on each tick.
void frmHandBox::ShowPolled() {
    if (ctx_.owc.LinkUp()) {
        if (ctx_.state.position != ctx_.process.LastShownPosition ||
            lblPos_->text() == kNotConnected) {
            SetPosition(RoundToInt32(ctx_.state.position));
            // Repaints the orientation lines for the new position.
            update();
            ctx_.process.LastShownPosition = ctx_.state.position;
        }
    } else {
        lblPos_->setText(kNotConnected);
    }
}

void frmHandBox::StepBy(double degrees) {
    // The sum is passed on as it is. For example, position 350 with the 45 CCW button asks
    // GotoAngle for 395.
    double angle = ctx_.state.position + degrees;
    ctx_.owc.GotoAngle(angle);
}

void frmHandBox::GotoTyped() {
    // The box is read as a whole number, with 0 as the fallback.
    const int32_t typed = StrToLong(txtGoto_->text(), 0);
    // Both 0 and 360 are accepted. A value such as 361 or -5 shows the range message, and nothing
    // moves.
    if (typed < 0 || typed > 360) {
        MessageRequest request;
        request.text = ctx_.texts.GetText(
            txt::GotoRange, QStringLiteral("Please keep the angle within the range of 0 to 360 "
                                           "degrees."));
        request.icon = MsgIcon::None;
        request.buttons = MsgButtons::OK;
        // A message with only an OK button: its answer is not used.
        ctx_.boxes.Show(request);
        return;
    }
    double angle = typed;
    ctx_.owc.GotoAngle(angle);
}

void frmHandBox::SetFolded(bool folded) {
    folded_ = folded;
    // Folded is 2085 twips and unfolded is 5070, and neither equals the designed 4680 set at load.
    // So folding and then unfolding again leaves the window taller than it started.
    setFixedHeight(TwipsToPx(folded ? kFoldedHeightTwips : kUnfoldedHeightTwips));
    // The folded height cuts through the move frame's top edge: hide the rest of it.
    moveFrame_->setVisible(!folded);
    cmdMore_->setText(folded ? ctx_.texts.GetText(217, QStringLiteral("More >>"))
                             : ctx_.texts.GetText(207, QStringLiteral("Less <<")));
}

void frmHandBox::OpenSite(const char* url) {
    // The URL, the message boxes and the context's URL opener all go to the framework's OpenUrl.
    korvex::ui::OpenUrl(QString::fromLatin1(url), ctx_.boxes, ctx_.openUrl);
}

// The count is kept by the key filter installed in the constructor.
int frmHandBox::KeyBeeps() const { return keys_->Beeps(); }

void frmHandBox::paintEvent(QPaintEvent* event) {
    // The base widget paints first and the lines go over it, while the child controls still paint
    // over the lines.
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 0, 0), 2));
    const double perPixel = korvex::ui::kTwipsPerPixel;
    for (const QLineF& line : OrientationLines(ctx_.state.position, ctx_.state.pierFlip)) {
        // OrientationLines gives twips, so both ends of each line are divided into pixels. For
        // example, 1500 twips is 100 px at 15 twips per pixel.
        painter.drawLine(QLineF(line.p1() / perPixel, line.p2() / perPixel));
    }
}

}  // namespace korvex::rotator::ui
