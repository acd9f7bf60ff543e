// The object server in this process, its clients on their own connections to the session bus.
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include "framework/com/ComError.h"
#include "framework/com/ObjectServer.h"
#include "framework/com/tests/BusClient.h"
#include "framework/com/tests/MinimalDriver.h"
#include "framework/core/KorvexError.h"

namespace korvex::com {
namespace {

using testing::BusClient;
using testing::CallResult;
using testing::MinimalState;
using testing::WaitFor;

// The progIds double as the bus names the server owns, as the calls and name checks below use
// them.
const QString kDevice = QString::fromLatin1(testing::kDeviceProgId);
const QString kHelper = QString::fromLatin1(testing::kHelperProgId);

// Each test gets a server serving the device and helper classes in this process, and two clients,
// each on its own connection.
class ServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Lets the helper's ClientCount member read the server's count through the shared state.
        state.clientCount = [this] { return int(server->ClientCount()); };
        QString error;
        ASSERT_TRUE(server->Serve(testing::MakeMinimalDevice(state), &error))
            << error.toStdString();
        ASSERT_TRUE(server->Serve(testing::MakeMinimalHelper(state), &error))
            << error.toStdString();
        ASSERT_TRUE(a.Connected());
    }

    // Returns the new object's path, or an empty string after recording the failure's message.
    QString Create(BusClient& client, const QString& progId = kDevice) {
        CallResult failure;
        const auto path = client.Create(progId, &failure);
        EXPECT_TRUE(path.has_value()) << failure.errorMessage.toStdString();
        return path.value_or(QString());
    }

    MinimalState state;
    // Held by pointer so a test can destroy the server part way through.
    std::unique_ptr<ObjectServer> server = std::make_unique<ObjectServer>();
    // Created with the server, so every emission during the test is counted.
    QSignalSpy zeroSpy{server.get(), &ObjectServer::ClientCountReachedZero};
    BusClient a{QStringLiteral("client-a")};
    BusClient b{QStringLiteral("client-b")};
};

TEST_F(ServerTest, ObjectsCountUpAndDownAcrossClassesAndZeroIsSignalledOnce) {
    const QString one = Create(a);
    const QString two = Create(b);
    const QString helper = Create(a, kHelper);
    EXPECT_NE(one, two);
    EXPECT_EQ(server->ClientCount(), 3);
    EXPECT_EQ(state.created, 3);
    // The helper reports the count across both classes (two devices, one helper) as an Int16.
    EXPECT_EQ(a.Invoke(kHelper, helper, "get", "ClientCount").value,
              QVariant::fromValue<int16_t>(3));

    EXPECT_TRUE(a.Release(kDevice, one).ok);
    EXPECT_TRUE(b.Release(kDevice, two).ok);
    EXPECT_EQ(server->ClientCount(), 1);
    // One object is still alive, so zero has not been reached.
    EXPECT_EQ(zeroSpy.count(), 0);
    EXPECT_TRUE(a.Release(kHelper, helper).ok);
    EXPECT_EQ(server->ClientCount(), 0);
    EXPECT_EQ(state.destroyed, 3);
    EXPECT_EQ(zeroSpy.count(), 1);
}

