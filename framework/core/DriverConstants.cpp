/*
 * Implements the rules drivers take from their constants: the relay box period bounds, the
 * served-class check and the hand box's first state.
 */
#include "framework/core/DriverConstants.h"

namespace korvex {
int RefreshPeriodInterval(int storedMs) {
    // Both bounds are inclusive: 10 and 60000 are kept, while 9 or 60001 become 50.
    return storedMs >= 10 && storedMs <= 60000 ? storedMs : 50;
}

QString ServedProgIdProblem(const DriverConstants& constants, const QStringList& served) {
    // Order matters: the same ProgIDs in a different order are reported as a problem.
    if (served == constants.progIds) return {};
    return QStringLiteral("served classes (%1) are not the declared ProgIDs (%2)")
        .arg(served.join(QStringLiteral(", ")), constants.progIds.join(QStringLiteral(", ")));
}

bool FirstWindowMinimized(FirstWindowRule rule, bool startedByUser, bool startedMinimized) {
    switch (rule) {
        case FirstWindowRule::A:
            return startedByUser ? startedMinimized : true;
        case FirstWindowRule::B:
            return startedMinimized;
        case FirstWindowRule::Normal:
            return false;
    }
    return false;
}

}  // namespace korvex
