// One driver object of one ProgID held by the gateway, with driver errors translated into
// Alpaca error numbers by their meaning.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>
#include <string>

#include "alpaca/wire/Api.h"
#include "framework/com/DirectClient.h"
#include "framework/core/KorvexError.h"

namespace korvex::alpaca {

// The Alpaca number for an error raised by a driver object: its not-connected error is 0x407,
// a value it refuses 0x401, a refusal in its current state 0x40B, a member it lacks 0x400,
// anything else 0x500 or the driver's own number in the driver-specific range.
int32_t AlpacaNumber(uint32_t driverNumber);

class DriverLink {
  public:
    explicit DriverLink(QString progId);
    ~DriverLink();

    const QString& progId() const { return progId_; }
    bool Held() const { return client_ != nullptr; }

    // Creates the object (the bus starts the program when needed). On failure *failure holds
    // the driver's or the bus's error, the driver's number untranslated in *driverNumber (0
    // when the bus itself failed).
    bool Create(std::string* failure, uint32_t* driverNumber);
    void Release();
    // The last Create had the bus start the driver program.
    bool StartedProgram() const { return client_ && client_->StartedProgram(); }

    // One member call; nullopt with *error set when it failed (the driver's description as
    // the message).
    std::optional<QVariant> Invoke(const char* kind, const char* member, QVariantList args,
                                   wire::Outcome* error);

  private:
    QString progId_;
    std::unique_ptr<com::DirectClient> client_;  // calls answered in the calling thread
};

}  // namespace korvex::alpaca
