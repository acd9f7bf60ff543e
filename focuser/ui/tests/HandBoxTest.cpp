// The focuser windows offscreen: the hand box's moves, step, display and compensation switch,
// the profile editor's buttons, the configuration dialog's rules, and PNG renders in English and
// Spanish for a person to look at.
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "focuser/ui/tests/FocuserUiFixture.h"
#include "framework/ui/WidgetShot.h"

namespace korvex::focuser::ui {
namespace {

class HandBoxTest : public FocuserUiFixture {
  protected:
    // These helpers look up controls on the hand box alone. The setup dialog and the editor use
    // Find directly.
    QPushButton* Button(const char* name) { return Find<QPushButton>(handBox, name); }
    QString Label(const char* name) { return Find<QLabel>(handBox, name)->text(); }
    // Press and release are sent apart, as a mouse does. The continuous buttons act on each half,
    // as the Cont-IN case below shows.
    void Press(const char* name) {
        QPushButton* button = Button(name);
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
    }
};

TEST_F(HandBoxTest, InAndOutStepAndStopAtTheLimits) {
    // With the step at 26, 49990 + 26 = 50016 would pass the upper limit, so the target stops at
    // 50000.
    hw.SetFocuserPosition(49990);
    Press("cmdIn");
    EXPECT_EQ(Stepper().target, 50000);
    Tick();
    Press("cmdIn");
    EXPECT_EQ(Stepper().target, 50000);
    Press("cmdOut");
    // 50000 - 26 = 49974.
    EXPECT_EQ(Stepper().target, 50000 - 26);
    Tick();

    state.revButtons = true;
    Press("cmdIn");
    // Reversed, In moves down one more step: 49974 - 26 = 49948.
    EXPECT_EQ(Stepper().target, 50000 - 52) << "reversed: In lowers the count";

    // With moves no longer instant, the stepper keeps moving while the button is held, so the
    // release has a move to halt.
    controller.SetInstantMoves(false);
    QPushButton* contIn = Button("cmdContIN");
    QTest::mousePress(contIn, Qt::LeftButton);
    EXPECT_EQ(Stepper().target, 0) << "reversed Cont-IN runs to Min";
    clock.AdvanceMs(300);
    QTest::mouseRelease(contIn, Qt::LeftButton);
    EXPECT_FALSE(Stepper().moving) << "releasing halts";
}

TEST_F(HandBoxTest, TheStepComesFromTheScrollBarOrTheBox) {
    // Moving the bar rewrites the step box: bar 3 shows 16.
    Find<QScrollBar>(handBox, "scrollSteps")->setValue(3);
    EXPECT_EQ(Find<QLineEdit>(handBox, "txtStepInc")->text(), "16");
    QLineEdit* step = Find<QLineEdit>(handBox, "txtStepInc");
    step->setText(QStringLiteral("12"));
    emit step->editingFinished();
    Press("cmdIn");
    // The position is 25000 at the start, so one In step of 12 targets 25012.
    EXPECT_EQ(Stepper().target, 25012);
    step->setText(QStringLiteral("40000"));
    emit step->editingFinished();
    // A step of 40000 is turned down, and the last accepted one stays.
    EXPECT_EQ(state.buttonStepInc, 12) << "too large for the step: kept";

    // A letter never reaches the box.
    const int beeps = handBox.KeyBeeps();
    // The key is refused with one beep and no character.
    QTest::keyClick(step, Qt::Key_A);
    EXPECT_EQ(handBox.KeyBeeps(), beeps + 1);
}

TEST_F(HandBoxTest, StartValuesFollowTheStoredStep) {
    // Each case maps a stored step to the step shown and the bar's value. A stored 60 is not kept:
    // the box shows 26 with the bar at 5.
    const struct {
        int16_t stored, shown;
        int bar;
    } cases[] = {{26, 26, 5}, {1, 1, 0}, {60, 26, 5}};
    for (const auto& c : cases) {
        state.buttonStepInc = c.stored;
        Find<QScrollBar>(handBox, "scrollSteps")->setValue(0);
        // Assigned again after the bar is moved to 0, so ShowStartValues reads the case's value
        // and not one the bar left.
        state.buttonStepInc = c.stored;
        handBox.ShowStartValues();
        EXPECT_EQ(Find<QLineEdit>(handBox, "txtStepInc")->text(), QString::number(c.shown))
            << c.stored;
        EXPECT_EQ(Find<QScrollBar>(handBox, "scrollSteps")->value(), c.bar) << c.stored;
    }
    state.lastMoveWasInc = true;
    handBox.ShowStartValues();
    EXPECT_EQ(Label("lbLastMove"), "INC+");
}

TEST_F(HandBoxTest, GotoOutsideTheLimitsIsRefused) {
    // 60000 is above the upper limit of 50000, so one message box is asked and no StepperGoto
    // command is sent.
    Find<QLineEdit>(handBox, "txtGoto")->setText(QStringLiteral("60000"));
    Button("cmdGoto")->click();
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].text, "Position out of bounds, please check!");
    EXPECT_TRUE(Take("StepperGoto").empty());
    Find<QLineEdit>(handBox, "txtGoto")->setText(QStringLiteral("300"));
    Button("cmdGoto")->click();
    EXPECT_EQ(Stepper().target, 300);
}