TEST_F(ServerTest, ReleasingTwiceOrAnotherClientsObjectIsAClearError) {
    const QString path = Create(a);
    // Client b does not own the object: AccessDenied, and the count stays at 1.
    const CallResult foreign = b.Release(kDevice, path);
    EXPECT_FALSE(foreign.ok);
    EXPECT_EQ(foreign.errorName, QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    EXPECT_EQ(server->ClientCount(), 1);

    EXPECT_TRUE(a.Release(kDevice, path).ok);
    // Once released, the path is unknown, so a second release fails.
    const CallResult again = a.Release(kDevice, path);
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.errorName, QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"));
    EXPECT_TRUE(again.errorMessage.contains(QStringLiteral("released or never created")));
    const CallResult invoke = a.Invoke(kDevice, QStringLiteral("/obj/999999"), "get", "Position");
    EXPECT_EQ(invoke.errorName, QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"));
    EXPECT_EQ(server->ClientCount(), 0);
    // The one release that succeeded brought the count to zero, which was signalled once.
    EXPECT_EQ(zeroSpy.count(), 1);
}

TEST_F(ServerTest, AClientLeavingTheBusReleasesAllItsObjects) {
    Create(a);
    Create(a);
    Create(a, kHelper);
    const QString kept = Create(b);
    EXPECT_EQ(server->ClientCount(), 4);
    // The server learns of the departure from the bus, so the release of a's three objects is
    // awaited instead of being checked at once.
    a.Disconnect();
    EXPECT_TRUE(WaitFor([&] { return server->ClientCount() == 1; }));
    EXPECT_EQ(state.destroyed, 3);
    EXPECT_EQ(zeroSpy.count(), 0);
    // The other client's object is untouched and still answers.
    EXPECT_TRUE(b.Invoke(kDevice, kept, "get", "Position").ok);
    b.Disconnect();
    EXPECT_TRUE(WaitFor([&] { return zeroSpy.count() == 1; }));
    EXPECT_EQ(server->ClientCount(), 0);
}

TEST_F(ServerTest, CreationPastTheSixteenBitLimitIsRefusedAndNotCounted) {
    // Starts the count just below the 32767 Int16 limit, so one creation reaches it.
    server->PreloadClientCountForTesting(32766);
    const QString last = Create(a);
    EXPECT_EQ(server->ClientCount(), 32767);
    CallResult failure;
    EXPECT_FALSE(a.Create(kDevice, &failure).has_value());
    ASSERT_TRUE(failure.error.has_value()) << failure.errorName.toStdString();
    EXPECT_EQ(failure.error->Number(), dispatch_err::Overflow);
    EXPECT_EQ(failure.error->Description(),
              QStringLiteral("Cannot create another object: ClientCount is at its limit of 32767"));
    EXPECT_EQ(server->ClientCount(), 32767);
    // The refused creation never ran the device's creation hook.
    EXPECT_EQ(state.created, 1);
    EXPECT_TRUE(a.Release(kDevice, last).ok);
    EXPECT_EQ(server->ClientCount(), 32766);
    // Releasing frees one slot, and creation works again.
    EXPECT_TRUE(a.Create(kDevice).has_value());
}

TEST_F(ServerTest, ValuesOfEveryTypeCrossTheBus) {
    const QString path = Create(a);
    EXPECT_EQ(a.Invoke(kDevice, path, "get", "Description").value,
              QStringLiteral("Korvex minimal test device"));
    const CallResult moved = a.Invoke(kDevice, path, "call", "MoveAbsolute", {90});
    EXPECT_TRUE(moved.ok);
    EXPECT_FALSE(moved.value.isValid());  // no value
    EXPECT_EQ(a.Invoke(kDevice, path, "get", "Position").value, 90.0);
    EXPECT_TRUE(a.Invoke(kDevice, path, "let", "reverse", {true}).ok);
    EXPECT_EQ(a.Invoke(kDevice, path, "get", "Reverse").value, true);
    // A uchar index is converted to the Int16 the member declares.
    EXPECT_TRUE(a.Invoke(kDevice, path, "let", "timer", {QVariant::fromValue<uchar>(2), -5}).ok);
    EXPECT_EQ(a.Invoke(kDevice, path, "get", "timer", {2}).value, -5);
    EXPECT_EQ(a.Invoke(kDevice, path, "get", "InterfaceVersion").value,
              QVariant::fromValue<int16_t>(1));
    EXPECT_EQ(
        a.Invoke(kDevice, path, "get", "Names").value,
        (QVariantList{QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")}));
    // A typed int array result arrives as a QVariantList of its elements.
    EXPECT_EQ(a.Invoke(kDevice, path, "get", "FocusOffsets").value, (QVariantList{0, 10, -5}));
    state.offsets.clear();  // an empty typed array is still a value, not "no value"
    const CallResult empty = a.Invoke(kDevice, path, "get", "FocusOffsets");
    EXPECT_TRUE(empty.value.isValid());
    EXPECT_TRUE(empty.value.toList().isEmpty());
    // Sum accepts a typed QList<double> as well as the QVariantList below.
    EXPECT_EQ(a.Invoke(kDevice, path, "call", "Sum",
                       {
                           QVariant::fromValue(QList<double>{1.5, 2}),
                       })
                  .value,
              3.5);
    const CallResult sum =
        a.Invoke(kDevice, path, "call", "Sum", {QVariant(QVariantList{1, 2.25})});
    EXPECT_EQ(sum.value, 3.25) << sum.errorMessage.toStdString();
    // Two true flags give 2, returned as an Int16.
    EXPECT_EQ(a.Invoke(kDevice, path, "call", "Flags",
                       {QVariant::fromValue(QList<bool>{true, false, true})})
                  .value,
              QVariant::fromValue<int16_t>(2));
    // The tab survives inside a string result, although tabs separate the fields of an
    // org.korvex.Error message.
    EXPECT_EQ(a.Invoke(kDevice, path, "call", "Echo", {QStringLiteral("tab\there")}).value,
              QStringLiteral("tab\there"));
}

TEST_F(ServerTest, MalformedInvokeGetsAClearErrorAndTheServerGoesOn) {
    const QString path = Create(a);
    struct Case {
        const char* kind;
        const char* member;
        QVariantList args;
        uint32_t number;
    };
    const Case cases[] = {
        {"get", "NoSuchMember", {}, dispatch_err::UnknownMember},
        {"let", "Description", {QStringLiteral("x")}, dispatch_err::UnknownMember},
        {"call", "MoveAbsolute", {}, dispatch_err::BadParamCount},
        {"call", "MoveAbsolute", {QStringLiteral("abc")}, dispatch_err::TypeMismatch},
        {"let", "timer", {40000, 1}, dispatch_err::Overflow},
        {"frob", "Position", {}, dispatch_err::InvalidArg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.member);
        const CallResult r = a.Invoke(kDevice, path, c.kind, c.member, c.args);
        EXPECT_FALSE(r.ok);
        ASSERT_TRUE(r.error.has_value()) << r.errorName.toStdString();
        EXPECT_EQ(r.error->Number(), c.number);
        // Errors from Invoke name the progId as their source.
        EXPECT_EQ(r.error->Source(), kDevice);
        EXPECT_FALSE(r.error->Description().isEmpty());
    }
    // A call that does not even have Invoke's signature.
    QDBusMessage bare =
        QDBusMessage::createMethodCall(kDevice, path, "org.korvex.Dispatch", "Invoke");
    // Only kind and member are sent, with no argument array: the bus-level InvalidArgs, not a
    // Korvex error.
    bare << QStringLiteral("get") << QStringLiteral("Position");
    const CallResult wrongSignature = a.Call(bare);
    EXPECT_EQ(wrongSignature.errorName, QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    const CallResult unknownMethod =
        a.Call(QDBusMessage::createMethodCall(kDevice, path, "org.korvex.Dispatch", "Frobnicate"));
    EXPECT_EQ(unknownMethod.errorName, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));

    // After all these failures the server still answers, and the object is still counted.
    EXPECT_TRUE(a.Invoke(kDevice, path, "get", "Position").ok);
    EXPECT_EQ(server->ClientCount(), 1);
}

TEST_F(ServerTest, HandlerErrorsReachTheClientWithNumberSourceAndDescription) {
    const QString path = Create(a);
    const CallResult fail = a.Invoke(kDevice, path, "call", "Fail");
    // A handler's error travels as org.korvex.Error, its message the hex number, source and
    // description separated by tabs.
    EXPECT_EQ(fail.errorName, QStringLiteral("org.korvex.Error"));
    EXPECT_EQ(fail.errorMessage,
              QStringLiteral("0x80040402\tKorvex Test Control\tThe test device is not connected"));
    const CallResult crash = a.Invoke(kDevice, path, "call", "Crash");
    ASSERT_TRUE(crash.error.has_value());
    EXPECT_EQ(crash.error->Number(), dispatch_err::Unexpected);
    EXPECT_EQ(crash.error->Description(), QStringLiteral("Crash failed: wiring fault"));
    // The Crash failure did not harm the object or the server.
    EXPECT_TRUE(a.Invoke(kDevice, path, "get", "Position").ok);
}

TEST_F(ServerTest, CallsThatArriveWithAModalCallAreServedWhileItWaits) {
    const QString pa = Create(a);
    const QString pb = Create(b);
    // ModalWait leaves state.modal set while it waits. Its result is the code that modal loop
    // exits with.
    QDBusPendingCall waiting = a.InvokeAsync(kDevice, pa, "call", "ModalWait");
    QDBusPendingCall early = b.InvokeAsync(kDevice, pb, "get", "Description");
    // No events run meanwhile: both calls are queued for this thread before either is handled,
    // B's behind A's when the bus delivers them in that order.
    QThread::msleep(300);
    QTimer check;  // runs inside the nested loop
    check.callOnTimeout([&] {
        // The loop is ended with 1 only after B's call has finished, so a result of 1 means B was
        // served while A's call was still waiting.
        if (state.modal != nullptr && early.isFinished()) state.modal->exit(1);
    });
    check.start(10);
    // If B were never served the loop would never end, and this wait would time out after 30
    // seconds.
    ASSERT_TRUE(WaitFor([&] { return waiting.isFinished(); }, 30000));
    EXPECT_EQ(BusClient::ResultOf(waiting.reply()).value, 1) << "B's call waited for A's";
    EXPECT_EQ(BusClient::ResultOf(early.reply()).value,
              QStringLiteral("Korvex minimal test device"));
}

TEST_F(ServerTest, ACreationHookThatRefusesCountsNothing) {
    auto refusing = std::make_shared<DeviceClass>();
    refusing->progId = QStringLiteral("KorvexTest.Refusing");
    // The creation hook throws instead of returning an object.
    refusing->create = []() -> std::unique_ptr<DeviceObject> {
        throw KorvexError(0x80040405, QStringLiteral("Korvex Test Control"),
                          QStringLiteral("Component or DLL missing"));
    };
    ASSERT_TRUE(server->Serve(refusing));
    CallResult failure;
    EXPECT_FALSE(a.Create(refusing->progId, &failure).has_value());
    ASSERT_TRUE(failure.error.has_value());
    EXPECT_EQ(failure.error->Number(), 0x80040405u);
    EXPECT_EQ(failure.error->Description(), QStringLiteral("Component or DLL missing"));
    // Nothing was counted, and zero was never reached from a nonzero count, so no signal.
    EXPECT_EQ(server->ClientCount(), 0);
    EXPECT_EQ(zeroSpy.count(), 0);
}

TEST_F(ServerTest, ASecondServerCannotTakeAServedProgId) {
    ObjectServer other;
    MinimalState otherState;
    QString error;
    // The progId is already owned on this bus, so Serve fails and its error text names it.
    EXPECT_FALSE(other.Serve(testing::MakeMinimalDevice(otherState), &error));
    EXPECT_TRUE(error.contains(kDevice)) << error.toStdString();
}

TEST_F(ServerTest, StoppingTheServerGivesTheNamesBack) {
    server.reset();
    QDBusConnectionInterface* bus = a.Connection().interface();
    // Giving names back is seen through the bus, so the first check is awaited.
    EXPECT_TRUE(WaitFor([&] { return !bus->isServiceRegistered(kDevice).value(); }));
    EXPECT_FALSE(bus->isServiceRegistered(kHelper).value());
}

// A message bus of the test's own, ended under a server with a live object (the session ending).
TEST(ServerBusLoss, ObjectsAreReleasedAndTheLossIsSignalledOnce) {
    QProcess daemon;
    // A private bus daemon that prints its address on stdout.
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address=1")});
    ASSERT_TRUE(daemon.waitForReadyRead(10000));
    // The first line printed is the address.
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());

    MinimalState state;
    // Built with an address, the server connects to that bus instead of the session bus.
    ObjectServer server(address);
    QSignalSpy lost{&server, &ObjectServer::BusLost};
    QSignalSpy zero{&server, &ObjectServer::ClientCountReachedZero};
    ASSERT_TRUE(server.Serve(testing::MakeMinimalDevice(state)));
    ASSERT_TRUE(server.Serve(testing::MakeMinimalHelper(state)));
    {
        // The client is scoped so it is destroyed after the loss and before the server's state is
        // checked.
        BusClient client(QStringLiteral("lost-bus-client"), address);
        ASSERT_TRUE(client.Create(kDevice).has_value());
        ASSERT_EQ(server.ClientCount(), 1);
        // Killing the daemon ends the bus under both server and client.
        daemon.kill();
        daemon.waitForFinished(10000);
        EXPECT_TRUE(WaitFor([&] { return lost.count() > 0; }));
    }
    EXPECT_EQ(server.ClientCount(), 0);
    EXPECT_EQ(state.destroyed, 1);
    // The live object was released, and reaching zero was signalled once.
    EXPECT_EQ(zero.count(), 1);
    WaitFor([] { return false; }, 200);  // a second endpoint's loss would come meanwhile
    EXPECT_EQ(lost.count(), 1);
}

}  // namespace
}  // namespace korvex::com
