// The filter wheel windows offscreen on the core fixture (simulated controller, manual clock):
// slot buttons, what a tick shows, the configuration dialog's fields and its run, the
// calibration rows and what closing the window does, and PNG renders in English and Spanish.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "filterwheel/core/tests/FilterWheelFixture.h"
#include "filterwheel/ui/FilterWheelUiContext.h"
#include "filterwheel/ui/ShowSetup.h"
#include "filterwheel/ui/frmCalibration.h"
#include "filterwheel/ui/frmHandBox.h"
#include "filterwheel/ui/frmSetup.h"
#include "framework/ui/WidgetShot.h"

namespace korvex::filterwheel::ui {
namespace {

// The core fixture supplies state, simulated hardware, controller, loop, stores and message boxes;
// this class adds a UI context and a hand box over them.
class WindowsTest : public FilterWheelFixture {
  protected:
    WindowsTest() {
        process.VersionText = QStringLiteral("4.7.0");
        texts.InitTexts();
        texts.SetLanguage(kLanguageEnglish);
    }
    // A missing child records a non-fatal failure naming it and yields nullptr; arrays of controls
    // are named "name(i)".
    template <class W>
    static W* Find(QWidget& window, const QString& name) {
        W* w = window.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // Buttons count from 0, so button i moves to slot i + 1.
    QPushButton* SlotButton(int i) {
        return Find<QPushButton>(handBox, QStringLiteral("cmd_GotoPos(%1)").arg(i));
    }
    // A tick as the program runs it: the motion layer, then the windows.
    void Step() {
        Tick();
        handBox.ShowPolled();
        // Refreshed only while the context holds a calibration window.
        if (ctx.calibration) ctx.calibration->ShowPolled();
    }
    // Runs `action` on the modal window once it is open.
    static void WhenModal(std::function<void(QWidget&)> action) {
        // The zero-delay timer fires in the next event loop to run, which is the modal dialog's
        // own, so call this before the call that opens the dialog.
        QTimer::singleShot(0, [action] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            action(*modal);
        });
    }
    // Pending events run so the layout is final before the PNG is written under the fixture's
    // home; the image must match the widget's size.
    std::string Save(QWidget& w, const QString& name) {
        w.show();
        w.adjustSize();
        QApplication::processEvents();
        const QString path =
            korvex::ui::SaveWidgetPng(w, QString::fromStdString(home.Path()), name);
        EXPECT_FALSE(path.isEmpty());
        EXPECT_EQ(QImage(path).size(), w.size());
        return path.toStdString();
    }

