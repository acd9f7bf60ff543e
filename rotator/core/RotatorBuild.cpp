/*
 * Maps a port to one of the three entries of kRotatorBuilds and builds, on first use, the start-up
 * constants each entry declares. RotatorConstants finds a build's constants by its offset in
 * kRotatorBuilds, so its argument must point into that array, as the pointer RotatorBuildForPort
 * returns does.
 */
#include "rotator/core/RotatorBuild.h"

namespace korvex::rotator {
namespace {

// The one ProgID text fills three fields, and apart from the port and the registration description
// every other field is the same for all builds.
DriverConstants Declare(const RotatorBuild& build) {
    const QString progId = QString::fromLatin1(build.progId);
    return {build.port,
            kind::Rotator,
            {progId},
            progId,
            {{QStringLiteral("Rotator"), progId}},
            QString::fromLatin1(build.registrationDescription),
            QStringLiteral("Rotator slot not empty!"),
            250,
            FirstWindowRule::A,
            QStringLiteral("You need to install the ASCOM platform for this software to run"),
            true,
            0,
            {ReportBody::PromptOnly, true, QStringLiteral("Korvex Rotator")},
            LanguageFollow::BeforePoll};
}

}  // namespace

// A linear search; any port without an entry, e.g. 3 or -1, gives null, which callers must check.
const RotatorBuild* RotatorBuildForPort(int32_t port) {
    for (const RotatorBuild& build : kRotatorBuilds) {
        if (build.port == port) return &build;
    }
    return nullptr;
}

const DriverConstants& RotatorConstants(const RotatorBuild& build) {
    // A function-local static, so the three declarations are built on the first call only, in the
    // order of kRotatorBuilds.
    static const DriverConstants declared[] = {
        Declare(kRotatorBuilds[0]), Declare(kRotatorBuilds[1]), Declare(kRotatorBuilds[2])};
    // The pointer difference is the build's index, e.g. 1 for the EXP entry.
    return declared[&build - kRotatorBuilds];
}

}  // namespace korvex::rotator
