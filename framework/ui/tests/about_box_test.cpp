/*
 * Exercises the About dialog through its injected services. Each test builds a frmAbout, or an
 * AboutBoxHolder, over the fixture's texts and language service, a spy-window holder, scripted
 * message boxes and a recording process launcher. The tests check the texts shown at load,
 * re-texting on language switches, layout in both languages, the traffic button's single spy
 * window, the system information tool search on a controlled PATH, and unloading on OK and on
 * Escape.
 */
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include "UiTestSupport.h"
#include "framework/core/MessageBoxService.h"
#include "framework/core/ProcessLauncher.h"
#include "framework/testing/LayoutCheck.h"
#include "framework/ui/CallSpyWindowHolder.h"
#include "framework/ui/SysInfo.h"
#include "framework/ui/frmAbout.h"

namespace korvex::ui {
namespace {

using testing::FlushDeferredDeletes;

// PATH pointing only at a folder of the test's own, restored afterwards.
class ScopedPath {
  public:
    // PATH is saved in the initialiser before it is overwritten, so the destructor can put it
    // back. While this object lives, a tool search sees only `folder`.
    explicit ScopedPath(const QString& folder) : saved_(qgetenv("PATH")) {
        qputenv("PATH", folder.toLocal8Bit());
    }
    ~ScopedPath() { qputenv("PATH", saved_); }

