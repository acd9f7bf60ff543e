// indi_korvex_dome: the relay box in its two port builds, one INDI dome each.
#include <memory>

#include "indi/devices/RelayBoxDevice.h"

using korvex::indi::RelayBoxDevice;

static std::unique_ptr<RelayBoxDevice> thirdPort(new RelayBoxDevice(
    "Korvex Quill THIRD", {{QStringLiteral("Corrindale.Dome"), QStringLiteral("corrindale")},
                           {QStringLiteral("Corrindale.Help"), QStringLiteral("corrindale")}}));
static std::unique_ptr<RelayBoxDevice> expPort(new RelayBoxDevice(
    "Korvex Quill EXP", {{QStringLiteral("Ashgrove.Dome"), QStringLiteral("ashgrove")},
                         {QStringLiteral("Ashgrove.Help"), QStringLiteral("ashgrove")}}));
