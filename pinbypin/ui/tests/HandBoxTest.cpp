// The hand box offscreen on the core fixture: option buttons, frame captions, what a tick
// shows, and PNG renders in English and Spanish for a person to look at.
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUrl>
#include <vector>

#include "framework/core/WebSites.h"
#include "framework/testing/LayoutCheck.h"
#include "framework/ui/WidgetShot.h"
#include "pinbypin/ui/tests/PinByPinUiFixture.h"

namespace korvex::pinbypin::ui {
namespace {

using HandBoxTest = PinByPinUiFixture;

// Radio buttons are numbered 3 * pin + mode. Clicking rdOperMode(2), the third button of pin 0,
// must set only that pin to Auto, while rdOperMode(6) and rdOperMode(4), the buttons SelectModes
// checked for pins 2 and 1, stay checked.
TEST_F(HandBoxTest, AutoForTheFirstPinChangesOnlyThatPin) {
    state.operatingMode = {operating::Off, operating::Off, operating::On, operating::Off, 0};
    handBox.SelectModes();
    Find<QRadioButton>(QStringLiteral("rdOperMode(2)"))->click();
    EXPECT_EQ(state.operatingMode[0], operating::Auto);
    EXPECT_EQ(state.operatingMode[1], operating::Off);
    EXPECT_TRUE(Find<QRadioButton>(QStringLiteral("rdOperMode(6)"))->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(QStringLiteral("rdOperMode(4)"))->isChecked());
}

// Unticked, frame i is captioned with pin i + 2; ticked, with i + 1. An empty name still leaves
// the " : " separator, e.g. "Pin 5 : ".
TEST_F(HandBoxTest, FramesAreNumberedByControllerGeneration) {
    state.pinName[0] = QStringLiteral("Fan");
    handBox.SetFrameCaptions();
    EXPECT_EQ(Find<QGroupBox>(QStringLiteral("frmPin(0)"))->title(), "Pin 2 : Fan");
    EXPECT_EQ(Find<QGroupBox>(QStringLiteral("frmPin(3)"))->title(), "Pin 5 : ");
    state.isV2 = true;
    handBox.SetFrameCaptions();
    EXPECT_EQ(Find<QGroupBox>(QStringLiteral("frmPin(0)"))->title(), "Pin 1 : Fan");
}

// The caption is not set when the prefix changes, only when a tick follows the language switch, so
// Tick() is needed before the prefix shows.
TEST_F(HandBoxTest, CaptionCarriesTheInstancePrefixAndFollowsTheLanguage) {
    EXPECT_EQ(handBox.windowTitle(), "THIRD Korvex PinByPin");
    process.InstancePrefix = QStringLiteral("2 ");
    controller.SetLanguage(kLanguageSpanish);
    Tick();  // the language switch sets the caption again
    EXPECT_EQ(handBox.windowTitle(), "2 THIRD Korvex PinByPin");
    EXPECT_EQ(Find<QLabel>(QStringLiteral("Label4(2)"))->text(), "Estado");
}

TEST_F(HandBoxTest, MakersPictureOpensItsWebSite) {
    std::vector<QUrl> opened;
    // The recorder replaces ctx.openUrl, so the click opens no browser and the URL can be
    // compared.
    ctx.openUrl = [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    QWidget* logo = Find<QWidget>(QStringLiteral("imgLogo"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->toolTip(), "Click to go to Vantaro's web site");
    // The window is shown first, because the mouse click needs a visible widget to reach.
    handBox.show();
    QTest::mouseClick(logo, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QString::fromLatin1(kMakerWebSite)));
}

// With an internal offset of 2, the internal temperature shows as 23.5 with one decimal in the
// current locale, and the difference as a whole 6. Pin 1 is on with slowPwm 3, so it shows its
// duty "70%" instead of ON; pin 3 is in Auto and turns on because 6 reaches the activation
// threshold of 6.
TEST_F(HandBoxTest, TickShowsTemperaturesConnectionAndIndicators) {
    state.sIntOffset = 2;
    SetTemperatures(215, 300);
    state.operatingMode = {operating::On, operating::On, operating::Off, operating::Auto, 0};
    state.slowPwm[1] = 3;
    Tick();
    EXPECT_EQ(Find<QLabel>(QStringLiteral("ConectadoText"))->text(), "CONNECTED");
    EXPECT_EQ(Find<QLabel>(QStringLiteral("txtInternalTemp"))->text(),
              QLocale().toString(23.5, 'f', 1) + QStringLiteral("ºC"));
    EXPECT_EQ(Find<QLabel>(QStringLiteral("txtDelta"))->text(), QStringLiteral("6ºC"));
    EXPECT_EQ(Find<QLabel>(QStringLiteral("txtOnOff(0)"))->text(), "ON");
    EXPECT_EQ(Find<QLabel>(QStringLiteral("txtOnOff(1)"))->text(), "70%");
    EXPECT_EQ(Find<QLabel>(QStringLiteral("txtOnOff(2)"))->text(), "OFF");
    EXPECT_EQ(Find<QLabel>(QStringLiteral("txtOnOff(3)"))->text(), "ON");  // delta 6 >= 6
    // After Unplug, only the next tick changes the connection label.
    controller.Unplug();
    Tick();
    EXPECT_EQ(Find<QLabel>(QStringLiteral("ConectadoText"))->text(), "UNCONNECTED");
}

// For each generation and language, the layout is checked for faults and a PNG is saved into the
// fixture's home directory; the saved image must have the window's size.
TEST_F(HandBoxTest, RendersInEnglishAndSpanishForBothGenerations) {
    state.pinName = {
        QStringLiteral("Fan"), QStringLiteral("Dew heater"), {}, QStringLiteral("Heater"), {}};
    state.operatingMode = {operating::On, operating::On, operating::Off, operating::Auto, 0};
    state.slowPwm[1] = 3;
    SetTemperatures(215, 300);
    EXPECT_EQ(Find<QLabel>(QStringLiteral("lblVersion"))->text(), "Korvex PinByPin v. 4.7.0");
    for (const bool v2 : {false, true}) {
        state.isV2 = v2;
        handBox.SetFrameCaptions();
        EXPECT_EQ(Find<QGroupBox>(QStringLiteral("frmPin(1)"))->title(),
                  v2 ? "Pin 2 : Dew heater" : "Pin 3 : Dew heater");
        for (int lang : {kLanguageEnglish, kLanguageSpanish}) {
            SCOPED_TRACE(std::to_string(lang) + (v2 ? " v2" : ""));
            controller.SetLanguage(lang);  // the tick follows the hub
            Tick();
            handBox.show();
            QApplication::processEvents();
            const QStringList faults = korvex::testing::LayoutFaults(handBox);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
            const QString name =
                QStringLiteral("frmHandBox_") +
                (lang == kLanguageEnglish ? QStringLiteral("en") : QStringLiteral("es")) +
                (v2 ? QStringLiteral("_v2") : QString());
            const QString path =
                korvex::ui::SaveWidgetPng(handBox, QString::fromStdString(home.Path()), name);
            ASSERT_FALSE(path.isEmpty());
            EXPECT_EQ(QImage(path).size(), handBox.size());
        }
        // The inner loop ends on Spanish, so these Spanish texts confirm that the last switch
        // reached the labels and the button.
        EXPECT_EQ(Find<QLabel>(QStringLiteral("Label1"))->text(), "Temp. interna:");
        EXPECT_EQ(Find<QPushButton>(QStringLiteral("cmdSetup"))->text(), "Configuración");
    }
}

}  // namespace
}  // namespace korvex::pinbypin::ui
