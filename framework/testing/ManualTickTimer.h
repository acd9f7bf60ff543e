// A TickTimer on a manual clock: ticks fire only inside Advance, at the moments a periodic timer
// would have fired, so tests step a main loop without sleeping.
#pragma once

#include <cstdint>

#include "framework/core/PollLoop.h"

namespace korvex::testing {

class ManualTickTimer final : public TickTimer {
  public:
    void Start(int intervalMs) override {
        intervalMs_ = intervalMs;
        next_ = now_ + intervalMs;
        active_ = true;
        ++starts_;
    }
    void Stop() override { active_ = false; }

    // Moves the clock on by `ms`, firing every tick that falls due on the way (a tick may stop
    // or restart the timer).
    void Advance(int64_t ms) {
        const int64_t end = now_ + ms;
        while (active_ && next_ <= end) {
            now_ = next_;
            next_ += intervalMs_;
            ++fired_;
            Fire();
        }
        now_ = end;
    }

    bool Active() const { return active_; }
    int IntervalMs() const { return intervalMs_; }
    int64_t Now() const { return now_; }
    int Fired() const { return fired_; }
    int Starts() const { return starts_; }

  private:
    int64_t now_ = 0;
    int64_t next_ = 0;
    int intervalMs_ = 0;
    bool active_ = false;
    int fired_ = 0;
    int starts_ = 0;
};

}  // namespace korvex::testing
