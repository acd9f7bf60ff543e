// indi_korvex_pins: the pin-by-pin driver's outputs and temperatures.
#include <memory>

#include "indi/devices/PinsDevice.h"

static std::unique_ptr<korvex::indi::PinsDevice> pins(new korvex::indi::PinsDevice());
