// indi_korvex_wheel: the filter wheel driver as an INDI filter wheel.
#include "indi/devices/WheelDevice.h"

// The INDI library's main() serves every device constructed before it runs; the devices live
// as long as the program and are never destroyed, so nothing talks to the bus during exit.
static korvex::indi::WheelDevice* const wheel = new korvex::indi::WheelDevice();
