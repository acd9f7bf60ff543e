/*
 * Holds at most one driver object for the ProgID and turns its failures into Alpaca outcomes.
 * Create stores a client only when creation succeeds, Release and the destructor drop it, and
 * Invoke refuses with NotConnected while none is held. Errors the driver raises are mapped through
 * AlpacaNumber. A call that gets no answer becomes DriverUnreachable, which Device::Call treats as
 * the object being lost.
 */
#include "alpaca/devices/DriverLink.h"

#include "framework/com/ComError.h"

namespace korvex::alpaca {
namespace {

// An answer later than this is not waited for: clients give up after about 10 s.
constexpr int kInvokeTimeoutMs = 8000;

}  // namespace

// Known driver and dispatch numbers map by meaning, and the driver-specific range keeps its
// offset, e.g. 0x80040505 becomes 0x505; everything else becomes the generic driver error.
int32_t AlpacaNumber(uint32_t number) {
    switch (number) {
        case 0x80040402:
            return wire::err::NotConnected;
        case 0x80040400:
            return wire::err::NotImplemented;
        case 0x80040401:
        case 0x80040404:
            return wire::err::InvalidValue;
        case 0x80040403:
            return wire::err::InvalidOperation;
        case com::dispatch_err::UnknownMember:
            return wire::err::NotImplemented;
        case com::dispatch_err::TypeMismatch:
        case com::dispatch_err::Overflow:
        case 0x800A0009:  // subscript out of range: an index the driver's tables do not have
            return wire::err::InvalidValue;
        default:
            break;
    }
    if (number >= 0x80040500 && number <= 0x80040FFF)
        return static_cast<int32_t>(number - 0x80040000);
    return wire::err::Driver;
}

DriverLink::DriverLink(QString progId) : progId_(std::move(progId)) {}

DriverLink::~DriverLink() { Release(); }

bool DriverLink::Create(std::string* failure, uint32_t* driverNumber) {
    auto client = std::make_unique<com::DirectClient>();
    // The timeout bounds each Invoke on this client, so a stuck driver surfaces as a failure
    // without a COM error.
    client->SetInvokeTimeout(kInvokeTimeoutMs);
    com::ClientFailure why;
    // On failure the new client is discarded and client_ is left as it was.
    if (!client->Create(progId_, &why)) {
        *driverNumber = why.com ? why.com->Number() : 0;
        *failure = (why.com ? why.com->Description() : why.message).toStdString();
        return false;
    }
    client_ = std::move(client);
    return true;
}

void DriverLink::Release() {
    // Release failures are ignored and the client is reset anyway, so Held() is false afterwards.
    if (!client_) return;
    com::ClientFailure ignored;
    client_->Release(&ignored);
    client_.reset();
}

std::optional<QVariant> DriverLink::Invoke(const char* kind, const char* member, QVariantList args,
                                           wire::Outcome* error) {
    if (!client_) {
        *error = wire::Outcome::Error(wire::err::NotConnected, "Not connected");
        return std::nullopt;
    }
    QVariant result;
    com::ClientFailure why;
    if (client_->Invoke(QString::fromLatin1(kind), QString::fromLatin1(member), args, &result,
                        &why))
        return result;
    // When the driver raised an error, its description is the message; e.g. member Altitude with
    // the text " is not implemented" becomes "Altitude is not implemented".
    if (why.com) {
        std::string text = why.com->Description().toStdString();
        // Some drivers' messages start where the member's name belongs (" is not
        // implemented ..."): a network client sees no member name otherwise.
        if (text.rfind(' ', 0) == 0) text = member + text;
        *error = wire::Outcome::Error(AlpacaNumber(why.com->Number()), text);
    } else {
        *error =
            wire::Outcome::Error(wire::err::DriverUnreachable,
                                 "The driver program did not answer: " + why.message.toStdString());
    }
    return std::nullopt;
}

}  // namespace korvex::alpaca
