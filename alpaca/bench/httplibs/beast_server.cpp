// Boost.Beast, synchronous, one thread per connection.
#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <cstdlib>
#include <thread>
#include <utility>  // before Asio 1.74, which uses std::exchange without it

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

static const char kBody[] =
    "{\"ClientTransactionID\":1,\"ServerTransactionID\":1,\"ErrorNumber\":0,\"ErrorMessage\":\"\","
    "\"Value\":137.5}";

// Serves one connection on its own thread with blocking reads and writes, answering every request
// with the same JSON body. The buffer lives across requests because a read may already hold bytes
// of the next one.
static void Serve(tcp::socket socket) {
    // Turns off Nagle's delay, which would otherwise hold back the small responses on keep-alive
    // connections.
    socket.set_option(tcp::no_delay(true));
    beast::flat_buffer buffer;
    beast::error_code ec;
    while (true) {
        http::request<http::string_body> req;
        http::read(socket, buffer, req, ec);
        if (ec) break;
        http::response<http::string_body> res{http::status::ok, req.version()};
        res.set(http::field::content_type, "application/json");
        res.keep_alive(req.keep_alive());
        res.body() = kBody;
        res.prepare_payload();
        http::write(socket, res, ec);
        // Ends on a write error or when the request did not ask for keep-alive. Read errors,
        // including the client closing, end the loop above.
        if (ec || !res.keep_alive()) break;
    }
}

int main(int, char** argv) {
    boost::asio::io_context io;
    tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"),
                                static_cast<unsigned short>(std::atoi(argv[1]))});
    while (true) std::thread(Serve, acceptor.accept()).detach();
}
