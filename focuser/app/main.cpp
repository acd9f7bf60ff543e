// brantley, the focuser driver; KORVEX_FOCUSER_PORT is its port (THIRD).
#include <QApplication>

#include "focuser/app/FocuserProgram.h"
#include "focuser/core/FocuserConstants.h"
#include "focuser/texts/FocuserTexts.h"
#include "framework/app/Inicio.h"

// The build's port macro must be 2, the THIRD port the constants name.
static_assert(KORVEX_FOCUSER_PORT == 2, "the focuser driver serves the THIRD port");

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    korvex::focuser::FocuserProgram program;
    // Static, so the constants live for the whole program.
    static const korvex::DriverConstants constants = korvex::focuser::FocuserConstants();
    // RunDriver's result is the exit code.
    return korvex::RunDriver(constants, korvex::focuser::FocuserStringTable(), program);
}
