// Waiting for a condition with a deadline, never for a fixed time, in tests that run no event
// loop (no Qt): the thread sleeps a few milliseconds between checks. Tests with an event loop
// use WaitFor (WaitFor.h), which serves the thread's events meanwhile.
#pragma once

#include <chrono>
#include <thread>

namespace korvex::testing {

// Checks `done` until it holds or `timeoutMs` passes; returns done().
template <typename Done>
bool WaitUntil(Done done, int timeoutMs = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace korvex::testing
