// The driver's main loop: a periodic poll that start-up owns and every part of a driver reaches
// through the driver context. No widgets: the ticks come from a TickTimer, a QTimer in the
// programs and a manual timer in tests.
//
// States: stopped (before Start, after Stop) and running; a running loop can be paused any
// number of times (each Pause matched by a Resume), for as long as a configuration dialog is
// open. Ticks fire only while running and not paused.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QTimer;

namespace korvex {

// A periodic timer as the poll loop sees it.
class TickTimer {
  public:
    virtual ~TickTimer() = default;
    // (Re)starts periodic ticks every `intervalMs`, the first one `intervalMs` from now.
    virtual void Start(int intervalMs) = 0;
    virtual void Stop() = 0;
    void SetOnTick(std::function<void()> onTick) { onTick_ = std::move(onTick); }

  protected:
    void Fire() {
        if (onTick_) onTick_();
    }

  private:
    std::function<void()> onTick_;
};

// Ticks from a QTimer on the event loop of the calling thread.
class QtTickTimer final : public TickTimer {
  public:
    QtTickTimer();
    ~QtTickTimer() override;
    void Start(int intervalMs) override;
    void Stop() override;

  private:
    std::unique_ptr<QTimer> timer_;
};

class PollLoop {
  public:
    // Null: a QtTickTimer.
    explicit PollLoop(std::unique_ptr<TickTimer> timer = nullptr);
    ~PollLoop();

    // What one tick does.
    void SetWork(std::function<void()> work) { work_ = std::move(work); }

    // Runs the loop every `intervalMs` (at least 1), the first tick one interval from now.
    // Pauses are kept: a paused loop starts ticking at its last Resume.
    void Start(int intervalMs);
    // A new interval from now on; a stopped loop stays stopped.
    void SetInterval(int intervalMs);
    // No more ticks until the next Start.
    void Stop();
    // Suspends the ticks until the matching Resume (dialogs nest).
    void Pause();
    void Resume();

    bool IsRunning() const { return running_ && pauses_ == 0; }
    bool IsStarted() const { return running_; }
    bool IsPaused() const { return pauses_ > 0; }
    int Interval() const { return intervalMs_; }

  private:
    void Apply();

    std::unique_ptr<TickTimer> timer_;
    std::function<void()> work_;
    int intervalMs_ = 0;
    bool running_ = false;
    int pauses_ = 0;
    bool ticking_ = false;  // what the timer was last told
};

// Pauses a loop for the lifetime of the scope (a modal dialog's run).
class PollPause {
  public:
    explicit PollPause(PollLoop& loop) : loop_(loop) { loop_.Pause(); }
    ~PollPause() { loop_.Resume(); }
    PollPause(const PollPause&) = delete;
    PollPause& operator=(const PollPause&) = delete;

  private:
    PollLoop& loop_;
};

}  // namespace korvex
