/*
 * Answers the Alpaca management requests and builds the HTML setup pages from the Catalog's
 * devices and the server facts. Description returns fixed values. ConfiguredDevices lists each
 * device with its persistent unique id. SetupPage builds HTML from DeviceSection, one section per
 * device, and Page wraps it. The facts only feed the printed addresses and ports. main replaces
 * them through SetFacts once HTTP has bound, so a requested port of 0 is shown as the port
 * actually taken.
 */
#include "alpaca/app/Gateway.h"

#include <QString>

namespace korvex::alpaca {
namespace {

// Every piece of device text or server address goes through this before it enters HTML, so a name
// holding < or & cannot break the markup.
std::string Escaped(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

const char kStyle[] =
    "body{font-family:sans-serif;margin:1.5em;max-width:50em}"
    "table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:.2em .6em;"
    "text-align:left}h2{margin-top:1.5em}code{background:#eee}";

// Escapes the title but inserts the body as it is, so callers must pass HTML they have already
// built with Escaped.
std::string Page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>" +
           Escaped(title) + "</title><style>" + kStyle + "</style></head><body><h1>" +
           Escaped(title) + "</h1>" + body + "</body></html>";
}

}  // namespace

wire::Json Gateway::Description() {
    return {{"ServerName", "Korvex Alpaca gateway"},
            {"Manufacturer", "Vantaro"},
            {"ManufacturerVersion", KORVEX_VERSION},
            {"Location", "This computer's session bus"}};
}

// Makes one entry per catalog device, in catalog order. The UniqueID here is the same one the
// setup pages show.
wire::Json Gateway::ConfiguredDevices() {
    wire::Json list = wire::Json::array();
    for (const auto& device : catalog_.devices()) {
        const DeviceInfo& info = device->info();
        list.push_back({{"DeviceName", info.deviceName},
                        {"DeviceType", info.typeName},
                        {"DeviceNumber", info.number},
                        {"UniqueID", catalog_.UniqueId(*device)}});
    }
    return list;
}

std::string Gateway::DeviceSection(Device& device, bool withState) {
    const DeviceInfo& info = device.info();
    // The member URL prefix: for example, type "rotator" and number 0 give /api/v1/rotator/0/.
    const std::string base = "/api/v1/" + info.type + "/" + std::to_string(info.number) + "/";
    std::string html = "<h2>" + Escaped(info.typeName) + " " + std::to_string(info.number) + ": " +
                       Escaped(info.deviceName) + "</h2><table>";
    html += "<tr><th>Driver program</th><td>" + Escaped(info.program) + " (<code>" +
            Escaped(info.progId) + "</code>)</td></tr>";
    html += "<tr><th>Controller port</th><td>" + std::string(PortName(info.port)) + "</td></tr>";
    html +=
        "<tr><th>Interface version</th><td>" + std::to_string(info.interfaceVersion) + "</td></tr>";
    html += "<tr><th>Unique ID</th><td>" + Escaped(catalog_.UniqueId(device)) + "</td></tr>";
    const std::string host =
        facts_.listen.find(':') == std::string::npos ? facts_.listen : "[" + facts_.listen + "]";
    html += "<tr><th>Members</th><td><code>http://" + Escaped(host) + ":" +
            std::to_string(facts_.port) + Escaped(base) + "</code>&hellip;</td></tr>";
    for (const auto& [name, value] : device.Settings())
        html += "<tr><th>" + Escaped(name) + "</th><td>" + Escaped(value) + "</td></tr>";
    html += "<tr><th>Connected</th><td>" + std::string(device.Held() ? "yes" : "no") +
            "</td></tr></table>";
    // Live state is shown only when asked for, and an empty LiveState is taken to mean the device
    // is not connected.
    if (withState) {
        const auto rows = device.LiveState();
        if (rows.empty()) {
            html +=
                "<p>Not connected: connect the device from an Alpaca client to see its "
                "live state.</p>";
        } else {
            html += "<table><tr><th>State</th><th>Value</th></tr>";
            for (const auto& [name, value] : rows) {
                html += "<tr><td>" + Escaped(name) + "</td><td>" + Escaped(value) + "</td></tr>";
            }
            html += "</table>";
        }
    }
    return html;
}

std::optional<std::string> Gateway::SetupPage(const std::string& type, uint32_t number) {
    // A non-empty type asks for one device's page. An unknown type or number yields nullopt
    // instead of a page.
    if (!type.empty()) {
        Device* device = catalog_.Find(type, number);
        if (!device) return std::nullopt;
        return Page(device->info().deviceName,
                    DeviceSection(*device, true) + "<p><a href=\"/setup\">All devices</a></p>");
    }
    std::string body = "<p>Alpaca server on " + Escaped(facts_.listen) + " port " +
                       std::to_string(facts_.port) + "; discovery " +
                       (facts_.discoveryPort ? "on UDP port " + std::to_string(facts_.discoveryPort)
                                             : std::string("off")) +
                       ". Each device is served by its driver program, started when a client "
                       "connects it; one device per controller port at a time.</p>";
    for (const auto& device : catalog_.devices()) {
        const DeviceInfo& info = device->info();
        // The overview asks for live state only from devices that are held (the ones shown as
        // connected), so idle devices don't each get the not-connected note.
        body += DeviceSection(*device, device->Held());
        body += "<p><a href=\"/setup/v1/" + info.type + "/" + std::to_string(info.number) +
                "/setup\">Device page</a></p>";
    }
    return Page("Korvex Alpaca gateway", body);
}

}  // namespace korvex::alpaca
