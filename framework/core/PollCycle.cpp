/*
 * Drives one tick around OWCSub::CheckComms: the language follow on the configured side, the
 * pre-check hook, the poll unless the link is down, then the after hook with the check's result.
 */
#include "framework/core/PollCycle.h"

#include "framework/core/LanguageService.h"

namespace korvex {

PollCycle::PollCycle(OWCSub& owc, LanguageService& language, LanguageFollow follow)
    : owc_(owc), language_(language), follow_(follow) {}

void PollCycle::Tick() {
    if (follow_ == LanguageFollow::BeforePoll) FollowLanguage();
    if (before_) before_();
    const OWCSub::Comms comms = owc_.CheckComms();
    if (comms != OWCSub::Comms::Down && poll_) poll_();
    if (follow_ == LanguageFollow::AfterPoll) FollowLanguage();
    if (after_) after_(comms);
}

void PollCycle::FollowLanguage() {
    // The followed hook runs only when FollowHub reports that the language switched.
    if (language_.FollowHub(owc_.GetLinkLanguage()) && followed_) followed_();
}

}  // namespace korvex
