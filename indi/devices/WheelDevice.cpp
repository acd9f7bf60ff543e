/*
 * Bridges a filter wheel driver object, reached through DriverObject, to INDI's FilterWheel base,
 * turning the driver's 0-based Position into INDI's 1-based slot. Connect attaches, reads the slot
 * names and the current slot, then starts a poll timer that TimerHit re-arms on every hit until
 * Disconnect removes it. SelectFilter only writes the target and sets selecting_; the poll
 * finishes the request when the target is read back, or gives up after kStillPolls polls at
 * another slot. Outside a request, the poll mirrors moves made by other means. Failed logs only
 * when failure_.Note accepts the text, and a successful read clears it.
 */
#include "indi/devices/WheelDevice.h"

#include <cstdio>

namespace korvex::indi {
namespace {

// Also used as the default polling period, so each TimerHit re-arms itself this far apart unless a
// client changes the period.
constexpr uint32_t kPollMs = 500;
// Polls that read a slot other than the one asked, the wheel not turning, before the request is
// taken as not done.
constexpr int kStillPolls = 2;

}  // namespace

// CONNECTION_NONE offers no serial or network connection: Connect attaches to the driver object
// instead.
WheelDevice::WheelDevice()
    : INDI::FilterWheel(),
      object_({QStringLiteral("KorvexTHIRDFW.FilterWheel"), QStringLiteral("dunmere")}) {
    setVersion(1, 0);
    setFilterConnection(CONNECTION_NONE);
}

// Releases the name property that GetFilterNames built with new.
WheelDevice::~WheelDevice() { FreeNames(); }

bool WheelDevice::initProperties() {
    INDI::FilterWheel::initProperties();
    setDefaultPollingPeriod(kPollMs);
    addDebugControl();
    return true;
}

bool WheelDevice::saveConfigItems(FILE* fp) { return INDI::DefaultDevice::saveConfigItems(fp); }

void WheelDevice::Failed(const QString& text) {
    if (failure_.Note(text)) LOGF_ERROR("%s", text.toUtf8().constData());
}

// Guarded on FilterNameTP, so a call before any names exist, or a second call, does nothing.
void WheelDevice::FreeNames() {
    if (FilterNameTP == nullptr) return;
    delete[] FilterNameT;
    FilterNameT = nullptr;
    delete FilterNameTP;
    FilterNameTP = nullptr;
}

// Reads the driver's Names list into names_, which holds the UTF-8 bytes given to IUFillText. A
// failed read or an empty list returns false and leaves any earlier name property in place. For
// three names it builds FILTER_SLOT_NAME_1 to FILTER_SLOT_NAME_3 and sets the slot range to 1..3.
bool WheelDevice::GetFilterNames() {
    const QVariant names = object_.Get(QStringLiteral("Names"));
    if (!names.isValid()) {
        Failed(object_.LastError());
        return false;
    }
    names_.clear();
    for (const QVariant& name : names.toList()) names_.push_back(name.toString().toUtf8());
    if (names_.empty()) return false;

    FreeNames();
    const int count = static_cast<int>(names_.size());
    FilterNameT = new IText[count]{};
    for (int i = 0; i < count; ++i) {
        char name[32];
        char label[32];
        std::snprintf(name, sizeof name, "FILTER_SLOT_NAME_%d", i + 1);
        std::snprintf(label, sizeof label, "Filter#%d", i + 1);
        IUFillText(&FilterNameT[i], name, label, names_[i].constData());
    }
    FilterNameTP = new ITextVectorProperty{};
    // Read-only, because SetFilterNames refuses every change.
    IUFillTextVector(FilterNameTP, FilterNameT, count, getDeviceName(), "FILTER_NAME", "Filter",
                     FilterSlotNP.group, IP_RO, 0, IPS_OK);
    FilterSlotN[0].min = 1;
    FilterSlotN[0].max = count;
    return true;
}

bool WheelDevice::SetFilterNames() {
    LOG_ERROR("The slot names are set in the filter wheel driver's calibration window.");
    return false;
}

bool WheelDevice::Connect() {
    if (!object_.Attach()) {
        LOGF_ERROR("%s", object_.LastError().toUtf8().constData());
        return false;
    }
    failure_.Clear();
    selecting_ = false;
    // When QueryFilter gives -1 (failed read) or 0, CurrentFilter keeps its earlier value.
    GetFilterNames();
    const int slot = QueryFilter();
    if (slot > 0) CurrentFilter = slot;
    FilterSlotN[0].value = CurrentFilter;
    FilterSlotNP.s = IPS_OK;
    // The timer id is kept so Disconnect can remove this poll.
    pollTimer_ = SetTimer(getCurrentPollingPeriod());
    return true;
}

bool WheelDevice::Disconnect() {
    // A quick reconnection must not leave this poll running beside the new one.
    if (pollTimer_ >= 0) RemoveTimer(pollTimer_);
    pollTimer_ = -1;
    object_.Detach();
    return true;
}

// As the code maps it: a failed read gives -1, a negative driver position gives 0, and driver
// position 2 gives slot 3.
int WheelDevice::QueryFilter() {
    // -1 while the wheel turns or stands at no slot.
    const QVariant position = object_.Get(QStringLiteral("Position"));
    if (!position.isValid()) {
        Failed(object_.LastError());
        return -1;
    }
    failure_.Clear();
    const int slot = position.toInt();
    return slot < 0 ? 0 : slot + 1;
}

bool WheelDevice::SelectFilter(int slot) {
    // INDI slot 3 is written to the driver as position 2.
    if (!object_.Let(QStringLiteral("Position"), {slot - 1})) {
        LOGF_ERROR("%s", object_.LastError().toUtf8().constData());
        failure_.Note(object_.LastError());
        return false;
    }
    // Clearing stillPolls_ gives each request its own count of polls.
    TargetFilter = slot;
    selecting_ = true;
    stillPolls_ = 0;
    return true;
}

// Handles slot values in this order: -1 (the read failed) sets Alert once; a pending request is
// then checked against TargetFilter; with no request pending, changes made elsewhere are mirrored.
void WheelDevice::TimerHit() {
    if (!isConnected()) return;
    const int slot = QueryFilter();
    if (slot < 0) {
        if (FilterSlotNP.s != IPS_ALERT) {
            FilterSlotNP.s = IPS_ALERT;
            IDSetNumber(&FilterSlotNP, nullptr);
        }
    } else if (selecting_) {
        if (slot == TargetFilter) {
            selecting_ = false;
            SelectFilterDone(slot);  // Ok with the slot reached
        } else if (slot > 0 && ++stillPolls_ >= kStillPolls) {
            // The driver reads a slot and is not turning: it did not take the move (a slot
            // without a stored position), or the wheel was sent elsewhere meanwhile.
            selecting_ = false;
            LOGF_ERROR(
                "The filter wheel stands at slot %d, not at slot %d: its driver did not "
                "take the move (is the slot calibrated?) or was sent elsewhere.",
                slot, TargetFilter);
            CurrentFilter = slot;
            FilterSlotN[0].value = slot;
            FilterSlotNP.s = IPS_ALERT;
            IDSetNumber(&FilterSlotNP, nullptr);
        } else if (slot == 0) {
            // A 0 read means no slot yet, so the count starts again and only consecutive polls at
            // a wrong slot give up.
            stillPolls_ = 0;
        }
    } else if (slot > 0 && (slot != CurrentFilter || FilterSlotNP.s != IPS_OK)) {
        CurrentFilter = slot;
        FilterSlotN[0].value = slot;
        FilterSlotNP.s = IPS_OK;
        IDSetNumber(&FilterSlotNP, nullptr);
    } else if (slot == 0 && FilterSlotNP.s != IPS_BUSY) {
        // Turning by the driver's own hand box or calibration.
        FilterSlotNP.s = IPS_BUSY;
        IDSetNumber(&FilterSlotNP, nullptr);
    }
    // Re-armed on every hit, so polling continues until Disconnect removes the timer.
    pollTimer_ = SetTimer(getCurrentPollingPeriod());
}

}  // namespace korvex::indi
