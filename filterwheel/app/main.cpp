// dunmere, the filter wheel driver; KORVEX_FILTERWHEEL_PORT is its port (THIRD).
#include <QApplication>

#include "filterwheel/app/FilterWheelProgram.h"
#include "filterwheel/core/FilterWheelConstants.h"
#include "filterwheel/texts/FilterWheelTexts.h"
#include "framework/app/Inicio.h"

// The build fails unless the port macro is 2, the THIRD port that FilterWheelConstants declares.
static_assert(KORVEX_FILTERWHEEL_PORT == 2, "the filter wheel driver serves the THIRD port");

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    korvex::filterwheel::FilterWheelProgram program;
    // Static, so the constants live until the process ends. RunDriver's result becomes the exit
    // code.
    static const korvex::DriverConstants constants = korvex::filterwheel::FilterWheelConstants();
    return korvex::RunDriver(constants, korvex::filterwheel::FilterWheelStringTable(), program);
}
