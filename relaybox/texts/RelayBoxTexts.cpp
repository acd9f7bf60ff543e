/*
 * Builds the relay box program's two-language string table. Each row pairs a txt id with its
 * English and then its Spanish text, and the rows run in ascending id order. RelayBoxStringTable
 * keeps the table in a function-local static, so it is built on the first call and every caller
 * gets a reference to that same object. The bare ids 131..138 and 139..146 are the per-row relay
 * button captions counted from txt::OpenButtonFirst and txt::ChangeButtonFirst; they have no names
 * of their own.
 */
#include "relaybox/texts/RelayBoxTexts.h"

namespace korvex::relaybox {

// New rows go between their neighbours by id, with both texts filled in, to keep the ordered,
// unique-id promise of the header. Texts that are meant to be joined to something keep their
// trailing space. For example, EditRelay appends the 1-based relay number to id 128, so relay
// index 2 gets the title "Settings for relay 3". The texts test runs this table through
// StringTableProblems and fails on anything that check reports.
const StringTable& RelayBoxStringTable() {
    // clang-format off
    static const StringTable table{
        // Control window.
        {txt::Connected, "CONNECTED", "CONECTADO"},
        {txt::Unconnected, "UNCONNECTED", "DESCONECTADO"},
        {txt::ForceCheck, "Force check", "Forzar lectura"},
        // Headings over the three relay buttons; the spaces align them.
        {txt::RelayColumns, "Open       Close      Change", "Abrir     Cerrar    Cambiar"},
        {txt::WaitingForConn, "Waiting for conn", "Esperando conexión"},
        {txt::LogoTip, "Click to go to Vantaro's web site", "Pulse para ir a la web de Vantaro"},
        {txt::SensorStatusFrame, "Sensor Status", "Estado de los sensores"},
        {txt::SensorNameHeader, "Sensor Name", "Nombre del sensor"},
        {txt::Status, "Status", "Estado"},
        {txt::CloseButton, "C", "C"},
        {txt::RelayStatusFrame, "Relay Status", "Estado de los relés"},
        {txt::RelayNameHeader, "Relay Name", "Nombre del relé"},
        {txt::Cancel, "Cancel", "Cancelar"},
        {txt::Ok, "OK", "Aceptar"},
        {txt::IfClosedDisplay, "If closed display", "Texto si cerrado"},
        {txt::IfOpenDisplay, "If open display", "Texto si abierto"},
        {txt::ConnectionSettingsButton, "Connection Settings", "Ajustes de conexión"},
        {txt::PulseCheck, "Pulse?", "¿Pulso?"},
        {txt::RelayNameLabel, "Relay name", "Nombre del relé"},
        {txt::ConnectionSettingsCaption, "Connection settings", "Ajustes de conexión"},
        {txt::CheckNowTip, "Click to check now", "Pulse para leerlo ahora"},
        {txt::ChangeSettingsTip, "Click to change settings", "Pulse para cambiar los ajustes"},
        {txt::ChangeStateTip, "Click to change state", "Pulse para cambiar de estado"},
        {txt::CloseRelayTip, "Click to close relay", "Pulse para cerrar el relé"},
        {txt::OpenRelayTip, "Click to open relay", "Pulse para abrir el relé"},
        {txt::PulsePeriod, "Pulse period (ms):", "Duración del pulso (ms):"},
        {txt::RefreshPeriod, "Refresh period (ms):", "Periodo de lectura (ms):"},
        {txt::Unknown, "Unknown!", "¡Desconocido!"},
        {txt::SettingsForRelay, "Settings for relay ", "Ajustes del relé "},
        {txt::SettingsForSensor, "Settings for Sensor ", "Ajustes del sensor "},
        {131, "O", "A"}, {132, "O", "A"}, {133, "O", "A"}, {134, "O", "A"},
        {135, "O", "A"}, {136, "O", "A"}, {137, "O", "A"}, {138, "O", "A"},
        {139, "chg", "camb"}, {140, "chg", "camb"}, {141, "chg", "camb"}, {142, "chg", "camb"},
        {143, "chg", "camb"}, {144, "chg", "camb"}, {145, "chg", "camb"}, {146, "chg", "camb"},
        {txt::SensorNameLabel, "Sensor name", "Nombre del sensor"},
        {txt::Change, "Change", "Cambiar"},
        {txt::SensorScripts, "Sensor Scripts:", "Guiones de sensores:"},
        {txt::RelayScripts, "Relay Scripts:", "Guiones de relés:"},
        {txt::QuillVersion, "Quill version", "Versión de Quill"},

        // Close confirmation while clients are connected.
        {txt::StillThere, "There are still ", "Hay todavía "},
        {txt::ConnectionsActive, " connections active, closing now",
                                 " conexiones activas, cerrar ahora"},
        {txt::Unpredictable, "can result in unpredictable behaviour, please confirm!",
                             "puede provocar un comportamiento imprevisible, ¡confirme por favor!"},
        {txt::Attention, "Attention", "Atención"},

        // Firmware too old.
        {txt::FirmwareTooOld, "This programs needs at least firmware 2.4 to run.",
                              "Este programa necesita al menos el firmware 2.4."},
        {txt::UpdateFirmware, "Please exit and update the firmware",
                              "Salga y actualice el firmware, por favor"},

        // Start-up failures.
        {txt::AscomMissing, "You need to install the ASCOM 5.5.1 platform or newer for this software to run",
                            "Necesita instalar la plataforma ASCOM 5.5.1 o posterior para usar este programa"},
        {txt::AdminLine1, "Sorry you have to be an administrator (and run",
                          "Lo sentimos, tiene que ser administrador (y ejecutar"},
        {txt::AdminLine2, "this program with admin rights, if using Vista)",
                          "este programa con derechos de administrador, si usa Vista)"},
        {txt::AdminLine3, "Please relaunch it with admin rights",
                          "Vuelva a iniciarlo con derechos de administrador"},
        {txt::AttentionBang, "Attention!", "¡Atención!"},
        {txt::AscomDownload, "Please download it from the ASCOM web site and relaunch Korvex",
                             "Descárguela de la web de ASCOM y vuelva a iniciar Korvex"},

        {txt::NetworkDown, "Network down!", "¡Red caída!"},

        // Relay and sensor settings dialogs.
        {txt::ConfirmOnManualChange, "Confirm on manual change?", "¿Confirmar cambios manuales?"},
        {txt::SensorIsAnalog, "Sensor is analog", "Sensor analógico"},
        {txt::AnalogSettings, "Analog settings", "Ajustes analógicos"},
        {txt::Refresh, "Refresh", "Leer"},
        {txt::Max, "Max:", "Máx.:"},
        {txt::Min, "Min:", "Mín.:"},
        {txt::SensorWillBecomeActive,
         "Sensor will become active (closed) if reading is within these values:",
         "El sensor estará activo (cerrado) si la lectura está entre estos valores:"},
        {txt::CurrentReading, "Current reading:", "Lectura actual:"},

        // Confirmations of protected relays.
        {txt::SureToClose, "Are you sure you want to close", "¿Seguro que quiere cerrar"},
        {txt::TheRelay, "the relay ", "el relé "},
        {txt::SettingItTo, "(setting it to ", "(dejándolo en "},
        {txt::PleaseConfirm, "Please confirm", "Confirme, por favor"},
        {txt::SureToChange, "Are you sure you want to change", "¿Seguro que quiere cambiar"},
        {txt::SureToOpen, "Are you sure you want to open", "¿Seguro que quiere abrir"},
    };
    // clang-format on
    return table;
}

}  // namespace korvex::relaybox
