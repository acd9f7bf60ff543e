/*
 * Builds the class description through which clients reach one RotatorDevice by name. Each Get,
 * Let and Call entry ties an exposed name to a member of that device, and Build returns the
 * finished description as a shared const object. The creation hook sets the language of texts from
 * the language service each time an object is created. The hook captures texts and language by
 * reference, so both must outlive the returned class.
 */
#include "rotator/device/RotatorClass.h"

#include "framework/com/ClassBuilder.h"
#include "framework/core/LanguageService.h"
#include "framework/core/MlStringModule.h"
#include "rotator/core/RotatorDevice.h"

namespace korvex::rotator {

std::shared_ptr<const com::DeviceClass> MakeRotatorClass(const QString& progId,
                                                         RotatorDevice& device,
                                                         MlStringModule& texts,
                                                         LanguageService& language) {
    using R = RotatorDevice;
    // "Connected" and "Reverse" are each registered twice, once with Get and once with Let,
    // pairing a getter with a setter under one name. Every other name has a single Get or Call
    // entry.
    return com::ClassBuilder<R>(progId, device)
        .Get("Description", &R::Description)
        .Get("DriverInfo", &R::DriverInfo)
        .Get("InterfaceVersion", &R::InterfaceVersion)
        .Get("name", &R::name)
        .Get("DriverVersion", &R::DriverVersion)
        .Get("IsMoving", &R::IsMoving)
        .Get("Connected", &R::Connected)
        .Let("Connected", &R::SetConnected)
        .Get("Position", &R::Position)
        .Get("TargetPosition", &R::TargetPosition)
        .Get("StepSize", &R::StepSize)
        .Get("CanReverse", &R::CanReverse)
        .Get("Reverse", &R::Reverse)
        .Let("Reverse", &R::SetReverse)
        .Call("Halt", &R::Halt)
        .Call("SetupDialog", &R::SetupDialog)
        .Call("Move", &R::Move)
        .Call("MoveAbsolute", &R::MoveAbsolute)
        // An object takes the language of the process's language service when it is created.
        .OnCreate([&texts, &language] { texts.SetLanguage(language.CurrentLanguage()); })
        .Build();
}

}  // namespace korvex::rotator
