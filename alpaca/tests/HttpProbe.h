// A raw HTTP/1.1 client for tests: one keep-alive connection, requests written as given (so
// that malformed ones can be sent), one response read back per request.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace korvex::alpaca::testing {

// One parsed HTTP response. A default-constructed reply stands for any failure to get a whole
// response.
struct HttpReply {
    int status = 0;                              // 0: no answer (connection closed, timed out)
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    nlohmann::json Json() const {
        // A body that is not JSON yields a discarded value instead of an exception, so callers'
        // is_object and value checks fail rather than throw.
        return nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    }
    std::string Header(const std::string& name) const {
        // Lookups must use lower-case names, because Read stores every name lower-cased.
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

// Keeps one TCP socket to a loopback port and a receive buffer that outlives each request. Bytes
// of a later response that arrive early stay buffered for the next Read.
class HttpProbe {
  public:
    explicit HttpProbe(uint16_t port, int timeoutMs = 15000) : timeoutMs_(timeoutMs) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // On a failed connect the socket is closed and fd_ set to -1. Connected() is then false,
        // and every Send returns an empty reply.
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~HttpProbe() {
        if (fd_ >= 0) close(fd_);
    }
    // Copying is deleted because two copies would each close the same descriptor.
    HttpProbe(const HttpProbe&) = delete;
    HttpProbe& operator=(const HttpProbe&) = delete;

    bool Connected() const { return fd_ >= 0; }

    bool Write(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            // send may write fewer bytes than asked, so the loop resumes at done. MSG_NOSIGNAL
            // makes a write to a closed peer return an error instead of raising SIGPIPE.
            const ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    HttpReply Send(const std::string& raw) {
        // A closed probe or a failed write returns status 0 without reading.
        if (fd_ < 0 || !Write(raw)) return {};
        return Read();
    }

    HttpReply Get(const std::string& target) {
        // The request has no body, so only the Host header is sent.
        return Send("GET " + target + " HTTP/1.1\r\nHost: localhost\r\n\r\n");
    }
    HttpReply Put(const std::string& target, const std::string& form) {
        // Content-Length is the form's byte count; an empty form is sent with length 0 and no
        // body.
        return Send("PUT " + target +
                    " HTTP/1.1\r\nHost: localhost\r\nContent-Type: "
                    "application/x-www-form-urlencoded\r\nContent-Length: " +
                    std::to_string(form.size()) + "\r\n\r\n" + form);
    }

    HttpReply Read() {
        HttpReply reply;
        size_t headerEnd;
        // Reads until the blank line that ends the headers. A timeout or close before then gives
        // an empty reply.
        while ((headerEnd = buffer_.find("\r\n\r\n")) == std::string::npos) {
            if (!Fill()) return {};
        }
        const std::string head = buffer_.substr(0, headerEnd);
        // The headers and blank line are removed, leaving any body bytes at the front of the
        // buffer.
        buffer_.erase(0, headerEnd + 4);
        size_t lineEnd = head.find("\r\n");
        const std::string statusLine = head.substr(0, lineEnd);
        if (statusLine.size() < 12) return {};
        // In "HTTP/1.1 200 OK" the code sits at characters 9 to 11, after the 9-character
        // "HTTP/1.1 ". A status line shorter than 12 cannot hold it.
        reply.status = std::stoi(statusLine.substr(9, 3));
        // Walks the header lines after the status line. The last line has no CRLF after it, so
        // lineEnd becomes npos and substr takes the rest.
        while (lineEnd != std::string::npos) {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd - start);
            const size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string name = line.substr(0, colon);
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            size_t valueStart = colon + 1;
            while (valueStart < line.size() && line[valueStart] == ' ') ++valueStart;
            // A repeated header name keeps only its last value.
            reply.headers[name] = line.substr(valueStart);
        }
        // Without Content-Length the body is taken as empty.
        const size_t length =
            std::stoul(reply.Header("content-length").empty() ? std::string("0")
                                                              : reply.Header("content-length"));
        // Reads more until the whole body is buffered; bytes beyond it stay for the next response.
        while (buffer_.size() < length) {
            if (!Fill()) return {};
        }
        reply.body = buffer_.substr(0, length);
        buffer_.erase(0, length);
        return reply;
    }

    // True when the server closed the connection (read end reached) within `ms`.
    bool ClosedWithin(int ms) {
        pollfd p{fd_, POLLIN, 0};
        // No readiness within ms returns false. Otherwise a peek returning 0 means end of stream,
        // and MSG_PEEK leaves any real data for Read.
        if (poll(&p, 1, ms) <= 0) return false;
        char byte;
        return recv(fd_, &byte, 1, MSG_PEEK) == 0;
    }

  private:
    // Waits up to timeoutMs_ for data and appends at most 8192 bytes per call. A timeout, an error
    // or the server closing all return false.
    bool Fill() {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs_) <= 0) return false;
        char chunk[8192];
        const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<size_t>(n));
        return true;
    }

    int fd_ = -1;
    int timeoutMs_;
    std::string buffer_;
};

}  // namespace korvex::alpaca::testing
