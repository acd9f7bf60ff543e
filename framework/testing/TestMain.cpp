// The one test entry of the framework and driver tests: a widget application (windows run
// offscreen unless a platform is set; the bus and QProcess need an application object), and a
// fresh KORVEX_HOME for the whole program. Tests that need one of their own use TempHome.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid()) return 3;
    if (qEnvironmentVariableIsEmpty("KORVEX_HOME")) qputenv("KORVEX_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