    // Declared before handBox, which takes it: members are built in declaration order.
    FilterWheelUiContext ctx{state, *hw, *loop, process, texts, language, boxes, settings};
    frmHandBox handBox{ctx};
};

// Stepper mode enables one button per calibrated slot and ATIK mode enables five; an unknown mode
// leaves the buttons as the last refresh set them and shows "..Error..".
TEST_F(WindowsTest, SlotButtonsFollowTheModeAndTheCalibratedSlots) {
    for (int i = 0; i < 3; ++i) state.slotTable[i].position = 100 * (i + 1);
    handBox.RefreshSlotButtons();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(SlotButton(i)->isEnabled(), i < 3) << i;
    EXPECT_EQ(Find<QLabel>(handBox, QStringLiteral("txtOperMode"))->text(), "Stepper");
    state.operatingMode = mode::Atik;
    handBox.RefreshSlotButtons();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(SlotButton(i)->isEnabled(), i < 5) << i;
    EXPECT_EQ(Find<QLabel>(handBox, QStringLiteral("txtOperMode"))->text(), "ATIK MFW");
    state.operatingMode = 4;
    handBox.RefreshSlotButtons();
    EXPECT_TRUE(SlotButton(4)->isEnabled());  // another mode leaves the buttons
    EXPECT_EQ(Find<QLabel>(handBox, QStringLiteral("txtOperMode"))->text(), "..Error..");
}

// Clicking slot 2 shows "-" at once and through the move; only the tick after the move ends shows
// "2" and "Stopped".
TEST_F(WindowsTest, ASlotButtonShowsADashUntilArrival) {
    state.slotTable[0].position = 1000;
    state.slotTable[1].position = 1300;
    // The step position equals slot 1's 1000, so the first tick shows "1".
    hw->SetStepPosition(1000);
    handBox.RefreshSlotButtons();
    Step();
    QLabel* curPos = Find<QLabel>(handBox, QStringLiteral("txtCurPos"));
    QLabel* moving = Find<QLabel>(handBox, QStringLiteral("txtMoving"));
    EXPECT_EQ(curPos->text(), "1");
    SlotButton(1)->click();
    EXPECT_EQ(curPos->text(), "-");
    Step();
    EXPECT_EQ(curPos->text(), "-");
    EXPECT_EQ(moving->text(), "Moving");
    ASSERT_TRUE(Settle());
    Step();
    EXPECT_EQ(curPos->text(), "2");
    EXPECT_EQ(moving->text(), "Stopped");
    EXPECT_EQ(Find<QLabel>(handBox, QStringLiteral("ConectadoText"))->text(), "CONNECTED");
    controller.Unplug();
    Step();
    EXPECT_EQ(Find<QLabel>(handBox, QStringLiteral("ConectadoText"))->text(), "UNCONNECTED");
}

// Duties are stored on a 1024 scale and shown in percent: 1024 shows "100", 100 (9.77 %) shows
// "10", and 50 % is stored as 50 × 1024 / 100 = 512.
TEST_F(WindowsTest, SetupShowsPercentsAndStoresDuties) {
    frmSetup setup(ctx);
    state.maxDuty = 1024;
    state.stoppedDuty = 100;  // 9.77 %
    state.stepMode = 2;
    setup.Prepare();
    QLineEdit* maxDuty = Find<QLineEdit>(setup, QStringLiteral("txtMaxDuty"));
    EXPECT_EQ(maxDuty->text(), "100");
    EXPECT_EQ(Find<QLineEdit>(setup, QStringLiteral("txtStoppedDuty"))->text(), "10");
    EXPECT_FALSE(maxDuty->isEnabled());
    EXPECT_TRUE(Find<QRadioButton>(setup, QStringLiteral("optStepMode(2)"))->isChecked());

    // The queued OK confirms the warning the enable button raises, which unlocks the motor fields.
    boxes.Enqueue(MsgResult::OK);
    Find<QPushButton>(setup, QStringLiteral("cmdEnableModifs"))->click();
    EXPECT_TRUE(maxDuty->isEnabled());
    maxDuty->setText(QStringLiteral("150"));
    QFocusEvent out(QEvent::FocusOut);
    // The number check runs on focus-out, so the event is sent by hand offscreen.
    QApplication::sendEvent(maxDuty, &out);
    EXPECT_EQ(maxDuty->text(), "100");  // above 100 becomes 100
    maxDuty->setText(QStringLiteral("50"));
    Find<QLineEdit>(setup, QStringLiteral("txtMoveRate"))->setText(QStringLiteral("x"));
    Find<QCheckBox>(setup, QStringLiteral("chkAlwaysTop"))->setChecked(true);
    // Apply also sends the motor settings to the controller's third port without waiting for a
    // tick.
    setup.Apply();
    EXPECT_EQ(state.maxDuty, 512);
    EXPECT_EQ(state.moveRate, 10);  // not a number: the fallback
    EXPECT_EQ(state.stepMode, 2);
    EXPECT_TRUE(process.AlwaysOnTop);
    EXPECT_EQ(settings.Read({}, QStringLiteral("AlwaysOnTop")), "1");
    EXPECT_EQ(controller.Stepper(port::Third).movePower, 512);  // sent at once

    // A non-digit key is refused with a beep counted by KeyBeeps.
    const int beeps = setup.KeyBeeps();
    QTest::keyClick(maxDuty, Qt::Key_A);
    EXPECT_EQ(setup.KeyBeeps(), beeps + 1);
    EXPECT_EQ(maxDuty->text(), "50");
}

// Esc ends the dialog as Cancel, storing nothing, and ShowSetup restarts polling at the normal
// interval even though the loop was stopped beforehand.
TEST_F(WindowsTest, EscClosesTheDialogUnchangedAndPollingRunsAgainAfterASlip) {
    frmSetup setup(ctx);
    loop->Stop();  // as after a slip failure
    state.maxDuty = 700;
    WhenModal([](QWidget& w) { QTest::keyClick(&w, Qt::Key_Escape); });
    ShowSetup(handBox, setup, ctx);
    EXPECT_FALSE(setup.result());
    EXPECT_EQ(state.maxDuty, 700);
    EXPECT_TRUE(loop->IsRunning());
    EXPECT_EQ(loop->Interval(), kIntervalMs);
}

// From 150 the double-left jog targets 50 and from 5 the double-right targets 105, a 100-step jog;
// single-left from 5 targets 0.
TEST_F(WindowsTest, CalibrationRowsAndJogs) {
    hw->SetStepPosition(150);
    frmCalibration window(ctx);
    EXPECT_TRUE(state.calibrationOpen);
    auto click = [&](const QString& name) { Find<QPushButton>(window, name)->click(); };

    click(QStringLiteral("btnLeftLeft"));
    EXPECT_EQ(state.targetPosition, 50);
    hw->SetStepPosition(5);
    click(QStringLiteral("btnLeft"));
    EXPECT_EQ(state.targetPosition, 0);
    click(QStringLiteral("btnRightRight"));
    EXPECT_EQ(state.targetPosition, 105);

    QLineEdit* typed = Find<QLineEdit>(window, QStringLiteral("txtGotoPos"));
    // Each bad entry must raise exactly one "Incorrect position" box; Clear drops the previous
    // case's record.
    for (const char* bad : {"-1", "abc"}) {
        boxes.Clear();
        typed->setText(QString::fromLatin1(bad));
        click(QStringLiteral("btn_SetPos"));
        ASSERT_EQ(boxes.Asked().size(), 1) << bad;
        EXPECT_EQ(boxes.Asked()[0].text, "Incorrect position");
    }
    typed->setText(QStringLiteral("0"));
    click(QStringLiteral("btn_SetPos"));
    EXPECT_EQ(state.position, 0);
    EXPECT_EQ(controller.Stepper(port::Third).position, 0);

    // Rows: copy positions into 1, 2 and 3; clearing row 2 clears 2 to 8.
    for (int row = 0; row < 3; ++row) {
        hw->SetStepPosition(400 * (row + 1));
        click(QStringLiteral("btnCopyPosToSlot(%1)").arg(row));
    }
    EXPECT_EQ(Find<QLabel>(window, QStringLiteral("txtSlotPos(2)"))->text(), "1200");
    EXPECT_TRUE(Find<QPushButton>(window, QStringLiteral("btnMoveToSlot(2)"))->isEnabled());
    // Unticking row 1 (slot 2) clears it and every later row to kNotCalibrated, shown as " ---- ".
    Find<QCheckBox>(window, QStringLiteral("chkValid(1)"))->click();
    for (int row = 1; row < 8; ++row) {
        EXPECT_EQ(state.slotTable[row].position, kNotCalibrated) << row;
        EXPECT_FALSE(Find<QCheckBox>(window, QStringLiteral("chkValid(%1)").arg(row))->isChecked());
    }
    EXPECT_EQ(Find<QLabel>(window, QStringLiteral("txtSlotPos(1)"))->text(), " ---- ");
    Find<QCheckBox>(window, QStringLiteral("chkValid(5)"))->click();  // stays unchecked
    EXPECT_FALSE(Find<QCheckBox>(window, QStringLiteral("chkValid(5)"))->isChecked());
    click(QStringLiteral("btnMoveToSlot(0)"));
    EXPECT_EQ(state.targetPosition, 400);
    Step();
    EXPECT_EQ(Find<QLabel>(window, QStringLiteral("txtMoving"))->text(), "moving ...");
}

// Closing sets totalSlots to the calibrated rows and starts a move to slot 1: rows 300, 600 and
// 900 give 3 slots and a target of 300.
TEST_F(WindowsTest, ClosingTheCalibrationSetsTheSlotCountAndGoesToSlotOne) {
    state.currentSlot = 3;
    WhenModal([this](QWidget& w) {
        for (int row = 0; row < 3; ++row) {
            hw->SetStepPosition(300 * (row + 1));
            Find<QPushButton>(w, QStringLiteral("btnCopyPosToSlot(%1)").arg(row))->click();
        }
        w.close();
    });
    ShowCalibration(handBox, ctx);
    EXPECT_FALSE(state.calibrationOpen);
    EXPECT_EQ(state.totalSlots, 3);
    EXPECT_EQ(state.targetSlot, 1);
    EXPECT_EQ(state.targetPosition, 300);
    EXPECT_TRUE(state.slotMoveInProgress);
    // The dash and the three enabled buttons are shown when ShowCalibration returns, before any
    // tick.
    EXPECT_EQ(Find<QLabel>(handBox, QStringLiteral("txtCurPos"))->text(), "-");
    for (int i = 0; i < 8; ++i) EXPECT_EQ(SlotButton(i)->isEnabled(), i < 3) << i;
    ASSERT_TRUE(Settle());
    EXPECT_EQ(state.currentSlot, 1);

    // Row 2 cleared: one slot left.
    WhenModal([](QWidget& w) {
        Find<QCheckBox>(w, QStringLiteral("chkValid(1)"))->click();
        w.close();
    });
    ShowCalibration(handBox, ctx);
    EXPECT_EQ(state.totalSlots, 1);
}

// Each language is set on the simulated hub and picked up by a tick. The language state and the
// hand box then follow it before the windows are saved, and the hand box ends in Spanish.
TEST_F(WindowsTest, RendersInEnglishAndSpanish) {
    for (int i = 0; i < 4; ++i) state.slotTable[i].position = 500 * (i + 1);
    state.currentSlot = 2;
    handBox.RefreshSlotButtons();
    frmSetup setup(ctx);
    setup.Prepare();
    for (int lang : {kLanguageEnglish, kLanguageSpanish}) {
        controller.SetLanguage(lang);  // the tick follows the hub
        Step();
        language.FollowHub(static_cast<int16_t>(lang));
        handBox.LanguageFollowed();
        const QString suffix =
            lang == kLanguageEnglish ? QStringLiteral("en") : QStringLiteral("es");
        Save(handBox, QStringLiteral("fw_frmHandBox_") + suffix);
        Save(setup, QStringLiteral("fw_frmSetup_") + suffix);
        // Built inside the loop, so each pass renders a fresh calibration window in that pass's
        // language.
        frmCalibration calibration(ctx);
        Save(calibration, QStringLiteral("fw_frmCalibration_") + suffix);
    }
    EXPECT_EQ(Find<QPushButton>(handBox, QStringLiteral("btnCalibration"))->text(), "Calibración");
}

}  // namespace
}  // namespace korvex::filterwheel::ui