TEST_F(HandBoxTest, ATickShowsTheReadingsOrNoConnection) {
    // Readings come in tenths of a degree: -123 shows as -12.3, and -250 still shows as -25.0, but
    // -302 shows N.A.
    const struct {
        int32_t tenths;
        const char* shown;
    } temps[] = {{-302, "N.A."}, {-123, "-12.3"}, {-250, "-25.0"}, {215, "21.5"}};
    for (const auto& t : temps) {
        controller.SetInternalTemp(t.tenths);
        Tick();
        EXPECT_EQ(Label("TempTF"), t.shown);
    }
    EXPECT_EQ(Label("PositionTF"), "25000");
    // Unplugged, both labels show their no-connection texts. Plugging back brings the position
    // back on the next tick.
    controller.Unplug();
    Tick();
    EXPECT_EQ(Label("TempTF"), "N.C.");
    EXPECT_EQ(Label("PositionTF"), "NO CONN");
    controller.Plug();
    Tick();
    EXPECT_EQ(Label("PositionTF"), "25000");
}

TEST_F(HandBoxTest, ATickShowsItsReadingsBeforeTheCompensationStepMoves) {
    state.tcAbsolute = true;
    ASSERT_TRUE(compensation.Activate(CompensationLine{0, 26000}));
    ASSERT_FALSE(state.lastMoveWasInc);
    controller.SetInternalTemp(123);
    // PollTick with the display as its callback is one pass in the program's order, so within a
    // tick the display shows the readings before the compensation step moves.
    const auto tick = [this] {
        PollTick(state, hw, compensation, [this] { handBox.ShowPolled(); });
    };
    tick();
    // The line is absolute and runs from 0 to 26000, so the target is already 26000 on this first
    // tick.
    EXPECT_EQ(state.targetPosition, 26000) << "the step moved on this tick";
    EXPECT_EQ(Label("TempTF"), "12.3");
    EXPECT_EQ(Label("lbLastMove"), "DEC-") << "the move shows on the next tick";
    tick();
    EXPECT_EQ(Label("lbLastMove"), "INC+");
    EXPECT_EQ(Label("PositionTF"), "26000");
}

TEST_F(HandBoxTest, CompensationGreysTheMotionControlsAndAFailedFitUnticksTheBox) {
    // The seven controls that move the focuser, or open windows that can move it, are all greyed
    // while compensation runs.
    const char* motion[] = {"cmdIn",   "cmdOut",   "cmdContIN",      "cmdContOUT",
                            "cmdGoto", "cmdSetup", "cmdTempCompProf"};
    QCheckBox* box = Find<QCheckBox>(handBox, "TempCompCB");
    box->click();
    // With no profile the fit fails: the box unticks itself and one message is asked.
    EXPECT_FALSE(box->isChecked()) << "no profile: the fit fails";
    EXPECT_EQ(boxes.Asked().size(), 1u);

    profiles.AddProfile(QStringLiteral("P"));
    profiles.AddNamedPoint(QStringLiteral("x"));
    // 100 and 200 tenths give points at 10.0 and 20.0 degrees next to the named point, enough for
    // a fit once saved.
    for (int t : {100, 200}) {
        controller.SetInternalTemp(t);
        Tick();
        profiles.AddCurrentPoint();
    }
    profiles.SaveProfilePoints();
    box->click();
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(state.tempCompActive);
    for (const char* name : motion) EXPECT_FALSE(Button(name)->isEnabled()) << name;
    handBox.SetTempComp(false);
    EXPECT_FALSE(state.tempCompActive);
    for (const char* name : motion) EXPECT_TRUE(Button(name)->isEnabled()) << name;
}

