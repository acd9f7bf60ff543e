// indi_korvex_dome: the relay box in its two port builds, one INDI dome each.
#include <map>

#include "indi/devices/DeviceChoice.h"
#include "indi/devices/RelayBoxDevice.h"

namespace {

using korvex::indi::RelayBoxDevice;
using korvex::indi::RelayBoxTarget;

// The INDI library's main() serves every device constructed before it runs; the devices live
// as long as the program and are never destroyed, so nothing talks to the bus during exit.
const bool made = [] {
    const std::map<std::string, RelayBoxTarget> ports{
        {"Korvex Quill THIRD",
         {{QStringLiteral("Corrindale.Dome"), QStringLiteral("corrindale")},
          {QStringLiteral("Corrindale.Help"), QStringLiteral("corrindale")}}},
        {"Korvex Quill EXP",
         {{QStringLiteral("Ashgrove.Dome"), QStringLiteral("ashgrove")},
          {QStringLiteral("Ashgrove.Help"), QStringLiteral("ashgrove")}}},
    };
    for (const std::string& name :
         korvex::indi::DevicesToServe({"Korvex Quill THIRD", "Korvex Quill EXP"})) {
        new RelayBoxDevice(name, ports.at(name));
    }
    return true;
}();

}  // namespace
