// The rotator core (MAIN port) on the framework's driver-core fixture: in-process simulated
// controller on a manual clock, recording link and spy, scripted message boxes.
#pragma once

#include <memory>
#include <ostream>

#include "framework/testing/DriverCoreFixture.h"
#include "rotator/core/OuterWorldControl.h"
#include "rotator/core/RotatorBuild.h"
#include "rotator/core/RotatorDevice.h"
#include "rotator/core/RotatorInicio.h"
#include "rotator/core/RotatorState.h"

namespace korvex::rotator {

// Readable failure messages for state comparisons.
inline void PrintTo(const RotatorState& s, std::ostream* os) {
    *os << "{count " << s.stepCount << ", target " << s.targetSteps << ", pos " << s.position
        << ", targetPos " << s.targetPosition << ", moving " << s.moving << ", spd "
        << s.stepsPerDegree << ", zone " << s.zoneLow << ".." << s.zoneHigh << ", backlash "
        << s.backlash << " mode " << s.backlashMode << " on " << s.applyOneDirectionOn
        << " lastInc " << s.lastMoveWasIncreasing << ", model " << s.motorModel << " half "
        << s.halfStep << " wiring " << s.wiringMode << ", power " << s.stoppedPower << "/"
        << s.movingPower << ", rates " << s.slowRate << "/" << s.fastRate << ", pierFlip "
        << s.pierFlip << ", fw " << s.firmwareVersion << "}";
}

}  // namespace korvex::rotator

namespace korvex::rotator::testing {

using korvex::testing::CallsStartingWith;
using korvex::testing::gLinkCalls;

inline const StringTable& EmptyTable() {
    static const StringTable table{};  // every text is the English one written at the call site
    return table;
}

class RotatorFixture : public korvex::testing::DriverCoreFixture {
  protected:
    static constexpr int32_t kPort = 0;

    RotatorFixture()
        : DriverCoreFixture(kPort, kind::Rotator, QString::fromLatin1(kRotatorBuilds[kPort].progId),
                            EmptyTable()) {
        hw = std::make_unique<OuterWorldControl>(state, link, build, spyHolder, settings);
        inicioRotator = std::make_unique<RotatorInicio>(state, settings, *hw, boxes, texts);
        device =
            std::make_unique<RotatorDevice>(state, *hw, link, spyHolder, QStringLiteral("4.7.0"));
        WireTick([this] { hw->ConfigureController(); }, [this] { hw->PollController(); });
    }

    // The controller's counter set to `steps` and read back through a halt, as if the rotator
    // stood there.
    void PlaceAt(int32_t steps) {
        controller.StepperSetPos(kPort, steps);
        hw->HaltRotator();
        gLinkCalls.clear();
    }

    // Stepper operations sent since the last clear.
    static std::vector<std::string> StepperCalls() { return CallsStartingWith("Stepper"); }

    const RotatorBuild& build = kRotatorBuilds[kPort];
    RotatorState state;
    std::unique_ptr<OuterWorldControl> hw;
    std::unique_ptr<RotatorInicio> inicioRotator;
    std::unique_ptr<RotatorDevice> device;
};

}  // namespace korvex::rotator::testing