// A profile switch can leave the box ticked with compensation off; switching it on then fits
// the selected profile's line and takes the origin now, not what another profile left.
TEST_F(HandBoxTest, SwitchingOnUnderAnAlreadyTickedBoxStillFitsTheLine) {
    profiles.AddProfile(QStringLiteral("P"));
    for (int t : {100, 200}) {
        controller.SetInternalTemp(t);
        Tick();
        // The points are (10.0, 1000) and (20.0, 800), so the slope is (800 - 1000) / (20 - 10) =
        // -20 steps per degree.
        hw.SetFocuserPosition(t == 100 ? 1000 : 800);
        profiles.AddCurrentPoint();
    }
    profiles.SaveProfilePoints();
    handBox.SetTempComp(true);
    ASSERT_TRUE(state.tempCompActive);
    // The stale slope and origin stand for what another profile left.
    state.tempCompActive = false;  // as loaded from a profile stored without compensation
    state.tcPendiente = 99;
    state.tcOriTemp = -5;

    state.tempCompActive = true;
    // A repeat of the current value with no forcing flag returns before any fit.
    handBox.SetTempComp(true);
    EXPECT_DOUBLE_EQ(state.tcPendiente, 99) << "the same value runs nothing";
    state.tempCompActive = true;
    handBox.SetTempComp(true, true);
    // The forced call fits again: the slope is -20, and the origin is the temperature now, 20.0,
    // not -5.
    EXPECT_DOUBLE_EQ(state.tcPendiente, -20);
    EXPECT_DOUBLE_EQ(state.tcOriTemp, 20.0);
    EXPECT_TRUE(Find<QCheckBox>(handBox, "TempCompCB")->isChecked());
}

TEST_F(HandBoxTest, TheProfileEditorAddsProfilesAndPoints) {
    editor.ShowLists();
    // The name is padded with spaces and the box is cleared after the click. The single new
    // profile is selected at row 0.
    Find<QLineEdit>(editor, "TextInputNewProfile")->setText(QStringLiteral("  Red  "));
    Find<QPushButton>(editor, "cmdAddProfile")->click();
    EXPECT_EQ(Find<QLineEdit>(editor, "TextInputNewProfile")->text(), QString());
    QListWidget* list = Find<QListWidget>(editor, "ListProfiles");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->currentRow(), 0);
    Find<QPushButton>(editor, "cmdAddPoint")->click();
    EXPECT_EQ(Find<QListWidget>(editor, "ListEntries")->count(), 1);
    // The box is now empty, so the second add asks for a name.
    Find<QPushButton>(editor, "cmdAddProfile")->click();
    EXPECT_EQ(boxes.Asked().back().text, "Please write a name for the profile");
}

TEST_F(HandBoxTest, SetupShowsPowersInPercentAndStoresThemBack) {
    state.maxDuty = 300;
    setup.Fill();
    // 300 shows as 29 percent, and the field stays greyed until modifications are enabled.
    EXPECT_EQ(Find<QLineEdit>(setup, "txtMaxDuty")->text(), "29");
    EXPECT_FALSE(Find<QLineEdit>(setup, "txtMaxDuty")->isEnabled()) << "locked until enabled";
    Find<QLineEdit>(setup, "MinStepTF")->setText(QStringLiteral("60000"));
    Find<QLineEdit>(setup, "MaxStepTF")->setText(QStringLiteral("1000"));
    // A comma decimal is read as 2.5.
    Find<QLineEdit>(setup, "StepSizeTF")->setText(QStringLiteral("2,5"));
    inicio.ApplySetup(setup.Fields(), process.AlwaysOnTop);
    // The stored value is rebuilt from the 29 percent shown, so 300 comes back as 297 and not 300.
    EXPECT_EQ(state.maxDuty, 297);
    // The limits were typed the wrong way round, and the smaller one still becomes minStep.
    EXPECT_EQ(state.minStep, 1000);
    EXPECT_EQ(state.maxStep, 60000);
    EXPECT_DOUBLE_EQ(state.stepSize, 2.5);
    // Values are written under the TCP:Default section.
    EXPECT_EQ(Stored("TCP:Default", "MaxDuty"), "297");
    EXPECT_EQ(Stored("TCP:Default", "MinStep"), "1000");
}

