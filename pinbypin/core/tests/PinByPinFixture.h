// The pin-by-pin core on the driver-core fixture: the in-process simulated controller on a
// manual clock, the settings read as start-up reads them (defaults in an empty store), and the
// tick wired as the program wires it.
#pragma once

#include <string>
#include <vector>

#include "framework/testing/DriverCoreFixture.h"
#include "pinbypin/core/OuterWorldControl.h"
#include "pinbypin/core/PinByPinConstants.h"
#include "pinbypin/core/PinByPinSettings.h"
#include "pinbypin/core/PinControl.h"
#include "pinbypin/texts/PinByPinTexts.h"

namespace korvex::pinbypin {

class PinByPinFixture : public korvex::testing::DriverCoreFixture {
  protected:
    PinByPinFixture()
        : DriverCoreFixture(port::Third, kind::PinByPin, QString::fromLatin1(kSettingsKey),
                            PinByPinStringTable(), LanguageFollow::AfterPoll) {
        ReadSettings(settings, state);
        WireTick([this] { hw.ConfigureController(); }, [this] { control.PollTick(true); });
        cycle.SetAfterPoll([this](OWCSub::Comms comms) {
            if (comms == OWCSub::Comms::Down) control.PollTick(false);
        });
    }

    // `n` ticks of the main loop.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Poll();
    }

    // The outputs written since the last call ("WriteDigital(2,1,0)"), then forgotten.
    std::vector<std::string> TakeWrites() {
        std::vector<std::string> writes = korvex::testing::CallsStartingWith("WriteDigital");
        korvex::testing::gLinkCalls.clear();
        return writes;
    }

    // Temperatures in tenths, as the sensors report them.
    void SetTemperatures(int32_t internal, int32_t external) {
        controller.SetInternalTemp(internal);
        controller.SetExternalTemp(external);
    }

    PinByPinState state;
    OuterWorldControl hw{state, link, port::Third};
    PinControl control{state, hw};
};

}  // namespace korvex::pinbypin
