// libmicrohttpd, one thread per connection (as the gateway uses it).
#include <microhttpd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

static const char kBody[] =
    "{\"ClientTransactionID\":1,\"ServerTransactionID\":1,\"ErrorNumber\":0,\"ErrorMessage\":\"\","
    "\"Value\":137.5}";

static MHD_Result Answer(void*, MHD_Connection* c, const char*, const char*, const char*,
                         const char*, size_t*, void** state) {
    // Answered on the second call, once the request is complete, as the gateway does.
    static int marker;
    if (*state == nullptr) {
        *state = &marker;
        return MHD_YES;
    }
    MHD_Response* r = MHD_create_response_from_buffer(sizeof kBody - 1, const_cast<char*>(kBody),
                                                      MHD_RESPMEM_PERSISTENT);
    MHD_add_response_header(r, "Content-Type", "application/json");
    const MHD_Result q = MHD_queue_response(c, 200, r);
    MHD_destroy_response(r);
    return q;
}

int main(int, char** argv) {
    MHD_Daemon* d = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION | MHD_USE_POLL,
        static_cast<uint16_t>(std::atoi(argv[1])), nullptr, nullptr, &Answer, nullptr,
        MHD_OPTION_END);
    if (!d) return 1;
    pause();
}
