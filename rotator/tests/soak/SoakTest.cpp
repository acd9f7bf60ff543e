// The rotator under a bad day: the driver and the hub are killed at random moments during moves
// and started again. Whatever was killed, once the motor rests the stored count, the controller's
// counter and the driver's Position must name the same place. Bounded to about a minute; the
// seed is printed so that a failing run can be repeated (KORVEX_SOAK_SEED).
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QThread>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "korvex/testing/CallSession.h"
#include "korvex/testing/Processes.h"
#include "korvex/testing/UserProgram.h"
#include "korvex/testing/WaitFor.h"
#include "korvex/testing/World.h"

namespace korvex::rotator::soak {
namespace {

using korvex::testing::CallSession;
using korvex::testing::UserProgram;
using korvex::testing::WaitFor;
using korvex::testing::World;

// Name under which the driver registers and is called. StartDriver waits until the world reports
// an owner for it.
constexpr auto kProgId = "KorvexRotator.Rotator";
// Settings key whose "Position" value Stored() reads, compared as a string with the controller's
// step counter.
constexpr auto kSettingsKey = "Software\\Vantaro\\Korvex\\KorvexRotator.Rotator\\Default";
// Converts the controller's step counter into the degrees the driver reports. For example, 3600
// steps are 90 degrees.
constexpr double kStepsPerDegree = 40;  // the default "StepsPerDegree"
// Checked only at the top of each round, so a round already under way still finishes after 50 s.
// The final check also comes after that.
constexpr int kRunMs = 50000;

// The loop picks a fault with uniform(0, 2) cast to this enum, so each case has the same chance
// and the order of the enumerators decides which number means which.
enum class Fault { KillDriver, KillHub, None };

class RotatorSoakTest : public ::testing::Test {
  protected:
    // An ASSERT here ends SetUp, and the test body is then not run.
    void SetUp() override {
        world = std::make_unique<World>();
        QString why;
        ASSERT_TRUE(world->Start(&why)) << why.toStdString();
        // FastMoves uses ASSERT_EQ, which only returns from the helper. Wrapping the call turns a
        // failed speed command into a stop of SetUp.
        ASSERT_NO_FATAL_FAILURE(FastMoves());
    }
    void TearDown() override {
        // The driver is built with a reference to the world, so it is destroyed first.
        driver.reset();
        world.reset();
    }

    // About 4000 steps a second: a quarter turn in about a second.
    void FastMoves() {
        // Sets the controller speed with the control tool. A nonzero exit status fails with its
        // stderr.
        const auto run = world->Ctl({QStringLiteral("speed"), QStringLiteral("40")});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
    }

    // Waits up to 20 s for the program to take ownership of kProgId. It then waits, with WaitFor's
    // default limit, until "get Connected" prints exactly "True\n".
    void StartDriver() {
        driver = std::make_unique<UserProgram>(*world, QStringLiteral("rotator"));
        ASSERT_TRUE(WaitFor([&] { return world->HasOwner(QString::fromLatin1(kProgId)); }, 20000));
        ASSERT_TRUE(WaitFor([&] {
            return world
                       ->Call(QString::fromLatin1(kProgId),
                              {QStringLiteral("get"), QStringLiteral("Connected")})
                       .out == "True\n";
        }));
    }

    // SIGKILL gives the driver no chance to run shutdown code. After waiting up to 10 s the
    // pointer is cleared, so ExpectAgreement skips its driver checks and the next round starts a
    // new driver.
    void KillDriver() {
        ::kill(static_cast<pid_t>(driver->Pid()), SIGKILL);
        driver->Process().waitForFinished(10000);
        driver.reset();
    }

    // An empty Stepper object, meaning no answer from the controller, counts as still moving, as
    // does a missing "moving" field. The wait gives up after 30 s.
    bool MotorResting() {
        return WaitFor(
            [&] {
                const QJsonObject s = world->Stepper(0);
                return !s.isEmpty() && !s.value(QStringLiteral("moving")).toBool(true);
            },
            30000);
    }

    // -99999 is returned when "position" is absent, so the comparison with the stored count fails
    // visibly.
    int Counter() { return world->Stepper(0).value(QStringLiteral("position")).toInt(-99999); }
    QString Stored() {
        return world->Setting(QString::fromLatin1(kSettingsKey), QStringLiteral("Position"));
    }

