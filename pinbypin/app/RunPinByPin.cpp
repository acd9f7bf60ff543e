#include "pinbypin/app/RunPinByPin.h"

#include <QApplication>

#include "framework/app/Inicio.h"
#include "pinbypin/app/PinByPinProgram.h"
#include "pinbypin/core/PinByPinConstants.h"
#include "pinbypin/texts/PinByPinTexts.h"

namespace korvex::pinbypin {

int RunPinByPin(PinByPinProgram& program) {
    static const DriverConstants constants = PinByPinConstants();
    InicioOptions options;
    options.textIds = PinByPinStartupTextIds();
    Inicio inicio(constants, PinByPinStringTable(), program, std::move(options));
    // The hand box being hidden must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&inicio, &Inicio::Ended, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    // Start-up failures are shown, never raised to the bus (ReportErrorStyle): nothing to
    // answer a waiting client with.
    if (inicio.Main() != Inicio::Outcome::Running) return 1;
    return QApplication::exec();
}

}  // namespace korvex::pinbypin
