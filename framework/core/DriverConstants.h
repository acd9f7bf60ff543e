// The constants a driver declares about itself, which start-up, registration and the main loop
// depend on. Each driver keeps its own records beside its code.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "framework/core/Errores.h"
#include "framework/core/PollCycle.h"
#include "framework/core/StartupTextIds.h"

namespace korvex {

// Port index and device kind handed to the link library.
namespace port {
inline constexpr int32_t Main = 0;
inline constexpr int32_t Exp = 1;
inline constexpr int32_t Third = 2;
}  // namespace port
namespace kind {
inline constexpr int32_t Focuser = 1;
inline constexpr int32_t FilterWheel = 2;
inline constexpr int32_t Rotator = 3;
inline constexpr int32_t RelayBox = 6;
inline constexpr int32_t PinByPin = 7;
}  // namespace kind

// First state of the hand box.
enum class FirstWindowRule {
    A,       // started by the user: as asked (StartedMinimized); started by the bus: minimized
    B,       // always as asked
    Normal,  // always normal
};

// One ASCOM Profile registration: device type and ProgID. Start-up sets the type and registers
// the ProgID for each entry in order, all with the record's description.
struct AscomRegistration {
    QString deviceType;
    QString progId;
};

struct DriverConstants {
    int32_t port;
    int32_t kind;
    QStringList progIds;  // every class the program serves on the bus, main class first
    QString settingsKey;  // key under "Software\Vantaro\Korvex"
    QList<AscomRegistration> registrations;  // empty: no Profile steps, no failures A and B
    QString registrationDescription;
    QString refusalTrace;  // traced when the port slot is refused
    // Main loop interval in ms (a driver may take a stored one instead, DriverHooks).
    int timerIntervalMs;
    FirstWindowRule firstWindow;
    QString ascomMissingText;  // English of text 124
    bool readsAlwaysOnTop;
    int32_t initialLanguage;  // CurrentLanguage before the first language event: 0 or 9
    ReportErrorStyle reportError;
    // Where a tick follows the hub's language: before the device poll or after it.
    LanguageFollow languageFollow = LanguageFollow::BeforePoll;
    // Where the string table keeps the start-up and close-confirmation texts.
    StartupTextIds textIds = {};

    bool RegistersWithAscom() const { return !registrations.isEmpty(); }
};

// The relay box timer: the stored period when it is 10 to 60000 ms, else 50 ms.
int RefreshPeriodInterval(int storedMs);

// What is wrong when the classes a program serves (`served`, in order) are not the ProgIDs it
// declares; empty when they match.
QString ServedProgIdProblem(const DriverConstants& constants, const QStringList& served);

// True when the hand box is first shown minimized.
bool FirstWindowMinimized(FirstWindowRule rule, bool startedByUser, bool startedMinimized);

}  // namespace korvex
