/*
 * Builds the bus-visible FilterWheel class by binding each member name to a FilterWheelDevice
 * member through ClassBuilder. A Get is a property read, a Let a property write and a Call a
 * method. Each time a client object is created, the texts module is switched to the current
 * language.
 */
#include "filterwheel/device/FilterWheelClass.h"

#include "filterwheel/core/FilterWheelDevice.h"
#include "framework/com/ClassBuilder.h"
#include "framework/core/LanguageService.h"
#include "framework/core/MlStringModule.h"

namespace korvex::filterwheel {

std::shared_ptr<const com::DeviceClass> MakeFilterWheelClass(const QString& progId,
                                                             FilterWheelDevice& device,
                                                             MlStringModule& texts,
                                                             LanguageService& language) {
    using D = FilterWheelDevice;
    // Only Position and Connected get both a Get and a Let, so they are the writable properties
    // and the rest are read-only. The OnCreate lambda keeps references to `texts` and `language`.
    return com::ClassBuilder<D>(progId, device)
        .Get("Description", &D::Description)
        .Get("DriverInfo", &D::DriverInfo)
        .Get("DriverVersion", &D::DriverVersion)
        .Get("InterfaceVersion", &D::InterfaceVersion)
        .Get("name", &D::Name)
        .Get("FocusOffsets", &D::FocusOffsets)
        .Get("Names", &D::Names)
        .Get("Position", &D::Position)
        .Let("Position", &D::SetPosition)
        .Get("Connected", &D::Connected)
        .Let("Connected", &D::SetConnected)
        .Call("SetupDialog", &D::SetupDialog)
        .OnCreate([&texts, &language] { texts.SetLanguage(language.CurrentLanguage()); })
        .Build();
}

}  // namespace korvex::filterwheel
