// The pin-by-pin program's string table: text id -> English (language 9) and Spanish (3082),
// complete in both languages. Ids are the program's own, the close confirmation included
// (151..154, handed to start-up as its StartupTextIds).
#pragma once

#include "framework/core/MlStringModule.h"

namespace korvex::pinbypin {

// Every row, ordered by id, ids unique.
const StringTable& PinByPinStringTable();

namespace txt {
inline constexpr int Connected = 5;
inline constexpr int Unconnected = 6;
inline constexpr int InternalTemp = 80;
inline constexpr int WaitingForConn = 83;
inline constexpr int LogoTip = 84;
inline constexpr int ExternalTemp = 96;
inline constexpr int Ok = 97;
inline constexpr int IntSensOffset = 136;
inline constexpr int Configuration = 137;
inline constexpr int Status = 140;
inline constexpr int Cancel = 144;
inline constexpr int ColumnHeadings = 145;
inline constexpr int Mode = 146;
inline constexpr int StillThere = 151;
inline constexpr int ConnectionsActive = 152;
inline constexpr int Unpredictable = 153;
inline constexpr int Attention = 154;
inline constexpr int PinName = 150;
inline constexpr int IsV2 = 155;
inline constexpr int IsV2Tip = 156;
inline constexpr int NumberTooLarge = 160;
inline constexpr int InvalidValue = 161;
}  // namespace txt

}  // namespace korvex::pinbypin
