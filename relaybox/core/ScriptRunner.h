// Starts the user's scripts: NAME.sh, looked for in the script folders in order, run as
// "/bin/sh <path>" detached (no shell parsing of the path, the program folder first on PATH).
//
// Folders: the user's own ($KORVEX_HOME/qscripts, or qscripts beside the settings store,
// $XDG_CONFIG_HOME/vantaro/qscripts), then "qscripts" in the program folder (the current
// directory, so its scripts are handed over as "qscripts/NAME.sh"). A copy installed where its
// user may not write therefore still takes scripts from the user's folder, and a copy in a
// folder of the user's own works from its program folder as well.
//
// A script file is run only when no other user can change it: the file must be a regular file
// owned by this user or root and not writable by group or others, and so must every folder
// above it (a world-writable folder with the sticky bit, like /tmp, counts as safe). A refused
// file is not run and the refusal is traced with its reason; a missing file is skipped silently.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace korvex {
class ProcessLauncher;
}

namespace korvex::relaybox {

// Why `path` could be changed by another user (a sentence), empty when it cannot.
QString ScriptFileProblem(const QString& path);

// The user's script folder, beside the settings store: $KORVEX_HOME/qscripts when KORVEX_HOME
// is set, otherwise $XDG_CONFIG_HOME/vantaro/qscripts (~/.config/vantaro/qscripts).
QString UserScriptFolder();

class ScriptRunner {
  public:
    // `folders` are searched in order; relative ones are taken from the current directory.
    // `trace` receives the refusals. `launcher` must outlive this object.
    ScriptRunner(ProcessLauncher& launcher, QStringList folders,
                 std::function<void(const QString&)> trace = {});

    // The program's folders: UserScriptFolder(), then "qscripts".
    static QStringList DefaultFolders();

    // Starts NAME.sh from the first folder that has it. Returns the pid, or 0 when no folder
    // has the file, the file was refused or nothing started.
    int32_t Run(const QString& name);

    // The file Run would start for `name`, empty when none exists.
    QString Find(const QString& name) const;

    const QStringList& Folders() const { return folders_; }

  private:
    ProcessLauncher& launcher_;
    QStringList folders_;
    std::function<void(const QString&)> trace_;
};

}  // namespace korvex::relaybox
