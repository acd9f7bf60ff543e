/*
 * Captures the spy window and the About window as PNG files in each language, and checks each file
 * is a real rendering. The fixture owns the spy holder, the window holder built from it, and a
 * scripted box service and process launcher handed to frmAbout. The test fills the spy window with
 * traffic, opens About, and for English and then Spanish switches all texts before saving both
 * windows under HomeDir()/shots.
 */
#include <QImage>

#include "UiTestSupport.h"
#include "framework/core/MessageBoxService.h"
#include "framework/core/ProcessLauncher.h"
#include "framework/ui/CallSpyWindowHolder.h"
#include "framework/ui/WidgetShot.h"
#include "framework/ui/frmAbout.h"

namespace korvex::ui {
namespace {

class ScreenshotTest : public testing::WindowTest {
  protected:
    // Renders `window` and checks that the picture is the window, not a blank.
    void Shoot(QWidget& window, const QString& name) {
        // An empty path means the save failed.
        const QString path = SaveWidgetPng(window, HomeDir() + QStringLiteral("/shots"), name);
        ASSERT_FALSE(path.isEmpty()) << name.toStdString();
        QImage picture(path);
        ASSERT_FALSE(picture.isNull());
        // The picture is in device pixels, so it equals the widget's size scaled by the picture's
        // pixel ratio.
        EXPECT_EQ(picture.size(), window.size() * picture.devicePixelRatio());
        QSet<QRgb> colours;
        // Every fourth pixel in each direction is sampled. More than two distinct colours rules
        // out a blank or flat fill.
        for (int y = 0; y < picture.height(); y += 4) {
            for (int x = 0; x < picture.width(); x += 4) colours.insert(picture.pixel(x, y));
        }
        EXPECT_GT(colours.size(), 2) << name.toStdString();
    }

    CallSpyHolder spy_;
    // Members are initialised in declaration order, so spy_ has to come before this line. texts_
    // and language_ come from the base fixture and already exist.
    CallSpyWindowHolder spyWindows_{spy_, texts_, language_, testing::RotatorNumberingSpy()};
    ScriptedMessageBoxes boxes_;
    RecordingProcessLauncher launcher_;
};

TEST_F(ScreenshotTest, BothWindowsInBothLanguages) {
    // The traffic calls give the window content to render before it is shot.
    frmShow* spyWindow = spyWindows_.Open();
    spyWindow->TrafficStart(QStringLiteral("SetupDialog"));
    spyWindow->TrafficEnd(QStringLiteral(" (done)"));
    spyWindow->TrafficStart(QStringLiteral("MoveAbsolute: 90"));
    spyWindow->TrafficLine(QStringLiteral("RotatorGoto: 9000"));
    for (int i = 0; i < 3; ++i) spyWindow->TrafficChar(QStringLiteral("IsMoving: True"));
    spyWindow->TrafficChar(QStringLiteral("IsMoving: False"));

    frmAbout about({texts_, language_, spyWindows_, boxes_, launcher_},
                   testing::RotatorNumberingAbout(),
                   {QStringLiteral("KorvexRotator"), QStringLiteral("4.7.0"), QString()});
    about.show();

    const std::pair<int32_t, const char*> languages[] = {{kLanguageEnglish, "en"},
                                                         {kLanguageSpanish, "es"}};
    for (const auto& [language, tag] : languages) {
        // Switching before each pair of shots makes both windows show the language named in the
        // file name.
        language_.SwitchAll(language, QStringLiteral("What'sup"));
        Shoot(*spyWindow, QStringLiteral("frmShow_%1").arg(QLatin1String(tag)));
        Shoot(about, QStringLiteral("frmAbout_%1").arg(QLatin1String(tag)));
    }
}

}  // namespace
}  // namespace korvex::ui
