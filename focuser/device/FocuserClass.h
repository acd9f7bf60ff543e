// The Focuser class as clients see it on the bus: its members, in the order of its interface,
// mapped onto the process's one FocuserDevice.
#pragma once

#include <memory>

#include "framework/com/DeviceClass.h"

namespace korvex {
class LanguageService;
class MlStringModule;
struct InicioState;
}  // namespace korvex

namespace korvex::focuser {

class FocuserDevice;

// Each client object takes the current language when it is created and traces its creation and
// release (and, releasing the last object of a program the bus started, that the program
// closes); ClientCount is kept by the object server. Every reference must outlive the class.
std::shared_ptr<const com::DeviceClass> MakeFocuserClass(const QString& progId,
                                                         FocuserDevice& device,
                                                         MlStringModule& texts,
                                                         LanguageService& language,
                                                         const InicioState& process);

}  // namespace korvex::focuser
