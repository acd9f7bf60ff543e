// The relay box program's string table: text id -> English (language 9) and Spanish (3082),
// complete in both languages. The start-up failures use 163..168 and the close confirmation
// 157..160 (handed to start-up as its StartupTextIds). The captions "Show log" / "Hide log" and
// "Check" of the control window are fixed English texts and have no entry.
#pragma once

#include "framework/core/MlStringModule.h"

namespace korvex::relaybox {

// Every row, ordered by id, ids unique.
const StringTable& RelayBoxStringTable();

namespace txt {
inline constexpr int Connected = 5;
inline constexpr int Unconnected = 6;
inline constexpr int ForceCheck = 71;
inline constexpr int RelayColumns = 72;
inline constexpr int WaitingForConn = 73;
inline constexpr int LogoTip = 74;
inline constexpr int SensorStatusFrame = 75;
inline constexpr int SensorNameHeader = 79;
inline constexpr int Status = 80;
inline constexpr int CloseButton = 89;
inline constexpr int RelayStatusFrame = 90;
inline constexpr int RelayNameHeader = 99;
inline constexpr int Cancel = 102;
inline constexpr int Ok = 103;
inline constexpr int IfClosedDisplay = 104;
inline constexpr int IfOpenDisplay = 105;
inline constexpr int ConnectionSettingsButton = 106;
inline constexpr int PulseCheck = 108;
inline constexpr int RelayNameLabel = 109;
inline constexpr int ConnectionSettingsCaption = 110;
inline constexpr int CheckNowTip = 118;
inline constexpr int ChangeSettingsTip = 119;
inline constexpr int ChangeStateTip = 120;
inline constexpr int CloseRelayTip = 121;
inline constexpr int OpenRelayTip = 122;
inline constexpr int PulsePeriod = 123;
inline constexpr int RefreshPeriod = 124;
inline constexpr int Unknown = 126;
inline constexpr int SettingsForRelay = 128;
inline constexpr int SettingsForSensor = 129;
inline constexpr int OpenButtonFirst = 131;    // 131..138, one per relay row
inline constexpr int ChangeButtonFirst = 139;  // 139..146, one per relay row
inline constexpr int SensorNameLabel = 149;
inline constexpr int Change = 150;
inline constexpr int SensorScripts = 153;
inline constexpr int RelayScripts = 154;
inline constexpr int QuillVersion = 156;
inline constexpr int StillThere = 157;
inline constexpr int ConnectionsActive = 158;
inline constexpr int Unpredictable = 159;
inline constexpr int Attention = 160;
inline constexpr int FirmwareTooOld = 161;
inline constexpr int UpdateFirmware = 162;
inline constexpr int AscomMissing = 163;
inline constexpr int AdminLine1 = 164;
inline constexpr int AdminLine2 = 165;
inline constexpr int AdminLine3 = 166;
inline constexpr int AttentionBang = 167;
inline constexpr int AscomDownload = 168;
inline constexpr int NetworkDown = 169;
inline constexpr int ConfirmOnManualChange = 172;
inline constexpr int SensorIsAnalog = 173;
inline constexpr int AnalogSettings = 174;
inline constexpr int Refresh = 175;
inline constexpr int Max = 178;
inline constexpr int Min = 179;
inline constexpr int SensorWillBecomeActive = 180;
inline constexpr int CurrentReading = 182;
inline constexpr int SureToClose = 183;
inline constexpr int TheRelay = 184;
inline constexpr int SettingItTo = 185;
inline constexpr int PleaseConfirm = 187;
inline constexpr int SureToChange = 188;
inline constexpr int SureToOpen = 189;
}  // namespace txt

}  // namespace korvex::relaybox
