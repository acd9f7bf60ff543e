// The pin-by-pin windows over the core fixture: the hand box built as start-up builds it, the
// main loop on a manual timer, English texts.
#pragma once

#include <QString>
#include <memory>

#include "framework/core/PollLoop.h"
#include "framework/testing/ManualTickTimer.h"
#include "pinbypin/core/tests/PinByPinFixture.h"
#include "pinbypin/ui/PinByPinUiContext.h"
#include "pinbypin/ui/frmHandBox.h"

namespace korvex::pinbypin::ui {

class PinByPinUiFixture : public PinByPinFixture {
  protected:
    // The control `name` of `window`; a missing one fails the test.
    template <class W>
    static W* Find(QWidget& window, const QString& name) {
        W* w = window.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    template <class W>
    W* Find(const QString& name) {
        return Find<W>(handBox, name);
    }

    // One tick of the main loop and what the hand box shows after it.
    void Tick() {
        Poll();
        handBox.ShowPolled();
    }

    // Before the hand box loads: the version it shows, English texts.
    bool loaded_ = [this] {
        process.VersionText = QStringLiteral("4.7.0");
        texts.InitTexts();
        texts.SetLanguage(kLanguageEnglish);
        return true;
    }();
    PollLoop loop{std::make_unique<korvex::testing::ManualTickTimer>()};
    PinByPinUiContext ctx{state, control, process, texts, language, boxes, loop, settings};
    frmHandBox handBox{ctx};
};

}  // namespace korvex::pinbypin::ui
