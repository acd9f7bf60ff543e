/*
 * Builds the skeleton's DriverConstants from the build's port, with its ProgID as the one served
 * name.
 */
#include "framework/skeleton/core/SkeletonConstants.h"

#include "framework/core/MlStringModule.h"

namespace korvex::skeleton {

DriverConstants SkeletonConstants(int32_t port) {
    const QString progId = QString::fromLatin1(kProgId);
    // Initialisation is positional: these values must follow the field order of DriverConstants,
    // which the compiler checks only where the types differ.
    return {port,
            kind::Rotator,
            {progId},
            progId,
            {},
            QStringLiteral("Korvex Skeleton"),
            QString::fromLatin1(kRefusalTrace),
            250,
            FirstWindowRule::A,
            {},  // the Profile is never asked for: no text for its absence
            false,
            kLanguageEnglish,
            {ReportBody::PromptOnly, true, QStringLiteral("Korvex Skeleton")},
            LanguageFollow::BeforePoll};
}

}  // namespace korvex::skeleton
