// The Alpaca HTTP API without the transport: one request in, one response out. Paths, verbs,
// parameters and transaction numbers are checked here; the devices only see typed arguments
// of members that exist, and answer with an Outcome that becomes the JSON envelope.
#pragma once

#include <atomic>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace korvex::alpaca::wire {

using Json = nlohmann::json;

enum class Verb { Get, Put };
enum class ParamType { Bool, Int32, Double, String };

struct ParamSpec {
    std::string name;  // as the API spells it ("Position", "Id")
    ParamType type;
};

struct MemberSpec {
    std::string name;  // lower case, as in the path
    Verb verb;
    std::vector<ParamSpec> params;
};

using Arg = std::variant<bool, int32_t, double, std::string>;

// What a device member answers: a value (for GETs), or an Alpaca error number and message.
struct Outcome {
    std::optional<Json> value;
    int32_t error = 0;
    std::string message;

    static Outcome Done() { return {}; }
    static Outcome Of(Json value) { return {std::move(value), 0, {}}; }
    static Outcome Error(int32_t number, std::string text) {
        return {std::nullopt, number, std::move(text)};
    }
};

namespace err {
inline constexpr int32_t NotImplemented = 0x400;
inline constexpr int32_t InvalidValue = 0x401;
inline constexpr int32_t ValueNotSet = 0x402;
inline constexpr int32_t NotConnected = 0x407;
inline constexpr int32_t InvalidOperation = 0x40B;
inline constexpr int32_t ActionNotImplemented = 0x40C;
inline constexpr int32_t Driver = 0x500;             // a driver error with no Alpaca meaning
inline constexpr int32_t DriverUnreachable = 0x501;  // the driver program did not answer
}  // namespace err

class DeviceEndpoint {
  public:
    virtual ~DeviceEndpoint() = default;
    virtual const std::vector<MemberSpec>& Members() const = 0;
    // Runs `member` (one of Members()) with its arguments, parsed in the order of its params.
    virtual Outcome Invoke(const MemberSpec& member, const std::vector<Arg>& args) = 0;
};

// What the server offers besides the devices' members.
class Directory {
  public:
    virtual ~Directory() = default;
    // `type` is the path's lower-case device type.
    virtual DeviceEndpoint* Find(const std::string& type, uint32_t number) = 0;
    virtual Json Description() = 0;
    virtual Json ConfiguredDevices() = 0;
    // The HTML of /setup (type empty) or of one device's page; nullopt for no such device.
    virtual std::optional<std::string> SetupPage(const std::string& type, uint32_t number) = 0;
};

struct Request {
    std::string method;                                      // "GET", "PUT", ...
    std::string path;                                        // decoded, without the query
    std::vector<std::pair<std::string, std::string>> query;  // decoded
    std::vector<std::pair<std::string, std::string>> form;   // decoded PUT body
};

struct Response {
    int status = 200;
    std::string contentType;
    std::string body;
};

// The JSON envelope of an answer. GETs always carry Value (null when there is an error); a
// value that JSON cannot carry (NaN, infinity) becomes an error instead.
std::string Envelope(const Outcome& outcome, bool isGet, uint32_t clientTransaction,
                     uint32_t serverTransaction);

class Router {
  public:
    explicit Router(Directory& directory) : directory_(directory) {}

    // Safe to call from several threads at once.
    Response Handle(const Request& request);

    uint32_t NextServerTransaction();

  private:
    Response Api(const Request& request, const std::vector<std::string>& parts);
    Response Management(const Request& request, const std::string& path);

    Directory& directory_;
    std::atomic<uint32_t> serverTransaction_{0};
};

Response TextResponse(int status, std::string text);

}  // namespace korvex::alpaca::wire
