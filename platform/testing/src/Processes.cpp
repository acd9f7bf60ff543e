/*
 * Finds and ends processes through /proc. EndProcess sends SIGTERM and then SIGKILL, polling
 * ProcessEnded through WaitFor between them. EndProcessesWithEnvironment scans every /proc entry
 * for a process whose environment contains an exact name=value entry. A zombie counts as ended,
 * because these functions never reap processes that are not children of the test.
 */
#include "korvex/testing/Processes.h"

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>

#include "korvex/testing/WaitFor.h"

namespace korvex::testing {

QString BinDir() {
    const QByteArray fromEnv = qgetenv("KORVEX_BIN_DIR");
    // KORVEX_BIN_DIR is a build-time macro. A non-empty environment variable of the same name
    // takes precedence.
    return fromEnv.isEmpty() ? QStringLiteral(KORVEX_BIN_DIR) : QString::fromLocal8Bit(fromEnv);
}

QStringList CommandLine(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList words;
    // Each argument ends with a NUL, so "a\0b\0" splits into "a", "b" and a final empty word.
    for (const QByteArray& w : file.readAll().split('\0')) words << QString::fromLocal8Bit(w);
    return words;
}

bool ProcessEnded(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray text = stat.readAll();
    // The state letter follows the command name, which is in parentheses.
    const qsizetype close = text.lastIndexOf(')');
    // For "42 (my prog) S 1 ...", the last ')' is followed by a space, then 'S'. Using the last
    // ')' handles names that themselves contain one.
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

void EndProcess(qint64 pid, int graceMs) {
    if (pid <= 0 || ProcessEnded(pid)) return;
    ::kill(pid_t(pid), SIGTERM);
    // The outcome of the second wait, after SIGKILL, is not reported.
    if (WaitFor([pid] { return ProcessEnded(pid); }, graceMs)) return;
    ::kill(pid_t(pid), SIGKILL);
    WaitFor([pid] { return ProcessEnded(pid); }, graceMs);
}

void EndChild(QProcess& process, int graceMs) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(graceMs)) {
        process.kill();
        process.waitForFinished(graceMs);
    }
}

int EndProcessesWithEnvironment(const QString& name, const QString& value, int graceMs) {
    // The match is exact: KORVEX_HOME=/tmp/a does not match an entry KORVEX_HOME=/tmp/ab.
    const QByteArray wanted = (name + QLatin1Char('=') + value).toLocal8Bit();
    int ended = 0;
    // At most five rounds, stopping at the first round that ends none.
    for (int round = 0; round < 5; ++round) {
        int found = 0;
        const QStringList entries =
            QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (!number || pid == ::getpid() || ProcessEnded(pid)) continue;
            QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
            if (!environ.open(QIODevice::ReadOnly)) continue;  // another user's, or gone
            if (!environ.readAll().split('\0').contains(wanted)) continue;
            EndProcess(pid, graceMs);
            ++found;
        }
        ended += found;
        if (found == 0) break;
    }
    return ended;
}

}  // namespace korvex::testing
