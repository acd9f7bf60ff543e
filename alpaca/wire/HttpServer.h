// The HTTP transport of the API (libmicrohttpd): one thread per connection, so a slow or silent
// client only holds its own thread, keep-alive, TCP_NODELAY, each response handed to the kernel
// in one write, bounded headers and bodies, idle connections closed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "alpaca/wire/Api.h"

struct MHD_Daemon;

namespace korvex::alpaca::wire {

struct HttpLimits {
    size_t maxBody = 16 * 1024;           // larger PUT bodies are answered 413
    size_t connectionMemory = 64 * 1024;  // request line, headers and body buffers
    unsigned maxConnections = 128;
    unsigned maxConnectionsPerAddress = 32;
    unsigned idleSeconds = 60;  // a connection silent this long is closed
};

class HttpServer {
  public:
    using Handler = std::function<Response(const Request&)>;

    HttpServer(Handler handler, HttpLimits limits = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on `address` (IPv4 or IPv6 text) and `port` (0: any free port); false with the
    // reason in *why.
    bool Start(const std::string& address, uint16_t port, std::string* why);
    void Stop();
    // The port actually bound.
    uint16_t Port() const { return port_; }

    // Used by the library's callbacks.
    const Handler& handler() const { return handler_; }
    const HttpLimits& limits() const { return limits_; }

  private:
    Handler handler_;
    HttpLimits limits_;
    MHD_Daemon* daemon_ = nullptr;
    uint16_t port_ = 0;
};

}  // namespace korvex::alpaca::wire
