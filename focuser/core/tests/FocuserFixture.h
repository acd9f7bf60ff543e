// The focuser core on the driver-core fixture: the in-process simulated controller on a manual
// clock, the profiles loaded as start-up loads them (defaults in an empty store), and the tick
// wired as the program wires it.
#pragma once

#include <string>
#include <vector>

#include "focuser/core/FocuserConstants.h"
#include "focuser/core/FocuserDevice.h"
#include "focuser/core/FocuserInicio.h"
#include "focuser/core/FocuserProfiles.h"
#include "focuser/core/FocuserSettings.h"
#include "focuser/core/OuterWorldControl.h"
#include "focuser/core/TempCompensation.h"
#include "focuser/texts/FocuserTexts.h"
#include "framework/testing/DriverCoreFixture.h"

namespace korvex::focuser {

class FocuserFixture : public korvex::testing::DriverCoreFixture {
  protected:
    FocuserFixture()
        : DriverCoreFixture(port::Third, kind::Focuser, QString::fromLatin1(kProgId),
                            FocuserStringTable()) {
        controller.SetInstantMoves(true);
        WireTick([this] { hw.ConfigureController(); },
                 [this] { PollTick(state, hw, compensation); });
        profiles.Load();
        device.SetTempCompBox([this](bool value, bool activate) {
            if (value == box && !activate) return;
            box = compensation.BoxClicked(value, profiles.FitSelected());
        });
        korvex::testing::gLinkCalls.clear();
    }

    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Poll();
    }

    // The recorded link calls starting with `prefix` since the last call, then forgotten.
    std::vector<std::string> Take(const std::string& prefix) {
        std::vector<std::string> calls = korvex::testing::CallsStartingWith(prefix);
        korvex::testing::gLinkCalls.clear();
        return calls;
    }

    sim::StepperState Stepper() const { return controller.Stepper(port::Third); }

    QString Stored(const QString& subkey, const QString& name) const {
        return settings.Read(subkey, name);
    }
    void Store(const QString& subkey, const QString& name, const QString& value) {
        ASSERT_TRUE(settings.Save(subkey, name, value));
    }

    FocuserState state;
    OuterWorldControl hw{state, link, spyHolder, settings, port::Third};
    FocuserInicio inicio{state, settings, hw};
    TempCompensation compensation{state, hw, boxes, texts};
    FocuserProfiles profiles{state, settings, inicio, hw, boxes, texts};
    FocuserDevice device{state, hw, link, spyHolder, QStringLiteral("4.7.0")};
    bool box = false;  // the hand box's compensation check box
};

}  // namespace korvex::focuser
