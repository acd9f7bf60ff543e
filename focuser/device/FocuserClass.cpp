/*
 * Builds the Focuser class the object server publishes by binding each interface member name to a
 * getter, setter or call on the one FocuserDevice. Link and TempComp get both a Get and a Let
 * under the same name. Each client object is a FocuserObject, which reports its creation and
 * release through the link library's trace hook. Before each object is made, the string module is
 * set to the language service's current language, so its texts follow the language chosen at that
 * moment.
 */
#include "focuser/device/FocuserClass.h"

#include "focuser/core/FocuserDevice.h"
#include "framework/com/ClassBuilder.h"
#include "framework/core/InicioState.h"
#include "framework/core/LanguageService.h"
#include "framework/core/MlStringModule.h"

namespace korvex::focuser {
namespace {

// One client's object: its life goes to the link library's log.
class FocuserObject final : public com::DeviceObject {
  public:
    FocuserObject(const LinkTable& link, const InicioState& process)
        : link_(link), process_(process) {
        Trace("ASCOM: Class_initialize");
    }
    // Runs before the object server counts the release: a count of 1 is this object's.
    ~FocuserObject() override {
        Trace("ASCOM: Class_Terminate");
        // The unload line is traced only for the last client of a program that the user did not
        // start.
        if (process_.ClientCount == 1 && !process_.StartedByUser)
            Trace("ASCOM: de Class_Terminate a unload");
    }

  private:
    void Trace(const char* text) const {
        // When the link library provides no trace hook, nothing is traced.
        if (link_.traza) link_.traza(text);
    }
    // Both are held by reference, so the link table and process state must outlive every client
    // object.
    const LinkTable& link_;
    const InicioState& process_;
};

}  // namespace

std::shared_ptr<const com::DeviceClass> MakeFocuserClass(const QString& progId,
                                                         FocuserDevice& device,
                                                         MlStringModule& texts,
                                                         LanguageService& language,
                                                         const InicioState& process) {
    using F = FocuserDevice;
    return com::ClassBuilder<F>(progId, device)
        .Get("Description", &F::Description)
        .Get("DriverInfo", &F::DriverInfo)
        .Get("InterfaceVersion", &F::InterfaceVersion)
        .Get("name", &F::name)
        .Get("DriverVersion", &F::DriverVersion)
        .Get("Absolute", &F::Absolute)
        .Get("IsMoving", &F::IsMoving)
        .Get("Link", &F::Link)
        .Let("Link", &F::SetLink)
        .Get("MaxIncrement", &F::MaxIncrement)
        .Get("MaxStep", &F::MaxStep)
        .Get("Position", &F::Position)
        .Get("StepSize", &F::StepSize)
        .Get("TempComp", &F::TempComp)
        .Let("TempComp", &F::SetTempComp)
        .Get("TempCompAvailable", &F::TempCompAvailable)
        .Get("Temperature", &F::Temperature)
        .Call("Halt", &F::Halt)
        .Call("SetupDialog", &F::SetupDialog)
        .Call("Move", &F::Move)
        .OnCreate([&texts, &language, &device, &process]() -> std::unique_ptr<com::DeviceObject> {
            // The language is taken on every creation, not once when the class is built; the
            // captured references must stay valid for as long as objects can be created.
            texts.SetLanguage(language.CurrentLanguage());
            return std::make_unique<FocuserObject>(device.LinkLibrary(), process);
        })
        .Build();
}

}  // namespace korvex::focuser
