/*
 * Builds the Stepper class that clients see on the bus. Each get, let and call member name is
 * bound to a method of the one SkeletonDevice, so every client object works on that device's
 * state. Before a new client object is used, the string module is switched to the language
 * service's current language.
 */
#include "framework/skeleton/device/SkeletonClass.h"

#include "framework/com/ClassBuilder.h"
#include "framework/core/LanguageService.h"
#include "framework/core/MlStringModule.h"
#include "framework/skeleton/core/SkeletonDevice.h"

namespace korvex::skeleton {

std::shared_ptr<const com::DeviceClass> MakeSkeletonClass(const QString& progId,
                                                          SkeletonDevice& device,
                                                          MlStringModule& texts,
                                                          LanguageService& language) {
    using D = SkeletonDevice;
    return com::ClassBuilder<D>(progId, device)
        .Get("DriverVersion", &D::DriverVersion)
        .Get("Connected", &D::Connected)
        .Let("Connected", &D::SetConnected)
        .Get("Position", &D::Position)
        .Get("IsMoving", &D::IsMoving)
        .Call("Move", &D::Move)
        .Call("Halt", &D::Halt)
        .OnCreate([&texts, &language] { texts.SetLanguage(language.CurrentLanguage()); })
        .Build();
}

}  // namespace korvex::skeleton
