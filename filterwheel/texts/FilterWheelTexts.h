// The filter wheel program's string table: text id -> English (language 9) and Spanish (3082),
// complete in both languages. The close confirmation is 167..170 in this table.
#pragma once

#include "framework/core/MlStringModule.h"

namespace korvex::filterwheel {

// Every row, ordered by id, ids unique.
const StringTable& FilterWheelStringTable();

namespace txt {
// These ids are what is passed to MlStringModule::GetText, and each must match a row in
// FilterWheelStringTable; renumbering one makes its callers show another row's text.
inline constexpr int AscomTip = 2;
inline constexpr int WaitingForConn = 3;
inline constexpr int LogoTip = 4;
inline constexpr int Connected = 5;
inline constexpr int Unconnected = 6;
inline constexpr int Calibration = 11;
inline constexpr int CalibrationCaption = 12;
inline constexpr int Zero = 15;
inline constexpr int MoveToSlot = 16;
inline constexpr int CopyPosToSlot = 17;
inline constexpr int Right = 19;
inline constexpr int Left = 20;
inline constexpr int LeftLeft = 21;
inline constexpr int GoTo = 22;
inline constexpr int PositionWord = 23;
inline constexpr int Loading = 24;
// The slot digits are not in digit order: "2" to "8" run 26..32 and "1" comes after them at 33.
inline constexpr int Slot2 = 26;  // "2" .. "8" are 26 .. 32
// SlotNumber relies on this layout: SlotNumber(1) is 33, and SlotNumber(5) is 26 + 5 - 2 = 29.
// Only slots 1..8 are meant; any other value lands on some other row.
inline constexpr int Slot1 = 33;
inline constexpr int FilterSlot = 34;
inline constexpr int OperatingMode = 43;
inline constexpr int AtikNative = 45;
inline constexpr int StepperFw = 46;
inline constexpr int ModeStepper = 47;
inline constexpr int ModeAtik = 48;
inline constexpr int ModeError = 49;
inline constexpr int Dash = 50;
inline constexpr int Stopped = 51;
inline constexpr int SetPos = 52;
inline constexpr int IncorrectPosition = 57;
inline constexpr int MovingDots = 58;
inline constexpr int InvalidPosition = 59;
inline constexpr int Moving = 66;
inline constexpr int MovingLower = 67;
// The four enable lines are consecutive ids 98..101, with their title at 102 right after them.
inline constexpr int EnableLine1 = 98;
inline constexpr int EnableLine2 = 99;
inline constexpr int EnableLine3 = 100;
inline constexpr int EnableLine4 = 101;
inline constexpr int EnableTitle = 102;
inline constexpr int AscomMissing = 124;
inline constexpr int AscomDownload = 125;
inline constexpr int AttentionBang = 126;
// The three admin lines are consecutive, 127..129, just after the attention marker at 126.
inline constexpr int Admin1 = 127;
inline constexpr int Admin2 = 128;
inline constexpr int Admin3 = 129;
inline constexpr int VersionLabel = 137;
inline constexpr int Configuration = 144;
inline constexpr int Advanced = 145;
inline constexpr int AdvancedTip = 146;
inline constexpr int StepVantaroInverted = 147;
inline constexpr int StepRfInverted = 148;
inline constexpr int StepRf = 149;
inline constexpr int StepVantaro = 150;
inline constexpr int EnableModifs = 151;
inline constexpr int MoveRateTip = 152;
inline constexpr int StoppedDutyTip = 153;
inline constexpr int MaxDutyTip = 154;
inline constexpr int Halfstep = 155;
inline constexpr int HalfstepTip = 156;
inline constexpr int MotorType = 157;
inline constexpr int MsBetweenSteps = 158;
inline constexpr int WhileStopped = 159;
inline constexpr int PercentPower = 160;
inline constexpr int WhileMoving = 161;
inline constexpr int Ok = 162;
inline constexpr int Cancel = 163;
inline constexpr int AlwaysTop = 164;
inline constexpr int AlwaysTopTip = 165;
// StillThere, ConnectionsActive, Unpredictable and Attention are consecutive ids 167..170, and
// Caption at 171 is the highest id defined here.
inline constexpr int StillThere = 167;
inline constexpr int ConnectionsActive = 168;
inline constexpr int Unpredictable = 169;
inline constexpr int Attention = 170;
inline constexpr int Caption = 171;

// The text id of slot `slot` (1..8): "1" is 33, "2" to "8" are 26 to 32.
inline constexpr int SlotNumber(int slot) { return slot == 1 ? Slot1 : Slot2 + slot - 2; }
}  // namespace txt

}  // namespace korvex::filterwheel
