// The relay box windows offscreen on the core fixture: the control window's rows, buttons and
// switches, the settings dialogs with what they store, the log window, and PNG renders in
// English and Spanish for a person to look at.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "framework/core/PollLoop.h"
#include "framework/testing/ManualTickTimer.h"
#include "framework/ui/WidgetShot.h"
#include "relaybox/core/tests/RelayBoxFixture.h"
#include "relaybox/ui/LogWindow.h"
#include "relaybox/ui/RelayBoxUiContext.h"
#include "relaybox/ui/SettingsDialogs.h"
#include "relaybox/ui/WindowsColour.h"
#include "relaybox/ui/frmHandBox.h"

namespace korvex::relaybox::ui {
namespace {

// Everything used here but not declared here (state, controller, texts, settings, hw, home, boxes,
// Tick) comes from RelayBoxFixture; the members below are built in the order they are declared.
class WindowsTest : public RelayBoxFixture {
  protected:
    WindowsTest() {
        process.VersionText = QStringLiteral("4.7.0");
        texts.SetLanguage(kLanguageEnglish);
        // Starting the loop arms the manual timer, which the dialog tests later check with Active.
        loop.Start(state.refreshPeriod);
        handBox.LanguageFollowed();  // the version is known now
    }
    // The destructor body runs before the members go, so the log window is unloaded while the
    // window it reports to still exists.
    ~WindowsTest() override { log.Unload(); }

