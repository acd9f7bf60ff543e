// The focuser program: what it plugs into the framework's start-up, main loop and shutdown.
#pragma once

#include <memory>

#include "framework/app/DriverHooks.h"

namespace korvex {
class DriverWindows;
}

namespace korvex::focuser {

class FocuserDevice;
class FocuserInicio;
class FocuserProfiles;
class OuterWorldControl;
class TempCompensation;
struct FocuserState;
namespace ui {
class dlgAskString;
class frmHandBox;
class frmSetup;
class frmTempCompProfile;
struct FocuserUiContext;
}  // namespace ui

// Owns every focuser object. LoadHandBox builds most of them and LoadSetupDialog builds the
// dialogs, so until then the accessors below return null.
class FocuserProgram final : public DriverHooks {
  public:
    FocuserProgram();
    ~FocuserProgram() override;

    QWidget& LoadHandBox(DriverContext& ctx) override;
    void LoadSettings() override;
    void ConfigureController() override;
    std::vector<std::shared_ptr<const com::DeviceClass>> DeviceClasses() override;
    void UpdateRegistrationVersion(const DriverSettings& settings, const QString& version) override;
    void LoadSetupDialog() override;
    void RefreshDisplay() override;
    void AfterStart() override;
    void Poll() override;
    void LanguageFollowed() override;
    void ShowPoll(OWCSub::Comms comms) override;
    void HaltIfMoving() override;
    void UnloadWindows() override;
    void SaveOnShutdown() override;

    ui::frmHandBox* HandBox() const { return handBox_.get(); }
    ui::frmSetup* Setup() const { return setup_.get(); }
    ui::frmTempCompProfile* ProfileEditor() const { return profileEditor_.get(); }
    FocuserState* State() const { return state_.get(); }

  private:
    // ShowSetup does nothing until both the hand box and the dialog exist; ShowProfiles returns if
    // the editor is missing or already visible.
    void ShowSetup();
    void ShowProfiles();

    // Set by LoadHandBox and not owned; the framework context must outlive the program.
    DriverContext* ctx_ = nullptr;
    // Declared first among the owned objects, so it is destroyed after all of them; the destructor
    // also releases the windows explicitly first.
    std::unique_ptr<FocuserState> state_;
    std::unique_ptr<OuterWorldControl> owc_;
    std::unique_ptr<FocuserInicio> inicio_;
    std::unique_ptr<TempCompensation> compensation_;
    std::unique_ptr<FocuserProfiles> profiles_;
    std::unique_ptr<FocuserDevice> device_;
    // Bundles references to the objects above for every focuser window, so it must live as long as
    // they do.
    std::unique_ptr<ui::FocuserUiContext> uiCtx_;
    std::unique_ptr<DriverWindows> windows_;
    std::unique_ptr<ui::frmHandBox> handBox_;
    std::unique_ptr<ui::dlgAskString> prompt_;
    std::unique_ptr<ui::frmTempCompProfile> profileEditor_;
    std::unique_ptr<ui::frmSetup> setup_;
};

}  // namespace korvex::focuser
