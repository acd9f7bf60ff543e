/*
 * Backs the window test fixture. It holds a static English and Spanish string table keyed by id.
 * The fixture's constructor points KORVEX_HOME at its own temporary folder and loads the texts.
 * Its destructor deletes deferred windows and then unsets the variable.
 */
#include "UiTestSupport.h"

#include <cstdlib>

namespace korvex::ui::testing {

const StringTable& WindowTextTable() {
    // This is a function-local static, built once on first use and kept for the whole process, so
    // the returned reference stays valid across every test.
    static const StringTable table{
        {47, "ASCOM call spy", "Espía de llamadas ASCOM"},
        {48, "Erase", "Borrar"},
        {49, "IsMoving", "Moviéndose"},
        {50, "Temp Related", "Temperatura"},
        {51, "Other Calls", "Otras llamadas"},
        {52, "Move / Halt", "Mover / Parar"},
        {53, "Disable", "Desactivar"},
        {61, "About Korvex Focuser ", "Acerca del enfocador Korvex "},
        {62, "ASCOM traffic", "Tráfico ASCOM"},
        {63, "OK", "Aceptar"},
        {64, "System &Information", "&Información del sistema"},
        {66, "Korvex - motorized focuser", "Korvex - enfocador motorizado"},
        {136, "Enable", "Activar"},
        {137, "Disable", "Desactivar"},
        {193, "ASCOM call spy", "Espía de llamadas ASCOM"},
        {194, "Erase", "Borrar"},
        {199, "About Korvex Camera Rotator ", "Acerca del rotador de cámara Korvex "},
        {200, "ASCOM traffic", "Tráfico ASCOM"},
        {201, "OK", "Aceptar"},
        {202, "System &Information", "&Información del sistema"},
        {203, "Vantaro - controllers and drivers for astronomy",
         "Vantaro - controladores y drivers para astronomía"},
        {204, "Korvex - camera rotator", "Korvex - rotador de cámara"},
        {216, "Disable", "Desactivar"},
    };
    return table;
}

WindowTest::WindowTest() {
    // The variable is set before InitTexts runs. The final 1 replaces any value already present.
    setenv("KORVEX_HOME", home_.path().toLocal8Bit().constData(), 1);
    texts_.InitTexts();
}

WindowTest::~WindowTest() {
    // Deferred deletions are flushed first, so windows closed during the test are gone before the
    // fixture's members, including the texts and language service, are destroyed after this body.
    FlushDeferredDeletes();
    unsetenv("KORVEX_HOME");
}

}  // namespace korvex::ui::testing
