// indi_korvex_focuser: the focuser driver as an INDI focuser.
#include "indi/devices/FocuserDevice.h"

// The INDI library's main() serves every device constructed before it runs; the devices live
// as long as the program and are never destroyed, so nothing talks to the bus during exit.
static korvex::indi::FocuserDevice* const focuser = new korvex::indi::FocuserDevice();