  private:
    QByteArray saved_;
};

// An executable file named `name` in `folder`.
QString MakeTool(const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    // EXPECT rather than ASSERT, because this helper returns a value. A failed open is recorded
    // and the test carries on.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // A minimal shell script that exits with status 0.
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    // Owner read, write and execute bits make the file count as executable when PATH is searched.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

class AboutBoxTest : public testing::WindowTest {
  protected:
    QLabel* Label(QWidget& box, const char* name) {
        return box.findChild<QLabel*>(QString::fromLatin1(name));
    }
    QPushButton* Button(QWidget& box, const char* name) {
        return box.findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // The members are passed in the order AboutBoxServices declares: texts, language, spy windows,
    // message boxes, launcher.
    AboutBoxServices Services() { return {texts_, language_, spyWindows_, boxes_, launcher_}; }
    static AboutBoxInfo RotatorInfo() {
        // Program title, version and an empty notice. The rotator numbering has a non-zero
        // description id, so the notice is never shown.
        return {QStringLiteral("KorvexRotator"), QStringLiteral("4.7.0"), QString()};
    }

    CallSpyHolder spy_;
    // Declared after spy_ and after the inherited texts and language, which it takes at
    // construction, because members are built in declaration order.
    CallSpyWindowHolder spyWindows_{spy_, texts_, language_, testing::RotatorNumberingSpy()};
    ScriptedMessageBoxes boxes_;
    RecordingProcessLauncher launcher_;
    QTemporaryDir pathDir_;
};

TEST_F(AboutBoxTest, LoadShowsTheTextsTheProgramTitleAndTheVersion) {
    frmAbout box(Services(), testing::RotatorNumberingAbout(), RotatorInfo());
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Korvex Camera Rotator "));
    // The program title wins over the table's title because the constructor overwrites lblTitle
    // after the texts are bound.
    EXPECT_EQ(Label(box, "lblTitle")->text(), QStringLiteral("KorvexRotator"));
    EXPECT_EQ(Label(box, "lblVersion")->text(), QStringLiteral("Version 4.7.0"));
    EXPECT_EQ(Label(box, "lblDescription")->text(),
              QStringLiteral("Vantaro - controllers and drivers for astronomy"));
    // The disclaimer label is created without text, and ApplyTexts never fills it.
    EXPECT_TRUE(Label(box, "lblDisclaimer")->text().isEmpty());
    EXPECT_EQ(Button(box, "cmdTraffic")->text(), QStringLiteral("ASCOM traffic"));
    EXPECT_EQ(Button(box, "cmdOK")->text(), QStringLiteral("OK"));
    EXPECT_TRUE(Button(box, "cmdOK")->isDefault());
    EXPECT_EQ(Button(box, "cmdSysInfo")->text(), QStringLiteral("System &Information"));
    EXPECT_NE(box.findChild<QWidget*>(QStringLiteral("Line1")), nullptr);
}

struct AboutLanguageCase {
    const char* name;
    AboutTexts ids;
    const char* caption;
    const char* title;
    const char* description;
};

TEST_F(AboutBoxTest, LanguageSwitchReTextsEvenWhileHidden) {
    // The focuser numbering has description id 0, so ApplyTexts shows the AboutBoxInfo notice in
    // both languages.
    const AboutLanguageCase cases[] = {
        {"rotator", testing::RotatorNumberingAbout(), "Acerca del rotador de cámara Korvex ",
         "Korvex - rotador de cámara", "Vantaro - controladores y drivers para astronomía"},
        {"focuser: the notice keeps its text", testing::FocuserNumberingAbout(),
         "Acerca del enfocador Korvex ", "Korvex - enfocador motorizado", "Vantaro notice"},
    };
    for (const AboutLanguageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from English, so the box is built with English texts before the switch.
        texts_.SetLanguage(kLanguageEnglish);
        frmAbout box(Services(), c.ids,
                     {QStringLiteral("KorvexFocuser"), QStringLiteral("4.7.0"),
                      QStringLiteral("Vantaro notice")});
        // The box is never shown; the checks prove that a switch re-texts a hidden dialog.
        ASSERT_FALSE(box.isVisible());
        language_.SwitchAll(kLanguageSpanish, QStringLiteral("What'sup"));
        EXPECT_EQ(box.windowTitle(), QString::fromUtf8(c.caption));
        // After a switch the title label shows the table's title, not the program's.
        EXPECT_EQ(Label(box, "lblTitle")->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(Label(box, "lblDescription")->text(), QString::fromUtf8(c.description));
        // The version label is written once in the constructor and ApplyTexts leaves it alone, so
        // it is unchanged.
        EXPECT_EQ(Label(box, "lblVersion")->text(), QStringLiteral("Version 4.7.0"));
        EXPECT_EQ(Button(box, "cmdTraffic")->text(), QStringLiteral("Tráfico ASCOM"));
        EXPECT_EQ(Button(box, "cmdOK")->text(), QStringLiteral("Aceptar"));
        EXPECT_EQ(Button(box, "cmdSysInfo")->text(), QStringLiteral("&Información del sistema"));
        language_.SwitchAll(kLanguageEnglish, QStringLiteral("What'sup"));
        EXPECT_EQ(Button(box, "cmdOK")->text(), QStringLiteral("OK"));
    }
}

TEST_F(AboutBoxTest, NoticeFitsAboveTheSeparatorAndNoTextIsClippedInBothLanguages) {
    frmAbout box(Services(), testing::RotatorNumberingAbout(), RotatorInfo());
    box.show();
    // Layout is checked after each switch, since the Spanish captions are longer and cmdSysInfo
    // then widens leftward through FitLeftward.
    for (const int32_t id : {kLanguageEnglish, kLanguageSpanish}) {
        SCOPED_TRACE(id);
        language_.SwitchAll(id, QStringLiteral("What'sup"));
        const QStringList faults = korvex::testing::LayoutFaults(box);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(AboutBoxTest, AscomTrafficOpensTheOneSpyWindow) {
    frmAbout box(Services(), testing::RotatorNumberingAbout(), RotatorInfo());
    ASSERT_FALSE(spy_.Exists());
    QTest::mouseClick(Button(box, "cmdTraffic"), Qt::LeftButton);
    frmShow* window = spyWindows_.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->TextOffset(), 1425);
    EXPECT_EQ(spy_.Window(), window);

    // A second click reuses the open window instead of making another.
    QTest::mouseClick(Button(box, "cmdTraffic"), Qt::LeftButton);
    EXPECT_EQ(spyWindows_.Window(), window);

    // Closing drops the core's reference at once, and the next click builds a new window.
    window->close();
    EXPECT_FALSE(spy_.Exists());
    QTest::mouseClick(Button(box, "cmdTraffic"), Qt::LeftButton);
    EXPECT_TRUE(spy_.Exists());
    EXPECT_NE(spyWindows_.Window(), nullptr);
}

TEST_F(AboutBoxTest, SystemInformationWithoutAToolSaysSo) {
    // PATH holds only the still-empty temporary folder, so no tool is found and nothing is
    // launched.
    ScopedPath path(pathDir_.path());
    frmAbout box(Services(), testing::RotatorNumberingAbout(), RotatorInfo());
    QTest::mouseClick(Button(box, "cmdSysInfo"), Qt::LeftButton);
    EXPECT_TRUE(launcher_.launches.isEmpty());
    ASSERT_EQ(boxes_.Asked().size(), 1);
    const MessageRequest& message = boxes_.Asked().first();
    EXPECT_EQ(message.text, QStringLiteral("System information is not available at this moment"));
    EXPECT_EQ(message.buttons, MsgButtons::OK);
    // The message box title comes from the program title passed in AboutBoxInfo.
    EXPECT_EQ(message.title, QStringLiteral("KorvexRotator"));
}

TEST_F(AboutBoxTest, SystemInformationStartsTheFirstToolOnPath) {
    // The tools are created in the opposite order to their ranking, showing that the search
    // follows a name list, not file order: with the default list, hardinfo comes first.
    const QString second = MakeTool(pathDir_.path(), QStringLiteral("gnome-system-monitor"));
    const QString first = MakeTool(pathDir_.path(), QStringLiteral("hardinfo"));
    ScopedPath path(pathDir_.path());
    EXPECT_EQ(FindSysInfoTool(), first);
    // With an explicit list, kinfocenter is not on PATH, so the next name, gnome-system-monitor,
    // is returned.
    EXPECT_EQ(
        FindSysInfoTool({QStringLiteral("kinfocenter"), QStringLiteral("gnome-system-monitor")}),
        second);

    frmAbout box(Services(), testing::RotatorNumberingAbout(), RotatorInfo());
    QTest::mouseClick(Button(box, "cmdSysInfo"), Qt::LeftButton);
    ASSERT_EQ(launcher_.launches.size(), 1);
    EXPECT_EQ(launcher_.launches.first().program, first);
    EXPECT_TRUE(launcher_.launches.first().args.isEmpty());
    EXPECT_TRUE(boxes_.Asked().isEmpty());

    // A tool that does not start counts as none.
    launcher_.refuse = true;
    EXPECT_FALSE(box.StartSysInfo());
    EXPECT_EQ(boxes_.Asked().size(), 1);
}

TEST_F(AboutBoxTest, OkAndEscapeUnloadTheBox) {
    // The holder keeps at most one box, and Open returns the same box while it lives.
    AboutBoxHolder holder(Services(), testing::RotatorNumberingAbout(), RotatorInfo());
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "OK");
        frmAbout* box = holder.Open();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(holder.Open(), box);
        // Waits until the window is mapped, so key and mouse events reach it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        QPointer<frmAbout> watched = box;
        if (escape) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            QTest::mouseClick(Button(*box, "cmdOK"), Qt::LeftButton);
        }
        // The holder forgets the box as soon as the dialog is done, before its deletion runs.
        EXPECT_EQ(holder.Window(), nullptr);
        // The box is deleted only when posted deferred deletes are flushed; the QPointer turns
        // null then.
        FlushDeferredDeletes();
        EXPECT_TRUE(watched.isNull());
    }
}

}  // namespace
}  // namespace korvex::ui
