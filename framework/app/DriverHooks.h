// What a driver program plugs into start-up, the main loop and shutdown. Start-up calls the
// hooks in the order of the steps noted on each; the defaults are the rotator's behaviour.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "framework/com/DeviceClass.h"
#include "framework/core/OWCSub.h"

class QWidget;

namespace korvex {

struct DriverContext;
class DriverSettings;

class DriverHooks {
  public:
    virtual ~DriverHooks() = default;

    // Right after the port slot was attached (the focuser traces a start-up milestone).
    virtual void AfterAttach() {}
    // Step 9: create the device state and the hand box, loaded and hidden. The window stays
    // owned by the driver. Start-up routes the window's close requests to the unload handler.
    virtual QWidget& LoadHandBox(DriverContext& ctx) = 0;
    // Step 9: the device settings (ends with the display refresh where the driver has one).
    virtual void LoadSettings() = 0;
    // The device's on-connect configuration (OpenLink and every reconnection).
    virtual void ConfigureController() = 0;
    // Step 10: the classes served on the bus, main class first (bus names = ProgIDs).
    virtual std::vector<std::shared_ptr<const com::DeviceClass>> DeviceClasses() = 0;
    // Step 11: "RegVer" under the settings key := `version` when it differs.
    virtual void UpdateRegistrationVersion(const DriverSettings& settings, const QString& version);
    // Step 13: load the configuration dialog without showing it.
    virtual void LoadSetupDialog() {}
    // Step 16.
    virtual void RefreshDisplay() {}
    // Before the hand box is shown: extra windows (the relay box log window).
    virtual void CreateExtraWindows() {}
    // Step 19: the main loop's interval when it is not the declared one (the relay box's stored
    // refresh period).
    virtual std::optional<int> PollIntervalMs() { return std::nullopt; }
    // After the hand box is shown and the main loop runs (firmware check of the relay box).
    virtual void AfterStart() {}

    // Each tick, before the reconnection check.
    virtual void BeforeCheck() {}
    // One tick of the main loop (PollCycle): the device poll, run unless the link is down; what
    // follows a language switch; what the window shows after the poll.
    virtual void Poll() = 0;
    virtual void LanguageFollowed() {}
    virtual void ShowPoll(OWCSub::Comms /*comms*/) {}

    // ShutDown, before the link is closed: what must still reach the controller (the pin-by-pin
    // driver switches its outputs off).
    virtual void BeforeLinkCloses() {}

    // Unload handler, first step: halt a moving device.
    virtual void HaltIfMoving() {}
    // Unload handler: unload the configuration dialog, the call spy and other windows.
    virtual void UnloadWindows() {}
    // ShutDown step 3: SavePosition, then SaveSettings.
    virtual void SaveOnShutdown() = 0;
};

}  // namespace korvex
