// N keep-alive clients for S seconds against 127.0.0.1:PORT: requests per second, and the
// median and 99th percentile of one client's round trips.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "alpaca/tests/HttpProbe.h"

int main(int, char** argv) {
    const auto port = static_cast<uint16_t>(std::atoi(argv[1]));
    const int clients = std::atoi(argv[2]);
    const double seconds = std::atof(argv[3]);
    // Shared by every client thread, hence atomic. latencies is written only by client 0, so it
    // needs no lock.
    std::atomic<long> total{0};
    std::vector<double> latencies;
    std::vector<std::thread> threads;
    // All clients share one deadline, so they all stop at the same moment.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            korvex::alpaca::testing::HttpProbe probe(port);
            long n = 0;
            while (std::chrono::steady_clock::now() < end) {
                const auto t0 = std::chrono::steady_clock::now();
                const int status = probe.Get("/api/v1/rotator/0/position").status;
                // Any non-200 status stops that client, while the others carry on.
                if (status != 200) {
                    std::fprintf(stderr, "HTTP status %d\n", status);
                    break;
                }
                if (i == 0)
                    latencies.push_back(std::chrono::duration<double, std::micro>(
                                            std::chrono::steady_clock::now() - t0)
                                            .count());
                ++n;
            }
            total += n;
        });
    }
    for (auto& t : threads) t.join();
    // Client 0 got no 200 answer at all, so there is no latency to report.
    if (latencies.empty()) {
        std::printf("%d client(s): no answer\n", clients);
        return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    // The rate uses the planned duration, not the measured time. The percentile index is
    // size*99/100, so 2000 samples give index 1980.
    std::printf("%d client(s): %.0f req/s, median %.0f us, p99 %.0f us\n", clients, total / seconds,
                latencies[latencies.size() / 2], latencies[latencies.size() * 99 / 100]);
}
