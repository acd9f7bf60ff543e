// One of the three rotator programs; KORVEX_ROTATOR_PORT picks the build.
#include <QApplication>

#include "framework/app/Inicio.h"
#include "rotator/app/RotatorProgram.h"
#include "rotator/texts/RotatorTexts.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The build record comes from the port fixed when this program is compiled.
    const auto& build = *korvex::rotator::RotatorBuildForPort(KORVEX_ROTATOR_PORT);
    korvex::rotator::RotatorProgram program(build);
    // The driver's result becomes the process's exit code.
    return korvex::RunDriver(korvex::rotator::RotatorConstants(build),
                             korvex::rotator::RotatorStringTable(), program);
}
