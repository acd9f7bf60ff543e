// The configuration dialog offscreen, run as the program runs it: what OK applies and stores,
// what Cancel leaves alone, numbers that are refused or fall back, the key filter, pin numbering
// by controller generation, what the pins do after OK, the layout in both languages and PNG
// renders for a person to look at.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "framework/testing/LayoutCheck.h"
#include "framework/ui/WidgetShot.h"
#include "pinbypin/ui/ShowSetup.h"
#include "pinbypin/ui/frmSetup.h"
#include "pinbypin/ui/tests/PinByPinUiFixture.h"

namespace korvex::pinbypin::ui {
namespace {

// Runs the configuration dialog as the program does and finds its controls by their indexed object
// names.
class SetupDialogTest : public PinByPinUiFixture {
  protected:
    template <class W>
    W& In(const QString& name) {
        // A missing control throws instead of returning null, so the lambda stops before
        // dereferencing it; Find has already recorded the failure.
        W* w = Find<W>(*setup, name);
        if (w == nullptr) throw std::runtime_error("no control " + name.toStdString());
        return *w;
    }
    QLineEdit& Box(const char* name, int index) {
        return In<QLineEdit>(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index));
    }
    QComboBox& List(const char* name, int index) {
        return In<QComboBox>(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index));
    }
    // An empty result means the setting was never written.
    QString Stored(const QString& name) const { return settings.Read({}, name); }

    // Loads the dialog and runs it as the program does, from a visible hand box with the main
    // loop running; `inDialog` runs inside the dialog's modal loop. A dialog the test leaves
    // open is closed by a deadline. The result of ShowSetup.
    bool Run(const std::function<void()>& inDialog) {
        // ShowSetup hides the hand box while the dialog is open; showing it first lets the checks
        // after the run see it visible again.
        handBox.show();
        loop.Start(500);
        setup = std::make_unique<frmSetup>(ctx);
        bool ran = false;
        // A zero-delay single shot runs only once an event loop turns, here the dialog's modal
        // loop inside ShowSetup; `ran` proves it ran. With setup as the context object, it is
        // dropped if the dialog is destroyed first.
        QTimer::singleShot(0, setup.get(), [&] {
            ran = true;
            EXPECT_TRUE(loop.IsRunning()) << "the outputs keep ticking while the dialog is open";
            EXPECT_FALSE(handBox.isVisible());
            inDialog();
        });
        // The deadline is a local timer, so it stops when Run returns; it fires only for a dialog
        // still open after 10000 ms.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, setup.get(), [this] {
            ADD_FAILURE() << "the configuration dialog was left open";
            setup->reject();
        });
        deadline.start(10000);
        const bool accepted = ShowSetup(handBox, *setup, ctx);
        EXPECT_TRUE(ran);
        EXPECT_FALSE(setup->isVisible());
        EXPECT_TRUE(handBox.isVisible());
        EXPECT_TRUE(loop.IsRunning());
        return accepted;
    }

    void ClickOk() { In<QPushButton>(QStringLiteral("cmdOK")).click(); }

    std::unique_ptr<frmSetup> setup;
};

// Constructing the dialog alone fills it: slowPwm 7 selects "30%", AbsInternal selects "Abs
// internal", and the default rows show index 0 in both lists.
TEST_F(SetupDialogTest, LoadFillsEveryRowFromTheState) {
    state.pinName[2] = QStringLiteral("Dew");
    state.deltaToActivate[2] = -3;
    state.deltaToDeActivate[2] = 4;
    state.slowPwm[2] = 7;
    state.pinMode[2] = reference::AbsInternal;
    state.sIntOffset = -2;
    setup = std::make_unique<frmSetup>(ctx);
    EXPECT_EQ(Box("txtPinName", 2).text(), "Dew");
    EXPECT_EQ(Box("txtDeltaToActivate", 2).text(), "-3");
    EXPECT_EQ(Box("txtDeltaToDeactivate", 2).text(), "4");
    EXPECT_EQ(List("cmbSlowPWM", 2).currentText(), "30%");
    EXPECT_EQ(List("cmbPinMode", 2).currentText(), "Abs internal");
    EXPECT_EQ(List("cmbSlowPWM", 0).currentText(), "Always ON");
    EXPECT_EQ(List("cmbPinMode", 0).currentText(), "Delta (ext-int)");
    EXPECT_EQ(In<QLineEdit>(QStringLiteral("txtIntOffset")).text(), "-2");
    EXPECT_FALSE(In<QCheckBox>(QStringLiteral("chkIsV2")).isChecked());
    EXPECT_EQ(In<QLabel>(QStringLiteral("Label2(0)")).text(), "Pin 2");
    EXPECT_EQ(In<QLabel>(QStringLiteral("Label2(3)")).text(), "Pin 5");
    EXPECT_EQ(setup->windowTitle(), "Configuration");
    EXPECT_FALSE(setup->result());
}

