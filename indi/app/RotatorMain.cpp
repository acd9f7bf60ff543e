// indi_korvex_rotator: the three port builds of the rotator, one INDI device each.
#include <QFileInfo>
#include <map>

#include "indi/devices/DeviceChoice.h"
#include "indi/devices/RotatorDevice.h"
#include "korvex/paths.h"

namespace {

using korvex::indi::DriverTarget;
using korvex::indi::RotatorDevice;

// The INDI library's main() serves every device constructed before it runs; the devices live
// as long as the program and are never destroyed, so nothing talks to the bus during exit.
const bool made = [] {
    // Beside the settings store, one line per port build ("rotator/0" MAIN .. "rotator/2").
    const QString folder =
        QFileInfo(QString::fromStdString(korvex::paths::RegistryFile())).absolutePath();
    auto* offsets = new korvex::com::SyncOffsets((folder + "/indi-offsets.txt").toStdString(),
                                                 "indi_korvex_rotator: rotator sync offsets");
    const std::map<std::string, std::string> keys{{"Korvex Rotator MAIN", "rotator/0"},
                                                  {"Korvex Rotator EXP", "rotator/1"},
                                                  {"Korvex Rotator THIRD", "rotator/2"}};
    const std::map<std::string, DriverTarget> ports{
        {"Korvex Rotator MAIN",
         {QStringLiteral("KorvexRotator.Rotator"), QStringLiteral("rotator")}},
        {"Korvex Rotator EXP",
         {QStringLiteral("KorvexEXPRotator.Rotator"), QStringLiteral("wexmoor")}},
        {"Korvex Rotator THIRD",
         {QStringLiteral("KorvexTHIRDRotator.Rotator"), QStringLiteral("hallowby")}},
    };
    for (const std::string& name : korvex::indi::DevicesToServe(
             {"Korvex Rotator MAIN", "Korvex Rotator EXP", "Korvex Rotator THIRD"})) {
        new RotatorDevice(name, ports.at(name), *offsets, keys.at(name));
    }
    return true;
}();

}  // namespace
