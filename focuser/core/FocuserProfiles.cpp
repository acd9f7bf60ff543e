/*
 * Keeps the profile list and the selected profile's point list in memory and mirrors them to the
 * settings store. Load rebuilds both lists from the base key. SelectRow switches to a named
 * profile: it stores the position of the profile being left, loads the new profile's settings
 * through FocuserInicio and lists its points from its subkey. Point edits stay in memory until
 * SaveProfilePoints runs from RemovePoint, AddProfile or Close. Only Close writes the list of
 * names, and every change ends in the changed hook.
 */
#include "focuser/core/FocuserProfiles.h"

#include "focuser/texts/FocuserTexts.h"
#include "framework/core/KorvexError.h"
#include "framework/core/VantaroUtils.h"

namespace korvex::focuser {
namespace {

const QString kProfilePrefix = QStringLiteral("TCP:");

QString WithoutControls(const QString& typed) {
    QString out;
    out.reserve(typed.size());
    for (QChar c : typed) {
        // Drops code points below 0x20 and DEL, so a name typed with a tab between "a" and "b"
        // becomes "ab".
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) continue;
        out += c;
    }
    return out;
}

// At most `n` characters, never splitting a surrogate pair; blanks trimmed.
QString Cut(QString text, int n) {
    text = text.trimmed();
    if (text.size() > n) {
        int end = n;
        // A high surrogate at the cut would lose its pair, so the cut moves back one: with n at 64
        // and a pair starting at the 64th character, 63 characters remain.
        if (text.at(end - 1).isHighSurrogate()) --end;
        // Trimmed again, because the cut may leave trailing blanks.
        text = text.left(end).trimmed();
    }
    return text;
}

}  // namespace

QString ProfileName(const QString& typed) {
    QString name = WithoutControls(typed);
    // "a\b" becomes "a/b", so a typed name cannot reach into a deeper subkey.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return Cut(name, kMaxProfileNameChars);
}

QString PointName(const QString& typed) {
    // Kept as typed, blanks included: only what would not read back is dropped.
    QString name = WithoutControls(typed);
    if (name.size() > kMaxPointNameChars) {
        int end = kMaxPointNameChars;
        if (name.at(end - 1).isHighSurrogate()) --end;
        name.truncate(end);
    }
    return name;
}

FocuserProfiles::FocuserProfiles(FocuserState& state, const DriverSettings& settings,
                                 FocuserInicio& inicio, OuterWorldControl& owc,
                                 MessageBoxService& boxes, const MlStringModule& texts)
    : state_(state),
      settings_(settings),
      inicio_(inicio),
      owc_(owc),
      boxes_(boxes),
      texts_(texts) {}

void FocuserProfiles::Message(int id, const QString& english, int titleId,
                              const QString& titleEnglish) {
    MessageRequest request;
    // An id of 0 shows the English text untranslated.
    request.text = id ? texts_.GetText(id, english) : english;
    request.title = titleId ? texts_.GetText(titleId, titleEnglish) : titleEnglish;
    request.buttons = MsgButtons::OK;
    boxes_.Show(request);
}

void FocuserProfiles::Changed() {
    if (changed_) changed_();
}

void FocuserProfiles::SaveSelected() {
    settings_.Save({}, QStringLiteral("TCPSelected"), QString::number(selected_));
}

void FocuserProfiles::Load() {
    suppressReload_ = false;
    selected_ = -1;
    names_.clear();
    entries_.clear();
    const int32_t n = StrToLong(settings_.Read({}, QStringLiteral("TempCompProfiles")), 0);
    // Capped at INT16_MAX because the selection is kept as a 16-bit index.
    for (int32_t i = 1; i <= n && i <= INT16_MAX; ++i) {
        // Names stored by another hand go through the same rule as typed ones.
        names_ << ProfileName(settings_.Read({}, QStringLiteral("TCP") + QString::number(i)));
    }
    const int16_t s = StrToShort(settings_.Read({}, QStringLiteral("TCPSelected")), -1);
    // A missing stored selection (read as -1) or an index past the list falls back to the default
    // subkey and its settings.
    if (s < 0 || s >= names_.size()) {
        state_.currentProfileKey = QString::fromLatin1(kDefaultProfileKey);
        inicio_.LoadSettings();
        Changed();
        return;
    }
    // Nothing was loaded yet: the count in memory is not the position of the settings in use,
    // and storing it would overwrite theirs.
    SelectRow(s, false);
}

