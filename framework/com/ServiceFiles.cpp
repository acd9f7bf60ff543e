/*
 * Builds the bus activation files for served ProgIDs, writes them under the user's services
 * folder, and asks the session bus through QtDBus to reread them. WriteServiceFile combines
 * ServicesDir and ServiceFileText, and rewrites a file only when its contents differ.
 */
#include "framework/com/ServiceFiles.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>

namespace korvex::com {
namespace {

// These characters need no quoting in Exec; any other, a space included, sends the whole path
// through quoting.
bool PlainForExec(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || QStringView(u"_./+-").contains(c);
}

QString QuoteForExec(const QString& path) {
    // A plain character test: a regular expression here would load and compile the regex
    // engine in every driver at start-up for this one check.
    if (!path.isEmpty() && std::all_of(path.begin(), path.end(), PlainForExec)) return path;
    // Inside single quotes only the quote character needs care: each ' becomes '\'' (close,
    // escaped quote, reopen). For example, /opt/it's becomes '/opt/it'\''s', and an empty path
    // becomes ''.
    QString quoted = path;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

}  // namespace

QString ServicesDir() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is disregarded, and the folder falls back to ~/.local/share under
    // the home directory.
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return base + QStringLiteral("/dbus-1/services");
}

QString ServiceFileText(const QString& progId, const QString& programPath) {
    return QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2 -Embedding\n")
        .arg(progId, QuoteForExec(programPath));
}

bool WriteServiceFile(const QString& progId, const QString& programPath, QString* error) {
    const QString dir = ServicesDir();
    if (!QDir().mkpath(dir)) {
        if (error) *error = QStringLiteral("Cannot create %1").arg(dir);
        return false;
    }
    const QString fileName = dir + QLatin1Char('/') + progId + QStringLiteral(".service");
    const QByteArray text = ServiceFileText(progId, programPath).toUtf8();
    QFile existing(fileName);
    // An unchanged file is not rewritten, so registering at every start costs one read.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == text) return true;
    existing.close();

    // QSaveFile writes to a temporary file and renames it on commit, so the bus never reads a
    // half-written file and a failed write leaves the old file in place.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (error) *error = QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

void AskBusToReload(bool wait) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusMessage reload = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReloadConfig"));
    if (wait) {
        // Blocks for up to 5000 ms; the answer is not examined, so a timeout or an error simply
        // returns.
        bus.call(reload, QDBus::Block, 5000);
    } else {
        // Nothing handles the reply.
        bus.asyncCall(reload);
    }
}

}  // namespace korvex::com
