/*
 * Adapts libmicrohttpd's callbacks to the Request/Response handler held by HttpServer. For each
 * request Access is called several times: first with no state, when it records method, path, query
 * arguments and whether the body is form-encoded; then once per body chunk, which it appends up to
 * limits().maxBody; then a last time with no data, when it decodes the form, runs the handler and
 * queues the reply. Completed frees the per-request Pending, and Notify sets TCP_NODELAY on each
 * connection when it starts. Start builds the listening address and hands these callbacks and the
 * HttpLimits to the daemon; Stop, also run by the destructor, shuts it down.
 */
#include "alpaca/wire/HttpServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/socket.h>

#include <QUrl>
#include <QUrlQuery>
#include <cstring>
#include <memory>

namespace korvex::alpaca::wire {
namespace {

// State of one request while its body arrives.
struct Pending {
    // Filled on the first call to Access; its form is only filled from body on the last call.
    Request request;
    // The raw body as it arrives, chunk by chunk; moved into DecodeForm once complete.
    std::string body;
    // A prefix match ignoring case, so "application/x-www-form-urlencoded; charset=utf-8" also
    // counts as a form.
    bool formBody = false;
    // Once set, later chunks are still consumed but dropped, and the request ends with a 413
    // instead of reaching the handler.
    bool tooLarge = false;
};

// application/x-www-form-urlencoded, keeping empty values ("Parameters="), which a client may
// send and which must reach the checks as present. '+' is a space in this encoding and a plus
// travels as %2B, so the one rewrite below leaves the percent-decoding to QUrlQuery.
std::vector<std::pair<std::string, std::string>> DecodeForm(std::string body) {
    std::string spaced;
    spaced.reserve(body.size());
    // For example "Name=a+b&X=1%2B1" becomes "Name=a%20b&X=1%2B1", which decodes to "a b" and
    // "1+1"; QUrlQuery itself leaves '+' as it is.
    for (const char c : body) spaced += c == '+' ? std::string("%20") : std::string(1, c);
    std::vector<std::pair<std::string, std::string>> fields;
    const QUrlQuery query(QString::fromUtf8(spaced.data(), static_cast<qsizetype>(spaced.size())));
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
        fields.emplace_back(key.toStdString(), value.toStdString());
    return fields;
}

// Called once per query argument; a null key or value (an argument with no '=') becomes an empty
// string, so "?Foo" still arrives as ("Foo", "").
MHD_Result CollectQuery(void* cls, MHD_ValueKind, const char* key, const char* value) {
    static_cast<Pending*>(cls)->request.query.emplace_back(key ? key : "", value ? value : "");
    return MHD_YES;
}

MHD_Result Send(MHD_Connection* connection, const Response& response) {
    MHD_Response* reply = MHD_create_response_from_buffer(
        response.body.size(), const_cast<char*>(response.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!reply) return MHD_NO;
    MHD_add_response_header(reply, MHD_HTTP_HEADER_CONTENT_TYPE, response.contentType.c_str());
    // A prefix test: rfind from position 0 only matches at the start, so "text/html;
    // charset=utf-8" matches too.
    if (response.contentType.rfind("text/html", 0) == 0) {
        // The setup pages run nothing from elsewhere, and nothing at all from the gateway.
        MHD_add_response_header(reply, "Content-Security-Policy",
                                "default-src 'none'; style-src 'unsafe-inline'");
    }
    const MHD_Result queued =
        MHD_queue_response(connection, static_cast<unsigned>(response.status), reply);
    // The queued response keeps its own reference, so this handle can be released at once.
    MHD_destroy_response(reply);
    return queued;
}

MHD_Result Access(void* cls, MHD_Connection* connection, const char* url, const char* method,
                  const char*, const char* uploadData, size_t* uploadSize, void** state) {
    auto* server = static_cast<HttpServer*>(cls);
    auto* pending = static_cast<Pending*>(*state);
    if (!pending) {
        pending = new Pending;
        *state = pending;
        pending->request.method = method;
        pending->request.path = url;
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, CollectQuery, pending);
        const char* type =
            MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_TYPE);
        const size_t length = std::strlen(MHD_HTTP_POST_ENCODING_FORM_URLENCODED);
        pending->formBody =
            type && strncasecmp(type, MHD_HTTP_POST_ENCODING_FORM_URLENCODED, length) == 0;
        // Nothing is queued on the first call; the library calls again with body chunks, or with
        // *uploadSize 0 when there is no body.
        return MHD_YES;
    }
    if (*uploadSize != 0) {
        // With maxBody 16384, a body of 16000 and a chunk of 500 gives 16500, so the request is
        // flagged and this chunk dropped.
        if (pending->body.size() + *uploadSize > server->limits().maxBody)
            pending->tooLarge = true;
        else
            pending->body.append(uploadData, *uploadSize);
        *uploadSize = 0;
        return MHD_YES;
    }
    if (pending->tooLarge) return Send(connection, TextResponse(413, "Request body too large"));
    // An empty body skips the content-type check, so GETs and bodiless PUTs pass with an empty
    // form.
    if (!pending->body.empty()) {
        if (!pending->formBody) {
            return Send(connection,
                        TextResponse(400, "A PUT body must be application/x-www-form-urlencoded"));
        }
        pending->request.form = DecodeForm(std::move(pending->body));
    }
    Response response;
    // Exceptions from the handler become a 500 here so that none propagates into the C library's
    // call stack.
    try {
        response = server->handler()(pending->request);
    } catch (const std::exception& e) {
        response = TextResponse(500, std::string("Internal error of the gateway: ") + e.what());
    }
    return Send(connection, response);
}

void Completed(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    // Runs whenever a request ends, including after errors; deleting a null state is harmless.
    delete static_cast<Pending*>(*state);
    *state = nullptr;
}

void Notify(void*, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
    if (code != MHD_CONNECTION_NOTIFY_STARTED) return;
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (!info) return;
    const int one = 1;
    // Small JSON replies then go out at once instead of waiting to be coalesced; a failure here is
    // ignored.
    setsockopt(info->connect_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

}  // namespace

HttpServer::HttpServer(Handler handler, HttpLimits limits)
    : handler_(std::move(handler)), limits_(limits) {}

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Start(const std::string& address, uint16_t port, std::string* why) {
    // Zeroed, so the address fields that are not set stay zero.
    sockaddr_storage storage{};
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION |
                     MHD_USE_POLL | MHD_USE_ERROR_LOG;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
    } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        // "::" also takes IPv4 clients (as mapped addresses); a given IPv6 address only its own.
        flags |= IN6_IS_ADDR_UNSPECIFIED(&v6->sin6_addr) ? MHD_USE_DUAL_STACK : MHD_USE_IPv6;
    } else {
        *why = "'" + address + "' is not an IPv4 or IPv6 address";
        return false;
    }
    // The port is also stored in the sockaddr, which is where MHD_OPTION_SOCK_ADDR takes it from;
    // `this` comes back to Access as cls.
    daemon_ = MHD_start_daemon(flags, port, nullptr, nullptr, &Access, this, MHD_OPTION_SOCK_ADDR,
                               &storage, MHD_OPTION_NOTIFY_COMPLETED, &Completed, nullptr,
                               MHD_OPTION_NOTIFY_CONNECTION, &Notify, nullptr,
                               MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits_.connectionMemory,
                               MHD_OPTION_CONNECTION_LIMIT, limits_.maxConnections,
                               MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits_.maxConnectionsPerAddress,
                               MHD_OPTION_CONNECTION_TIMEOUT, limits_.idleSeconds, MHD_OPTION_END);
    if (!daemon_) {
        *why = "cannot listen on " + address + " port " + std::to_string(port) + ": " +
               std::strerror(errno);
        return false;
    }
    // With port 0 the system chooses a port, so the bound one is read back; if the query fails the
    // requested port is kept.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info ? info->port : port;
    return true;
}

void HttpServer::Stop() {
    // Does nothing after a first Stop, which lets the destructor call it again.
    if (daemon_) {
        MHD_stop_daemon(daemon_);
        daemon_ = nullptr;
    }
}

}  // namespace korvex::alpaca::wire
