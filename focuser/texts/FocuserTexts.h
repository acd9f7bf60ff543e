// The focuser program's string table: text id -> English (language 9) and Spanish (3082),
// complete in both languages.
#pragma once

#include "framework/core/MlStringModule.h"

namespace korvex::focuser {

// Every row, ordered by id, ids unique.
const StringTable& FocuserStringTable();

namespace txt {
// Hand box.
inline constexpr int Profiles = 2;
// Values are text ids into FocuserStringTable, not positions: ids 1, 5, 10, 13 and 16 appear
// nowhere in this header, so a new constant needs a row with the same id in the table.
inline constexpr int ContOut = 3;
inline constexpr int MotorControl = 4;
inline constexpr int Goto = 6;
inline constexpr int ContIn = 7;
inline constexpr int Out = 8;
inline constexpr int In = 9;
inline constexpr int About = 11;
inline constexpr int Configuration = 12;
inline constexpr int AscomTip = 14;
inline constexpr int TempComp = 15;
inline constexpr int LastMoveDesign = 17;
inline constexpr int InternalInUse = 18;
inline constexpr int LastMove = 19;
inline constexpr int Temperature = 20;
inline constexpr int LogoTip = 21;
inline constexpr int Celsius = 22;
inline constexpr int PositionLabel = 23;
// Groups follow where the texts belong, not id ranges: 133 to 178 share this group with 2 to 23.
inline constexpr int ExternalInUse = 133;
inline constexpr int CurrentProfile = 144;
inline constexpr int DefaultProfile = 145;
inline constexpr int OutOfBounds = 168;
inline constexpr int Caption = 177;
// A profile may not be called like the settings used without one.
inline constexpr int ReservedName = 178;

// Configuration dialog.
inline constexpr int TempFrame = 26;
inline constexpr int UseInternal = 27;
inline constexpr int UseExternal = 28;
inline constexpr int MotionFrame = 32;
inline constexpr int SetLimits = 34;
inline constexpr int SetInnermost = 35;
inline constexpr int SetOutermost = 36;
inline constexpr int ResetPos = 37;
inline constexpr int MaxPos = 40;
inline constexpr int StepSize = 41;
inline constexpr int Ok = 42;
inline constexpr int Cancel = 43;
inline constexpr int AlwaysTop = 44;
inline constexpr int AlwaysTopTip = 45;
inline constexpr int AdvancedFrame = 68;
inline constexpr int AdvancedTip = 69;
inline constexpr int EnableModifs = 70;
inline constexpr int MoveRateTip = 71;
inline constexpr int StoppedDutyTip = 72;
inline constexpr int MaxDutyTip = 73;
// Halfstep is 74 and HalfstepTip 75, but the other labels and tips do not keep that pairing
// (MoveRate 78, MoveRateTip 71), so a tip's id cannot be worked out from its label's.
inline constexpr int Halfstep = 74;
inline constexpr int HalfstepTip = 75;
inline constexpr int MoveRate = 78;
inline constexpr int WhileStopped = 79;
inline constexpr int Power = 80;
inline constexpr int WhileMoving = 81;
inline constexpr int InternalTip = 82;
inline constexpr int ExternalTip = 83;
inline constexpr int InnermostTip = 85;
inline constexpr int OutermostTip = 86;
inline constexpr int ResetPosTip = 87;
inline constexpr int Absolute = 89;
inline constexpr int Steps = 90;
inline constexpr int MinDelta = 91;
inline constexpr int CheckEvery = 92;
inline constexpr int MinPos = 93;
inline constexpr int AbsoluteTip = 95;
inline constexpr int MinDeltaTip = 96;
inline constexpr int CheckEveryTip = 97;
// Modifs1 to Modifs4 take the unbroken run 98 to 101, with ModifsTitle right after at 102.
inline constexpr int Modifs1 = 98;
inline constexpr int Modifs2 = 99;
inline constexpr int Modifs3 = 100;
inline constexpr int Modifs4 = 101;
inline constexpr int ModifsTitle = 102;
inline constexpr int InnerMark = 103;
inline constexpr int MarkTitle = 104;
inline constexpr int WaitOuter = 105;
inline constexpr int PleaseNote = 106;
inline constexpr int Calibrated1 = 107;
inline constexpr int Calibrated2 = 108;
inline constexpr int CalibratedTitle = 109;
inline constexpr int OuterMark = 110;
inline constexpr int WaitInner = 111;
inline constexpr int ResetPos1 = 112;
inline constexpr int ResetPos2 = 113;
inline constexpr int AreYouSure = 114;
// ModeVantaroInv is 139 and ModeVantaro 140, but ModeMoonliteInv is 146 and ModeMoonlite 148, so
// neighbouring names do not have neighbouring ids.
inline constexpr int ModeVantaroInv = 139;
inline constexpr int ModeVantaro = 140;
inline constexpr int ModeMoonliteInv = 146;
inline constexpr int MotorType = 147;
inline constexpr int ModeMoonlite = 148;
inline constexpr int RevButtons = 149;
inline constexpr int SetNewPos = 150;
inline constexpr int SetNewPosTip = 151;
inline constexpr int OutOfLimits = 158;
inline constexpr int PleaseCheck = 159;
inline constexpr int NewPos1 = 160;
inline constexpr int NewPos2 = 161;
inline constexpr int InvalidPosition = 162;
inline constexpr int Error = 163;
// BacklashSteps 169 and BacklashTip 171 leave 170 unused.
inline constexpr int BacklashSteps = 169;
inline constexpr int BacklashTip = 171;
inline constexpr int MotorTypeTip = 172;
inline constexpr int WiringTip = 173;

// Profiles and the prompt.
inline constexpr int ProfilesCaption = 54;
inline constexpr int DeletePoint = 56;
inline constexpr int AddPoint = 57;
inline constexpr int DeleteProfile = 58;
inline constexpr int AddProfile = 59;
inline constexpr int PairsLabel = 60;
// GotoPoint, at 94, falls among the configuration ids 89 to 97 by value but belongs to this group.
inline constexpr int GotoPoint = 94;
inline constexpr int MaxPoints = 115;
inline constexpr int SelectProfileFirst = 116;
inline constexpr int Attention = 117;
inline constexpr int SelectPointToGo = 119;
inline constexpr int Note = 120;
inline constexpr int SelectPointToRemove = 122;
inline constexpr int SelectProfileToRemove = 123;
// AddNamedPoint through NamePoint take the unbroken run 152 to 157.
inline constexpr int AddNamedPoint = 152;
inline constexpr int Question = 153;
inline constexpr int PromptCancel = 154;
inline constexpr int PromptOk = 155;
inline constexpr int UserInput = 156;
inline constexpr int NamePoint = 157;

// Temperature compensation.
inline constexpr int NoFit1 = 166;
// NoFit1 and NoFit2 are the consecutive ids 166 and 167.
inline constexpr int NoFit2 = 167;

// Close confirmation.
inline constexpr int StillThere = 174;
// StillThere through Unpredictable take the unbroken run 174 to 176.
inline constexpr int ConnectionsActive = 175;
inline constexpr int Unpredictable = 176;

// About box and call spy.
inline constexpr int AboutCaption = 61;
inline constexpr int AboutTraffic = 62;
inline constexpr int AboutOk = 63;
inline constexpr int AboutSysInfo = 64;
inline constexpr int AboutNotice = 65;
inline constexpr int AboutTitle = 66;
// The call spy's ids 190 to 193 sit far from the about box's 61 to 66 even though both share a
// group.
inline constexpr int SpyCaption = 190;
inline constexpr int SpyErase = 191;
inline constexpr int SpyDisable = 192;
inline constexpr int SpyEnable = 193;

// Start-up failures.
inline constexpr int AscomMissing = 124;
inline constexpr int AscomDownload = 125;
inline constexpr int AttentionBang = 126;
inline constexpr int Admin1 = 127;
// Admin1 to Admin3 take the consecutive ids 127 to 129; no two constants in this header share a
// value.
inline constexpr int Admin2 = 128;
inline constexpr int Admin3 = 129;
}  // namespace txt

}  // namespace korvex::focuser
