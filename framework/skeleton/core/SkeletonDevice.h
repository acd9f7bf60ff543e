// The logic of the Stepper device class, independent of the bus: every client object of the
// process shares one SkeletonDevice. The bus binding (device/SkeletonClass) maps each member
// below onto the class's member table.
//
// Commands write their call spy line first (when the spy window exists and the call's category
// is ticked), then run the not-connected guard, then act.
#pragma once

#include <QString>
#include <cstdint>

#include "framework/core/DeviceBase.h"
#include "framework/skeleton/core/OuterWorldControl.h"
#include "framework/skeleton/core/SkeletonState.h"

namespace korvex::skeleton {

inline constexpr auto kErrorSource = "Korvex Skeleton Control";
inline constexpr auto kNotConnectedText = "The Skeleton is not connected";

class SkeletonDevice : public DeviceBase {
  public:
    // Every reference must outlive this object. `versionText` is "major.minor.revision".
    SkeletonDevice(SkeletonState& state, OuterWorldControl& owc, const LinkTable& link,
                   CallSpyHolder& spy, QString versionText);

    bool Connected() const;         // TKLCommIsUp() non-zero; no check
    void SetConnected(bool value);  // traced and ignored: the link is managed by the driver
    int32_t Position() const;       // step count as last read; no check
    bool IsMoving() const;          // check
    void Move(int32_t steps);       // spy Move / Halt; check; go to step count `steps`
    void Halt();                    // spy Move / Halt; check; halt

    // DriverVersion (major.minor) and CheckConnected (0x80040402, kErrorSource,
    // kNotConnectedText unless TKLCommIsUp() returns -1) come from DeviceBase.

  private:
    SkeletonState& state_;
    OuterWorldControl& owc_;
};

}  // namespace korvex::skeleton
