// The skeleton program's string table: text id -> English (language 9) and Spanish (3082),
// complete in both languages. The close confirmation keeps the ids start-up asks for
// (StartupTextIds); the driver's own texts are numbered from 1.
#pragma once

#include "framework/core/MlStringModule.h"

namespace korvex::skeleton {

// Every row, ordered by id, ids unique.
const StringTable& SkeletonStringTable();

namespace txt {
inline constexpr int Caption = 1;   // hand box title
inline constexpr int Position = 2;  // label before the step count
inline constexpr int Move = 3;      // button: move to the typed count
inline constexpr int Stop = 4;      // button: halt
}  // namespace txt

}  // namespace korvex::skeleton
