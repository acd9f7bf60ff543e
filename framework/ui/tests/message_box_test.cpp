/*
 * Checks how a MessageRequest becomes a QMessageBox: its title, text, icon, buttons, default
 * button and stay-on-top flag. It also checks that MsgResult and Qt buttons map both ways, that
 * QtMessageBoxService::Show returns the button a timer presses inside its modal loop, and that
 * standard button captions follow the language hub once Qt translations are attached. OpenUrl is
 * tested against a scripted message box service: on failure it reports through that service, and
 * on success it goes through a QDesktopServices handler. SetAlwaysOnTop is checked to flip only
 * the stay-on-top hint. PressWhenShown and StandardCaptions are helpers shared by several tests.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <vector>

#include "UiTestSupport.h"
#include "framework/ui/QtMessageBoxService.h"
#include "framework/ui/QtTranslations.h"
#include "framework/ui/TopmostAndUrl.h"

namespace korvex::ui {
namespace {

// One request and the icon, button set and default button its box must have. Button order is not
// compared, because both lists are sorted before the check.
struct BoxCase {
    MessageRequest request;
    QMessageBox::Icon icon;
    std::vector<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton;
};

TEST(QtMessageBoxTest, BuildsTheBoxTheRequestAsksFor) {
    // The default comes from the request's default result when the box offers it, and otherwise
    // from its first button. For example, OKCancel with no default gives Ok. RetryCancel asking
    // for Yes, which it does not offer, falls back to Retry.
    const BoxCase cases[] = {
        {{"There are still 2 connections active", "Attention", MsgIcon::Warning,
          MsgButtons::OKCancel},
         QMessageBox::Warning,
         {QMessageBox::Ok, QMessageBox::Cancel},
         QMessageBox::Ok},
        {{"Failed to load TKL.DLL", "Problem", MsgIcon::Critical, MsgButtons::OK},
         QMessageBox::Critical,
         {QMessageBox::Ok},
         QMessageBox::Ok},
        {{"Switch relay 3 off?", "Please confirm", MsgIcon::None, MsgButtons::YesNo, MsgResult::No},
         QMessageBox::NoIcon,
         {QMessageBox::Yes, QMessageBox::No},
         QMessageBox::No},
        {{"Save?", "Question", MsgIcon::Question, MsgButtons::YesNoCancel},
         QMessageBox::Question,
         {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
         QMessageBox::Yes},
        {{"Retry?", "Info", MsgIcon::Information, MsgButtons::AbortRetryIgnore, MsgResult::Retry},
         QMessageBox::Information,
         {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore},
         QMessageBox::Retry},
        {{"Again?", "Info", MsgIcon::Information, MsgButtons::RetryCancel, MsgResult::Yes},
         QMessageBox::Information,
         {QMessageBox::Retry, QMessageBox::Cancel},
         QMessageBox::Retry},
    };
    // SCOPED_TRACE tags every failure with the case's text, so a failing case can be told apart in
    // the loop.
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.request.text.toStdString());
        const auto box = BuildMessageBox(c.request);
        EXPECT_EQ(box->windowTitle(), c.request.title);
        EXPECT_EQ(box->text(), c.request.text);
        EXPECT_EQ(box->icon(), c.icon);
        std::vector<QMessageBox::StandardButton> shown;
        // standardButton maps each created button back to its enum. Sorting both lists keeps the
        // platform's layout order of the buttons out of the comparison.
        for (QAbstractButton* button : box->buttons()) shown.push_back(box->standardButton(button));
        std::sort(shown.begin(), shown.end());
        std::vector<QMessageBox::StandardButton> expected = c.buttons;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->standardButton(box->defaultButton()), c.defaultButton);
        // Only a foreground request asks for the stay-on-top hint, and none of these cases sets
        // it.
        EXPECT_FALSE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
}

// With no title in the request, the box falls back to the application name.
TEST(QtMessageBoxTest, ForegroundBoxesStayOnTopAndUntitledOnesCarryTheProgramName) {
    MessageRequest request;
    request.text = QStringLiteral("System information is not available at this moment");
    request.foreground = true;
    const auto box = BuildMessageBox(request);
    EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(box->windowTitle(), QCoreApplication::applicationName());
    // Without this check, an empty application name would let the title check pass trivially,
    // comparing empty with empty.
    EXPECT_FALSE(box->windowTitle().isEmpty());
}

// Each of the seven results must survive the trip to a Qt button and back. Qt buttons with no
// MsgResult of their own, like Save and NoButton, come back as None.
TEST(QtMessageBoxTest, ResultsMapBothWays) {
    for (MsgResult result : {MsgResult::OK, MsgResult::Cancel, MsgResult::Abort, MsgResult::Retry,
                             MsgResult::Ignore, MsgResult::Yes, MsgResult::No}) {
        EXPECT_EQ(FromQtButton(ToQtButton(result)), result) << int(result);
    }
    EXPECT_EQ(FromQtButton(QMessageBox::NoButton), MsgResult::None);
    EXPECT_EQ(FromQtButton(QMessageBox::Save), MsgResult::None);
}

// Presses `button` on the first modal message box that appears.
void PressWhenShown(QMessageBox::StandardButton button, bool* pressed) {
    // Show blocks in the box's modal loop, so the press has to come from a timer that fires inside
    // that loop. The timer has no parent and removes itself with deleteLater once it has clicked.
    // Until a modal message box is active, each 10 ms tick does nothing.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, button, pressed] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        *pressed = true;
        box->button(button)->click();
        timer->deleteLater();
    });
    timer->start(10);
}

TEST(QtMessageBoxTest, ShowReturnsThePressedButton) {
    QtMessageBoxService service;
    MessageRequest request{QStringLiteral("Switch relay 3 off?"), QStringLiteral("Please confirm"),
                           MsgIcon::None, MsgButtons::YesNo};
    bool pressed = false;
    PressWhenShown(QMessageBox::No, &pressed);
    EXPECT_EQ(service.Show(request), MsgResult::No);
    EXPECT_TRUE(pressed);
}

// The captions of the OK, Cancel, Yes and No buttons of boxes built now.
std::string StandardCaptions() {
    // The boxes are built fresh, so their captions come from whatever translator is installed now.
    // Two boxes are needed because no single button set holds all four buttons.
    const auto okCancel =
        BuildMessageBox({QStringLiteral("Move?"), {}, MsgIcon::None, MsgButtons::OKCancel});
    const auto yesNo =
        BuildMessageBox({QStringLiteral("Move?"), {}, MsgIcon::None, MsgButtons::YesNo});
    return QStringList{
        okCancel->button(QMessageBox::Ok)->text(), okCancel->button(QMessageBox::Cancel)->text(),
        yesNo->button(QMessageBox::Yes)->text(), yesNo->button(QMessageBox::No)->text()}
        .join(QStringLiteral(" | "))
        .toStdString();
}

class QtTranslationsTest : public testing::WindowTest {};

TEST_F(QtTranslationsTest, StandardButtonsFollowTheProgramLanguage) {
    // The test is skipped rather than failed when the system lacks Qt's Spanish catalogue, since
    // the captions could not change without it.
    const QString folder = QtTranslations::DefaultFolder();
    if (!QFile::exists(folder + QStringLiteral("/qtbase_es.qm"))) {
        GTEST_SKIP() << "Qt's Spanish catalogue qtbase_es.qm (Debian package "
                        "qt6-translations-l10n) is not installed in "
                     << folder.toStdString();
    }
    // This attaches Qt's catalogues to language_, so that SwitchAll also swaps the Qt translator.
    FollowWithQtTranslations(language_);
    const char* const spanish = "Aceptar | Cancelar | &Sí | &No";
    const char* const english = "OK | Cancel | &Yes | &No";
    const struct {
        int32_t language;
        const char* captions;
    } cases[] = {
        {kLanguageSpanish, spanish},
        {kLanguageSpanish, spanish},  // the same switch again
        {kLanguageEnglish, english},
        {kLanguageSpanish, spanish},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        language_.SwitchAll(c.language, QStringLiteral("What'sup"));
        EXPECT_EQ(StandardCaptions(), c.captions);
    }

    // A box that is open while the hub switches the language re-texts its buttons.
    const auto open = BuildMessageBox({QStringLiteral("Move?"), {}, MsgIcon::None, MsgButtons::OK});
    open->show();
    // Spanish is still in force from the last case above.
    ASSERT_EQ(open->button(QMessageBox::Ok)->text(), QStringLiteral("Aceptar"));
    language_.SwitchAll(kLanguageEnglish, QStringLiteral("What'sup"));
    // The retranslation reaches the open box through the event loop, so the new caption is only
    // there after pending events are processed.
    QApplication::processEvents();
    EXPECT_EQ(open->button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
}

TEST_F(QtTranslationsTest, AMissingCatalogueLeavesQtInEnglish) {
    QTemporaryDir empty;
    // The empty temporary folder holds no catalogue at all.
    QtTranslations translations(language_, empty.path());
    EXPECT_FALSE(translations.Switch(kLanguageSpanish));
    EXPECT_TRUE(translations.Installed().isEmpty());
    EXPECT_EQ(StandardCaptions(), "OK | Cancel | &Yes | &No");
    // Switching to English still succeeds with no catalogue present.
    EXPECT_TRUE(translations.Switch(kLanguageEnglish));
}

TEST(WindowsApiTest, OpenUrlFailureTellsThereIsNoBrowser) {
    ScriptedMessageBoxes boxes;
    QList<QUrl> asked;
    // The third argument takes the place of opening on the desktop. Returning false here acts out
    // a machine with no browser, which must produce exactly one foreground OK warning.
    const bool opened =
        OpenUrl(QStringLiteral("https://vantaro.example/"), boxes, [&](const QUrl& url) {
            asked.append(url);
            return false;
        });
    EXPECT_FALSE(opened);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), QUrl(QStringLiteral("https://vantaro.example/")));
    ASSERT_EQ(boxes.Asked().size(), 1);
    const MessageRequest& message = boxes.Asked().first();
    EXPECT_EQ(message.text, QStringLiteral("It seems as if you don't have an Internet browser!"));
    EXPECT_EQ(message.title, QStringLiteral("Problem"));
    EXPECT_EQ(message.icon, MsgIcon::Warning);
    EXPECT_EQ(message.buttons, MsgButtons::OK);
    EXPECT_TRUE(message.foreground);

    // An address that is no address at all fails the same way, without asking the desktop.
    boxes.Clear();
    asked.clear();
    // An empty string is no URL, so the opener is never called, even though it would report
    // success. The warning box is still asked once.
    EXPECT_FALSE(OpenUrl(QString(), boxes, [&](const QUrl& url) {
        asked.append(url);
        return true;
    }));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(boxes.Asked().size(), 1);
}

// Receives the addresses the desktop services hand to the registered scheme.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public slots:
    // The slot's name has to match the string passed to setUrlHandler.
    void Open(const QUrl& url) { urls.append(url); }
};

TEST(WindowsApiTest, OpenUrlGoesThroughTheDesktopServices) {
    UrlCatcher catcher;
    // Addresses with this scheme go to the catcher's slot instead of a desktop program.
    QDesktopServices::setUrlHandler(QStringLiteral("korvextest"), &catcher, "Open");
    ScriptedMessageBoxes boxes;
    EXPECT_TRUE(OpenUrl(QStringLiteral("korvextest://site/page"), boxes));
    // The handler is removed before any ASSERT can return early, so it is never left registered
    // for later tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("korvextest"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.first(), QUrl(QStringLiteral("korvextest://site/page")));
    EXPECT_TRUE(boxes.Asked().isEmpty());
}

// In Qt, changing window flags hides the widget. This test checks that SetAlwaysOnTop shows the
// window again, and in the same place, but only if it was visible before.
TEST(WindowsApiTest, AlwaysOnTopKeepsPlaceSizeAndVisibility) {
    QMainWindow window;
    window.setGeometry(120, 80, 300, 200);
    window.show();
    // Waiting for exposure lets the window manager settle the placement before `before` is
    // recorded.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect before = window.geometry();

    SetAlwaysOnTop(window, true);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), before);

    SetAlwaysOnTop(window, false);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), before);

    // A hidden window stays hidden.
    window.hide();
    // The hint is still set on a hidden window, but the window is not shown.
    SetAlwaysOnTop(window, true);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace korvex::ui

#include "message_box_test.moc"
