// The program folder and ending processes a test started, or that were started for it.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace korvex::testing {

// The program folder: build/bin, or KORVEX_BIN_DIR from the environment when set.
QString BinDir();

// The arguments process `pid` was started with (the program first); empty once it has ended.
QStringList CommandLine(qint64 pid);

// True when process `pid` has ended (gone, or a zombie not reaped yet).
bool ProcessEnded(qint64 pid);

// Ends process `pid`: SIGTERM, then SIGKILL when it has not ended within `graceMs`.
void EndProcess(qint64 pid, int graceMs = 5000);

// Ends a child process the same way and reaps it; nothing when it is not running.
void EndChild(QProcess& process, int graceMs = 5000);

// Ends every process of this user whose environment has `name`=`value` (other than this
// process): what a test's programs started on their own, such as a hub a late driver started.
// Looks again while it finds some (one being ended may start another); how many it ended.
int EndProcessesWithEnvironment(const QString& name, const QString& value, int graceMs = 5000);

}  // namespace korvex::testing
