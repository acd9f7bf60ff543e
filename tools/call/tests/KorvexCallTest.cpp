// korvex-call against the minimal driver program on the private bus.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>

#include "framework/com/tests/MinimalDriver.h"
#include "framework/com/tests/ProcessFixture.h"

namespace korvex::call {
namespace {

using com::testing::kDeviceProgId;
using com::testing::ProcessFixture;

// The outcome of one korvex-call run; exitCode stays -1 when the process did not exit normally.
struct CallRun {
    int exitCode = -1;
    QString out;
    QString err;
};

class KorvexCallTest : public ProcessFixture {
  protected:
    // Runs korvex-call with the bus environment and feeds it input. Standard input is always
    // closed so that standard-input mode reaches end of file and releases its object; otherwise
    // the run would sit until the 30 s timeout. EXPECT is used because gtest's ASSERT cannot
    // appear in a function that returns a value.
    CallRun Call(const QStringList& args, const QByteArray& input = {}) {
        QProcess call;
        call.setProcessEnvironment(bus->Environment());
        call.start(QStringLiteral(KORVEX_BIN_DIR "/korvex-call"), args);
        EXPECT_TRUE(call.waitForStarted(10000));
        if (!input.isEmpty()) call.write(input);
        call.closeWriteChannel();
        EXPECT_TRUE(call.waitForFinished(30000));
        return {call.exitStatus() == QProcess::NormalExit ? call.exitCode() : -1,
                QString::fromUtf8(call.readAllStandardOutput()),
                QString::fromUtf8(call.readAllStandardError())};
    }
    // Shorthand for one operation on kDeviceProgId.
    CallRun Device(const QStringList& op) {
        return Call(QStringList{QString::fromLatin1(kDeviceProgId)} + op);
    }
};

// Each case runs in its own process, which creates and releases its own object, yet values set by
// one run are read by the next, so the order of cases matters. Position reads 90 after
// MoveAbsolute 90 and 89.75 after Move -0.25. The lower-case "position" is expected to reach the
// same property.
TEST_F(KorvexCallTest, OneShotPrintsValuesAsPlainText) {
    ASSERT_TRUE(StartServer({}));
    struct Case {
        QStringList op;
        const char* out;
    };
    const Case cases[] = {
        {{"get", "Description"}, "Korvex minimal test device\n"},
        {{"call", "MoveAbsolute", "90"}, ""},
        {{"get", "Position"}, "90\n"},
        {{"call", "Move", "-0.25"}, ""},
        {{"get", "position"}, "89.75\n"},
        {{"let", "Reverse", "True"}, ""},
        {{"get", "Reverse"}, "True\n"},
        {{"let", "Reverse", "false"}, ""},
        {{"get", "Reverse"}, "False\n"},
        {{"let", "timer", "2", "1500"}, ""},
        {{"get", "timer", "2"}, "1500\n"},
        {{"get", "Names"}, "Red\nGreen\nBlue\n"},
        {{"get", "FocusOffsets"}, "0\n10\n-5\n"},
        {{"call", "Echo", "two words"}, "two words\n"},
        {{"call", "Echo", "42"}, "42\n"},  // sent as a number, converted by the server
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op.join(' ').toStdString());
        const CallRun r = Device(c.op);
        // Every case must exit 0 and leave standard error empty.
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QString::fromLatin1(c.out));
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
}

// Server errors exit 1, while usage errors, an unknown ProgID and bus failures exit 2; standard
// output stays empty in all of them. Only the start of standard error is compared, so entries give
// just a prefix where the server's wording goes on.
TEST_F(KorvexCallTest, OneShotErrorsGoToStandardErrorWithTheirExitStatus) {
    ASSERT_TRUE(StartServer({}));
    struct Case {
        QStringList args;
        int exitCode;
        const char* err;  // start of standard error
    };
    const Case cases[] = {
        {{"KorvexTest.Device", "call", "Fail"},
         1,
         "0x80040402 Korvex Test Control: The test device is not connected\n"},
        {{"KorvexTest.Device", "get", "timer", "9"},
         1,
         "0x80040404 Korvex Test Control: The value is out of range\n"},
        {{"KorvexTest.Device", "get", "Nope"},
         1,
         "0x80020003 KorvexTest.Device: Nope is not a member"},
        {{"KorvexTest.Device", "call", "MoveAbsolute", "abc"}, 1, "0x80020005 KorvexTest.Device: "},
        {{"KorvexTest.Device", "let", "timer", "40000", "1"}, 1, "0x8002000A KorvexTest.Device: "},
        // NaN and the infinities are sent as numbers and refused by the server for a double.
        {{"KorvexTest.Device", "call", "Move", "nan"},
         1,
         "0x80020005 KorvexTest.Device: Argument 1 of Move: nan (not a finite number) cannot be "
         "converted to double\n"},
        {{"KorvexTest.Device", "call", "MoveAbsolute", "inf"},
         1,
         "0x80020005 KorvexTest.Device: Argument 1 of MoveAbsolute: inf (not a finite number)"},
        {{"KorvexTest.Device", "call", "MoveAbsolute", "-inf"}, 1, "0x80020005 "},
        {{"No.Such.ProgId", "get", "Position"}, 2, "korvex-call: no program serves No.Such.ProgId"},
        {{"KorvexTest.Device", "frob", "Position"}, 2, "usage: korvex-call"},
        {{"KorvexTest.Device", "get"}, 2, "usage: korvex-call"},
        {{}, 2, "usage: korvex-call"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CallRun r = Call(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.err.startsWith(QString::fromLatin1(c.err))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    // No bus at all.
    QProcess noBus;
    // Pointing DBUS_SESSION_BUS_ADDRESS at a path that does not exist makes the connection itself
    // fail. That must give exit 2 and the bus message, not a server error.
    QProcessEnvironment env = bus->Environment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=/nonexistent/bus"));
    noBus.setProcessEnvironment(env);
    noBus.start(
        QStringLiteral(KORVEX_BIN_DIR "/korvex-call"),
        {QStringLiteral("KorvexTest.Device"), QStringLiteral("get"), QStringLiteral("Position")});
    ASSERT_TRUE(noBus.waitForFinished(30000));
    EXPECT_EQ(noBus.exitCode(), 2);
    EXPECT_TRUE(
        noBus.readAllStandardError().startsWith("korvex-call: cannot reach the session bus"));

    // Every one-shot call released its object.
    EXPECT_EQ(Device({"get", "ClientCount"}).out, QStringLiteral("1\n"));
    // No refused call reached the device.
    EXPECT_EQ(Device({"get", "Position"}).out, QStringLiteral("0\n"));
}

// Array arguments, one shot and on standard input: elements typed by their text and converted
// by the server; a bad element is the server's type error.
TEST_F(KorvexCallTest, ArrayArgumentsReachTheServerAsArrays) {
    // Arrays must reach Sum and Flags as arrays. An element typed as text, such as abc, or a
    // scalar where an array is expected, such as 7, is refused by the server with 0x80020005 and
    // exit 1, and nothing reaches standard output.
    ASSERT_TRUE(StartServer({}));
    struct Case {
        QStringList op;
        int exitCode;
        const char* out;
    };
    const Case cases[] = {
        {{"call", "Sum", "[1.5,2,-0.5]"}, 0, "3\n"},
        {{"call", "Sum", "[ 4 ]"}, 0, "4\n"},
        {{"call", "Sum", "[]"}, 0, "0\n"},
        {{"call", "Flags", "[True,false,1,TRUE]"}, 0, "3\n"},
        {{"call", "Sum", "[1,abc]"}, 1, ""},
        {{"call", "Sum", "7"}, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op.join(' ').toStdString());
        const CallRun r = Device(c.op);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_EQ(r.out, QString::fromLatin1(c.out));
        if (c.exitCode == 1) {
            EXPECT_TRUE(r.err.startsWith(QStringLiteral("0x80020005 "))) << r.err.toStdString();
        }
    }
    // On standard input, a quoted element inside an array is text and gets refused. A quoted whole
    // token such as "[1, 2]" is one string, so Echo returns it unchanged.
    const CallRun r = Call({QStringLiteral("KorvexTest.Device")},
                           "call Sum [1, 2.5 , \"x\"]\n"
                           "call Sum [1, 2.5]\n"
                           "call Echo \"[1, 2]\"\n"
                           "call Flags [true, \"0\"]\n");
    const QStringList lines = r.out.split('\n');
    // Four answers plus the empty piece after the last line feed.
    ASSERT_EQ(lines.size(), 5) << r.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("error 0x80020005 "))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("ok 3.5"));
    EXPECT_EQ(lines[2], QStringLiteral("ok \"[1, 2]\""));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("error 0x80020005 "))) << lines[3].toStdString();
}