    template <class W>
    W* Find(QWidget& in, const QString& name) {
        // findChild searches all descendants; a missing name fails the test with that name in the
        // message.
        W* w = in.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QLabel* Label(const QString& name) { return Find<QLabel>(handBox, name); }
    QPushButton* Button(const QString& name) { return Find<QPushButton>(handBox, name); }
    // The background colour a shape's style sheet gives it.
    QString Fill(const QString& name) {
        const QString css = Label(name)->styleSheet();
        // Twelve is the length of "background: " and seven of a "#rrggbb" colour; for "background:
        // #ff0000;" this returns "#ff0000".
        return css.mid(css.indexOf(QStringLiteral("background: ")) + 12, 7);
    }
    // Runs `edit` on the open dialog, then presses `button` on it, once the dialog is modal.
    void WhenOpen(QDialog& dialog, std::function<void()> edit, const char* button) {
        // A zero-delay shot runs on the next event loop pass, which here is the dialog's own modal
        // loop started by the Edit call that follows, so WhenOpen must be called before that call.
        QTimer::singleShot(0, &dialog, [&dialog, edit = std::move(edit), button] {
            EXPECT_TRUE(dialog.isVisible());
            if (edit) edit();
            // The button is found by its object name, such as "OkButton" or "CancelButton".
            dialog.findChild<QPushButton*>(QString::fromLatin1(button))->click();
        });
    }
    void Shot(QWidget& w, const QString& name) {
        w.show();
        // Processing events lets the shown widget lay out and paint before it is saved.
        QApplication::processEvents();
        const QString path =
            korvex::ui::SaveWidgetPng(w, QString::fromStdString(home.Path()), name);
        ASSERT_FALSE(path.isEmpty());
        // A saved image of the widget's own size shows the whole window was captured.
        EXPECT_EQ(QImage(path).size(), w.size());
    }

    // The timer is created before the loop takes ownership of it, and the reference is bound
    // first, so the tests can still drive and inspect it after the move.
    std::unique_ptr<korvex::testing::ManualTickTimer> timerOwner =
        std::make_unique<korvex::testing::ManualTickTimer>();
    korvex::testing::ManualTickTimer& timer = *timerOwner;
    PollLoop loop{std::move(timerOwner)};
    LogWindow log;
    // "THIRD" is the caption prefix the window title shows, as in "THIRD Korvex Quill".
    RelayBoxUiContext ctx{state, control,  log,   process,
                          texts, language, boxes, QStringLiteral("THIRD")};
    frmHandBox handBox{ctx};
    // The callback relabels the control window after a dialog saves, which is how a new relay name
    // reaches txtRelName.
    SettingsDialogs dialogs{
        state, hw, settings, loop, texts, language, [this] { handBox.LabelForm(); }};
};

TEST_F(WindowsTest, RowsFollowTheDisplayRules) {
    EXPECT_EQ(handBox.windowTitle(), "THIRD Korvex Quill");
    EXPECT_EQ(Label(QStringLiteral("lblVer"))->text(), "Quill v. 4.7.0");
    // Row index 2 shows as number 3: status texts end in the one-based row number; a negative
    // level is unknown, zero open, and any positive level, 1 or 1024, closed.
    const struct {
        int32_t level;
        const char* text;
        int32_t colour;
    } relayCases[] = {{-5, "Unknown!", kMagenta},
                      {0, "Open3", kWindowBackground},
                      {1, "Closed3", kRed},
                      {1024, "Closed3", kRed}};
    for (const auto& c : relayCases) {
        handBox.RelayStatus(2, c.level);
        EXPECT_EQ(Label(QStringLiteral("txtRelStatus(2)"))->text(), c.text) << c.level;
        EXPECT_EQ(Fill(QStringLiteral("shpRelay(2)")), CssColour(c.colour)) << c.level;
    }
    // With the fixture's sensor settings the change comes between 512 and 513: 512 still reads
    // open, 513 closed.
    const struct {
        int32_t level;
        const char* text;
        int32_t colour;
    } sensorCases[] = {
        {-1, "Unknown!", kMagenta}, {512, "Open6", kWindowBackground}, {513, "Closed6", kRed}};
    for (const auto& c : sensorCases) {
        handBox.SensorStatus(5, c.level);
        EXPECT_EQ(Label(QStringLiteral("txtSensorStatus(5)"))->text(), c.text) << c.level;
        EXPECT_EQ(Fill(QStringLiteral("shpSensor(5)")), CssColour(c.colour)) << c.level;
    }
}

TEST_F(WindowsTest, TickShowsThePolledItemAndTheLinkState) {
    EXPECT_EQ(Label(QStringLiteral("ConectadoText"))->text(), "Waiting for conn");
    ASSERT_TRUE(controller.SetRelay(kPort, 0, true));
    ASSERT_TRUE(controller.SetRelay(kPort, 1, true));
    // One tick polls one item: relay 0 here, so relay 1 keeps its first open text although the
    // controller has it closed.
    Tick();
    handBox.ShowPolled();
    EXPECT_EQ(Label(QStringLiteral("ConectadoText"))->text(), "CONNECTED");
    EXPECT_EQ(Label(QStringLiteral("txtRelStatus(0)"))->text(), "Closed1");
    EXPECT_EQ(Label(QStringLiteral("txtRelStatus(1)"))->text(), "Open2");  // not polled yet
    // With the controller unplugged the next tick polls relay 1, fails, and that row turns
    // unknown.
    controller.Unplug();
    Tick();
    handBox.ShowPolled();
    EXPECT_EQ(Label(QStringLiteral("ConectadoText"))->text(), "UNCONNECTED");
    EXPECT_EQ(Label(QStringLiteral("txtRelStatus(1)"))->text(), "Unknown!");
    // The failure text depends on the link kind: a network link reads "Network down!" instead of
    // "UNCONNECTED".
    controller.SetCommMethod(1);  // a network link
    Tick();
    handBox.ShowPolled();
    EXPECT_EQ(Label(QStringLiteral("ConectadoText"))->text(), "Network down!");
}

TEST_F(WindowsTest, FollowsTheHubsLanguageAfterThePoll) {
    // This level is set before the language changes; the window keeps it and redraws it in
    // Spanish.
    handBox.RelayStatus(3, -1);
    controller.SetLanguage(kLanguageSpanish);
    Tick();
    handBox.ShowPolled();
    EXPECT_EQ(Label(QStringLiteral("Label2"))->text(), "Forzar lectura");
    EXPECT_EQ(Label(QStringLiteral("ConectadoText"))->text(), "CONECTADO");
    EXPECT_EQ(Label(QStringLiteral("txtRelStatus(3)"))->text(), "¡Desconocido!");
    EXPECT_EQ(Button(QStringLiteral("cmdCheckSensor(0)"))->toolTip(), "Pulse para leerlo ahora");
    // The button caption stays in English while its tooltip follows the language.
    EXPECT_EQ(Button(QStringLiteral("cmdCheckSensor(0)"))->text(), "Check");
    Button(QStringLiteral("cmdShowHideLog"))->click();
    EXPECT_EQ(Button(QStringLiteral("cmdShowHideLog"))->text(), "Hide log");
    // The caption and version line carry no translated words, so they read the same in Spanish.
    EXPECT_EQ(handBox.windowTitle(), "THIRD Korvex Quill");
    EXPECT_EQ(Label(QStringLiteral("lblVer"))->text(), "Quill v. 4.7.0");
    // The dialogs follow the same language switch as the control window.
    EXPECT_EQ(dialogs.ConnectionDialog().windowTitle(), "Ajustes de conexión");
}

TEST_F(WindowsTest, ButtonsWorkRelaysAtOnceAndProtectedOnesAsk) {
    // An unprotected relay is switched at once, and its row updates without waiting for a poll.
    Button(QStringLiteral("cmdCloseRelay(1)"))->click();
    EXPECT_TRUE(controller.RelayClosed(kPort, 1));
    EXPECT_EQ(Label(QStringLiteral("txtRelStatus(1)"))->text(), "Closed2");
    state.relays[4].isProtected = true;
    handBox.LabelForm();
    EXPECT_TRUE(Label(QStringLiteral("lblProtected(4)"))->isVisibleTo(&handBox));
    EXPECT_FALSE(Label(QStringLiteral("lblPulse(4)"))->isVisibleTo(&handBox));
    // Each queued answer serves the next question: No leaves relay 4 open, then Yes below closes
    // it.
    boxes.Enqueue(MsgResult::No);
    Button(QStringLiteral("cmdChangeRelay(4)"))->click();
    EXPECT_FALSE(controller.RelayClosed(kPort, 4));
    EXPECT_EQ(boxes.Asked().size(), 1);
    boxes.Enqueue(MsgResult::Yes);
    Button(QStringLiteral("cmdChangeRelay(4)"))->click();
    EXPECT_TRUE(controller.RelayClosed(kPort, 4));
    EXPECT_EQ(Label(QStringLiteral("txtRelStatus(4)"))->text(), "Closed5");
    // A forced check reads the sensor at once, so 1000 shows as closed without a tick.
    ASSERT_TRUE(controller.SetAnalogInput(kPort, 7, 1000));
    Button(QStringLiteral("cmdCheckSensor(7)"))->click();
    EXPECT_EQ(Label(QStringLiteral("txtSensorStatus(7)"))->text(), "Closed8");
}

TEST_F(WindowsTest, SwitchesAndLogButton) {
    EXPECT_EQ(Label(QStringLiteral("lblRelayScriptsOnOff"))->text(), "OFF");
    Button(QStringLiteral("cmdRelayScriptsOnOff"))->click();
    EXPECT_TRUE(state.relayScriptsOn);
    EXPECT_EQ(Label(QStringLiteral("lblRelayScriptsOnOff"))->text(), "ON");
    // The ON state shows in green on the label's style sheet.
    EXPECT_TRUE(Label(QStringLiteral("lblRelayScriptsOnOff"))->styleSheet().contains("#00ff00"));
    Button(QStringLiteral("cmdSensorScriptsOnOff"))->click();
    EXPECT_TRUE(state.sensorScriptsOn);

    QPushButton* logButton = Button(QStringLiteral("cmdShowHideLog"));
    EXPECT_EQ(logButton->text(), "Show log");
    logButton->click();
    ASSERT_NE(log.Loaded(), nullptr);
    EXPECT_TRUE(log.Loaded()->isVisible());
    EXPECT_EQ(logButton->text(), "Hide log");
    log.Hide();  // a script hides it: the button is not told
    EXPECT_EQ(logButton->text(), "Hide log");
    // The button goes by its own caption, not by the window, so this click hides the log and the
    // caption returns to "Show log".
    logButton->click();
    EXPECT_EQ(logButton->text(), "Show log");
}

TEST_F(WindowsTest, LogWindowIsCreatedAgainAfterItsFrameClosesIt) {
    log.AddLine(QStringLiteral("kept"));
    log.Window().SetTitle(QStringLiteral("Quill log"));
    log.Show();
    log.Window().close();
    QApplication::processEvents();
    // The deletion that follows the close arrives as a DeferredDelete event, which is delivered
    // here; after it, Loaded reports no window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(log.Loaded(), nullptr);
    // Writing to an unloaded log creates a new window: hidden, with the default "Log" caption, and
    // without the earlier lines, so only the last line holds the new text.
    log.UpdateLine(QStringLiteral("fresh"));
    ASSERT_NE(log.Loaded(), nullptr);
    EXPECT_EQ(log.Loaded()->windowTitle(), "Log");
    EXPECT_FALSE(log.Loaded()->isVisible());
    EXPECT_EQ(log.Loaded()->Lines().Line(11).text, "fresh");
    EXPECT_TRUE(log.Loaded()->Lines().Line(10).text.isEmpty());
}

TEST_F(WindowsTest, RelayDialogStoresWhatWasTyped) {
    dlgRelaySettings& d = dialogs.RelayDialog();
    WhenOpen(
        d,
        [&] {
            EXPECT_EQ(d.windowTitle(), "Settings for relay 3");
            EXPECT_EQ(d.txtRelay->text(), "Relay3");
            EXPECT_FALSE(timer.Active());  // the poll waits while the dialog is open
            d.txtRelay->setText(QStringLiteral("Roof"));
            d.txtIfOpen->setText(QStringLiteral("Moving"));
            // A period that is not a number ends up stored as 2000, as asserted below.
            d.txtPulsePeriod->setText(QStringLiteral("abc"));
            d.chkPulse->setChecked(true);
            d.chkProtectRelay->setChecked(true);
        },
        "OkButton");
    // EditRelay returns true only when the dialog is confirmed, and the poll timer runs again once
    // it closes.
    EXPECT_TRUE(dialogs.EditRelay(2));
    EXPECT_TRUE(timer.Active());
    EXPECT_EQ(state.relays[2].name, "Roof");
    EXPECT_EQ(state.relays[2].pulsePeriod, 2000);
    // Store keys use the zero-based index, so relay 3 in the title is saved under Relay2.
    EXPECT_EQ(settings.Read({}, QStringLiteral("Relay2")), "Roof");
    EXPECT_EQ(settings.Read({}, QStringLiteral("RelayOpen2")), "Moving");
    EXPECT_EQ(settings.Read({}, QStringLiteral("RelayPulsePeriod2")), "2000");
    EXPECT_EQ(settings.Read({}, QStringLiteral("RelayPulsed2")), "1");
    EXPECT_EQ(settings.Read({}, QStringLiteral("RelayProtected2")), "1");
    EXPECT_EQ(Label(QStringLiteral("txtRelName(2)"))->text(), "Roof");
    EXPECT_TRUE(Label(QStringLiteral("lblPulse(2)"))->isVisibleTo(&handBox));

    // Cancel, and the window frame, leave everything as it was.
    for (const char* how : {"CancelButton", "frame"}) {
        WhenOpen(
            d,
            [&d, how] {
                d.txtRelay->setText(QStringLiteral("Other"));
                // In the frame case the dialog is closed before the Cancel press, so the result
                // comes from the close.
                if (QByteArray(how) == "frame") d.close();
            },
            "CancelButton");
        EXPECT_FALSE(dialogs.EditRelay(2)) << how;
        EXPECT_EQ(state.relays[2].name, "Roof") << how;
        EXPECT_EQ(settings.Read({}, QStringLiteral("Relay2")), "Roof") << how;
    }
}

TEST_F(WindowsTest, SensorDialogAnalogWindowAndReading) {
    dlgSensorSettings& d = dialogs.SensorDialog();
    // Sensor index 3 is titled Sensor 4 in the dialog below.
    ASSERT_TRUE(controller.SetAnalogInput(kPort, 3, 612));
    WhenOpen(
        d,
        [&] {
            EXPECT_EQ(d.windowTitle(), "Settings for Sensor 4");
            EXPECT_FALSE(d.txtAnalogMin->isEnabled());
            d.chkIsAnalog->click();
            EXPECT_TRUE(d.txtAnalogMin->isEnabled());
            EXPECT_TRUE(d.cmdRefresh->isEnabled());
            // Until a refresh there is no reading, shown as "N.A."; the refresh reads the
            // controller's 612 at once.
            EXPECT_EQ(d.lblValCurrReading->text(), "N.A.");
            d.cmdRefresh->click();
            EXPECT_EQ(d.lblValCurrReading->text(), "612");
            // A minimum of 40000 is stored as 512, as asserted below, while the maximum of 700 is
            // kept as typed.
            d.txtAnalogMin->setText(QStringLiteral("40000"));
            d.txtAnalogMax->setText(QStringLiteral("700"));
        },
        "OkButton");
    EXPECT_TRUE(dialogs.EditSensor(3));
    EXPECT_TRUE(state.sensors[3].analog);
    EXPECT_EQ(state.sensors[3].analogMin, 512);
    EXPECT_EQ(state.sensors[3].analogMax, 700);
    EXPECT_EQ(settings.Read({}, QStringLiteral("SensAnalogMin3")), "512");
    EXPECT_EQ(settings.Read({}, QStringLiteral("SensIsAnalog3")), "1");
    // SetIsAnalog switches the analog fields, the refresh button and the reading together.
    d.SetIsAnalog(false);
    EXPECT_FALSE(d.txtAnalogMax->isEnabled());
    EXPECT_FALSE(d.cmdRefresh->isEnabled());
    EXPECT_FALSE(d.lblValCurrReading->isEnabled());
}

TEST_F(WindowsTest, RefreshDialogAppliesTheRangeRule) {
    dlgConnectionSettings& d = dialogs.ConnectionDialog();
    WhenOpen(
        d,
        [&] {
            EXPECT_EQ(d.txtRefresh->text(), "1000");
            // A period of 5 is raised to 50, written under the IPData section and applied to the
            // running timer.
            d.txtRefresh->setText(QStringLiteral("5"));
        },
        "OkButton");
    EXPECT_TRUE(dialogs.EditRefresh());
    EXPECT_EQ(state.refreshPeriod, 50);
    EXPECT_EQ(settings.Read(QStringLiteral("IPData"), QStringLiteral("Refresh")), "50");
    EXPECT_EQ(timer.IntervalMs(), 50);
    EXPECT_TRUE(timer.Active());
}

TEST_F(WindowsTest, RendersInEnglishAndSpanish) {
    // Every display state on show: unknown, open and closed rows, markers, switches.
    state.relays[0].name = QStringLiteral("Roof open motor");
    state.relays[0].closedLabel = QStringLiteral("Running");
    state.relays[0].openLabel = QStringLiteral("Stopped");
    state.relays[1].pulsed = true;
    state.relays[2].isProtected = true;
    state.sensors[0].name = QStringLiteral("Roof open stop");
    state.relayScriptsOn = true;
    handBox.LabelForm();
    // Relay levels cover unknown, open and closed rows; sensor levels 512 and 513 sit on each side
    // of the sensor change.
    const int32_t relayLevels[] = {1, 0, -1, 1024, 0, 0, 1, 0};
    const int32_t sensorLevels[] = {1024, 0, -1, 0, 512, 513, 0, 0};
    for (int i = 0; i < kItems; ++i) {
        handBox.RelayStatus(i, relayLevels[i]);
        handBox.SensorStatus(i, sensorLevels[i]);
    }
    log.AddLine(QStringLiteral("Roof opening"));
    // Each colour and weight setting affects the lines added after it, so the three lines look
    // different in the images.
    log.SetForeColor(0x0000FF);
    log.AddLine(QStringLiteral("Roof open"));
    log.SetBold(true);
    log.SetForeColor(0x008000);
    log.AddLine(QStringLiteral("Sensor 3 unknown"));
    log.SetBackColor(0x00FFFF);
    log.SetForeColor(0x000000);
    for (int lang : {kLanguageEnglish, kLanguageSpanish}) {
        // Every window switches together; the suffix keeps the two languages' images apart.
        language.SwitchAll(lang, QStringLiteral("test"));
        const QString suffix =
            lang == kLanguageEnglish ? QStringLiteral("en") : QStringLiteral("es");
        Shot(handBox, QStringLiteral("frmHandBox_") + suffix);
        // Dialog fields are filled so the images show typical values rather than empty boxes.
        dialogs.RelayDialog().txtRelay->setText(state.relays[0].name);
        dialogs.RelayDialog().txtPulsePeriod->setText(QStringLiteral("2000"));
        dialogs.SensorDialog().txtSensor->setText(state.sensors[0].name);
        dialogs.SensorDialog().txtAnalogMin->setText(QStringLiteral("512"));
        dialogs.SensorDialog().txtAnalogMax->setText(QStringLiteral("1024"));
        dialogs.ConnectionDialog().txtRefresh->setText(QStringLiteral("1000"));
        Shot(dialogs.RelayDialog(), QStringLiteral("dlgRelaySettings_") + suffix);
        dialogs.SensorDialog().SetIsAnalog(true);
        Shot(dialogs.SensorDialog(), QStringLiteral("dlgSensorSettings_") + suffix);
        Shot(dialogs.ConnectionDialog(), QStringLiteral("dlgConnectionSettings_") + suffix);
        Shot(log.Window(), QStringLiteral("frmLog_") + suffix);
    }
    EXPECT_EQ(Label(QStringLiteral("Label2"))->text(), "Forzar lectura");
    // Fixed English captions in every language.
    EXPECT_EQ(Button(QStringLiteral("cmdShowHideLog"))->text(), "Show log");
    EXPECT_EQ(Button(QStringLiteral("cmdCheckSensor(3)"))->text(), "Check");
    // After the loop Spanish is active, so the unknown row reads in Spanish.
    EXPECT_EQ(Label(QStringLiteral("txtRelStatus(2)"))->text(), "¡Desconocido!");
    EXPECT_EQ(Label(QStringLiteral("lblVer"))->text(), "Quill v. 4.7.0");
    EXPECT_EQ(Button(QStringLiteral("cmdOpenRelay(0)"))->toolTip(), "Pulse para abrir el relé");
}

}  // namespace
}  // namespace korvex::relaybox::ui
