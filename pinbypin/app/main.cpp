// pellworth, the pin-by-pin driver; KORVEX_PINBYPIN_PORT is its port (THIRD).
#include <QApplication>

#include "framework/app/Inicio.h"
#include "pinbypin/app/PinByPinProgram.h"
#include "pinbypin/core/PinByPinConstants.h"
#include "pinbypin/texts/PinByPinTexts.h"

// A build that sets KORVEX_PINBYPIN_PORT to anything but 2 stops here.
static_assert(KORVEX_PINBYPIN_PORT == 2, "the pin-by-pin driver serves the THIRD port");

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    korvex::pinbypin::PinByPinProgram program;
    // Static, so it is built once and lasts until the process ends.
    static const korvex::DriverConstants constants = korvex::pinbypin::PinByPinConstants();
    return korvex::RunDriver(constants, korvex::pinbypin::PinByPinStringTable(), program);
}
