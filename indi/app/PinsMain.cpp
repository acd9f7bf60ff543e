// indi_korvex_pins: the pin-by-pin driver's outputs and temperatures.
#include "indi/devices/PinsDevice.h"

// The INDI library's main() serves every device constructed before it runs; the devices live
// as long as the program and are never destroyed, so nothing talks to the bus during exit.
static korvex::indi::PinsDevice* const pins = new korvex::indi::PinsDevice();
