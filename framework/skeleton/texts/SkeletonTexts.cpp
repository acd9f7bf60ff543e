/*
 * Holds the skeleton's string table as one function-local static built on the first call; each row
 * is an id with its English and its Spanish text. Ids 1 to 4 are the hand box's texts, and 231 to
 * 234 are the pieces of the close confirmation that start-up shows while clients remain connected.
 */
#include "framework/skeleton/texts/SkeletonTexts.h"

namespace korvex::skeleton {

const StringTable& SkeletonStringTable() {
    // clang-format off
    static const StringTable table{
        // Hand box.
        {txt::Caption, "Korvex Skeleton", "Esqueleto Korvex"},
        {txt::Position, "Position:", "Posición:"},
        {txt::Move, "Move to", "Mover a"},
        {txt::Stop, "STOP!", "¡PARAR!"},

        // Close confirmation while clients are connected.
        {231, "There are still ", "Hay todavía "},
        {232, " connections active, closing now", " conexiones activas, cerrar ahora"},
        {233, "can result in unpredictable behaviour, please confirm!",
              "puede provocar un comportamiento imprevisible, ¡confirme por favor!"},
        {234, "Attention", "Atención"},
    };
    // clang-format on
    return table;
}

}  // namespace korvex::skeleton
