// indi_korvex_rotator: the three port builds of the rotator, one INDI device each.
#include "indi/devices/RotatorDevice.h"

using korvex::indi::RotatorDevice;

// The INDI library's main() serves every device constructed before it runs; the devices live
// as long as the program and are never destroyed, so nothing talks to the bus during exit.

static RotatorDevice* const mainPort = new RotatorDevice(
    "Korvex Rotator MAIN", {QStringLiteral("KorvexRotator.Rotator"), QStringLiteral("rotator")});
static RotatorDevice* const expPort = new RotatorDevice(
    "Korvex Rotator EXP", {QStringLiteral("KorvexEXPRotator.Rotator"), QStringLiteral("wexmoor")});
static RotatorDevice* const thirdPort =
    new RotatorDevice("Korvex Rotator THIRD",
                      {QStringLiteral("KorvexTHIRDRotator.Rotator"), QStringLiteral("hallowby")});