TEST_F(SetupDialogTest, OkAppliesAndStoresEveryRowTheOffsetAndTheGeneration) {
    const bool accepted = Run([&] {
        Box("txtPinName", 1).setText(QStringLiteral("Tube fan"));
        Box("txtDeltaToActivate", 1).setText(QStringLiteral("3"));
        Box("txtDeltaToDeactivate", 1).setText(QStringLiteral("8"));
        List("cmbSlowPWM", 1).setCurrentIndex(4);
        List("cmbPinMode", 1).setCurrentIndex(reference::AbsExternal);
        In<QLineEdit>(QStringLiteral("txtIntOffset")).setText(QStringLiteral("2"));
        // Ticking the box renumbers the headings at once through the toggled connection, before
        // OK.
        In<QCheckBox>(QStringLiteral("chkIsV2")).click();
        EXPECT_EQ(In<QLabel>(QStringLiteral("Label2(0)")).text(), "Pin 1");
        ClickOk();
    });
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(setup->result());
    EXPECT_EQ(state.pinName[1], "Tube fan");
    EXPECT_EQ(state.deltaToActivate[1], 3);
    EXPECT_EQ(state.deltaToDeActivate[1], 8);
    EXPECT_EQ(state.slowPwm[1], 4);
    EXPECT_EQ(state.pinMode[1], reference::AbsExternal);
    EXPECT_EQ(state.sIntOffset, 2);
    EXPECT_TRUE(state.isV2);
    EXPECT_EQ(state.deltaToActivate[0], 6) << "other rows as they were";
    // Stored at once, not only at shutdown.
    const struct {
        const char* name;
        const char* value;
    } stored[] = {{"PinName1", "Tube fan"},
                  {"DeltaToActivate1", "3"},
                  {"DeltaToDeActivate1", "8"},
                  {"SlowPWM1", "4"},
                  {"PinMode1", "1"},
                  {"SIntOffset", "2"},
                  {"IsV2", "1"},
                  {"DeltaToActivate0", "6"}};
    for (const auto& s : stored) {
        EXPECT_EQ(Stored(QString::fromLatin1(s.name)), s.value) << s.name;
    }
    // The frames renumbered 1 to 4.
    EXPECT_EQ(Find<QGroupBox>(QStringLiteral("frmPin(0)"))->title(), "Pin 1 : ");
    EXPECT_EQ(Find<QGroupBox>(QStringLiteral("frmPin(1)"))->title(), "Pin 2 : Tube fan");
}

TEST_F(SetupDialogTest, CancelEscAndTheCloseBoxChangeNothing) {
    // Three ways of closing without OK; Esc is pressed in a name box, so it reaches the dialog's
    // key filter, not a number filter.
    const std::pair<const char*, std::function<void(frmSetup&)>> ways[] = {
        {"Cancel", [](frmSetup& d) { d.findChild<QPushButton*>("cmdCancel")->click(); }},
        {"Esc in a box",
         [](frmSetup& d) {
             QLineEdit* box = d.findChild<QLineEdit*>("txtPinName(0)");
             box->setFocus();
             QTest::keyClick(box, Qt::Key_Escape);
         }},
        {"close box", [](frmSetup& d) { d.close(); }},
    };
    const PinByPinState before = state;
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        const bool accepted = Run([&] {
            Box("txtPinName", 0).setText(QStringLiteral("changed"));
            Box("txtDeltaToActivate", 0).setText(QStringLiteral("9"));
            List("cmbSlowPWM", 0).setCurrentIndex(5);
            In<QCheckBox>(QStringLiteral("chkIsV2")).click();
            close(*setup);
        });
        EXPECT_FALSE(accepted);
        EXPECT_FALSE(setup->result());
        EXPECT_EQ(state.pinName[0], before.pinName[0]);
        EXPECT_EQ(state.deltaToActivate[0], 6);
        EXPECT_EQ(state.slowPwm[0], 0);
        EXPECT_FALSE(state.isV2);
        // An empty stored value shows nothing was written to the settings at all.
        EXPECT_TRUE(Stored(QStringLiteral("PinName0")).isEmpty());
        EXPECT_TRUE(Stored(QStringLiteral("IsV2")).isEmpty());
        EXPECT_EQ(Find<QGroupBox>(QStringLiteral("frmPin(0)"))->title(), "Pin 2 : ");
    }
}

