/*
 * Table-driven checks of start-up helpers. Marker files in the program folder pick the second
 * instance's mutex and name prefix, and a start rule decides whether the first window opens
 * minimized. Other tests pin the accepted refresh-period range, require the served class names to
 * match the declared ones exactly, and fix the version text.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "framework/core/DriverConstants.h"
#include "framework/core/InicioState.h"

namespace korvex {
namespace {

// Each case uses a fresh temporary folder. Only an exact "second" or "Second.txt" switches to the
// second instance. The stale prefix shows that ApplyInstanceFlavour overwrites the prefix even
// when no marker exists.
TEST(InicioState, InstanceFlavourFromMarkerFiles) {
    const struct {
        const char* marker;  // null: no marker file
        const char* mutex;
        const char* prefix;
    } cases[] = {
        {nullptr, "KorvexMutex", ""},
        {"second", "Korvex2ndMutex", "2 "},
        {"Second.txt", "Korvex2ndMutex", "2 "},
        {"SECOND", "KorvexMutex", ""},  // names are case-sensitive here
        {"second.txt", "KorvexMutex", ""},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        if (c.marker) {
            QFile marker(folder.filePath(c.marker));
            ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        }
        InicioState state;
        state.InstancePrefix = "stale";
        state.ApplyInstanceFlavour(folder.path());
        EXPECT_EQ(state.MutexName, c.mutex) << (c.marker ? c.marker : "no marker");
        EXPECT_EQ(state.InstancePrefix, c.prefix) << (c.marker ? c.marker : "no marker");
    }
}

// Rule A minimizes whenever minimizing was asked or the user did not start the program. Rule B
// minimizes exactly when it was asked. Normal never minimizes, even when asked.
TEST(DriverConstants, FirstWindowRules) {
    const struct {
        FirstWindowRule rule;
        bool byUser;
        bool askedMinimized;
        bool minimized;
    } cases[] = {
        {FirstWindowRule::A, true, false, false},      {FirstWindowRule::A, true, true, true},
        {FirstWindowRule::A, false, false, true},      {FirstWindowRule::A, false, true, true},
        {FirstWindowRule::B, true, false, false},      {FirstWindowRule::B, true, true, true},
        {FirstWindowRule::B, false, false, false},     {FirstWindowRule::B, false, true, true},
        {FirstWindowRule::Normal, false, true, false}, {FirstWindowRule::Normal, true, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstWindowMinimized(c.rule, c.byUser, c.askedMinimized), c.minimized)
            << int(c.rule) << " " << c.byUser << " " << c.askedMinimized;
    }
}

// Stored periods from 10 to 60000 are used as they are; anything outside that range, such as 9,
// 60001, -1 or 5, gives 50.
TEST(DriverConstants, RefreshPeriodRange) {
    const struct {
        int stored;
        int interval;
    } cases[] = {{1000, 1000}, {10, 10}, {60000, 60000}, {9, 50}, {60001, 50}, {-1, 50}, {5, 50}};
    for (const auto& c : cases) {
        EXPECT_EQ(RefreshPeriodInterval(c.stored), c.interval) << c.stored;
    }
}

// ServedProgIdProblem returns empty text only for the declared names in the declared order. For a
// missing, reordered, foreign, duplicated or empty list, the problem text names the whole declared
// list joined with ", ".
TEST(DriverConstants, ServedClassesMustBeTheDeclaredOnes) {
    DriverConstants c{};
    c.progIds = {"Corrindale.Dome", "Corrindale.Switch", "Corrindale.Help"};
    EXPECT_TRUE(ServedProgIdProblem(c, {"Corrindale.Dome", "Corrindale.Switch", "Corrindale.Help"})
                    .isEmpty());
    const QStringList wrong[] = {
        {"Corrindale.Dome", "Corrindale.Help"},                       // one missing
        {"Corrindale.Switch", "Corrindale.Dome", "Corrindale.Help"},  // main class not first
        {"Ashgrove.Dome", "Corrindale.Switch", "Corrindale.Help"},    // another build's class
        {"Corrindale.Dome", "Corrindale.Switch", "Corrindale.Help", "Corrindale.Help"},
        {},
    };
    for (const QStringList& served : wrong) {
        const QString problem = ServedProgIdProblem(c, served);
        EXPECT_TRUE(problem.contains("Corrindale.Dome, Corrindale.Switch, Corrindale.Help"))
            << problem.toStdString();
    }
}

// Pins the exact version text the program reports.
TEST(InicioState, VersionText) { EXPECT_EQ(ProgramVersionText(), "4.7.0"); }

}  // namespace
}  // namespace korvex
