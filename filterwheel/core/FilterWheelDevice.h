// The logic of the FilterWheel class, independent of the bus: every client object of the
// process shares one FilterWheelDevice. Positions are 0-based here, slot = position + 1.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "filterwheel/core/FilterWheelState.h"
#include "filterwheel/core/OuterWorldControl.h"
#include "framework/core/DeviceBase.h"

namespace korvex::filterwheel {

inline constexpr auto kNotConnectedText = "The filter wheel is not connected";
inline constexpr auto kOutOfRangeText = "The value is out of range";
inline constexpr auto kNotCalibratedText = "The slot has no calibrated position";

class FilterWheelDevice : public DeviceBase {
  public:
    // Every reference must outlive this object.
    FilterWheelDevice(FilterWheelState& state, OuterWorldControl& owc, const LinkTable& link,
                      CallSpyHolder& spy, QString versionText);

    // What SetupDialog opens (the calibration window, modally).
    void SetShowCalibration(std::function<void()> show) { showCalibration_ = std::move(show); }

    QString Description() const;
    QString DriverInfo() const;
    int16_t InterfaceVersion() const { return 1; }
    QString Name() const;
    // TotalSlots zeros.
    QList<int32_t> FocusOffsets() const;
    // The names of slot entries 0 .. TotalSlots - 1.
    QStringList Names() const;
    // Check; -1 while the motor moves or no slot is known, else CurrentSlot - 1. A slip
    // failure no one saw is raised here once.
    int16_t Position() const;
    // Check; 0 .. TotalSlots - 1, else 0x80040404. Starts the slot move and returns; the
    // current slot does nothing while no slot move is under way. In stepper mode a slot without a
    // stored position, and in mark-counting mode a slot past the fifth, are refused with 0x80040404
    // too.
    void SetPosition(int16_t newpos);
    bool Connected() const;               // TKLCommIsUp() non-zero; no check
    void SetConnected(bool value) const;  // traced and ignored
    void SetupDialog();

  private:
    void RaisePendingSlip() const;

    FilterWheelState& state_;
    OuterWorldControl& owc_;
    std::function<void()> showCalibration_;
};

}  // namespace korvex::filterwheel
