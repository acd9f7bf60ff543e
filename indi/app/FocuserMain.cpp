// indi_korvex_focuser: the focuser driver as an INDI focuser.
#include <memory>

#include "indi/devices/FocuserDevice.h"

static std::unique_ptr<korvex::indi::FocuserDevice> focuser(new korvex::indi::FocuserDevice());
