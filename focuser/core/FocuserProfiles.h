// Temperature-compensation profiles: the list kept in the base key ("TempCompProfiles", "TCP" + i,
// "TCPSelected"), the points of the selected profile ("TCPCount", "Point:" + i in its subkey
// "TCP:" + name) and every action of the profile editor, without widgets. The editor window shows
// Names() and Entries() and forwards its buttons here.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "focuser/core/FocuserInicio.h"
#include "focuser/core/FocuserState.h"
#include "focuser/core/OuterWorldControl.h"
#include "focuser/core/TempCompensation.h"
#include "framework/core/DriverSettings.h"
#include "framework/core/MessageBoxService.h"
#include "framework/core/MlStringModule.h"

namespace korvex::focuser {

// Longest profile name, in characters: "TCP" + i holds it and reads of stored values stop at 80.
inline constexpr int kMaxProfileNameChars = 64;
// Longest point name: the whole point text must stay within the 80 characters a read returns.
inline constexpr int kMaxPointNameChars = 48;

// A typed profile name as it may become part of a settings key: control characters dropped, a
// backslash (the key separator) turned into "/", blanks trimmed, at most 64 characters. Empty
// when nothing is left.
QString ProfileName(const QString& typed);
// A typed point name as typed, blanks included: control characters dropped, at most 48
// characters.
QString PointName(const QString& typed);

class FocuserProfiles {
  public:
    // Every reference must outlive this object.
    FocuserProfiles(FocuserState& state, const DriverSettings& settings, FocuserInicio& inicio,
                    OuterWorldControl& owc, MessageBoxService& boxes, const MlStringModule& texts);

    // After the lists or the selection changed.
    void SetOnChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    const QStringList& Names() const { return names_; }
    const QStringList& Entries() const { return entries_; }
    int16_t Selected() const { return selected_; }

    // The stored list, then the stored selection (or "TCP:Default" and its settings). A stored
    // selection that is not an index of the list selects nothing. The position in memory is not
    // stored into the settings being left: none were loaded yet.
    void Load();
    // Leaves the profile in use (its position stored) for profile `index`: its settings loaded
    // and its count written into the controller, the selection stored, its points listed.
    void Select(int index);
    // Adds the profile named by `typed` (see ProfileName) with the current settings and selects
    // it. An empty or reserved name is refused with a message.
    void AddProfile(const QString& typed);
    void DeleteProfile();
    void AddCurrentPoint();
    // False, with the message, while no profile is selected: the prompt is not shown.
    bool CanAddNamedPoint();
    void AddNamedPoint(const QString& typed);
    void RemovePoint(int index);
    void GotoPoint(int index);
    // With a profile selected: its position, "TCPCount" and every "Point:" + i.
    void SaveProfilePoints();
    // The window's close: points, settings, then the profile list.
    void Close();

    // The least-squares line of the selected profile's stored points, into TCPendiente and
    // TCOffset; false (nothing changed) without a profile or a line.
    bool AjusteCuadradosForTCPSelected();
    // The same line without touching the state.
    std::optional<CompensationLine> FitSelected() const;

  private:
    void SelectRow(int index, bool storeLeftPosition);
    void Message(int id, const QString& english, int titleId, const QString& titleEnglish);
    void AddEntry(const QString& text);
    void SaveSelected();
    void Changed();

    FocuserState& state_;
    const DriverSettings& settings_;
    FocuserInicio& inicio_;
    OuterWorldControl& owc_;
    MessageBoxService& boxes_;
    const MlStringModule& texts_;
    std::function<void()> changed_;
    QStringList names_;
    QStringList entries_;
    int16_t selected_ = -1;
    bool suppressReload_ = false;
};

}  // namespace korvex::focuser
