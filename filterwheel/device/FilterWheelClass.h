// The FilterWheel class as clients see it on the bus: its members, in the order of its
// interface, mapped onto the process's one FilterWheelDevice. Names travel as a string array,
// FocusOffsets as an int32 array.
#pragma once

#include <memory>

#include "framework/com/DeviceClass.h"

namespace korvex {
class LanguageService;
class MlStringModule;
}  // namespace korvex

namespace korvex::filterwheel {

class FilterWheelDevice;

// Each client object takes the current language when it is created; ClientCount is kept by the
// object server. `device`, `texts` and `language` must outlive the class.
std::shared_ptr<const com::DeviceClass> MakeFilterWheelClass(const QString& progId,
                                                             FilterWheelDevice& device,
                                                             MlStringModule& texts,
                                                             LanguageService& language);

}  // namespace korvex::filterwheel
