// The PinByPin class as clients see it on the bus: its members, in the order of its interface,
// mapped onto the process's one PinByPinDevice.
#pragma once

#include <memory>

#include "framework/com/DeviceClass.h"

namespace korvex {
class LanguageService;
class MlStringModule;
}  // namespace korvex

namespace korvex::pinbypin {

class PinByPinDevice;

// Each client object takes the current language when it is created; ClientCount is kept by the
// object server. `device`, `texts` and `language` must outlive the class.
std::shared_ptr<const com::DeviceClass> MakePinByPinClass(const QString& progId,
                                                          PinByPinDevice& device,
                                                          MlStringModule& texts,
                                                          LanguageService& language);

}  // namespace korvex::pinbypin