// The --register-only run finishes first, and Registered must report false before the call, so the
// one-shot call itself has to bring the program up. StartedByUser is expected to read False for a
// program started this way.
TEST_F(KorvexCallTest, OneShotStartsARegisteredProgramThatIsNotRunning) {
    QProcess reg;
    reg.setProcessEnvironment(bus->Environment());
    reg.start(QStringLiteral(KORVEX_COM_TESTSERVER), {QStringLiteral("--register-only")});
    ASSERT_TRUE(reg.waitForFinished(20000));
    ASSERT_FALSE(Registered(QStringLiteral("KorvexTest.Device")));
    const CallRun r = Device({"get", "StartedByUser"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("False\n"));
}

// One process answers every line on a single object. Blank lines and lines starting with # get no
// answer, errors do not end the session, ObjectId reads 1 at both ends and ClientCount counts only
// this client. The exit status stays 0 and standard error stays empty even though several lines
// fail.
TEST_F(KorvexCallTest, StandardInputModeAnswersEveryLineOnOneObject) {
    ASSERT_TRUE(StartServer({}));
    const QByteArray input =
        "get ObjectId\n"
        "call MoveAbsolute 90\n"
        "get Position\n"
        "\n"
        "# a comment\n"
        "let Reverse True\n"
        "get Reverse\n"
        "get Names\n"
        "get FocusOffsets\n"
        "call Fail\n"
        "call Echo \"say \\\"hi\\\" twice\"\n"
        "call Echo \"True\"\n"
        "get Nope\n"
        "bogus\n"
        "call Echo \"open\n"
        "get ClientCount\n"
        "get ObjectId\n";
    const CallRun r = Call({QStringLiteral("KorvexTest.Device")}, input);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n');
    // There is one entry per answered line, plus a trailing empty entry from splitting after the
    // last line feed. "bogus" and the open quote are refused by korvex-call itself with 0x80070057
    // and never reach the server.
    const QStringList expected{
        "ok 1",
        "ok null",
        "ok 90",
        "ok null",
        "ok true",
        "ok [\"Red\",\"Green\",\"Blue\"]",
        "ok [0,10,-5]",
        "error 0x80040402 Korvex Test Control: The test device is not connected",
        "ok \"say \\\"hi\\\" twice\"",
        "ok \"True\"",  // quoted: text, not a boolean
        "error 0x80020003 KorvexTest.Device: Nope is not a member of KorvexTest.Device",
        "error 0x80070057 korvex-call: expected get|let|call MEMBER [ARG...], got: bogus",
        "error 0x80070057 korvex-call: unterminated quote",
        "ok 1",
        "ok 1",  // the same object as the first line
        "",
    };
    EXPECT_EQ(lines, expected) << r.out.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

// Each answer must be readable while standard input is still open. That holds only because every
// answer is flushed at once; output to a pipe would otherwise stay buffered until exit.
TEST_F(KorvexCallTest, StandardInputModeAnswersEachLineBeforeTheNextArrives) {
    ASSERT_TRUE(StartServer({}));
    QProcess call;
    call.setProcessEnvironment(bus->Environment());
    call.start(QStringLiteral(KORVEX_BIN_DIR "/korvex-call"),
               {QStringLiteral("KorvexTest.Device")});
    ASSERT_TRUE(call.waitForStarted(10000));
    // Writes one line, then polls in 200 ms steps for up to 20 s until a whole answer line can be
    // read.
    const auto ask = [&call](const QByteArray& line) {
        call.write(line);
        QDeadlineTimer deadline(20000);
        while (!call.canReadLine() && !deadline.hasExpired()) call.waitForReadyRead(200);
        return QString::fromUtf8(call.readLine());
    };
    EXPECT_EQ(ask("call MoveAbsolute 12.5\n"), QStringLiteral("ok null\n"));
    EXPECT_EQ(ask("get Position\n"), QStringLiteral("ok 12.5\n"));
    EXPECT_EQ(ask("get ClientCount\n"), QStringLiteral("ok 1\n"));
    // Closing standard input ends the read loop; the object is then released and the run must exit
    // 0.
    call.closeWriteChannel();
    ASSERT_TRUE(call.waitForFinished(20000));
    EXPECT_EQ(call.exitCode(), 0);
}

// Creating the object fails before any input is read, so standard output stays empty and the
// missing ProgID gives exit status 2.
TEST_F(KorvexCallTest, StandardInputModeWithoutTheProgramFailsAtOnce) {
    const CallRun r = Call({QStringLiteral("No.Such.ProgId")}, "get Position\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("korvex-call: no program serves No.Such.ProgId")))
        << r.err.toStdString();
}

}  // namespace
}  // namespace korvex::call
