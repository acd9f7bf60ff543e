/*
 * Holds the pin-by-pin program's texts as rows of id, English and Spanish, grouped by the window
 * or message that shows them. The hand box, the close confirmation and the configuration dialog
 * each look their texts up by the txt ids. The table is built once and shared by every caller. The
 * leading and trailing spaces in the StillThere and ConnectionsActive rows are part of the text
 * and must stay as they are.
 */
#include "pinbypin/texts/PinByPinTexts.h"

namespace korvex::pinbypin {

// A function-local static is built on the first call; every later call returns the same table.
const StringTable& PinByPinStringTable() {
    // clang-format off
    static const StringTable table{
        // Hand box.
        {txt::Connected, "CONNECTED", "CONECTADO"},
        {txt::Unconnected, "UNCONNECTED", "DESCONECTADO"},
        {txt::InternalTemp, "Internal Temp:", "Temp. interna:"},
        {txt::WaitingForConn, "Waiting for conn", "Esperando conexión"},
        {txt::LogoTip, "Click to go to Vantaro's web site", "Pulse para ir a la web de Vantaro"},
        {txt::ExternalTemp, "External Temp:", "Temp. externa:"},
        {txt::Ok, "OK", "Aceptar"},
        {txt::IntSensOffset, "Int. sens. offset:", "Corr. sensor int.:"},
        {txt::Configuration, "Configuration", "Configuración"},
        {txt::Status, "Status", "Estado"},
        {txt::Cancel, "Cancel", "Cancelar"},
        // Column headings over the threshold boxes and the duty-cycle list; the spaces align them.
        {txt::ColumnHeadings, "Activate     Deactivate  Slow PWM", "Activar      Desactivar  PWM lento"},
        {txt::Mode, "Mode", "Modo"},
        {txt::PinName, "Pin name", "Nombre del pin"},

        // Close confirmation while clients are connected.
        {txt::StillThere, "There are still ", "Hay todavía "},
        {txt::ConnectionsActive, " connections active, closing now",
                                 " conexiones activas, cerrar ahora"},
        {txt::Unpredictable, "can result in unpredictable behaviour, please confirm!",
                             "puede provocar un comportamiento imprevisible, ¡confirme por favor!"},
        {txt::Attention, "Attention", "Atención"},

        // Configuration dialog.
        {txt::IsV2, "v. 2 Controller", "Controlador v. 2"},
        {txt::IsV2Tip, "Check if your controller is an Kestrion 2 or Balvenor 2",
                       "Márquelo si su controlador es un Kestrion 2 o un Balvenor 2"},
        {txt::NumberTooLarge,
         "Enter a whole number from -32768 to 32767. The settings were not applied.",
         "Escriba un número entero de -32768 a 32767. La configuración no se ha aplicado."},
        {txt::InvalidValue, "Invalid value", "Valor no válido"},
    };
    // clang-format on
    return table;
}

}  // namespace korvex::pinbypin
