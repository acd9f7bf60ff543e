// The state page between a writer process (the hub's part, forked here) and a reader.
#include "korvex/hub/state_page.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace korvex::hub {
namespace {

// Values whose fields all follow from k, so a copy mixing two writes is recognised.
StateValues Pattern(uint32_t k) {
    // Every field is a different function of k, so v == Pattern(v.generation) holds only when all
    // fields come from one write. For k = 4: linkUp 0, language 12, commMethod 20, firmware 28,
    // failing 44.
    StateValues v;
    v.linkUp = static_cast<int32_t>(k & 1u);
    v.generation = k;
    v.language = static_cast<int32_t>(k * 3u);
    v.commMethod = static_cast<int32_t>(k * 5u);
    v.firmware = static_cast<int32_t>(k * 7u);
    v.failing = uint64_t{k} * 11u;
    return v;
}

// The page lives in an anonymous shared mapping, so a forked writer and this process see the same
// memory. The ready pipe lets the writer say when its setup is done. Open and Close can be
// repeated to start from a fresh page.
class StatePageTest : public ::testing::Test {
  protected:
    void SetUp() override { Open(); }
    void TearDown() override { Close(); }
    void Open() {
        void* mem = mmap(nullptr, kStatePageSize, PROT_READ | PROT_WRITE,
                         MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(mem, MAP_FAILED);
        // Placement new builds the page inside the shared mapping; a page built anywhere else
        // would not be seen by the child.
        page_ = new (mem) StatePage{};
        ASSERT_EQ(pipe(ready_), 0);
    }
    void Close() {
        // A writer still running is killed and reaped before its page is unmapped.
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        close(ready_[0]);
        close(ready_[1]);
        munmap(page_, kStatePageSize);
    }
    // Forks the writer: it takes the page, runs `body`, and never returns.
    template <typename F>
    void StartWriter(F body) {
        child_ = fork();
        ASSERT_GE(child_, 0);
        // In the child, a failed InitStatePage exits with status 3 before any write. After body,
        // the child sleeps in pause, so it stays alive until killed unless body itself exits.
        if (child_ == 0) {
            if (!InitStatePage(*page_)) _exit(3);
            body(*page_);
            for (;;) pause();
        }
    }
    void SayReady() {
        // The result is cast away because a failed write only makes the parent's AwaitReady fail.
        const char c = 1;
        (void)!write(ready_[1], &c, 1);
    }
    void AwaitReady() {
        char c = 0;
        ASSERT_EQ(read(ready_[0], &c, 1), 1);
    }
    void KillWriter() {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
        child_ = -1;
    }

    StatePage* page_ = nullptr;
    pid_t child_ = -1;
    int ready_[2] = {-1, -1};
};

TEST_F(StatePageTest, AWriterThatEndsIsSeenGoneWhateverItWasDoing) {
    enum class End { KilledBetweenWrites, KilledInTheMiddleOfAWrite, ExitedNormally };
    for (const End end :
         {End::KilledBetweenWrites, End::KilledInTheMiddleOfAWrite, End::ExitedNormally}) {
        SCOPED_TRACE(static_cast<int>(end));
        // The first case uses the page from SetUp. Later cases rebuild page and pipe because the
        // previous writer left its state behind.
        if (end != End::KilledBetweenWrites) {
            Close();
            Open();
        }
        StartWriter([&](StatePage& page) {
            WriteState(page, Pattern(4));
            if (end == End::KilledInTheMiddleOfAWrite) {
                // A write begun and never finished: the counter stays odd.
                page.seq.store(page.seq.load() + 1);
                page.language.store(777);
            }
            SayReady();
            if (end == End::ExitedNormally) _exit(0);
        });
        AwaitReady();
        StateValues v;
        if (end == End::KilledInTheMiddleOfAWrite) {
            // While the writer lives a half-written page is busy, never a value.
            EXPECT_EQ(ReadState(*page_, v), ReadResult::Busy);
        } else if (end == End::KilledBetweenWrites) {
            ASSERT_EQ(ReadState(*page_, v), ReadResult::Ok);
            EXPECT_EQ(v, Pattern(4));
        }
        if (end == End::ExitedNormally) {
            // The exiting writer is reaped here and child_ cleared, so Close does not signal a pid
            // that is no longer this test's.
            waitpid(child_, nullptr, 0);
            child_ = -1;
        } else {
            KillWriter();
        }
        StateValues after = Pattern(99);
        const auto t0 = std::chrono::steady_clock::now();
        // Once the writer is gone, ReadState must say WriterGone within 50 ms, even with the odd
        // counter left by a half write. The output is prefilled with Pattern(99) to prove nothing
        // is copied into it.
        EXPECT_EQ(ReadState(*page_, after), ReadResult::WriterGone);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(50));
        EXPECT_EQ(after, Pattern(99)) << "nothing is taken from a gone writer";
        EXPECT_FALSE(WriterAlive(*page_));
    }
}

TEST_F(StatePageTest, ReadsAreWholeWhileTheWriterRunsAndWhenItIsKilled) {
    // The writer rewrites the page in a tight loop with a growing k. The reader copies for up to
    // 10 s, and the writer is killed after 200 ms.
    StartWriter([&](StatePage& page) {
        SayReady();
        for (uint32_t k = 1;; ++k) WriteState(page, Pattern(k));
    });
    AwaitReady();
    std::atomic<bool> killed{false};
    int64_t okReads = 0, busy = 0, torn = 0, afterDeath = 0;
    ReadResult last = ReadResult::Ok;
    std::thread reader([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            // killed is read before ReadState, so an Ok counted with wasKilled set comes from a
            // read that began after the kill.
            const bool wasKilled = killed.load();
            StateValues v;
            last = ReadState(*page_, v);
            if (last == ReadResult::Ok) {
                ++okReads;
                // A copy with fields from two different writes fails the Pattern check for its own
                // generation.
                if (!(v == Pattern(v.generation))) ++torn;
                if (wasKilled) ++afterDeath;
            } else if (last == ReadResult::Busy) {
                ++busy;
            } else {
                // WriterGone ends the thread; last then keeps that result for the check below.
                return;
            }
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    KillWriter();
    killed = true;
    reader.join();
    EXPECT_EQ(last, ReadResult::WriterGone);
    EXPECT_GT(okReads, 0);
    EXPECT_EQ(torn, 0) << "a copy mixed two writes";
    EXPECT_EQ(afterDeath, 0) << "a value was read after the writer was gone";
}

}  // namespace
}  // namespace korvex::hub