// Every case leaves the deactivate box empty and the offset at "warm"; both fall back to 0. Halves
// round to even (2.5 gives 2, 3.5 gives 4), yet the box keeps the typed text; surrounding spaces
// are accepted. Only text with no number is rewritten to "1".
TEST_F(SetupDialogTest, NumberBoxesFallBackOrRoundAsTheyAreRead) {
    const struct {
        const char* typed;
        int16_t activate;   // what OK applies
        const char* shown;  // the box afterwards
    } cases[] = {
        {"", 1, "1"},       // cleared: the fallback
        {"x", 1, "1"},      // pasted letters
        {"1.2.3", 1, "1"},  // points but no number
        {"2.5", 2, "2.5"},  // halves to even
        {"3.5", 4, "3.5"}, {" 12 ", 12, " 12 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Run([&] {
            Box("txtDeltaToActivate", 3).setText(QString::fromLatin1(c.typed));
            Box("txtDeltaToDeactivate", 3).setText(QString());
            In<QLineEdit>(QStringLiteral("txtIntOffset")).setText(QStringLiteral("warm"));
            ClickOk();
        });
        EXPECT_EQ(Box("txtDeltaToActivate", 3).text(), c.shown);
        EXPECT_EQ(state.deltaToActivate[3], c.activate);
        EXPECT_EQ(state.deltaToDeActivate[3], 0);
        EXPECT_EQ(state.sIntOffset, 0);
    }
    // Text that is not a number falls back silently, so no message box was asked in any case.
    EXPECT_TRUE(boxes.Asked().isEmpty());
}

TEST_F(SetupDialogTest, NumberTooLargeIsRefusedWithTheDialogKeptOpenAndNothingApplied) {
    // Each of the three kinds of number box is refused on its own with 40000, outside -32768 to
    // 32767. Nothing is applied, not even the changed name, and the defaults 6 and 2 stay.
    for (const char* box : {"txtDeltaToActivate(2)", "txtDeltaToDeactivate(0)", "txtIntOffset"}) {
        SCOPED_TRACE(box);
        boxes.Clear();
        const bool accepted = Run([&] {
            Box("txtPinName", 1).setText(QStringLiteral("kept?"));
            In<QLineEdit>(QString::fromLatin1(box)).setText(QStringLiteral("40000"));
            ClickOk();
            EXPECT_TRUE(setup->isVisible());
            ASSERT_EQ(boxes.Asked().size(), 1);
            EXPECT_EQ(boxes.Asked()[0].title, "Invalid value");
            EXPECT_TRUE(boxes.Asked()[0].text.startsWith("Enter a whole number from -32768"));
            EXPECT_EQ(setup->focusWidget(), &In<QLineEdit>(QString::fromLatin1(box)));
            EXPECT_EQ(In<QLineEdit>(QString::fromLatin1(box)).text(), "40000");
            setup->reject();
        });
        EXPECT_FALSE(accepted);
        EXPECT_TRUE(state.pinName[1].isEmpty());
        EXPECT_EQ(state.deltaToActivate[2], 6);
        EXPECT_EQ(state.deltaToDeActivate[0], 2);
        EXPECT_EQ(state.sIntOffset, 0);
        EXPECT_TRUE(Stored(QStringLiteral("PinName1")).isEmpty());
    }
    // Corrected, the same dialog takes it.
    EXPECT_TRUE(Run([&] {
        In<QLineEdit>(QStringLiteral("txtIntOffset")).setText(QStringLiteral("40000"));
        ClickOk();
        In<QLineEdit>(QStringLiteral("txtIntOffset")).setText(QStringLiteral("32767"));
        ClickOk();
    }));
    EXPECT_EQ(state.sIntOffset, 32767);
}

TEST_F(SetupDialogTest, NamesTakeAnyKeyAndNumberBoxesOnlyDigitsAndPoint) {
    setup = std::make_unique<frmSetup>(ctx);
    setup->show();
    // Names are empty, and so is the threshold box once cleared: the filter still knows which
    // box is a number box.
    QLineEdit& threshold = Box("txtDeltaToActivate", 0);
    threshold.clear();
    threshold.setFocus();
    QTest::keyClicks(&threshold, QStringLiteral("a-1.5"));
    EXPECT_EQ(threshold.text(), "1.5");
    // The two beeps are for 'a' and '-'; the minus sign is refused even at the start.
    EXPECT_EQ(setup->KeyBeeps(), 2);

    QLineEdit& name = Box("txtPinName", 2);
    name.setFocus();
    QTest::keyClicks(&name, QStringLiteral("Fan-2 a"));
    EXPECT_EQ(name.text(), "Fan-2 a");
    EXPECT_EQ(setup->KeyBeeps(), 2);

    QCheckBox& v2 = In<QCheckBox>(QStringLiteral("chkIsV2"));
    v2.setFocus();
    // Space goes to the check box unfiltered, and the beep count stays at 2.
    QTest::keyClick(&v2, Qt::Key_Space);
    EXPECT_TRUE(v2.isChecked()) << "space ticks the check box";
    EXPECT_EQ(setup->KeyBeeps(), 2);
}

