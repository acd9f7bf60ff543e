/*
 * Routes each Alpaca HTTP request to a device or document and wraps results in the JSON envelope.
 * Router::Handle splits the path and sends /api paths to Api, /management/ paths to Management,
 * and /setup paths and the root to the directory's setup pages; anything else is a 404, and any
 * std::exception becomes a 500. Api checks the path, verb, member, transaction ids and each
 * declared parameter in that order, answering with a 400 text before the device is touched, and
 * only then takes a server transaction number and calls Invoke. Envelope builds the JSON body for
 * both Api and Management, and the server counter is an atomic shared by concurrent requests.
 */
#include "alpaca/wire/Api.h"

#include <cmath>
#include <exception>

#include "alpaca/wire/Values.h"

namespace korvex::alpaca::wire {
namespace {

// Empty segments are kept: "/api/v1/rotator/0/position" gives "", "api", "v1", "rotator", "0",
// "position", six parts, and a trailing slash adds an empty last part; on the last segment slash
// is npos and substr takes the rest.
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

// Recurses through arrays and objects; only floating-point numbers are tested, so integers,
// strings and null always pass.
bool AllFinite(const Json& value) {
    if (value.is_number_float()) return std::isfinite(value.get<double>());
    if (value.is_structured()) {
        for (const Json& element : value) {
            if (!AllFinite(element)) return false;
        }
    }
    return true;
}

// Wording for the 400 message of an unparsable parameter.
const char* TypeName(ParamType type) {
    switch (type) {
        case ParamType::Bool:
            return "a boolean (true or false)";
        case ParamType::Int32:
            return "a 32-bit integer";
        case ParamType::Double:
            return "a number";
        case ParamType::String:
            return "a text";
    }
    return "";
}

// A String parameter is taken as it stands, even when empty.
std::optional<Arg> ParseArg(ParamType type, const std::string& text) {
    switch (type) {
        case ParamType::Bool:
            if (auto v = ParseBool(text)) return Arg(*v);
            return std::nullopt;
        case ParamType::Int32:
            if (auto v = ParseInt32(text)) return Arg(*v);
            return std::nullopt;
        case ParamType::Double:
            if (auto v = ParseDouble(text)) return Arg(*v);
            return std::nullopt;
        case ParamType::String:
            return Arg(text);
    }
    return std::nullopt;
}

// ClientID and ClientTransactionID: absent is 0, present must be an unsigned 32-bit number.
bool TransactionIds(const ParamBag& bag, uint32_t* clientTransaction, std::string* why) {
    // ClientID is checked first and fails the request when malformed, though only
    // ClientTransactionID is passed back.
    for (const char* name : {"ClientID", "ClientTransactionID"}) {
        const std::string* text = bag.Find(name);
        uint32_t value = 0;
        if (text) {
            const std::optional<uint32_t> parsed = ParseUInt32(*text);
            if (!parsed) {
                *why =
                    std::string(name) + " must be an unsigned 32-bit integer, not '" + *text + "'";
                return false;
            }
            value = *parsed;
        }
        // An absent ClientTransactionID leaves the echo at 0.
        if (std::string_view(name) == "ClientTransactionID") *clientTransaction = value;
    }
    return true;
}

// Compared exactly, so "Rotator" or "ROTATOR" is an unknown type.
const std::vector<std::string> kDeviceTypes = {
    "camera",  "covercalibrator", "dome",   "filterwheel", "focuser", "observingconditions",
    "rotator", "safetymonitor",   "switch", "telescope"};

}  // namespace

Response TextResponse(int status, std::string text) {
    return {status, "text/plain; charset=utf-8", std::move(text)};
}

std::string Envelope(const Outcome& outcome, bool isGet, uint32_t clientTransaction,
                     uint32_t serverTransaction) {
    Json body = Json::object();
    int32_t error = outcome.error;
    std::string message = outcome.message;
    // A non-finite float anywhere in a successful value turns the outcome into err::Driver, so no
    // NaN or infinity is written to the body.
    if (error == 0 && outcome.value && !AllFinite(*outcome.value)) {
        error = err::Driver;
        message = "The driver gave a value that is not a finite number";
    }
    // The message is cleared on success, and an error without text gets "Error", so ErrorMessage
    // is empty exactly when ErrorNumber is 0.
    if (error == 0 && message.empty() == false) message.clear();
    if (error != 0 && message.empty()) message = "Error";
    // A GET always carries Value, null on error; a PUT has it only on success with a value.
    if (isGet)
        body["Value"] = (error == 0 && outcome.value) ? *outcome.value : Json();
    else if (error == 0 && outcome.value)
        body["Value"] = *outcome.value;
    body["ClientTransactionID"] = clientTransaction;
    body["ServerTransactionID"] = serverTransaction;
    body["ErrorNumber"] = error;
    body["ErrorMessage"] = message;
    // No indentation; invalid UTF-8 in strings is replaced instead of throwing.
    return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The compare-exchange loop reloads current on failure, so concurrent callers each get a distinct
// number; after UINT32_MAX the next number is 1, so this never hands out 0.
uint32_t Router::NextServerTransaction() {
    uint32_t current = serverTransaction_.load();
    uint32_t next;
    do {
        next = current == UINT32_MAX ? 1 : current + 1;
    } while (!serverTransaction_.compare_exchange_weak(current, next));
    return next;
}

Response Router::Handle(const Request& request) {
    try {
        const std::vector<std::string> parts = Split(request.path);
        // parts[0] is empty only when the path starts with "/", and parts[1] must be exactly
        // "api".
        if (parts.size() >= 2 && parts[0].empty() && parts[1] == "api") return Api(request, parts);
        if (request.path.rfind("/management/", 0) == 0) return Management(request, request.path);
        if (request.path == "/setup" || request.path == "/setup/" ||
            request.path.rfind("/setup/v1/", 0) == 0) {
            if (request.method != "GET") return TextResponse(400, "Setup pages are read with GET");
            std::string type;
            uint32_t number = 0;
            if (request.path.rfind("/setup/v1/", 0) == 0) {
                // "/setup/v1/rotator/0/setup" splits into six parts, type at index 3 and number at
                // 4; "/setup" and "/setup/" keep an empty type and number 0, the general page.
                if (parts.size() != 6 || parts[5] != "setup")
                    return TextResponse(404, "No such setup page: " + request.path);
                const std::optional<uint32_t> n = ParseUInt32(parts[4]);
                if (!n) return TextResponse(404, "No such setup page: " + request.path);
                type = parts[3];
                number = *n;
            }
            const std::optional<std::string> page = directory_.SetupPage(type, number);
            if (!page) return TextResponse(404, "No such device: " + request.path);
            return {200, "text/html; charset=utf-8", *page};
        }
        if (request.path == "/" && request.method == "GET") {
            // The root serves the same general page as /setup.
            return {200, "text/html; charset=utf-8", *directory_.SetupPage("", 0)};
        }
        // Unknown paths outside /api are 404, while bad /api paths are 400.
        return TextResponse(404, "Unknown path: " + request.path);
    } catch (const std::exception& e) {
        // Any std::exception thrown while handling becomes a 500 with its text.
        return TextResponse(500, std::string("Internal error of the gateway: ") + e.what());
    }
}

Response Router::Management(const Request& request, const std::string& path) {
    if (request.method != "GET")
        return TextResponse(400, "The management API is read with GET only");
    ParamBag bag(ParamBag::Keys::AnyCase);
    for (const auto& [key, value] : request.query) bag.Add(key, value);
    uint32_t clientTransaction = 0;
    std::string why;
    // Management documents check and echo the same ids as device members.
    if (!TransactionIds(bag, &clientTransaction, &why)) return TextResponse(400, why);
    Json value;
    if (path == "/management/apiversions")
        value = Json::array({1});
    else if (path == "/management/v1/description")
        value = directory_.Description();
    else if (path == "/management/v1/configureddevices")
        value = directory_.ConfiguredDevices();
    else
        return TextResponse(400, "Unknown management member: " + path);
    return {
        200, "application/json",
        Envelope(Outcome::Of(std::move(value)), true, clientTransaction, NextServerTransaction())};
}

Response Router::Api(const Request& request, const std::vector<std::string>& parts) {
    // Exactly six parts: too few or extra segments are refused.
    if (parts.size() != 6)
        return TextResponse(400, "Device paths are /api/v1/{type}/{number}/{member}");
    if (parts[2] != "v1")
        return TextResponse(400, "Unsupported API version '" + parts[2] + "': only v1 exists");
    const std::string& type = parts[3];
    bool knownType = false;
    for (const std::string& t : kDeviceTypes) knownType = knownType || t == type;
    if (!knownType)
        return TextResponse(400, "Unknown device type '" + type + "' (types are lower case)");
    const std::optional<uint32_t> number = ParseUInt32(parts[4]);
    if (!number)
        return TextResponse(400, "Device number '" + parts[4] + "' is not an unsigned integer");
    DeviceEndpoint* device = directory_.Find(type, *number);
    // A well-formed number that no device answers to is still a 400, not a 404.
    if (!device) return TextResponse(400, "No " + type + " number " + parts[4] + " is served here");

    Verb verb;
    if (request.method == "GET")
        verb = Verb::Get;
    else if (request.method == "PUT")
        verb = Verb::Put;
    else
        return TextResponse(400, "Alpaca only uses GET and PUT, not " + request.method);

    const std::string& name = parts[5];
    const MemberSpec* member = nullptr;
    bool otherVerb = false;
    // Every member is scanned, so a name known only under the other verb gives a more specific
    // message.
    for (const MemberSpec& m : device->Members()) {
        if (m.name != name) continue;
        if (m.verb == verb)
            member = &m;
        else
            otherVerb = true;
    }
    if (!member) {
        if (otherVerb)
            return TextResponse(400, "Member '" + name + "' of a " + type + " is not called with " +
                                         request.method);
        return TextResponse(400,
                            "A " + type + " has no member '" + name + "' (members are lower case)");
    }

    // GET query keys match in any case and PUT form keys only exactly.
    ParamBag bag(verb == Verb::Get ? ParamBag::Keys::AnyCase : ParamBag::Keys::ExactCase);
    for (const auto& [key, value] : verb == Verb::Get ? request.query : request.form)
        bag.Add(key, value);
    uint32_t clientTransaction = 0;
    std::string why;
    if (!TransactionIds(bag, &clientTransaction, &why)) return TextResponse(400, why);

    std::vector<Arg> args;
    // Parameters are read in the member's declared order; the first missing or unparsable one ends
    // the request before Invoke.
    for (const ParamSpec& param : member->params) {
        const std::string* text = bag.Find(param.name);
        if (!text)
            return TextResponse(400, "Missing parameter " + param.name +
                                         " (names of PUT parameters are case-sensitive)");
        std::optional<Arg> arg = ParseArg(param.type, *text);
        if (!arg)
            return TextResponse(400, "Parameter " + param.name + " must be " +
                                         TypeName(param.type) + ", not '" + *text + "'");
        args.push_back(std::move(*arg));
    }
    // Taken only after every check passed, so refused requests use no server transaction number;
    // device errors still come back as 200 with the error in the envelope.
    const uint32_t serverTransaction = NextServerTransaction();
    const Outcome outcome = device->Invoke(*member, args);
    return {200, "application/json",
            Envelope(outcome, verb == Verb::Get, clientTransaction, serverTransaction)};
}

}  // namespace korvex::alpaca::wire
