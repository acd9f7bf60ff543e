/*
 * Tests the setup dialog through a fixture that supplies the dialog, the hand box, a main loop, a
 * queue of scripted message-box answers, the device state, the controller and a settings store.
 * Modal runs go through RunSetup. It posts the test body into the dialog's modal loop. Afterwards
 * it checks that the dialog closed, the hand box came back and the loop runs again. Other tests
 * drive the dialog directly by calling SetEnablement, Fill or show, then clicking children found
 * by object name. Answers for message boxes are enqueued before the click that raises them, and
 * what was asked is recorded for checking.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "RotatorUiFixture.h"
#include "framework/core/VantaroUtils.h"
#include "framework/testing/LayoutCheck.h"
#include "framework/ui/Twips.h"
#include "rotator/ui/ShowSetup.h"
#include "rotator/ui/ZonePicture.h"

namespace korvex::rotator::ui::testing {
namespace {

using korvex::ui::TwipsPoint;

// Controls of the advanced group; AllAdvancedEnabled walks only this list, so a control left out
// here is never checked for being locked until cmdEnableModifs is confirmed.
const char* const kAdvanced[] = {
    "txtMaxDuty",     "txtStoppedDuty", "cmbMotorModel",  "chkHalfstep",    "optStepMode(0)",
    "optStepMode(1)", "optStepMode(2)", "optStepMode(3)", "txtMoveRateMin", "txtMoveRateMax"};

// Helpers that find the dialog's children by object name and run ShowSetup modally around a test
// body.
class SetupDialog : public RotatorUiFixture {
  protected:
    // The three helpers differ only in the widget type they ask Child for.
    QLineEdit& Box(const char* name) { return Child<QLineEdit>(*setup, name); }
    QPushButton& Button(const char* name) { return Child<QPushButton>(*setup, name); }
    QRadioButton& Option(const char* name) { return Child<QRadioButton>(*setup, name); }

    // A stored device setting, "" when missing.
    QString Stored(const char* name) {
        // Device settings sit under the build's program id in the Default section, while
        // AlwaysOnTop is read elsewhere with an empty section instead.
        return ReadSetting(link, QStringLiteral("Korvex"), QString::fromLatin1(build.progId),
                           QStringLiteral("Default"), QString::fromLatin1(name), QString());
    }

    // Runs ShowSetup from a visible hand box with the main loop running; `inDialog` runs inside the
    // dialog's modal loop. Should the test leave the dialog open, a deadline closes it.
    void RunSetup(const std::function<void()>& inDialog) {
        // ShowSetup is expected to hide the hand box and stop the loop while the dialog is open,
        // so both are put in their running state first; the checks after the call look for them
        // restored.
        handBox->show();
        loop.Start(250);
        // Reset on each run so a body that never ran is reported, also on a second RunSetup in the
        // same test.
        ranInDialog_ = false;
        // A zero-delay single shot fires only once an event loop spins, which here is the dialog's
        // modal loop inside ShowSetup; using setup as context ties the lambda's life to the
        // dialog.
        QTimer::singleShot(0, setup.get(), [this, inDialog] {
            ranInDialog_ = true;
            inDialog();
        });
        // The deadline lives on this call's stack and is stopped when it is destroyed on return,
        // so it cannot fire into a later run.
        QTimer deadline;
        deadline.setSingleShot(true);
        // Hiding the dialog ends its modal loop, so ShowSetup returns and the failure is reported
        // instead of the test hanging.
        QObject::connect(&deadline, &QTimer::timeout, setup.get(), [this] {
            ADD_FAILURE() << "the configuration dialog was left open";
            setup->hide();
        });
        deadline.start(10000);
        // Blocks until the dialog is closed, running the posted body inside its modal loop.
        ShowSetup(*handBox, *setup, ctx);
        EXPECT_TRUE(ranInDialog_);
        EXPECT_FALSE(setup->isVisible());
        EXPECT_TRUE(handBox->isVisible());
        EXPECT_TRUE(loop.IsRunning());
    }

    // True only when every control in kAdvanced has the given enabled state; returns false at the
    // first that differs.
    bool AllAdvancedEnabled(bool enabled) {
        for (const char* name : kAdvanced) {
            if (Child<QWidget>(*setup, name).isEnabled() != enabled) return false;
        }
        return true;
    }

  private:
    bool ranInDialog_ = false;
};

// Designed positions are given in twips and turned into widget coordinates by TwipsPoint; pos() is
// relative to the parent, so controls inside a frame carry frame-relative values.
TEST_F(SetupDialog, ControlsSitAtTheirDesignedPlaces) {
    const struct {
        const char* name;
        int left, top;
    } places[] = {
        {"chkAlwaysTop", 240, 240},     {"Frame1", 120, 600},
        {"txt_stepsDegree", 1440, 480}, {"Frame2", 2520, 330},
        {"txt_FZMin", 600, 330},        {"txt_FZMax", 1560, 330},
        {"cmdCheckFZ", 600, 720},       {"txt_backlash", 960, 960},
        {"backlashMode(0)", 240, 1560}, {"backlashMode(1)", 240, 1920},
        {"Frame3", 1680, 1560},         {"cmdSetNewPos", 240, 2280},
        {"NewPosTF", 1680, 2280},       {"cmdSetHoriz", 3000, 2280},
        {"Frame4", 120, 3480},          {"cmdEnableModifs", 600, 330},
        {"cmbMotorModel", 1080, 720},   {"txtMaxDuty", 3720, 960},
        {"chkHalfstep", 120, 1080},     {"txtStoppedDuty", 3720, 1320},
        {"txtMoveRateMin", 600, 1920},  {"txtMoveRateMax", 2040, 1920},
        {"Frame5", 120, 2400},          {"optStepMode(3)", 2400, 360},
        {"Label1", 5160, 840},          {"picDegrees", 5160, 2040},
        {"lblDriverInfo", 120, 6840},   {"cmdCancel", 6120, 6720},
        {"cmdOK", 7200, 6720},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        EXPECT_EQ(Child<QWidget>(*setup, place.name).pos(), TwipsPoint(place.left, place.top));
    }
    EXPECT_EQ(setup->size(), korvex::ui::TwipsSize(8340, 7245));
    EXPECT_TRUE(setup->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Child<QLabel>(*setup, "lblDriverInfo").text(),
              "Korvex Rotator (MAIN port) Version 4.7.0");
    // A dialog that was never accepted reports a false result.
    EXPECT_FALSE(setup->result());
}

// The dialog is shown first so the language switch relays out real widgets; any entries
// LayoutFaults returns are joined into the failure message.
TEST_F(SetupDialog, EveryTextFitsAndNoControlOverlapsAnotherInBothLanguages) {
    setup->show();
    for (int id : {kLanguageEnglish, kLanguageSpanish}) {
        SCOPED_TRACE(id);
        language.SwitchAll(id, QStringLiteral("What'sup"));
        const QStringList faults = korvex::testing::LayoutFaults(*setup);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
}

// PlaceAt(0) puts the counter at zero, which keeps txt_stepsDegree editable so its typed value can
// be applied.
TEST_F(SetupDialog, OkAppliesTheFieldsAndStoresThem) {
    PlaceAt(0);
    RunSetup([&] {
        // While the dialog is modal the hand box is hidden and the main loop stopped.
        EXPECT_FALSE(handBox->isVisible());
        EXPECT_FALSE(loop.IsRunning());
        // Filled from the state.
        EXPECT_EQ(Box("txt_FZMin").text(), "180");
        EXPECT_EQ(Box("txt_FZMax").text(), "180");
        EXPECT_EQ(Box("txt_stepsDegree").text(), "40");
        EXPECT_EQ(Box("txtMaxDuty").text(), "100");
        EXPECT_EQ(Box("txtStoppedDuty").text(), "0");
        EXPECT_EQ(Box("txtMoveRateMin").text(), "10000");
        EXPECT_TRUE(Option("optStepMode(0)").isChecked());
        EXPECT_TRUE(Option("backlashMode(0)").isChecked());

        Button("cmdEnableModifs").click();  // answered OK
        Box("txt_FZMin").setText("200");
        // Minimum above maximum on purpose: OK stores the pair ordered, so 200 and 100 become
        // zoneLow 100 and zoneHigh 200.
        Box("txt_FZMax").setText("100");
        Box("txt_stepsDegree").setText("50");
        Box("txt_backlash").setText("30");
        Box("txtMaxDuty").setText("50");
        Box("txtStoppedDuty").setText("10");
        // Rates typed as minimum 2000 and maximum 8000 come out crossed: slowRate and MoveRateMin
        // get 8000, fastRate and MoveRateMax get 2000.
        Box("txtMoveRateMin").setText("2000");
        Box("txtMoveRateMax").setText("8000");
        Option("backlashMode(1)").click();
        Option("applyBacklashOn(1)").click();
        Option("optStepMode(3)").click();
        Child<QComboBox>(*setup, "cmbMotorModel").setCurrentIndex(1);
        Child<QCheckBox>(*setup, "chkHalfstep").setChecked(true);
        Child<QCheckBox>(*setup, "chkAlwaysTop").setChecked(true);
        Button("cmdOK").click();
    });
    EXPECT_TRUE(setup->result());
    EXPECT_DOUBLE_EQ(state.zoneLow, 100);
    EXPECT_DOUBLE_EQ(state.zoneHigh, 200);
    EXPECT_DOUBLE_EQ(state.stepsPerDegree, 50);
    EXPECT_EQ(state.slowRate, 8000);
    EXPECT_EQ(state.fastRate, 2000);
    // Duties typed as percentages are stored scaled: 50 becomes 512 and 10 becomes 102, and the
    // scaled numbers are what is saved and sent to the controller.
    EXPECT_EQ(state.movingPower, 512);
    EXPECT_EQ(state.stoppedPower, 102);
    EXPECT_EQ(state.wiringMode, 3);
    EXPECT_EQ(state.motorModel, 1);
    EXPECT_EQ(state.halfStep, 1);
    EXPECT_EQ(state.backlash, 30);
    // backlashMode(1) and applyBacklashOn(1) map to one-direction backlash applied on decreasing
    // moves, both stored as 1.
    EXPECT_EQ(state.backlashMode, kBacklashOneDirection);
    EXPECT_EQ(state.applyOneDirectionOn, kApplyOnDecreasing);
    EXPECT_TRUE(process.AlwaysOnTop);
    EXPECT_TRUE(handBox->windowFlags() & Qt::WindowStaysOnTopHint);

    const struct {
        const char* name;
        const char* value;
    } stored[] = {{"FZMin", "100"},        {"FZMax", "200"},        {"StepsPerDegree", "50"},
                  {"MoveRateMin", "8000"}, {"MoveRateMax", "2000"}, {"MaxDuty", "512"},
                  {"StoppedDuty", "102"},  {"StepMode", "3"},       {"Model", "1"},
                  {"Halfstep", "1"},       {"Backlash", "30"},      {"BacklashMode", "1"},
                  {"ApplyODBOn", "1"}};
    // Each stored setting is streamed with its name so a failure names the key.
    for (const auto& value : stored) EXPECT_EQ(Stored(value.name), value.value) << value.name;
    // AlwaysOnTop is read with an empty section, not Default, and is stored as "1".
    EXPECT_EQ(ReadSetting(link, "Korvex", build.progId, QString(), "AlwaysOnTop", ""), "1");
    // The configuration reached the controller.
    EXPECT_EQ(controller.Stepper(kPort).wireMode, 3);
    EXPECT_EQ(controller.Stepper(kPort).movePower, 512);
}

// The first run proves OK works on untouched fields and leaves known stored values to compare
// against after each abandoned run.
TEST_F(SetupDialog, CancelEscapeAndCloseBoxLeaveEverythingUnchanged) {
    RunSetup([&] { Button("cmdOK").click(); });  // a first OK stores the defaults
    ASSERT_TRUE(setup->result());
    ASSERT_EQ(Stored("FZMin"), "180");
    const struct {
        const char* how;
        std::function<void()> close;
    } ways[] = {
        // The close box first: it must not keep the OK of the previous closing.
        {"close box", [&] { EXPECT_FALSE(setup->close()); }},
        {"cmdCancel", [&] { Button("cmdCancel").click(); }},
        {"Esc", [&] { QTest::keyClick(&Box("txt_FZMin"), Qt::Key_Escape); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // Each way edits the zone, the backlash and the always-on-top box before closing, so any
        // of the three leaking into state, settings or the process flag shows below.
        RunSetup([&] {
            Box("txt_FZMin").setText("100");
            Box("txt_backlash").setText("77");
            Child<QCheckBox>(*setup, "chkAlwaysTop").setChecked(true);
            way.close();
        });
        // result() must be false even though the previous run ended with OK.
        EXPECT_FALSE(setup->result());
        EXPECT_DOUBLE_EQ(state.zoneLow, 180);
        EXPECT_EQ(state.backlash, 0);
        EXPECT_FALSE(process.AlwaysOnTop);
        EXPECT_EQ(Stored("FZMin"), "180");
        EXPECT_EQ(Stored("Backlash"), "0");
        EXPECT_EQ(ReadSetting(link, "Korvex", build.progId, QString(), "AlwaysOnTop", ""), "0");
    }
}

// A nested ShowSetup while the dialog is modal must return without touching the open dialog, the
// hidden hand box or the stopped loop.
TEST_F(SetupDialog, ASecondShowSetupWhileOpenReturnsAtOnce) {
    RunSetup([&] {
        ShowSetup(*handBox, *setup, ctx);
        EXPECT_TRUE(setup->isVisible());
        EXPECT_FALSE(handBox->isVisible());
        EXPECT_FALSE(loop.IsRunning());
        Button("cmdCancel").click();
    });
}

// SetEnablement is called without showing the dialog; each call locks the advanced group again.
TEST_F(SetupDialog, AdvancedControlsStayDisabledUntilConfirmed) {
    setup->SetEnablement();
    EXPECT_TRUE(AllAdvancedEnabled(false));
    // A cancelled confirmation leaves the group locked and asks exactly once.
    boxes.Enqueue(MsgResult::Cancel);
    Button("cmdEnableModifs").click();
    EXPECT_TRUE(AllAdvancedEnabled(false));
    ASSERT_EQ(boxes.Asked().size(), 1);
    EXPECT_EQ(boxes.Asked()[0].text,
              "This will enable you to FREELY change these parameters.\n"
              "Please check the tool tips passing the mouse over all fields.\n"
              "There is REAL RISK of damaging the motor if not properly set!\n"
              "Are you sure you want to proceed?");
    EXPECT_EQ(boxes.Asked()[0].title, "Please read carefully");
    EXPECT_EQ(boxes.Asked()[0].buttons, MsgButtons::OKCancel);
    boxes.Enqueue(MsgResult::OK);
    Button("cmdEnableModifs").click();
    EXPECT_TRUE(AllAdvancedEnabled(true));
    setup->SetEnablement();  // the next opening locks them again
    EXPECT_TRUE(AllAdvancedEnabled(false));
}

// txt_stepsDegree is editable only while the counter is at zero; a confirmed set-horizontal zeroes
// the counter and so unlocks the box.
TEST_F(SetupDialog, StepsPerDegreeEditableOnlyAtZeroAndAfterSetHorizontal) {
    PlaceAt(0);
    setup->SetEnablement();
    EXPECT_TRUE(Box("txt_stepsDegree").isEnabled());

    PlaceAt(400);
    hw.SetZone(90, 270);
    setup->SetEnablement();
    EXPECT_FALSE(Box("txt_stepsDegree").isEnabled());

    // No leaves both the controller position at 400 and the box locked.
    boxes.Enqueue(MsgResult::No);
    Button("cmdSetHoriz").click();
    EXPECT_FALSE(Box("txt_stepsDegree").isEnabled());
    EXPECT_EQ(controller.Stepper(kPort).position, 400);
    ASSERT_EQ(boxes.Asked().size(), 1);
    const MessageRequest& asked = boxes.Asked()[0];
    EXPECT_EQ(asked.text, QStringLiteral("Are you sure the camera is now in horizontal position?\n"
                                         "The no-cross point will be also reset to 180º\n"
                                         "No undo or cancel possible"));
    EXPECT_EQ(asked.title, "Question");
    EXPECT_EQ(asked.icon, MsgIcon::Warning);
    EXPECT_EQ(asked.buttons, MsgButtons::YesNo);

    // Yes zeroes the controller and state counters and resets the no-cross zone to 180 and 180 in
    // the state, the boxes and the picture.
    boxes.Enqueue(MsgResult::Yes);
    Button("cmdSetHoriz").click();
    EXPECT_TRUE(Box("txt_stepsDegree").isEnabled());
    EXPECT_EQ(controller.Stepper(kPort).position, 0);
    EXPECT_EQ(state.stepCount, 0);
    EXPECT_DOUBLE_EQ(state.zoneLow, 180);
    EXPECT_EQ(Box("txt_FZMin").text(), "180");
    EXPECT_EQ(Box("txt_FZMax").text(), "180");
    const ZonePicture& picture = Child<ZonePicture>(*setup, "picDegrees");
    EXPECT_EQ(picture.From(), 180);
    EXPECT_EQ(picture.To(), 180);
}

// Runs on a visible non-modal dialog, so a refused OK can be seen to leave it open; each bad text
// raises exactly one warning.
TEST_F(SetupDialog, StepsPerDegreeThatIsNotPositiveIsRefused) {
    setup->show();
    // Zero, empty, non-numeric and negative texts are refused alike.
    for (const char* bad : {"0", "0.0", "", "abc", "-5"}) {
        SCOPED_TRACE(bad);
        boxes.Clear();
        Box("txt_stepsDegree").setText(QString::fromLatin1(bad));
        Button("cmdOK").click();
        EXPECT_TRUE(setup->isVisible());
        EXPECT_FALSE(setup->result());
        ASSERT_EQ(boxes.Asked().size(), 1);
        EXPECT_EQ(boxes.Asked()[0].title, "Invalid steps / degree");
        EXPECT_EQ(boxes.Asked()[0].icon, MsgIcon::Warning);
    }
    // A comma-separated value is accepted, and the dialog hides with a true result.
    Box("txt_stepsDegree").setText("0,5");
    Button("cmdOK").click();
    EXPECT_FALSE(setup->isVisible());
    EXPECT_TRUE(setup->result());
}

// After a refusal the same modal run continues, and only the corrected value reaches state and
// settings.
TEST_F(SetupDialog, RefusedStepsPerDegreeKeepsTheDialogUntilCorrected) {
    PlaceAt(0);
    RunSetup([&] {
        Box("txt_stepsDegree").setText("0");
        Button("cmdOK").click();
        EXPECT_TRUE(setup->isVisible());
        Box("txt_stepsDegree").setText("25");
        Button("cmdOK").click();
    });
    EXPECT_DOUBLE_EQ(state.stepsPerDegree, 25);
    EXPECT_EQ(Stored("StepsPerDegree"), "25");
}

// The apply-on options follow backlashMode: disabled for two-direction mode, enabled for
// one-direction mode, and reselected from the stored applyOneDirectionOn rather than from the last
// click.
TEST_F(SetupDialog, BacklashModeEnablesTheApplyOnOptions) {
    state.backlashMode = kBacklashTwoDirection;
    state.applyOneDirectionOn = kApplyOnDecreasing;
    setup->SetEnablement();
    setup->Fill(FillSetup(state, false));
    EXPECT_FALSE(Option("applyBacklashOn(0)").isEnabled());
    EXPECT_FALSE(Option("applyBacklashOn(1)").isEnabled());

    Option("backlashMode(1)").click();
    EXPECT_TRUE(Option("applyBacklashOn(0)").isEnabled());
    EXPECT_TRUE(Option("applyBacklashOn(1)").isEnabled());
    EXPECT_TRUE(Option("applyBacklashOn(1)").isChecked());

    // The click on applyBacklashOn(0) does not survive a round trip through backlashMode(0): the
    // stored decreasing choice comes back.
    Option("applyBacklashOn(0)").click();
    Option("backlashMode(0)").click();
    EXPECT_FALSE(Option("applyBacklashOn(0)").isEnabled());
    Option("backlashMode(1)").click();
    EXPECT_TRUE(Option("applyBacklashOn(1)").isChecked());  // the stored setting again

    // SetEnablement reads backlashMode from the state, so a one-direction state enables the
    // options without any click.
    state.backlashMode = kBacklashOneDirection;
    setup->SetEnablement();
    EXPECT_TRUE(Option("applyBacklashOn(0)").isEnabled());
}

// Of "12a.5-" the letter and the minus are dropped, each counted by KeyBeeps: 2 beeps and text
// 12.5.
TEST_F(SetupDialog, KeysOtherThanDigitsBackspaceAndPointAreDropped) {
    setup->show();
    Box("txt_backlash").clear();
    QTest::keyClicks(&Box("txt_backlash"), "12a.5-");
    EXPECT_EQ(Box("txt_backlash").text(), "12.5");
    EXPECT_EQ(setup->KeyBeeps(), 2);
    // Backspace passes the filter and removes the last character.
    QTest::keyClick(&Box("txt_backlash"), Qt::Key_Backspace);
    EXPECT_EQ(Box("txt_backlash").text(), "12.");
    EXPECT_TRUE(setup->isVisible());
}

// A focus-out event is sent directly instead of moving focus, so the check runs without any window
// holding focus.
TEST_F(SetupDialog, BoxesAreCheckedWhenTheyLoseFocus) {
    const struct {
        const char* box;
        const char* typed;
        const char* after;
    } cases[] = {
        {"txtMaxDuty", "150", "100"},      {"txtMaxDuty", "-1", "100"},
        {"txtMaxDuty", "55", "55"},        {"txtStoppedDuty", "101", "0"},
        {"txtStoppedDuty", "7", "7"},      {"txtMoveRateMin", "0", "10000"},
        {"txtMoveRateMax", "-3", "10000"}, {"txtMoveRateMax", "2500", "2500"},
    };
    // In these cases txtMaxDuty refuses 150 and -1 and falls back to 100, txtStoppedDuty refuses
    // 101 and falls back to 0, and the rate boxes refuse 0 and -3 and fall back to 10000.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.box << " " << c.typed);
        QLineEdit& box = Box(c.box);
        box.setText(QString::fromLatin1(c.typed));
        QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&box, &focusOut);
        EXPECT_EQ(box.text(), c.after);
    }
    // A box that does not convert takes its fallback text when it is read.
    Box("txtMaxDuty").setText("abc");
    Box("txtMoveRateMin").setText("x1");
    // Reading Fields also rewrites the unconvertible boxes with their fallbacks, as the box texts
    // after the call show.
    const SetupFields fields = setup->Fields();
    EXPECT_EQ(fields.maxDuty, "100");
    EXPECT_EQ(Box("txtMaxDuty").text(), "100");
    EXPECT_EQ(Box("txtMoveRateMin").text(), "10000");
}

// Picture bounds drop the fraction: 170.9 shows as 170 and 200.5 as 200.
TEST_F(SetupDialog, ZonePictureShowsTheStoredZoneAndTheCheckedBoxes) {
    state.zoneLow = 170.9;
    state.zoneHigh = 200.5;
    state.position = 45;
    setup->show();
    const ZonePicture& picture = Child<ZonePicture>(*setup, "picDegrees");
    EXPECT_EQ(picture.From(), 170);
    EXPECT_EQ(picture.To(), 200);
    EXPECT_DOUBLE_EQ(picture.Position(), 45);

    const struct {
        const char *low, *high;
        int from, to;
    } checks[] = {{"250", "120", 120, 250}, {"x", "90", 90, 180}, {"10", "20", 10, 20}};
    for (const auto& check : checks) {
        Box("txt_FZMin").setText(QString::fromLatin1(check.low));
        Box("txt_FZMax").setText(QString::fromLatin1(check.high));
        Button("cmdCheckFZ").click();
        EXPECT_EQ(picture.From(), check.from);
        EXPECT_EQ(picture.To(), check.to);
    }
    EXPECT_DOUBLE_EQ(state.zoneLow, 170.9);  // checking changes nothing
}

// Confirming 90 degrees from step 400 sets the counter to 3600, which is 90 times the 40 steps per
// degree the state starts with.
TEST_F(SetupDialog, SetNewPositionConfirmsAndSetsTheCounter) {
    PlaceAt(400);
    Box("NewPosTF").setText("90");
    boxes.Enqueue(MsgResult::Cancel);
    Button("cmdSetNewPos").click();
    EXPECT_EQ(controller.Stepper(kPort).position, 400);
    ASSERT_EQ(boxes.Asked().size(), 1);
    EXPECT_EQ(boxes.Asked()[0].text,
              QStringLiteral("This will set the current position as 90º.\nNo undo possible!"));
    EXPECT_EQ(boxes.Asked()[0].title, "Are you sure?");
    EXPECT_EQ(boxes.Asked()[0].buttons, MsgButtons::OKCancel);

    boxes.Enqueue(MsgResult::OK);
    Button("cmdSetNewPos").click();
    EXPECT_EQ(controller.Stepper(kPort).position, 3600);
    EXPECT_EQ(state.stepCount, 3600);
    EXPECT_EQ(Box("NewPosTF").text(), "90");
    // state.position follows the new counter only after a Tick.
    Tick();
    EXPECT_DOUBLE_EQ(state.position, 90);
}

// 360 and above, negative and non-numeric angles are refused; the box is cleared and the counter
// stays at 400.
TEST_F(SetupDialog, SetNewPositionRefusesAnglesOutsideTheCircle) {
    PlaceAt(400);
    for (const char* typed : {"360", "400", "abc", "-1"}) {
        SCOPED_TRACE(typed);
        boxes.Clear();
        Box("NewPosTF").setText(QString::fromLatin1(typed));
        Button("cmdSetNewPos").click();
        ASSERT_EQ(boxes.Asked().size(), 1);
        const MessageRequest& asked = boxes.Asked()[0];
        EXPECT_EQ(asked.text, QStringLiteral("Invalid position %1.\nShould be between 0 and 359º")
                                  .arg(QString::fromLatin1(typed)));
        EXPECT_EQ(asked.title, "Error!");
        EXPECT_EQ(asked.icon, MsgIcon::Warning);
        EXPECT_EQ(Box("NewPosTF").text(), "");
        EXPECT_EQ(controller.Stepper(kPort).position, 400);
    }
}

// While process.ClosingDown is false, close() is refused and the dialog only hidden; once it is
// set, close succeeds.
TEST_F(SetupDialog, CloseBoxOnlyHidesWhileTheDriverRuns) {
    setup->show();
    EXPECT_FALSE(setup->close());
    EXPECT_FALSE(setup->isVisible());
    process.ClosingDown = true;
    setup->show();
    EXPECT_TRUE(setup->close());
}

}  // namespace
}  // namespace korvex::rotator::ui::testing
