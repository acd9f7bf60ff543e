// corrindale (THIRD port, with the switch) and ashgrove (EXP port), the relay box drivers;
// KORVEX_RELAYBOX_PORT is the build's port.
#include <QApplication>

#include "framework/app/Inicio.h"
#include "relaybox/app/RelayBoxProgram.h"
#include "relaybox/core/RelayBoxConstants.h"
#include "relaybox/texts/RelayBoxTexts.h"

static_assert(KORVEX_RELAYBOX_PORT == korvex::port::Third ||
                  KORVEX_RELAYBOX_PORT == korvex::port::Exp,
              "the relay box driver serves the THIRD or the EXP port");

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    korvex::relaybox::RelayBoxProgram program;
    static const korvex::DriverConstants constants =
        korvex::relaybox::RelayBoxConstants(KORVEX_RELAYBOX_PORT);
    return korvex::RunDriver(constants, korvex::relaybox::RelayBoxStringTable(), program);
}
