// One device object of one ProgID over a plain libdbus connection: creates it through the class
// factory, invokes its members and releases it (the bus protocol of framework/com, seen from a
// client that starts without Qt).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/call/CallText.h"

struct DBusConnection;

namespace korvex::call {

struct ServerError {
    uint32_t number = 0;
    std::string source;
    std::string description;
};

struct Failure {
    std::optional<ServerError> com;  // the server's error with number, source, description
    std::string message;             // otherwise: what went wrong on the bus
};

// "0x80040402 source: description".
std::string DisplayText(const ServerError& error);

class CallClient {
  public:
    CallClient() = default;
    ~CallClient();
    CallClient(const CallClient&) = delete;
    CallClient& operator=(const CallClient&) = delete;

    // Connects to the session bus and creates the object (the bus starts the program when it
    // is registered but not running).
    bool Create(const std::string& progId, Failure* failure);
    // `args` are sent as they are and converted by the server to the parameter types.
    bool Invoke(const std::string& kind, const std::string& member, const std::vector<Value>& args,
                Value* result, Failure* failure);
    bool Release(Failure* failure);
    // Sends the release without waiting for its answer (for a client about to exit: the
    // server drops a leaving client's objects anyway, and the next client's calls reach it
    // after this one).
    void ReleaseUnanswered();

  private:
    bool Connect(Failure* failure);

    DBusConnection* bus_ = nullptr;
    std::string progId_;
    std::string server_;  // unique bus name of the serving process
    std::string path_;
};

}  // namespace korvex::call
