// korvex-skeleton; KORVEX_SKELETON_PORT is the build's port.
#include <QApplication>

#include "framework/app/Inicio.h"
#include "framework/skeleton/app/SkeletonProgram.h"
#include "framework/skeleton/core/SkeletonConstants.h"
#include "framework/skeleton/texts/SkeletonTexts.h"

int main(int argc, char** argv) {
    // Created before any widget, and it outlives the program object declared after it.
    QApplication app(argc, argv);
    const korvex::DriverConstants constants =
        korvex::skeleton::SkeletonConstants(KORVEX_SKELETON_PORT);
    korvex::skeleton::SkeletonProgram program;
    // RunDriver calls the program's hooks, and its result becomes the process exit status.
    return korvex::RunDriver(constants, korvex::skeleton::SkeletonStringTable(), program);
}
