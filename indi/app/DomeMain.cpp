// indi_korvex_dome: the relay box in its two port builds, one INDI dome each.
#include "indi/devices/RelayBoxDevice.h"

using korvex::indi::RelayBoxDevice;

// The INDI library's main() serves every device constructed before it runs; the devices live
// as long as the program and are never destroyed, so nothing talks to the bus during exit.

static RelayBoxDevice* const thirdPort = new RelayBoxDevice(
    "Korvex Quill THIRD", {{QStringLiteral("Corrindale.Dome"), QStringLiteral("corrindale")},
                           {QStringLiteral("Corrindale.Help"), QStringLiteral("corrindale")}});
static RelayBoxDevice* const expPort = new RelayBoxDevice(
    "Korvex Quill EXP", {{QStringLiteral("Ashgrove.Dome"), QStringLiteral("ashgrove")},
                         {QStringLiteral("Ashgrove.Help"), QStringLiteral("ashgrove")}});
