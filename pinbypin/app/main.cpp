// pellworth, the pin-by-pin driver; KORVEX_PINBYPIN_PORT is its port (THIRD).
#include <QApplication>

#include "pinbypin/app/PinByPinProgram.h"
#include "pinbypin/app/RunPinByPin.h"

static_assert(KORVEX_PINBYPIN_PORT == 2, "the pin-by-pin driver serves the THIRD port");

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    korvex::pinbypin::PinByPinProgram program;
    return korvex::pinbypin::RunPinByPin(program);
}
