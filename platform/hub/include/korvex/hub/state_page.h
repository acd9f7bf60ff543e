// The state page: what the hub knows without asking the controller (link state, connection
// generation, language, link kind, firmware, which operations have failures injected, the
// counters of steppers at rest), kept by
// the hub in a shared memory file that each sub-client maps read-only after it joins. The
// library reads it instead of making a round trip.
//
// Consistent reads: a sequence counter, odd while the hub writes. A reader that keeps seeing it
// odd gives up after a bounded number of tries (the writer was killed in the middle, or is
// stopped) and the caller asks the hub instead.
// Liveness without a call: the hub holds a robust process-shared mutex placed in the page for
// its whole life; when the hub process ends in any way the kernel marks the mutex word
// "owner died", which a reader sees with a plain load.
#pragma once

#include <linux/futex.h>
#include <pthread.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace korvex::hub {

// Reply to kOpStatePage carries the page's file descriptor (SCM_RIGHTS).
inline constexpr int32_t kOpStatePage = 1002;
// TKLSubCheckComms with b == kWatchFromClient: the client's own "generation seen" is in a, the
// reply's out is the generation seen after the check (the client keeps the watch).
inline constexpr int32_t kWatchFromClient = 1;
inline constexpr int32_t kStepperPorts = 3;

struct StateValues {
    int32_t linkUp = 0;       // controller plugged
    uint32_t generation = 0;  // connection count: grows at each (re)connection
    int32_t language = 9;
    int32_t commMethod = 0;
    int32_t firmware = 0;
    uint64_t failing = 0;  // bit (1 << op) for every operation with a failure rule
    // Bit (1 << port) for every stepper at rest: its counter, in `position`, changes only by a
    // command, which the hub answers after rewriting the page. A moving stepper's bit is clear
    // (its counter is read from the hub, which settles it).
    uint32_t resting = 0;
    std::array<int32_t, kStepperPorts> position{};

    bool Failing(int32_t op) const { return op >= 0 && op < 64 && (failing >> op) & 1u; }
    bool Resting(int32_t port) const {
        return port >= 0 && port < kStepperPorts && (resting >> port) & 1u;
    }
    bool operator==(const StateValues&) const = default;
};

struct StatePage {
    static constexpr uint32_t kMagic = 0x4b565350;  // "KVSP"
    pthread_mutex_t alive;  // locked by the hub for its whole life (robust, process-shared)
    uint32_t magic;
    std::atomic<uint32_t> seq;
    std::atomic<int32_t> linkUp;
    std::atomic<uint32_t> generation;
    std::atomic<int32_t> language;
    std::atomic<int32_t> commMethod;
    std::atomic<int32_t> firmware;
    std::atomic<uint64_t> failing;
    // Added later: a page of an older hub has zeros here (no stepper at rest).
    std::atomic<uint32_t> resting;
    std::array<std::atomic<int32_t>, kStepperPorts> position;
};
static_assert(std::atomic<uint64_t>::is_always_lock_free &&
              std::atomic<int32_t>::is_always_lock_free);

inline constexpr size_t kStatePageSize = 4096;
static_assert(sizeof(StatePage) <= kStatePageSize);

// Writer side (the hub; one thread).
inline void WriteState(StatePage& page, const StateValues& v) {
    const uint32_t s = page.seq.load(std::memory_order_relaxed);
    page.seq.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    page.linkUp.store(v.linkUp, std::memory_order_relaxed);
    page.generation.store(v.generation, std::memory_order_relaxed);
    page.language.store(v.language, std::memory_order_relaxed);
    page.commMethod.store(v.commMethod, std::memory_order_relaxed);
    page.firmware.store(v.firmware, std::memory_order_relaxed);
    page.failing.store(v.failing, std::memory_order_relaxed);
    page.resting.store(v.resting, std::memory_order_relaxed);
    for (int32_t p = 0; p < kStepperPorts; ++p) {
        page.position[p].store(v.position[p], std::memory_order_relaxed);
    }
    page.seq.store(s + 2, std::memory_order_release);
}

// True while the process that initialised the page's mutex lives (glibc keeps the futex word,
// owner's thread id and flags, at the start of the mutex).
inline bool WriterAlive(const StatePage& page) {
    const auto* word = reinterpret_cast<const int*>(&page.alive);
    const unsigned w = static_cast<unsigned>(__atomic_load_n(word, __ATOMIC_ACQUIRE));
    return (w & FUTEX_OWNER_DIED) == 0 && (w & FUTEX_TID_MASK) != 0;
}

enum class ReadResult { Ok, WriterGone, Busy };

// Reader side: a consistent copy of the values, WriterGone once the hub has ended (checked
// after the copy, so a value is never taken from a dead hub), Busy when the counter stayed odd
// or kept moving for `tries` attempts.
inline ReadResult ReadState(const StatePage& page, StateValues& out, int tries = 64) {
    for (int i = 0; i < tries; ++i) {
        const uint32_t s1 = page.seq.load(std::memory_order_acquire);
        if (s1 & 1u) {
            if (!WriterAlive(page)) return ReadResult::WriterGone;
            continue;
        }
        StateValues v;
        v.linkUp = page.linkUp.load(std::memory_order_relaxed);
        v.generation = page.generation.load(std::memory_order_relaxed);
        v.language = page.language.load(std::memory_order_relaxed);
        v.commMethod = page.commMethod.load(std::memory_order_relaxed);
        v.firmware = page.firmware.load(std::memory_order_relaxed);
        v.failing = page.failing.load(std::memory_order_relaxed);
        v.resting = page.resting.load(std::memory_order_relaxed);
        for (int32_t p = 0; p < kStepperPorts; ++p) {
            v.position[p] = page.position[p].load(std::memory_order_relaxed);
        }
        std::atomic_thread_fence(std::memory_order_acquire);
        if (page.seq.load(std::memory_order_relaxed) != s1) continue;
        if (!WriterAlive(page)) return ReadResult::WriterGone;
        out = v;
        return ReadResult::Ok;
    }
    return WriterAlive(page) ? ReadResult::Busy : ReadResult::WriterGone;
}

}  // namespace korvex::hub

namespace korvex::hub {

// Prepares a zeroed page for its writer: the atomics start at zero and the calling process
// takes the liveness mutex and keeps it until it ends. False when the mutex cannot be set up.
inline bool InitStatePage(StatePage& page) {
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0) return false;
    const bool ok = pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED) == 0 &&
                    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0 &&
                    pthread_mutex_init(&page.alive, &attr) == 0 &&
                    pthread_mutex_lock(&page.alive) == 0;
    pthread_mutexattr_destroy(&attr);
    page.magic = StatePage::kMagic;
    return ok;
}

}  // namespace korvex::hub
