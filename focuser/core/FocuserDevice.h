// The logic of the Focuser class, independent of the bus: every client object of the process
// shares one FocuserDevice. Guarded members raise 0x80040402 ("The focuser is not connected")
// while the link is down; spy lines go to the call spy by category.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "focuser/core/FocuserState.h"
#include "focuser/core/OuterWorldControl.h"
#include "framework/core/DeviceBase.h"

namespace korvex::focuser {

inline constexpr uint32_t kErrorTempCompRunning = 0x80040403u;

class FocuserDevice : public DeviceBase {
  public:
    // Every reference must outlive this object.
    FocuserDevice(FocuserState& state, OuterWorldControl& owc, const LinkTable& link,
                  CallSpyHolder& spy, QString versionText);

    // The hand box's compensation check box set to `ticked` (its click handler runs when the
    // value changes). `activate` is true when compensation was off and is asked on: the handler
    // must run even when the box already shows ticked (left so by a profile switch), or the
    // focuser would follow the line and origin of another profile.
    void SetTempCompBox(std::function<void(bool ticked, bool activate)> box) {
        box_ = std::move(box);
    }
    // The configuration dialog (ShowSetup); may throw to refuse.
    void SetShowSetup(std::function<void()> show) { showSetup_ = std::move(show); }

    // The link table, for the per-object traces.
    const LinkTable& LinkLibrary() const { return link_; }

    QString Description() const;
    QString DriverInfo() const;
    int16_t InterfaceVersion() const { return 1; }
    QString name() const;
    bool Absolute() const;
    bool IsMoving() const;
    bool Link() const;
    void SetLink(bool value);
    int32_t MaxIncrement() const;
    int32_t MaxStep() const;
    int32_t Position() const;
    double StepSize() const;
    bool TempComp() const;
    void SetTempComp(bool value);
    bool TempCompAvailable() const;
    double Temperature() const;
    void Halt();
    void SetupDialog();
    void Move(int32_t target);

  private:
    void Trace(const QString& text) const;

    FocuserState& state_;
    OuterWorldControl& owc_;
    std::function<void(bool, bool)> box_;
    std::function<void()> showSetup_;
};

}  // namespace korvex::focuser
