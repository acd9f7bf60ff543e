/*
 * Finds named shell scripts in an ordered list of folders and starts them only after checking the
 * file and its chain of folders for owner and write permissions. Find picks the first folder that
 * holds NAME.sh. Run passes that path through ScriptFileProblem and, when no problem sentence
 * comes back, hands it to RunScript with the launcher. Refusals go to the optional trace callback
 * and to qWarning, while a missing script returns 0 without any message.
 */
#include "relaybox/core/ScriptRunner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "framework/core/VantaroUtils.h"

namespace korvex::relaybox {
namespace {

// The effective uid is compared, so files owned by the id the process currently runs as pass, as
// do root's.
bool TrustedOwner(uid_t uid) { return uid == geteuid() || uid == 0; }

// Why the folder `dir` and every folder above it could be changed by another user.
QString FolderChainProblem(const QString& dir) {
    QString current = QDir::cleanPath(QDir(dir).absolutePath());
    while (true) {
        struct stat st {};
        const QByteArray native = QFile::encodeName(current);
        if (::stat(native.constData(), &st) != 0) {
            return QStringLiteral("the folder %1 cannot be examined").arg(current);
        }
        if (!TrustedOwner(st.st_uid)) {
            return QStringLiteral("the folder %1 belongs to another user").arg(current);
        }
        const bool sticky = (st.st_mode & S_ISVTX) != 0;
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !sticky) {
            return QStringLiteral("the folder %1 is writable by other users").arg(current);
        }
        // The root is checked like any other folder before the walk stops; cleanPath on the start
        // path keeps the comparison with "/" exact.
        if (current == QStringLiteral("/")) return {};
        current = QFileInfo(current).path();
    }
}

}  // namespace

// stat follows symbolic links, so the regular-file, owner and mode checks apply to the file the
// name finally resolves to.
QString ScriptFileProblem(const QString& path) {
    const QFileInfo info(path);
    struct stat st {};
    const QByteArray native = QFile::encodeName(info.absoluteFilePath());
    if (::stat(native.constData(), &st) != 0)
        return QStringLiteral("%1 cannot be examined").arg(path);
    if (!S_ISREG(st.st_mode)) return QStringLiteral("%1 is not a regular file").arg(path);
    if (!TrustedOwner(st.st_uid)) return QStringLiteral("%1 belongs to another user").arg(path);
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return QStringLiteral("%1 is writable by other users").arg(path);
    }
    // The folders of the name as given and, for a symbolic link, of the file it names.
    if (QString p = FolderChainProblem(info.absolutePath()); !p.isEmpty()) return p;
    // canonicalFilePath resolves links and is empty when the file cannot be resolved. The second
    // folder walk runs only when the resolved path differs from the given one.
    const QString target = info.canonicalFilePath();
    if (!target.isEmpty() && target != info.absoluteFilePath()) {
        if (QString p = FolderChainProblem(QFileInfo(target).path()); !p.isEmpty()) return p;
    }
    return {};
}

// KORVEX_HOME takes precedence over XDG_CONFIG_HOME, and an empty variable counts as unset.
QString UserScriptFolder() {
    const QByteArray home = qgetenv("KORVEX_HOME");
    if (!home.isEmpty()) return QFile::decodeName(home) + QStringLiteral("/qscripts");
    QString config = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/vantaro/qscripts");
}

ScriptRunner::ScriptRunner(ProcessLauncher& launcher, QStringList folders,
                           std::function<void(const QString&)> trace)
    : launcher_(launcher), folders_(std::move(folders)), trace_(std::move(trace)) {}

QStringList ScriptRunner::DefaultFolders() {
    return {UserScriptFolder(), QStringLiteral("qscripts")};
}

// Only existence as a file is tested here and the permission checks happen in Run, so Find can
// return a path that Run then refuses.
QString ScriptRunner::Find(const QString& name) const {
    for (const QString& folder : folders_) {
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".sh");
        if (QFileInfo(path).isFile()) return path;
    }
    return {};
}

// Missing and refused scripts both return 0, so callers cannot tell them apart by the return value
// alone.
int32_t ScriptRunner::Run(const QString& name) {
    const QString path = Find(name);
    if (path.isEmpty()) return 0;
    if (const QString problem = ScriptFileProblem(path); !problem.isEmpty()) {
        const QString line = QStringLiteral("Script not run: ") + problem;
        if (trace_) trace_(line);
        qWarning("%s", qPrintable(line));
        return 0;
    }
    return RunScript(path, launcher_);
}

}  // namespace korvex::relaybox
