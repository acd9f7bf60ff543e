// indi_korvex_rotator: the three port builds of the rotator, one INDI device each.
#include <memory>

#include "indi/devices/RotatorDevice.h"

using korvex::indi::RotatorDevice;

static std::unique_ptr<RotatorDevice> mainPort(new RotatorDevice(
    "Korvex Rotator MAIN", {QStringLiteral("KorvexRotator.Rotator"), QStringLiteral("rotator")}));
static std::unique_ptr<RotatorDevice> expPort(new RotatorDevice(
    "Korvex Rotator EXP", {QStringLiteral("KorvexEXPRotator.Rotator"), QStringLiteral("wexmoor")}));
static std::unique_ptr<RotatorDevice> thirdPort(
    new RotatorDevice("Korvex Rotator THIRD",
                      {QStringLiteral("KorvexTHIRDRotator.Rotator"), QStringLiteral("hallowby")}));
