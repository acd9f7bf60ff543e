// The relay box classes as clients see them on the bus: Dome, Switch (THIRD-port build only)
// and Help, each a table of member rows in the order of its interface, mapped onto the
// process's one device of its kind. The object server counts the objects of all three together
// in ClientCount, so the last one released closes a program the bus started.
#pragma once

#include <memory>

#include "framework/com/DeviceClass.h"

namespace korvex {
class LanguageService;
class MlStringModule;
}  // namespace korvex

namespace korvex::relaybox {

class DomeDevice;
class HelpDevice;
class SwitchDevice;

// Each client object takes the current language when it is created. Every reference must
// outlive the class.
std::shared_ptr<const com::DeviceClass> MakeDomeClass(const QString& progId, DomeDevice& device,
                                                      MlStringModule& texts,
                                                      LanguageService& language);
std::shared_ptr<const com::DeviceClass> MakeSwitchClass(const QString& progId, SwitchDevice& device,
                                                        MlStringModule& texts,
                                                        LanguageService& language);
std::shared_ptr<const com::DeviceClass> MakeHelpClass(const QString& progId, HelpDevice& device,
                                                      MlStringModule& texts,
                                                      LanguageService& language);

}  // namespace korvex::relaybox