// Pin 0 is in Auto with the default thresholds 6 and 2. A difference of 7 turns it on, and 4 lies
// between the two thresholds, so it stays on. Pin 1 is on with a duty cycle, and nine ticks leave
// its output low. TakeWrites empties the recorded writes so that only what OK causes is compared.
TEST_F(SetupDialogTest, OnPinsKeepTheirStateAndShowTheirNewDutyCycleAfterOk) {
    for (int i = 0; i < kPins; ++i) state.operatingMode[i] = operating::Off;
    state.operatingMode[0] = operating::Auto;  // delta against 6 / 2
    state.operatingMode[1] = operating::On;
    state.slowPwm[1] = 3;
    SetTemperatures(200, 270);  // delta 7: on
    Tick();
    ASSERT_EQ(state.pinState[0], 1);
    ASSERT_EQ(controller.DigitalOutput(port::Third, 1), 1);
    SetTemperatures(200, 240);           // delta 4: inside the band
    for (int i = 0; i < 9; ++i) Tick();  // pin index 1 ends its cycle off (phase 0)
    ASSERT_EQ(controller.DigitalOutput(port::Third, 2), 0);
    TakeWrites();

    // OK with pin index 1 now steady on and nothing else changed.
    ASSERT_TRUE(Run([&] {
        List("cmbSlowPWM", 1).setCurrentIndex(0);
        ClickOk();
    }));
    // Setting pin 1 to steady on writes its output at once, as a single write, without waiting for
    // a tick.
    EXPECT_EQ(TakeWrites(), std::vector<std::string>{"WriteDigital(2,2,1)"});
    EXPECT_EQ(Find<QLabel>(QStringLiteral("txtOnOff(1)"))->text(), "ON");
    for (int i = 0; i < 10; ++i) Tick();
    EXPECT_EQ(state.pinState[0], 1) << "inside its band the pin stays on";
    EXPECT_EQ(controller.DigitalOutput(port::Third, 1), 1);
    EXPECT_EQ(Find<QLabel>(QStringLiteral("txtOnOff(0)"))->text(), "ON");
    EXPECT_EQ(controller.DigitalOutput(port::Third, 2), 1);

    // New thresholds that put the value below deactivation switch the pin off at the next tick.
    ASSERT_TRUE(Run([&] {
        Box("txtDeltaToActivate", 0).setText(QStringLiteral("9"));
        Box("txtDeltaToDeactivate", 0).setText(QStringLiteral("5"));
        ClickOk();
    }));
    Tick();
    EXPECT_EQ(state.pinState[0], 0);
    EXPECT_EQ(controller.DigitalOutput(port::Third, 1), 0);
    EXPECT_EQ(Find<QLabel>(QStringLiteral("txtOnOff(0)"))->text(), "OFF");
}

// The dialog is built once per generation and its language switched while open, so the layout is
// checked after each switch. Resetting to English at the end lets the next generation start in
// English.
TEST_F(SetupDialogTest, EveryTextFitsAndNothingOverlapsInBothLanguagesAndRenders) {
    state.pinName = {QStringLiteral("Tube fan"),
                     QStringLiteral("Dew heater"),
                     {},
                     QStringLiteral("Corrector"),
                     {}};
    state.slowPwm[1] = 3;
    state.pinMode[1] = reference::AbsExternal;
    for (const bool v2 : {false, true}) {
        state.isV2 = v2;
        setup = std::make_unique<frmSetup>(ctx);
        setup->show();
        for (int lang : {kLanguageEnglish, kLanguageSpanish}) {
            SCOPED_TRACE(std::to_string(lang) + (v2 ? " v2" : ""));
            language.SwitchAll(lang, QStringLiteral("What'sup"));
            QApplication::processEvents();
            const QStringList faults = korvex::testing::LayoutFaults(*setup);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
            const QString name =
                QStringLiteral("frmSetup_") +
                (lang == kLanguageEnglish ? QStringLiteral("en") : QStringLiteral("es")) +
                (v2 ? QStringLiteral("_v2") : QString());
            const QString path =
                korvex::ui::SaveWidgetPng(*setup, QString::fromStdString(home.Path()), name);
            ASSERT_FALSE(path.isEmpty());
            EXPECT_EQ(QImage(path).size(), setup->size());
        }
        EXPECT_EQ(setup->windowTitle(), "Configuración");
        EXPECT_EQ(In<QLabel>(QStringLiteral("Label2(0)")).text(), v2 ? "Pin 1" : "Pin 2");
        EXPECT_EQ(In<QLabel>(QStringLiteral("Label2(3)")).text(), v2 ? "Pin 4" : "Pin 5");
        language.SwitchAll(kLanguageEnglish, QStringLiteral("English"));
    }
}

}  // namespace
}  // namespace korvex::pinbypin::ui