TEST_F(HandBoxTest, SetupCalibratesTheLimitsFromTwoMarks) {
    setup.Fill();
    hw.SetFocuserPosition(48000);
    // Each Enqueue answers the next message box with OK.
    boxes.Enqueue(MsgResult::OK);
    Find<QPushButton>(setup, "cmdNowOuterMost")->click();
    // The outer mark alone changes no limit and warns that the inner one is still needed.
    EXPECT_EQ(boxes.Asked().back().text,
              "This limit won't be updated until the 'Inner' one has been set");
    hw.SetFocuserPosition(1200);
    boxes.Enqueue(MsgResult::OK);
    Find<QPushButton>(setup, "cmdNowInnerMost")->click();
    EXPECT_EQ(boxes.Asked().back().title, "Calibration done");
    EXPECT_EQ(state.minStep, 1200);
    EXPECT_EQ(state.maxStep, 48000);
    EXPECT_EQ(Find<QLineEdit>(setup, "MinStepTF")->text(), "1200");

    // Reset to mid-range from the boxes, halves to even, without motion.
    Find<QLineEdit>(setup, "MinStepTF")->setText(QStringLiteral("0"));
    // The midpoint of 0 and 50001 is 25000.5, and the stepper is set to 25000.
    Find<QLineEdit>(setup, "MaxStepTF")->setText(QStringLiteral("50001"));
    boxes.Enqueue(MsgResult::OK);
    Find<QPushButton>(setup, "cmdResetPos")->click();
    EXPECT_EQ(Stepper().position, 25000);
    EXPECT_EQ(Stepper().travel, 0);

    Find<QLineEdit>(setup, "NewPosTF")->setText(QStringLiteral("70000"));
    // 70000 is past every limit set above, and an empty box is invalid.
    Find<QPushButton>(setup, "cmdSetNewPos")->click();
    EXPECT_EQ(boxes.Asked().back().text, "This value is out of the current limits!");
    Find<QLineEdit>(setup, "NewPosTF")->setText(QString());
    Find<QPushButton>(setup, "cmdSetNewPos")->click();
    EXPECT_EQ(boxes.Asked().back().text, "Invalid position ");
}

TEST_F(HandBoxTest, RendersInEnglishAndSpanish) {
    // The prompt gets its texts here once, and again inside the loop, so each language renders its
    // own.
    prompt.initDialog(texts.GetText(156, QStringLiteral("User input required")),
                      texts.GetText(157, QStringLiteral("Please give a name to the new point")),
                      QString());
    profiles.AddProfile(QStringLiteral("Blue filter"));
    profiles.AddCurrentPoint();
    profiles.AddNamedPoint(QStringLiteral("Blue filter"));
    for (int language : {kLanguageEnglish, kLanguageSpanish}) {
        // The language is set on the controller, and a cycle tick and ShowPolled bring it to the
        // windows before they are filled again.
        controller.SetLanguage(language);
        cycle.Tick();
        handBox.ShowPolled();
        setup.Fill();
        prompt.initDialog(texts.GetText(156, QStringLiteral("User input required")),
                          texts.GetText(157, QStringLiteral("Please give a name to the new point")),
                          QString());
        editor.ShowLists();
        const QString suffix =
            language == kLanguageEnglish ? QStringLiteral("en") : QStringLiteral("es");
        for (QWidget* window : {static_cast<QWidget*>(&handBox), static_cast<QWidget*>(&setup),
                                static_cast<QWidget*>(&editor), static_cast<QWidget*>(&prompt)}) {
            window->show();
            // Processing events lets each shown window lay out before it is saved as objectName_en
            // or objectName_es under the home path, at the window's own size.
            QApplication::processEvents();
            const QString path =
                korvex::ui::SaveWidgetPng(*window, QString::fromStdString(home.Path()),
                                          window->objectName() + QLatin1Char('_') + suffix);
            ASSERT_FALSE(path.isEmpty());
            EXPECT_EQ(QImage(path).size(), window->size());
            window->hide();
        }
    }
}

}  // namespace
}  // namespace korvex::focuser::ui
