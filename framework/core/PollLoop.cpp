/*
 * Keeps the timer in step with the running and pause state: every change goes through Apply, which
 * starts or stops the TickTimer only when the wanted state differs from what the timer was last
 * told.
 */
#include "framework/core/PollLoop.h"

#include <QTimer>
#include <algorithm>

namespace korvex {

QtTickTimer::QtTickTimer() : timer_(std::make_unique<QTimer>()) {
    timer_->setTimerType(Qt::CoarseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { Fire(); });
}

QtTickTimer::~QtTickTimer() = default;

void QtTickTimer::Start(int intervalMs) { timer_->start(intervalMs); }

void QtTickTimer::Stop() { timer_->stop(); }

PollLoop::PollLoop(std::unique_ptr<TickTimer> timer)
    : timer_(timer ? std::move(timer) : std::make_unique<QtTickTimer>()) {
    // Each tick checks IsRunning again, so a tick delivered while the loop is paused or stopped
    // does no work.
    timer_->SetOnTick([this] {
        if (IsRunning() && work_) work_();
    });
}

PollLoop::~PollLoop() { timer_->Stop(); }

void PollLoop::Start(int intervalMs) {
    intervalMs_ = std::max(intervalMs, 1);
    running_ = true;
    ticking_ = false;  // restart the period even when already ticking
    Apply();
}

void PollLoop::SetInterval(int intervalMs) {
    intervalMs = std::max(intervalMs, 1);
    if (intervalMs == intervalMs_) return;
    intervalMs_ = intervalMs;
    // Clearing ticking_ makes Apply restart a running timer with the new period; a stopped or
    // paused loop starts nothing.
    if (ticking_) ticking_ = false;
    Apply();
}

void PollLoop::Stop() {
    running_ = false;
    Apply();
}

void PollLoop::Pause() {
    ++pauses_;
    Apply();
}

void PollLoop::Resume() {
    if (pauses_ > 0) --pauses_;
    Apply();
}

void PollLoop::Apply() {
    const bool wanted = IsRunning();
    if (wanted && !ticking_) {
        timer_->Start(intervalMs_);
    } else if (!wanted && ticking_) {
        timer_->Stop();
    }
    ticking_ = wanted;
}

}  // namespace korvex