    // The stored count and the controller's counter agree; with a driver running, its Position
    // is that count in degrees.
    void ExpectAgreement(const char* after, int round) {
        ASSERT_TRUE(MotorResting()) << after << " (round " << round << ")";
        const int counter = Counter();
        EXPECT_EQ(Stored().toStdString(), std::to_string(counter))
            << after << " (round " << round << ")";
        // With the driver killed, only the stored count and the counter can be compared.
        if (!driver) return;
        CallSession client(*world, QString::fromLatin1(kProgId));
        ASSERT_TRUE(WaitFor([&] {
            return client.Do(QStringLiteral("get IsMoving")).text == "false";
        })) << after
            << " (round " << round << ")";
        // Position follows the counter at the driver's next poll.
        const double expected = std::fmod(counter / kStepsPerDegree + 720, 360);
        double degrees = 0, apart = 0;
        // The result of WaitFor is ignored. The EXPECT below reports the last reading if the value
        // never settled.
        WaitFor([&] {
            degrees = client.Do(QStringLiteral("get Position")).text.toDouble();
            apart = std::fabs(degrees - expected);
            // Measures the distance around the circle. For example, 359.9995 against 0 gives
            // 0.0005, not 359.9995.
            apart = std::min(apart, 360 - apart);
            return apart < 1e-3;
        });
        EXPECT_LT(apart, 1e-3) << after << " (round " << round << "): Position " << degrees
                               << ", counter " << counter;
    }

    std::unique_ptr<World> world;
    std::unique_ptr<UserProgram> driver;
};

TEST_F(RotatorSoakTest, KilledDriversAndHubsLoseNoAngle) {
    const char* fixed = std::getenv("KORVEX_SOAK_SEED");
    // A set KORVEX_SOAK_SEED repeats a run exactly. Otherwise a random seed is drawn and printed.
    const unsigned seed =
        fixed ? static_cast<unsigned>(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
    std::cout << "seed " << seed << std::endl;
    std::mt19937 rng(seed);
    auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(rng);
    };

    int rounds = 0, driverKills = 0, hubKills = 0;
    QElapsedTimer clock;
    clock.start();
    // Any earlier failure stops further rounds, and the end checks still run.
    while (clock.elapsed() < kRunMs && !HasFailure()) {
        ++rounds;
        if (!driver) {
            ASSERT_NO_FATAL_FAILURE(StartDriver());
        }
        {
            CallSession client(*world, QString::fromLatin1(kProgId));
            // 0..35999 divided by 100 gives 0.00 to 359.99 with two decimals.
            const QString angle = QString::number(uniform(0, 35999) / 100.0, 'f', 2);
            const auto moved = client.Do(QStringLiteral("call MoveAbsolute ") + angle);
            ASSERT_TRUE(moved.ok) << "round " << rounds << ": " << moved.text.toStdString();
            // Sleeping 0 to 900 ms puts the fault at a random point of the move, which takes about
            // a second for a quarter turn. The client session closes at the end of this block,
            // before the fault.
            QThread::msleep(uniform(0, 900));
        }
        const Fault fault = static_cast<Fault>(uniform(0, 2));
        if (fault == Fault::KillDriver) {
            ++driverKills;
            KillDriver();
            ASSERT_NO_FATAL_FAILURE(ExpectAgreement("driver killed", rounds));
        } else if (fault == Fault::KillHub) {
            ++hubKills;
            // Counts the driver's reconnect log lines before the kill. The wait below then needs a
            // newer line, so agreement is checked only after the driver has reconnected to the new
            // hub.
            const int connections =
                world->LogLines(driver->Pid(), "Just connected, configuring...");
            world->KillHub();
            QThread::msleep(uniform(0, 400));
            QString why;
            ASSERT_TRUE(world->StartHub(&why)) << why.toStdString();
            // The speed is set again on the restarted hub before further moves.
            ASSERT_NO_FATAL_FAILURE(FastMoves());
            ASSERT_TRUE(WaitFor([&] {
                return world->LogLines(driver->Pid(), "Just connected, configuring...") >
                       connections;
            }));
            ASSERT_NO_FATAL_FAILURE(ExpectAgreement("hub killed", rounds));
        } else {
            ASSERT_NO_FATAL_FAILURE(ExpectAgreement("move ended", rounds));
        }
    }
    std::cout << rounds << " rounds, " << driverKills << " drivers and " << hubKills
              << " hubs killed" << std::endl;
    // The final check runs with a driver, so it covers Position as well.
    if (!driver) {
        ASSERT_NO_FATAL_FAILURE(StartDriver());
    }
    ExpectAgreement("the end", rounds);
    // Both kinds of fault must have happened at least once. A run with very few rounds can fail
    // here.
    EXPECT_GT(driverKills, 0);
    EXPECT_GT(hubKills, 0);
}

}  // namespace
}  // namespace korvex::rotator::soak
