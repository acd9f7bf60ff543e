/*
 * Builds the bus-facing class description for the pin-by-pin device. Each property name is bound
 * to a member of the one device object: a Get, a Let, or both. SetupDialog is bound as a method
 * call. Every newly created client object first switches the string module to the language
 * service's current language.
 */
#include "pinbypin/device/PinByPinClass.h"

#include "framework/com/ClassBuilder.h"
#include "framework/core/LanguageService.h"
#include "framework/core/MlStringModule.h"
#include "pinbypin/core/PinByPinDevice.h"

namespace korvex::pinbypin {

std::shared_ptr<const com::DeviceClass> MakePinByPinClass(const QString& progId,
                                                          PinByPinDevice& device,
                                                          MlStringModule& texts,
                                                          LanguageService& language) {
    using D = PinByPinDevice;
    // PinOn and Link have both a getter and a setter. InternalTemp and ExternalTemp have only a
    // getter, so clients can read them but never set them.
    return com::ClassBuilder<D>(progId, device)
        .Get("PinOn", &D::PinOn)
        .Let("PinOn", &D::SetPinOn)
        .Get("InternalTemp", &D::InternalTemp)
        .Get("ExternalTemp", &D::ExternalTemp)
        .Get("Link", &D::Link)
        .Let("Link", &D::SetLink)
        .Call("SetupDialog", &D::SetupDialog)
        .OnCreate([&texts, &language] { texts.SetLanguage(language.CurrentLanguage()); })
        .Build();
}

}  // namespace korvex::pinbypin
