// The Stepper class as clients see it on the bus: its members mapped onto the process's one
// SkeletonDevice.
#pragma once

#include <memory>

#include "framework/com/DeviceClass.h"

namespace korvex {
class LanguageService;
class MlStringModule;
}  // namespace korvex

namespace korvex::skeleton {

class SkeletonDevice;

// Each client object takes the current language when it is created; ClientCount is kept by the
// object server. `device`, `texts` and `language` must outlive the class.
std::shared_ptr<const com::DeviceClass> MakeSkeletonClass(const QString& progId,
                                                          SkeletonDevice& device,
                                                          MlStringModule& texts,
                                                          LanguageService& language);

}  // namespace korvex::skeleton
