// The hand box offscreen on the core fixture: option buttons, frame captions, what a tick
// shows, and PNG renders in English and Spanish for a person to look at.
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>

#include "framework/ui/WidgetShot.h"
#include "pinbypin/ui/tests/PinByPinUiFixture.h"

namespace korvex::pinbypin::ui {
namespace {

using HandBoxTest = PinByPinUiFixture;

TEST_F(HandBoxTest, AutoForTheFirstPinChangesOnlyThatPin) {
    state.operatingMode = {operating::Off, operating::Off, operating::On, operating::Off, 0};
    handBox.SelectModes();
    Find<QRadioButton>(QStringLiteral("rdOperMode(2)"))->click();
    EXPECT_EQ(state.operatingMode[0], operating::Auto);
    EXPECT_EQ(state.operatingMode[1], operating::Off);
    EXPECT_TRUE(Find<QRadioButton>(QStringLiteral("rdOperMode(6)"))->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(QStringLiteral("rdOperMode(4)"))->isChecked());
}

TEST_F(HandBoxTest, FramesAreNumberedByControllerGeneration) {
    state.pinName[0] = QStringLiteral("Fan");
    handBox.SetFrameCaptions();
    EXPECT_EQ(Find<QGroupBox>(QStringLiteral("frmPin(0)"))->title(), "Pin 2 : Fan");
    EXPECT_EQ(Find<QGroupBox>(QStringLiteral("frmPin(3)"))->title(), "Pin 5 : ");
    state.isV2 = true;
    handBox.SetFrameCaptions();
    EXPECT_EQ(Find<QGroupBox>(QStringLiteral("frmPin(0)"))->title(), "Pin 1 : Fan");
}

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
    controller.Unplug();
    Tick();
    EXPECT_EQ(Find<QLabel>(QStringLiteral("ConectadoText"))->text(), "UNCONNECTED");
}

TEST_F(HandBoxTest, RendersInEnglishAndSpanish) {
    state.pinName = {
        QStringLiteral("Fan"), QStringLiteral("Dew"), {}, QStringLiteral("Heater"), {}};
    state.operatingMode = {operating::On, operating::On, operating::Off, operating::Auto, 0};
    state.slowPwm[1] = 3;
    handBox.SetFrameCaptions();
    EXPECT_EQ(Find<QLabel>(QStringLiteral("lblVersion"))->text(), "Korvex PinByPin v. 4.7.0");
    for (int lang : {kLanguageEnglish, kLanguageSpanish}) {
        controller.SetLanguage(lang);  // the tick follows the hub
        Tick();
        handBox.show();
        QApplication::processEvents();
        const QString suffix =
            lang == kLanguageEnglish ? QStringLiteral("en") : QStringLiteral("es");
        const QString path = korvex::ui::SaveWidgetPng(handBox, QString::fromStdString(home.Path()),
                                                       QStringLiteral("frmHandBox_") + suffix);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(QImage(path).size(), handBox.size());
    }
    EXPECT_EQ(Find<QLabel>(QStringLiteral("Label1"))->text(), "Temp. interna:");
}

}  // namespace
}  // namespace korvex::pinbypin::ui
