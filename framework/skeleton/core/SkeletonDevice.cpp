/*
 * Implements the Stepper members over the shared state and the hardware layer. Commands trace, run
 * CheckConnected, then hand the step count or the stop to OuterWorldControl. Position and
 * Connected answer without the guard.
 */
#include "framework/skeleton/core/SkeletonDevice.h"

namespace korvex::skeleton {

SkeletonDevice::SkeletonDevice(SkeletonState& state, OuterWorldControl& owc, const LinkTable& link,
                               CallSpyHolder& spy, QString versionText)
    : DeviceBase(link, spy,
                 {QString::fromLatin1(kErrorSource), QString::fromLatin1(kNotConnectedText)},
                 std::move(versionText)),
      state_(state),
      owc_(owc) {}

// An unbound TKLCommIsUp gives false instead of a call.
bool SkeletonDevice::Connected() const { return link_.TKLCommIsUp && link_.TKLCommIsUp() != 0; }

// The requested value is only traced; the link is left as it is.
void SkeletonDevice::SetConnected(bool value) { TraceIgnoredConnected(value); }

int32_t SkeletonDevice::Position() const { return state_.position; }

bool SkeletonDevice::IsMoving() const {
    CheckConnected();
    return state_.moving;
}

void SkeletonDevice::Move(int32_t steps) {
    SpyStart(SpyCategory::MoveHalt, QStringLiteral("Move: ") + QString::number(steps));
    CheckConnected();
    owc_.MoveTo(steps);
}

void SkeletonDevice::Halt() {
    SpyStart(SpyCategory::MoveHalt, QStringLiteral("Halt"));
    CheckConnected();
    owc_.Halt();
}

}  // namespace korvex::skeleton