void FocuserProfiles::Select(int index) { SelectRow(index, true); }

void FocuserProfiles::SelectRow(int index, bool storeLeftPosition) {
    // Out-of-range indexes are ignored, with no message and no hook call.
    if (index < 0 || index >= names_.size()) return;
    // Saved before currentProfileKey changes, so the count goes into the profile being left.
    if (storeLeftPosition) inicio_.SavePosition();
    entries_.clear();
    selected_ = static_cast<int16_t>(index);
    state_.currentProfileKey = kProfilePrefix + names_.at(index);
    // AddProfile sets suppressReload_ so the settings already in memory are kept, becoming the new
    // profile's, instead of being replaced by a read of its subkey.
    if (!suppressReload_) {
        inicio_.LoadSettings();
        try {
            owc_.SetFocuserPosition(state_.position);
        } catch (const KorvexError&) {
            // A profile stored with limits below 0: the counter is left as it is.
        }
    }
    SaveSelected();
    const int16_t n =
        StrToShort(settings_.Read(state_.currentProfileKey, QStringLiteral("TCPCount")), 0);
    // Reading stops at TCPCount and at kMaxPoints; stored points beyond either are never listed.
    for (int i = 1; i <= n && i <= kMaxPoints; ++i)
        entries_ << settings_.Read(state_.currentProfileKey,
                                   QStringLiteral("Point:") + QString::number(i));
    Changed();
}

void FocuserProfiles::AddProfile(const QString& typed) {
    const QString name = ProfileName(typed);
    if (name.isEmpty()) {
        Message(0, QStringLiteral("Please write a name for the profile"), 0,
                QStringLiteral("Attention"));
    } else if (kProfilePrefix + name == QString::fromLatin1(kDefaultProfileKey)) {
        Message(txt::ReservedName,
                QStringLiteral("Default is the name of the settings used without a profile"),
                txt::Attention, QStringLiteral("Attention"));
    } else {
        // The profile in use is stored in full before the new one is appended.
        SaveProfilePoints();
        inicio_.SaveSettings();
        names_ << name;
        suppressReload_ = true;
        Select(static_cast<int>(names_.size()) - 1);
        suppressReload_ = false;
    }
    // Also runs after a refusal, rewriting the unchanged selection.
    SaveSelected();
    Changed();
}

void FocuserProfiles::DeleteProfile() {
    if (selected_ < 0) {
        Message(txt::SelectProfileToRemove, QStringLiteral("To remove a profile first select one"),
                txt::Note, QStringLiteral("Note"));
        return;
    }
    // Only the in-memory list shrinks here; the stored list is rewritten by Close.
    names_.removeAt(selected_);
    entries_.clear();
    selected_ = -1;
    if (!names_.isEmpty()) {
        // The last remaining profile becomes selected.
        Select(static_cast<int>(names_.size()) - 1);
        return;
    }
    state_.currentProfileKey = QString::fromLatin1(kDefaultProfileKey);
    SaveSelected();
    inicio_.LoadSettings();
    Changed();
}

void FocuserProfiles::AddEntry(const QString& text) {
    // Points past kMaxPoints could not be read back, because SelectRow and FitSelected stop there.
    if (entries_.size() >= kMaxPoints) {
        Message(txt::MaxPoints,
                QStringLiteral("You've reached the maximum number of definible points"),
                txt::PleaseNote, QStringLiteral("Please note"));
        return;
    }
    // Kept in memory only until SaveProfilePoints stores it.
    entries_ << text;
    Changed();
}

