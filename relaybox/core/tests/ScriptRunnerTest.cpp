// Where scripts are looked for and which files are refused: the user's folder before the
// program folder, the shell started with the path as one argument, files or folders another
// user could change never run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "framework/core/ProcessLauncher.h"
#include "relaybox/core/ScriptRunner.h"

namespace korvex::relaybox {
namespace {

class ScriptRunnerTest : public ::testing::Test {
  protected:
    // Every script starts at mode 0644, writable only by its owner. Tests change the mode only
    // where the check depends on it. Returns the full path.
    QString Make(const QString& folder, const QString& name) {
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".sh");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("exit 0\n");
        f.close();
        ::chmod(QFile::encodeName(path).constData(), 0644);
        return path;
    }

    QTemporaryDir root;
    QString user = root.path() + QStringLiteral("/user/qscripts");
    QString program = root.path() + QStringLiteral("/program/qscripts");
    RecordingProcessLauncher launcher;
    QStringList traced;
    // The user folder is searched before the program folder. The trace callback collects each line
    // the runner writes when it refuses a file.
    ScriptRunner runner{launcher, {user, program}, [this](const QString& line) { traced << line; }};
};

// With only the program copy present, it runs through /bin/sh with its path as the only argument,
// and Run returns a positive value. Once a user copy exists, that copy wins. A missing script
// returns 0 and launches and traces nothing.
TEST_F(ScriptRunnerTest, UserFolderFirstThenProgramFolder) {
    Make(program, QStringLiteral("OpenShutter"));
    EXPECT_GT(runner.Run(QStringLiteral("OpenShutter")), 0);
    ASSERT_EQ(launcher.launches.size(), 1);
    EXPECT_EQ(launcher.launches[0].program, "/bin/sh");
    EXPECT_EQ(launcher.launches[0].args, QStringList{program + "/OpenShutter.sh"});
    Make(user, QStringLiteral("OpenShutter"));
    runner.Run(QStringLiteral("OpenShutter"));
    EXPECT_EQ(launcher.launches[1].args, QStringList{user + "/OpenShutter.sh"});
    EXPECT_EQ(runner.Run(QStringLiteral("CloseShutter")), 0);  // missing: skipped
    EXPECT_EQ(launcher.launches.size(), 2);
    EXPECT_TRUE(traced.isEmpty());
}

// The working directory is restored right after Run, before any ASSERT can end the test early. The
// relative folder entry then shows up unchanged in the shell argument.
TEST_F(ScriptRunnerTest, ProgramFolderScriptsAreHandedOverRelative) {
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/program")));
    ASSERT_TRUE(QDir::setCurrent(root.path() + QStringLiteral("/program")));
    Make(QStringLiteral("qscripts"), QStringLiteral("AbortSlew"));
    ScriptRunner relative(launcher, {user, QStringLiteral("qscripts")});
    relative.Run(QStringLiteral("AbortSlew"));
    QDir::setCurrent(previous);
    ASSERT_EQ(launcher.launches.size(), 1);
    EXPECT_EQ(launcher.launches[0].args, QStringList{"qscripts/AbortSlew.sh"});
}

// Each case first resets the file to 0644 and the folder to 0755, so only the target's mode
// differs. Group or other write on the file refuses it with one trace line. A group- or
// world-writable folder refuses it too, unless the sticky bit is set (01777). 0700 and 0755 run.
TEST_F(ScriptRunnerTest, FilesOthersCanChangeAreRefused) {
    const QString path = Make(user, QStringLiteral("ShutterStatus"));
    const QByteArray file = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(user);
    const struct {
        const QByteArray* target;
        mode_t mode;
        bool runs;
    } cases[] = {
        {&file, 0646, false},   {&file, 0664, false},   {&file, 0755, true},
        {&folder, 0777, false}, {&folder, 0775, false}, {&folder, 01777, true},
        {&folder, 0700, true},
    };
    for (const auto& c : cases) {
        ::chmod(file.constData(), 0644);
        ::chmod(folder.constData(), 0755);
        ASSERT_EQ(::chmod(c.target->constData(), c.mode), 0);
        launcher.launches.clear();
        traced.clear();
        runner.Run(QStringLiteral("ShutterStatus"));
        EXPECT_EQ(launcher.launches.size(), c.runs ? 1 : 0) << std::oct << c.mode;
        EXPECT_EQ(traced.size(), c.runs ? 0 : 1) << std::oct << c.mode;
        if (!c.runs && !traced.isEmpty()) {
            EXPECT_TRUE(traced[0].contains(QStringLiteral("writable by other users")))
                << traced[0].toStdString();
        }
    }
    ::chmod(folder.constData(), 0755);
}

// The link in the user folder points into another folder. Making that target folder 0777 refuses
// the script, so the check follows the link. Only the refused run leaves a trace.
TEST_F(ScriptRunnerTest, SymbolicLinkIsJudgedByItsTarget) {
    const QString elsewhere = root.path() + QStringLiteral("/shared");
    const QString target = Make(elsewhere, QStringLiteral("Real"));
    QDir().mkpath(user);
    ASSERT_TRUE(QFile::link(target, user + QStringLiteral("/OpenShutter.sh")));
    EXPECT_GT(runner.Run(QStringLiteral("OpenShutter")), 0);
    ::chmod(QFile::encodeName(elsewhere).constData(), 0777);
    EXPECT_EQ(runner.Run(QStringLiteral("OpenShutter")), 0);
    ::chmod(QFile::encodeName(elsewhere).constData(), 0755);
    EXPECT_EQ(traced.size(), 1);
}

// KORVEX_HOME, when set, gives HOME/qscripts. Without it, the folder comes from XDG_CONFIG_HOME
// plus vantaro/qscripts. The earlier XDG value is put back afterwards.
TEST(UserScriptFolder, FollowsKorvexHome) {
    qputenv("KORVEX_HOME", "/some/home");
    EXPECT_EQ(UserScriptFolder(), "/some/home/qscripts");
    qunsetenv("KORVEX_HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(UserScriptFolder(), "/cfg/vantaro/qscripts");
    qputenv("XDG_CONFIG_HOME", config);
}

}  // namespace
}  // namespace korvex::relaybox
