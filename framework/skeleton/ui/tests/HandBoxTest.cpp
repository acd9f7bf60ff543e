// The hand box offscreen over the real core and the in-process simulated controller: clicks
// reach the controller, the poll's result is shown, the texts follow the language.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "framework/skeleton/core/SkeletonConstants.h"
#include "framework/skeleton/texts/SkeletonTexts.h"
#include "framework/skeleton/ui/frmHandBox.h"
#include "framework/testing/DriverCoreFixture.h"

namespace korvex::skeleton::ui {
namespace {

// Builds the hand box over the same core the main loop uses; the after-poll hook makes each Poll()
// refresh the label, as the main loop does after its device poll.
class HandBoxTest : public korvex::testing::DriverCoreFixture {
  protected:
    static constexpr int32_t kPort = port::Exp;

    HandBoxTest()
        : DriverCoreFixture(kPort, kind::Rotator, QString::fromLatin1(kProgId),
                            SkeletonStringTable()) {
        handBox = std::make_unique<frmHandBox>(ctx);
        cycle.SetAfterPoll([this](OWCSub::Comms) { handBox->ShowPolled(); });
        WireTick([this] { hw.ConfigureController(); }, [this] { hw.PollController(); });
    }

    // The control `name`; a missing control fails the test.
    template <class T>
    T& Child(const char* name) {
        T* control = handBox->findChild<T*>(QString::fromLatin1(name));
        // Throws instead of using ASSERT, because gtest's ASSERT macros only work in functions
        // returning void; an uncaught exception still fails the test.
        if (!control) throw std::runtime_error(std::string("no control ") + name);
        return *control;
    }

    SkeletonState state;
    OuterWorldControl hw{state, link, kPort, settings};
    SkeletonUiContext ctx{state, hw, process, texts, language};
    std::unique_ptr<frmHandBox> handBox;
};

// The digit filter turns "1-5x0" into "150" and beeps twice. The click sets the controller's
// target to 150; after one second at 100 steps a second the poll shows 100, and STOP ends the move
// in both the state and the controller.
TEST_F(HandBoxTest, MoveGoesToTheTypedCountAndStopHalts) {
    handBox->show();
    QLineEdit& box = Child<QLineEdit>("txtMove");
    box.clear();
    QTest::keyClicks(&box, QStringLiteral("1-5x0"));
    EXPECT_EQ(box.text(), "150");
    EXPECT_EQ(handBox->KeyBeeps(), 2);

    Child<QPushButton>("cmdMove").click();
    EXPECT_EQ(controller.Stepper(kPort).target, 150);
    clock.AdvanceMs(1000);
    Poll();
    EXPECT_EQ(Child<QLabel>("lblPos").text(), "100");
    Child<QPushButton>("cmdStop").click();
    EXPECT_FALSE(state.moving);
    EXPECT_FALSE(controller.Stepper(kPort).moving);
}

// While the link is down the label reads "N.C."; after the plug, the poll shows 0, the count of a
// controller that has never moved.
TEST_F(HandBoxTest, ShowsNotConnectedWhileTheLinkIsDown) {
    controller.Unplug();
    Poll();
    EXPECT_EQ(Child<QLabel>("lblPos").text(), "N.C.");
    controller.Plug();
    Poll();
    EXPECT_EQ(Child<QLabel>("lblPos").text(), "0");
}

// Spanish comes first, so each case really switches the language and cannot pass on the texts
// already shown.
TEST_F(HandBoxTest, TextsFollowTheLanguage) {
    struct Case {
        int32_t language;
        const char* title;
        const char* stop;
        const char* move;
    };
    for (const Case& c : {Case{kLanguageSpanish, "Esqueleto Korvex", "¡PARAR!", "Mover a"},
                          Case{kLanguageEnglish, "Korvex Skeleton", "STOP!", "Move to"}}) {
        SCOPED_TRACE(c.language);
        language.SwitchAll(c.language, QStringLiteral("test"));
        EXPECT_EQ(handBox->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(Child<QPushButton>("cmdStop").text(), QString::fromUtf8(c.stop));
        EXPECT_EQ(Child<QPushButton>("cmdMove").text(), QString::fromUtf8(c.move));
    }
}

}  // namespace
}  // namespace korvex::skeleton::ui
