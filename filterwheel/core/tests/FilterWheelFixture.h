// The filter wheel core on the driver-core fixture: the in-process simulated controller (its
// THIRD-port stepper turns the simulated wheel under the mark sensor) on a manual clock, the
// settings read as start-up reads them, and a main loop on a manual timer wired as the program
// wires it. Ticks advance the controller's clock and the loop's timer together.
#pragma once

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "filterwheel/core/FilterWheelConstants.h"
#include "filterwheel/core/FilterWheelSettings.h"
#include "filterwheel/core/OuterWorldControl.h"
#include "filterwheel/texts/FilterWheelTexts.h"
#include "framework/core/PollLoop.h"
#include "framework/testing/DriverCoreFixture.h"
#include "framework/testing/ManualTickTimer.h"

namespace korvex::filterwheel {

class FilterWheelFixture : public korvex::testing::DriverCoreFixture {
  protected:
    FilterWheelFixture()
        : DriverCoreFixture(port::Third, kind::FilterWheel, QString::fromLatin1(kProgId),
                            FilterWheelStringTable(), LanguageFollow::AfterPoll) {
        auto timer = std::make_unique<korvex::testing::ManualTickTimer>();
        timer_ = timer.get();
        loop = std::make_unique<PollLoop>(std::move(timer));
        hw = std::make_unique<OuterWorldControl>(state, link, port::Third, settings, owc, *loop);
        hw->SetReportSlip([this](const QString& text) { slipReports.push_back(text); });
        ReadSettings(settings, state);
        cycle.SetBeforeCheck([this] { hw->BeforeCheck(); });
        cycle.SetAfterPoll([this](OWCSub::Comms) { hw->AfterPoll(); });
        loop->SetWork([this] { cycle.Tick(); });
        WireTick([this] { hw->ConfigureWheel(); }, [this] { hw->PollWheel(); });
        loop->Start(kIntervalMs);
    }

    // One tick of the main loop at its current interval; false when the loop is stopped.
    bool Tick() {
        if (!timer_->Active()) return false;
        const int ms = timer_->IntervalMs();
        clock.AdvanceMs(ms);
        timer_->Advance(ms);
        return true;
    }

    // Ticks until `done` holds or the loop stops or `maxMs` of clock time passed; true when
    // `done` held.
    bool TickUntil(const std::function<bool()>& done, int64_t maxMs = 120000) {
        int64_t spent = 0;
        while (!done()) {
            if (spent > maxMs) return false;
            spent += timer_->IntervalMs();
            if (!Tick()) return done();
        }
        return true;
    }

    // Ticks until no slot move is in progress (or the loop stops).
    bool Settle() {
        return TickUntil([this] { return !state.slotMoveInProgress; });
    }

    // The slot whose mark the wheel stands on, by the simulated wheel's phase: marks 0 and 1
    // are slot 1, mark k > 1 is slot k. 0 when on no mark.
    int PhysicalSlot() const {
        const sim::WheelMarks& w = controller.GetWheelMarks();
        const int64_t travel = controller.Stepper(port::Third).travel;
        const int64_t phase = ((w.offset - travel) % w.turnSteps + w.turnSteps) % w.turnSteps;
        for (size_t k = 0; k < w.marks.size(); ++k) {
            const int64_t into = ((phase - w.marks[k]) % w.turnSteps + w.turnSteps) % w.turnSteps;
            if (into < w.width) return k < 2 ? 1 : static_cast<int>(k);
        }
        return 0;
    }

    // Mark-counting mode, the wheel searched for slot 1 and found it.
    void AtSlotOneInAtikMode() {
        hw->SetOperatingMode(mode::Atik);
        ASSERT_TRUE(Settle());
        ASSERT_EQ(state.currentSlot, 1);
    }

    korvex::testing::ManualTickTimer& Timer() { return *timer_; }

    FilterWheelState state;
    std::unique_ptr<PollLoop> loop;
    std::unique_ptr<OuterWorldControl> hw;
    std::vector<QString> slipReports;

  private:
    korvex::testing::ManualTickTimer* timer_ = nullptr;
};

}  // namespace korvex::filterwheel
