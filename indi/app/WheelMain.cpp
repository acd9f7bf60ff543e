// indi_korvex_wheel: the filter wheel driver as an INDI filter wheel.
#include <memory>

#include "indi/devices/WheelDevice.h"

static std::unique_ptr<korvex::indi::WheelDevice> wheel(new korvex::indi::WheelDevice());