void FocuserProfiles::AddCurrentPoint() {
    if (!CanAddNamedPoint()) return;
    AddEntry(TemperaturePointText(state_.currentTemp, state_.position));
}

bool FocuserProfiles::CanAddNamedPoint() {
    if (selected_ >= 0) return true;
    Message(txt::SelectProfileFirst,
            QStringLiteral("You have to select / create a profile in the upper list"),
            txt::Attention, QStringLiteral("Attention"));
    return false;
}

void FocuserProfiles::AddNamedPoint(const QString& typed) {
    // CanAddNamedPoint gives the message before the prompt; here a missing selection simply
    // returns.
    if (selected_ < 0) return;
    AddEntry(NamedPointText(PointName(typed), state_.position));
}

void FocuserProfiles::RemovePoint(int index) {
    if (index < 0 || index >= entries_.size()) {
        Message(txt::SelectPointToRemove, QStringLiteral("You have to select a point to remove"),
                txt::Note, QStringLiteral("Note"));
        return;
    }
    entries_.removeAt(index);
    // Stored at once: removing one of 3 points writes TCPCount 2 and rewrites Point:1 and Point:2;
    // the old Point:3 stays in the store but is never read past the count.
    SaveProfilePoints();
    Changed();
}

void FocuserProfiles::GotoPoint(int index) {
    if (index < 0 || index >= entries_.size()) {
        Message(txt::SelectPointToGo, QStringLiteral("You have to select a point to Go to!"),
                txt::Note, QStringLiteral("Note"));
        return;
    }
    const std::optional<int32_t> p = PointFocus(entries_.at(index));
    // A point text that does not parse, or one outside minStep..maxStep, gets the out-of-bounds
    // message instead of a move.
    if (p && state_.minStep <= *p && *p <= state_.maxStep) {
        owc_.FocuserGoto(*p);
        return;
    }
    Message(0, QStringLiteral("Position out of bounds, please check!"), 0, QString());
}

void FocuserProfiles::SaveProfilePoints() {
    if (selected_ < 0) return;
    // The position goes into the same subkey as the points.
    inicio_.SavePosition();
    const QString& key = state_.currentProfileKey;
    settings_.Save(key, QStringLiteral("TCPCount"), QString::number(entries_.size()));
    for (int i = 0; i < entries_.size(); ++i)
        settings_.Save(key, QStringLiteral("Point:") + QString::number(i + 1), entries_.at(i));
}

void FocuserProfiles::Close() {
    // Points and settings go into the selected profile's subkey before the list of names, which is
    // numbered from TCP1.
    SaveProfilePoints();
    inicio_.SaveSettings();
    settings_.Save({}, QStringLiteral("TempCompProfiles"), QString::number(names_.size()));
    for (int i = 0; i < names_.size(); ++i)
        settings_.Save({}, QStringLiteral("TCP") + QString::number(i + 1), names_.at(i));
}

std::optional<CompensationLine> FocuserProfiles::FitSelected() const {
    if (selected_ < 0) return std::nullopt;
    const QString& key = state_.currentProfileKey;
    // Reads the stored points, not entries_, so points added since the last save are not part of
    // the fit.
    const int16_t n = StrToShort(settings_.Read(key, QStringLiteral("TCPCount")), 0);
    // A line needs at least two points; 0 or 1 yields nothing.
    if (n < 2) return std::nullopt;
    QStringList points;
    for (int i = 1; i <= n && i <= kMaxPoints; ++i)
        points << settings_.Read(key, QStringLiteral("Point:") + QString::number(i));
    return FitLine(points);
}

bool FocuserProfiles::AjusteCuadradosForTCPSelected() {
    const std::optional<CompensationLine> line = FitSelected();
    if (!line) return false;
    // The fitted slope and offset replace the compensation line in the shared state.
    state_.tcPendiente = line->slope;
    state_.tcOffset = line->offset;
    return true;
}

}  // namespace korvex::focuser
