/*
 * Tests the call spy window frmShow through CallSpyWindowHolder and the core CallSpyHolder. The
 * log box must mirror the window's TrafficLog through start, end, char and line writes, including
 * when the size cap cuts the front. The category check boxes register or unregister the window per
 * category, and Disable and Erase change what gets logged. Resizing is clamped, the holder keeps
 * one window per process, and the core reference clears on close, delete or unload. Language
 * switches re-text even a hidden window.
 */
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

#include "UiTestSupport.h"
#include "framework/ui/CallSpyWindowHolder.h"
#include "framework/ui/Twips.h"
#include "framework/ui/frmShow.h"

namespace korvex::ui {
namespace {

using testing::FlushDeferredDeletes;

class CallSpyWindowTest : public testing::WindowTest {
  protected:
    template <class T>
    T* Control(QWidget& window, const char* name) {
        // EXPECT, not ASSERT, because this returns a value; callers ASSERT on null before using
        // the control.
        T* control = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    CallSpyHolder spy_;
    CallSpyWindowHolder holder_{spy_, texts_, language_, testing::RotatorNumberingSpy()};
};

TEST_F(CallSpyWindowTest, ShowsTheLogWithTheNewestTextAtTheCaret) {
    frmShow* window = holder_.Open();
    auto* log = Control<QPlainTextEdit>(*window, "txtTraffic");
    ASSERT_NE(log, nullptr);

    window->TrafficStart(QStringLiteral("SetupDialog"));
    window->TrafficEnd(QStringLiteral(" (done)"));
    window->TrafficChar(QStringLiteral("IsMoving: False"));
    window->TrafficChar(QStringLiteral("IsMoving: False"));
    // TrafficEnd finishes the started line, while consecutive TrafficChar writes share one line,
    // separated by a space.
    EXPECT_EQ(log->toPlainText(),
              QStringLiteral("SetupDialog (done)\nIsMoving: False IsMoving: False"));

    // The box follows the log write by write, also once old text scrolls away.
    const auto shownLog = [&] { return QString(window->Log().Text()).remove(QLatin1Char('\r')); };
    // The four write kinds are cycled over 300 writes, so each kind follows every other kind and
    // the box is compared after each write.
    for (int i = 0; i < 300; ++i) {
        switch (i % 4) {
            case 0:
                window->TrafficStart(QStringLiteral("Move: %1").arg(i));
                break;
            case 1:
                window->TrafficLine(QStringLiteral("RotatorGoto: %1").arg(i * 100));
                break;
            case 2:
                window->TrafficChar(QStringLiteral("IsMoving: True"));
                break;
            default:
                window->TrafficEnd(QStringLiteral(" (done)"));
        }
        ASSERT_EQ(log->toPlainText(), shownLog()) << "after write " << i;
    }
    // Two hundred more lines push the log past its cap, so its length settles at kMaxChars and
    // older text is dropped from the front.
    for (int i = 0; i < 200; ++i) window->TrafficLine(QStringLiteral("Position: %1").arg(i));
    EXPECT_EQ(window->Log().Text().size(), TrafficLog::kMaxChars);
    EXPECT_EQ(log->toPlainText(), shownLog());
    EXPECT_TRUE(log->toPlainText().endsWith(QStringLiteral("Position: 199\n")));
    // The caret and the vertical scroll bar both end up at the bottom, keeping the newest line in
    // view.
    EXPECT_TRUE(log->textCursor().atEnd());
    EXPECT_EQ(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
    // A positive maximum shows the text is taller than the box, so the at-bottom check means
    // something.
    EXPECT_GT(log->verticalScrollBar()->maximum(), 0);
}

TEST_F(CallSpyWindowTest, ACutBetweenCarriageReturnAndLineFeedLeavesAnEmptyFirstLine) {
    frmShow* window = holder_.Open();
    window->TrafficLine(QString(1000, QLatin1Char('a')));
    // 1002 + 1999 characters: the first 1000 and the first line's carriage return scroll away.
    window->TrafficLine(QString(1997, QLatin1Char('b')));
    EXPECT_EQ(window->Log().Text(),
              QStringLiteral("\n") + QString(1997, QLatin1Char('b')) + QStringLiteral("\r\n"));
    // The box shows the lone leading line feed as an empty first line and drops the carriage
    // returns.
    EXPECT_EQ(Control<QPlainTextEdit>(*window, "txtTraffic")->toPlainText(),
              QStringLiteral("\n") + QString(1997, QLatin1Char('b')) + QStringLiteral("\n"));
}

TEST_F(CallSpyWindowTest, CategoriesFollowTheBoxesWithOnlyMoveTickedAtStart) {
    frmShow* window = holder_.Open();
    // Only the Move / Halt box starts ticked, so only that category points at the window.
    EXPECT_EQ(spy_.For(SpyCategory::MoveHalt), window);
    EXPECT_EQ(spy_.For(SpyCategory::IsMoving), nullptr);
    EXPECT_EQ(spy_.For(SpyCategory::TempRelated), nullptr);
    EXPECT_EQ(spy_.For(SpyCategory::OtherCalls), nullptr);

    const std::pair<const char*, SpyCategory> boxes[] = {{"chkMove", SpyCategory::MoveHalt},
                                                         {"chkMoving", SpyCategory::IsMoving},
                                                         {"chkTemp", SpyCategory::TempRelated},
                                                         {"chkOther", SpyCategory::OtherCalls}};
    for (const auto& [name, category] : boxes) {
        SCOPED_TRACE(name);
        auto* box = Control<QCheckBox>(*window, name);
        ASSERT_NE(box, nullptr);
        // Each click flips one box. The window's ticked state and the core's registration for that
        // category follow it.
        box->click();
        EXPECT_EQ(window->IsTicked(category), box->isChecked());
        EXPECT_EQ(spy_.For(category) != nullptr, box->isChecked());
    }
    // After one click each, Move is unticked and the other three are ticked.
    EXPECT_FALSE(window->IsTicked(SpyCategory::MoveHalt));
    EXPECT_TRUE(window->IsTicked(SpyCategory::OtherCalls));
}

TEST_F(CallSpyWindowTest, DisableStopsWritesAndEnableResumesWithoutTheMissedLines) {
    frmShow* window = holder_.Open();
    auto* cmdDisable = Control<QPushButton>(*window, "cmdDisable");
    ASSERT_NE(cmdDisable, nullptr);
    EXPECT_EQ(cmdDisable->text(), QStringLiteral("Disable"));

    window->TrafficLine(QStringLiteral("Position: 1"));
    // The first click turns logging off and relabels the button Enable.
    QTest::mouseClick(cmdDisable, Qt::LeftButton);
    EXPECT_EQ(cmdDisable->text(), QStringLiteral("Enable"));
    window->TrafficLine(QStringLiteral("Position: 2"));
    window->TrafficStart(QStringLiteral("Halt"));
    window->TrafficChar(QStringLiteral("IsMoving: True"));
    window->TrafficEnd(QStringLiteral(" (done)"));

    QTest::mouseClick(cmdDisable, Qt::LeftButton);
    EXPECT_EQ(cmdDisable->text(), QStringLiteral("Disable"));
    window->TrafficLine(QStringLiteral("Position: 3"));
    // Writes made while disabled are lost, not replayed after Enable.
    EXPECT_EQ(Control<QPlainTextEdit>(*window, "txtTraffic")->toPlainText(),
              QStringLiteral("Position: 1\nPosition: 3\n"));
}

TEST_F(CallSpyWindowTest, EraseEmptiesTheLogAndStartsAFreshLine) {
    frmShow* window = holder_.Open();
    window->TrafficChar(QStringLiteral("IsMoving: True"));
    QTest::mouseClick(Control<QPushButton>(*window, "cmdClear"), Qt::LeftButton);
    EXPECT_TRUE(Control<QPlainTextEdit>(*window, "txtTraffic")->toPlainText().isEmpty());
    window->TrafficChar(QStringLiteral("IsMoving: False"));
    // Erase also ends the pending line, so the next TrafficChar starts fresh instead of joining
    // with a space.
    EXPECT_EQ(window->Log().Text(), QStringLiteral("IsMoving: False"));
}

TEST_F(CallSpyWindowTest, WidthIsForcedAndHeightStaysAboveOffsetPlus400) {
    frmShow* window = holder_.Open();
    ASSERT_EQ(window->TextOffset(), 1425);
    auto* log = Control<QPlainTextEdit>(*window, "txtTraffic");
    const int offsetPx = TwipsToPx(1425);

    // The width is held at 5535 twips whatever is asked. A height above the floor is kept, and the
    // log fills the height below the offset.
    window->resize(TwipsToPx(9000), TwipsToPx(3000));
    EXPECT_EQ(window->width(), TwipsToPx(5535));
    EXPECT_EQ(window->height(), TwipsToPx(3000));
    EXPECT_EQ(log->height(), TwipsToPx(3000) - offsetPx);

    // 1500 twips is below the floor of 1425 + 400 = 1825, so the height is raised to 1825.
    window->resize(TwipsToPx(2000), TwipsToPx(1500));
    EXPECT_EQ(window->width(), TwipsToPx(5535));
    EXPECT_EQ(window->height(), TwipsToPx(1825));
    EXPECT_EQ(log->height(), TwipsToPx(1825) - offsetPx);

    // A larger offset raises the floor with it and shrinks the log box.
    window->SetTextOffset(2000);
    EXPECT_EQ(window->height(), TwipsToPx(2400));
    EXPECT_EQ(log->height(), TwipsToPx(2400) - TwipsToPx(2000));
}

TEST_F(CallSpyWindowTest, OneWindowPerProcessAndAFreshOneAfterClosing) {
    frmShow* first = holder_.Open();
    EXPECT_EQ(holder_.Open(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(spy_.Window(), first);
    first->TrafficLine(QStringLiteral("Position: 7"));
    // A logged line and a ticked chkOther on the first window show that the second window starts
    // from the defaults.
    first->findChild<QCheckBox*>(QStringLiteral("chkOther"))->setChecked(true);

    QPointer<frmShow> closed = first;
    first->close();
    // Writers stop seeing the window as soon as it closes, before it is deleted.
    EXPECT_FALSE(spy_.Exists());
    EXPECT_EQ(holder_.Window(), nullptr);
    FlushDeferredDeletes();
    EXPECT_TRUE(closed.isNull());

    frmShow* second = holder_.Open();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(spy_.Window(), second);
    EXPECT_TRUE(second->Log().Text().isEmpty());
    EXPECT_FALSE(second->IsTicked(SpyCategory::OtherCalls));
    EXPECT_TRUE(second->IsTicked(SpyCategory::MoveHalt));

    // Shutdown unloads the window at once, without waiting for the event loop.
    QPointer<frmShow> last = second;
    // Unload deletes synchronously, so no flush is needed before the QPointer check.
    holder_.Unload();
    EXPECT_FALSE(spy_.Exists());
    EXPECT_TRUE(last.isNull());
    EXPECT_EQ(holder_.Window(), nullptr);
}

TEST_F(CallSpyWindowTest, DeletingTheWindowClearsTheCoreReference) {
    frmShow* window = holder_.Open();
    // A direct delete, without close, still clears both the core's and the holder's reference, and
    // Open then builds a new window.
    delete window;
    EXPECT_FALSE(spy_.Exists());
    EXPECT_EQ(holder_.Window(), nullptr);
    EXPECT_NE(holder_.Open(), nullptr);
}

struct LanguageCase {
    const char* name;
    CallSpyTexts ids;
    const char* caption;
    const char* erase;
    const char* disable;
    const char* enable;
    const char* move;   // chkMove
    const char* other;  // chkOther
};

TEST_F(CallSpyWindowTest, LanguageSwitchReTextsEvenWhileHidden) {
    // The rotator numbering gives the four boxes id 0, so they keep their English captions; the
    // focuser numbering gives each box its own id.
    const LanguageCase cases[] = {
        {"rotator numbering: the boxes keep their English captions", testing::RotatorNumberingSpy(),
         "Espía de llamadas ASCOM", "Borrar", "Desactivar", "Activar", "Move / Halt",
         "Other Calls"},
        {"focuser numbering: every box its own text", testing::FocuserNumberingSpy(),
         "Espía de llamadas ASCOM", "Borrar", "Desactivar", "Activar", "Mover / Parar",
         "Otras llamadas"},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.name);
        texts_.SetLanguage(kLanguageEnglish);
        // Built directly rather than through the holder, and never shown.
        frmShow window(texts_, language_, c.ids);
        ASSERT_FALSE(window.isVisible());
        auto* cmdDisable = window.findChild<QPushButton*>(QStringLiteral("cmdDisable"));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("ASCOM call spy"));

        language_.SwitchAll(kLanguageSpanish, QStringLiteral("What'sup"));
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("cmdClear"))->text(),
                  QString::fromUtf8(c.erase));
        EXPECT_EQ(cmdDisable->text(), QString::fromUtf8(c.disable));
        EXPECT_EQ(window.findChild<QCheckBox*>(QStringLiteral("chkMove"))->text(),
                  QString::fromUtf8(c.move));
        EXPECT_EQ(window.findChild<QCheckBox*>(QStringLiteral("chkOther"))->text(),
                  QString::fromUtf8(c.other));

        // A disabled log keeps offering "Enable", in the language of the moment.
        cmdDisable->click();
        EXPECT_EQ(cmdDisable->text(), QString::fromUtf8(c.enable));
        language_.SwitchAll(kLanguageEnglish, QStringLiteral("What'sup"));
        EXPECT_EQ(cmdDisable->text(), QStringLiteral("Enable"));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("ASCOM call spy"));
    }
}

}  // namespace
}  // namespace korvex::ui
