/*
 * Starts one program with the bus's environment, with stdout discarded and stderr passed through
 * to the test.
 */
#include "korvex/testing/UserProgram.h"

#include "korvex/testing/PrivateBus.h"
#include "korvex/testing/Processes.h"

namespace korvex::testing {

UserProgram::UserProgram(const PrivateBus& bus, const QString& program) {
    process_.setProcessEnvironment(bus.Environment());
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(
        program.startsWith(QLatin1Char('/')) ? program : BinDir() + QLatin1Char('/') + program, {});
    // pid_ stays 0 when the program does not start within 10 s.
    if (process_.waitForStarted(10000)) pid_ = process_.processId();
}

UserProgram::~UserProgram() { EndChild(process_); }

bool UserProgram::Terminate(int timeoutMs) {
    process_.terminate();
    if (!process_.waitForFinished(timeoutMs)) return false;
    // False on timeout, crash or non-zero exit. A program still running after a timeout is ended
    // by the destructor.
    return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

}  // namespace korvex::testing
