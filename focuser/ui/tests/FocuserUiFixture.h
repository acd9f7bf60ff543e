// The focuser windows offscreen on the core fixture, built as the program builds them.
#pragma once

#include <QApplication>

#include "focuser/core/tests/FocuserFixture.h"
#include "focuser/ui/FocuserUiContext.h"
#include "focuser/ui/dlgAskString.h"
#include "focuser/ui/frmHandBox.h"
#include "focuser/ui/frmSetup.h"
#include "focuser/ui/frmTempCompProfile.h"
#include "framework/core/PollLoop.h"
#include "framework/testing/ManualTickTimer.h"

namespace korvex::focuser::ui {

// Sets the UI context and the four windows on top of the core fixture. Members are built in
// declaration order, so loop exists before ctx, and prompt exists before editor, which keeps a
// reference to it.
class FocuserUiFixture : public FocuserFixture {
  protected:
    // Each test starts with a version string, the texts loaded in English, and the hand box
    // showing its start values.
    FocuserUiFixture() {
        process.VersionText = QStringLiteral("4.7.0");
        texts.InitTexts();
        texts.SetLanguage(kLanguageEnglish);
        handBox.ShowStartValues();
    }
    template <class W>
    W* Find(QWidget& window, const QString& name) {
        // A missing control is reported with its name, but null is still returned, and a caller
        // that dereferences it crashes.
        W* w = window.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    void Tick() {
        // One loop pass, then the hand box shows what it read.
        Poll();
        handBox.ShowPolled();
    }

    // The manual timer never fires by itself, so the tests drive each pass.
    PollLoop loop{std::make_unique<korvex::testing::ManualTickTimer>()};
    FocuserUiContext ctx{state, hw,      inicio, compensation, profiles,
                         loop,  process, texts,  language,     boxes};
    frmHandBox handBox{ctx};
    dlgAskString prompt{ctx};
    frmTempCompProfile editor{ctx, prompt};
    frmSetup setup{ctx};
};

}  // namespace korvex::focuser::ui
