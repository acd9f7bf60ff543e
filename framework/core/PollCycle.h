// One tick of a driver's main loop, the same in every driver:
//   1. the hub's language, when the driver follows it before the poll (rotator, focuser);
//   (what the driver does before the check, where it has something: the filter wheel reopens
//   a link it closed after a failed read;)
//   2. the reconnection check: a fresh connection runs the on-connect configuration (OWCSub);
//      while the link is down the device poll is skipped;
//   3. the device poll (widget-free work of the driver's core);
//   4. the hub's language, when the driver follows it after the poll (relay box);
//   5. what the window shows after a poll.
#pragma once

#include <functional>

#include "framework/core/OWCSub.h"

namespace korvex {

class LanguageService;

enum class LanguageFollow { BeforePoll, AfterPoll };

class PollCycle {
  public:
    // Every reference must outlive this object.
    PollCycle(OWCSub& owc, LanguageService& language, LanguageFollow follow);

    // Before the reconnection check, on every tick (a driver that reopens a link it closed
    // itself: the filter wheel).
    void SetBeforeCheck(std::function<void()> before) { before_ = std::move(before); }
    // The device poll; runs unless the reconnection check reports the link down.
    void SetPoll(std::function<void()> poll) { poll_ = std::move(poll); }
    // After a language switch (refresh what depends on it).
    void SetLanguageFollowed(std::function<void()> followed) { followed_ = std::move(followed); }
    // After every tick, with the reconnection check's result.
    void SetAfterPoll(std::function<void(OWCSub::Comms)> after) { after_ = std::move(after); }

    void Tick();

  private:
    void FollowLanguage();

    OWCSub& owc_;
    LanguageService& language_;
    LanguageFollow follow_;
    std::function<void()> before_;
    std::function<void()> poll_;
    std::function<void()> followed_;
    std::function<void(OWCSub::Comms)> after_;
};

}  // namespace korvex
