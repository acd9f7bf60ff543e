// dunmere from the program folder with the real hub, libtkl.so and the bus. Clients are the bus
// client library (arrays arrive as arrays); the controller and its wheel are driven with
// korvex-hub ctl, the settings store with korvex-reg.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QJsonObject>
#include <memory>

#include "framework/com/ComClient.h"
#include "korvex/testing/Processes.h"
#include "korvex/testing/UserProgram.h"
#include "korvex/testing/WaitFor.h"
#include "korvex/testing/World.h"

namespace korvex::filterwheel::e2e {
namespace {

using korvex::testing::ToolRun;
using korvex::testing::UserProgram;
using korvex::testing::WaitFor;
using korvex::testing::World;

const QString kProgId = QStringLiteral("KorvexTHIRDFW.FilterWheel");
const QString kSettingsKey = QStringLiteral("Software\\Vantaro\\Korvex\\KorvexTHIRDFW.FilterWheel");
constexpr int kPort = 2;  // THIRD

// A client's answer: the value, or the error as "0x80040404 source: description".
struct Answer {
    bool ok = false;
    QVariant value;
    QString error;
};

class Client {
  public:
    Client(const QString& address, const QString& name)
        : name_(name), bus_(QDBusConnection::connectToBus(address, name)), com_(bus_) {}
    ~Client() { QDBusConnection::disconnectFromBus(name_); }
    bool Create(QString* why) {
        com::ClientFailure failure;
        if (com_.Create(kProgId, &failure)) return true;
        *why = failure.com ? failure.com->Description() : failure.message;
        return false;
    }
    Answer Do(const QString& kind, const QString& member, const QVariantList& args = {}) {
        Answer a;
        com::ClientFailure failure;
        a.ok = com_.Invoke(kind, member, args, &a.value, &failure);
        if (!a.ok && failure.com) {
            a.error = QStringLiteral("0x%1 %2: %3")
                          .arg(failure.com->Number(), 8, 16, QLatin1Char('0'))
                          .toUpper()
                          .replace(QStringLiteral("0X"), QStringLiteral("0x"))
                          .arg(failure.com->Source(), failure.com->Description());
        } else if (!a.ok) {
            a.error = failure.message;
        }
        return a;
    }
    int Position() {
        const Answer a = Do(QStringLiteral("get"), QStringLiteral("Position"));
        return a.ok ? a.value.toInt() : -99;
    }
    bool Release() {
        com::ClientFailure failure;
        return com_.Release(&failure);
    }
    QDBusConnection& Bus() { return bus_; }

  private:
    QString name_;
    QDBusConnection bus_;
    com::ComClient com_;
};

class FilterWheelEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world = std::make_unique<World>();
        QString why;
        ASSERT_TRUE(world->Start(&why)) << why.toStdString();
    }
    void TearDown() override {
        client.reset();
        program.reset();
        world.reset();
    }

    void Store(const QString& name, const QString& value) {
        const ToolRun set = world->Run(QStringLiteral("korvex-reg"),
                                       {QStringLiteral("set"), kSettingsKey, name, value});
        ASSERT_EQ(set.status, 0) << set.err.toStdString();
    }
    void Ctl(const QStringList& words) {
        const ToolRun run = world->Ctl(words);
        ASSERT_EQ(run.status, 0) << words.join(' ').toStdString() << ": " << run.err.toStdString();
    }
    // Where the simulated wheel stands: its phase under the sensor (marks are phases).
    int WheelPhase() const {
        const QJsonObject wheel = world->HubState().value(QStringLiteral("wheel")).toObject();
        const qint64 turn = wheel.value(QStringLiteral("turn")).toInteger();
        const qint64 offset = wheel.value(QStringLiteral("offset")).toInteger();
        const qint64 travel = world->Stepper(kPort).value(QStringLiteral("travel")).toInteger();
        return static_cast<int>(((offset - travel) % turn + turn) % turn);
    }
    int StepperPosition() const {
        return world->Stepper(kPort).value(QStringLiteral("position")).toInt(-99999);
    }
    void StartByUser() {
        program =
            std::make_unique<UserProgram>(*world, QStringLiteral(KORVEX_FAMILY_BIN_DIR "/dunmere"));
        ASSERT_TRUE(WaitFor([&] { return world->HasOwner(kProgId); }, 20000));
        Connect();
    }
    void Connect() {
        client = std::make_unique<Client>(world->Address(),
                                          QStringLiteral("fw-client-%1").arg(++clients));
        QString why;
        ASSERT_TRUE(client->Create(&why)) << why.toStdString();
    }
    // Position let, then the answer -1 while the wheel turns, then `newpos`.
    void MoveTo(int newpos, int timeoutMs) {
        const Answer let = client->Do(QStringLiteral("let"), QStringLiteral("Position"), {newpos});
        ASSERT_TRUE(let.ok) << let.error.toStdString();
        ASSERT_TRUE(WaitFor([&] { return client->Position() == newpos; }, timeoutMs))
            << "position " << client->Position() << " for " << newpos;
    }

    std::unique_ptr<World> world;
    std::unique_ptr<UserProgram> program;
    std::unique_ptr<Client> client;
    static inline int clients = 0;  // connection names are unique in the process
};

TEST_F(FilterWheelEndToEndTest, StepperModeMovesToCalibratedSlotsAndSurvivesAnUnplug) {
    for (int n = 0; n < 5; ++n)
        Store(QStringLiteral("SlotPos%1").arg(n), QString::number(200 * (n + 1)));
    Store(QStringLiteral("SlotName1"), QStringLiteral("Red"));
    Store(QStringLiteral("Position"), QStringLiteral("200"));
    Ctl({QStringLiteral("speed"), QStringLiteral("4")});
    StartByUser();
    const QJsonObject slot = world->HubClientOf(program->Process().processId());
    EXPECT_EQ(slot.value(QStringLiteral("kind")).toInt(-1), 2);
    EXPECT_EQ(slot.value(QStringLiteral("port")).toInt(-1), kPort);
    EXPECT_EQ(StepperPosition(), 200);  // the stored count written into the controller
    EXPECT_EQ(client->Position(), 0);

    const Answer names = client->Do(QStringLiteral("get"), QStringLiteral("Names"));
    ASSERT_TRUE(names.ok) << names.error.toStdString();
    EXPECT_EQ(names.value.toStringList(),
              (QStringList{"Filter 0", "Red", "Filter 2", "Filter 3", "Filter 4"}));
    const Answer offsets = client->Do(QStringLiteral("get"), QStringLiteral("FocusOffsets"));
    ASSERT_TRUE(offsets.ok);
    EXPECT_EQ(offsets.value.toList(), (QVariantList{0, 0, 0, 0, 0}));

    // Moving, the client reads -1; then the slot, with the controller at its calibrated step.
    const Answer let = client->Do(QStringLiteral("let"), QStringLiteral("Position"), {3});
    ASSERT_TRUE(let.ok) << let.error.toStdString();
    EXPECT_EQ(client->Position(), -1);
    ASSERT_TRUE(WaitFor([&] { return client->Position() == 3; }, 30000));
    EXPECT_EQ(StepperPosition(), 800);
    EXPECT_EQ(world->Setting(kSettingsKey, QStringLiteral("Position")), "800");

    for (int bad : {5, -1}) {
        const Answer refused = client->Do(QStringLiteral("let"), QStringLiteral("Position"), {bad});
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.error,
                  "0x80040404 Korvex Filter Wheel Control: The value is out of range");
    }

    // Unplugged: not connected. Plugged back: configured again with the driver's count.
    const qint64 pid = program->Process().processId();
    const int connections = world->LogLines(pid, "Just connected, configuring...");
    Ctl({QStringLiteral("unplug")});
    const Answer down = client->Do(QStringLiteral("get"), QStringLiteral("Position"));
    EXPECT_EQ(down.error,
              "0x80040402 Korvex Filter Wheel Control: The filter wheel is not connected");
    EXPECT_EQ(client->Do(QStringLiteral("get"), QStringLiteral("Connected")).value.toBool(), false);
    Ctl({QStringLiteral("plug")});
    ASSERT_TRUE(WaitFor(
        [&] { return world->LogLines(pid, "Just connected, configuring...") > connections; }));
    ASSERT_TRUE(WaitFor([&] { return StepperPosition() == 800; }));
    EXPECT_EQ(client->Position(), 3);
    MoveTo(0, 30000);
    EXPECT_EQ(StepperPosition(), 200);
}

TEST_F(FilterWheelEndToEndTest, ArraysTravelAsTypedBusArrays) {
    StartByUser();
    // A raw call shows what is on the wire inside the result variant.
    QDBusConnection& bus = client->Bus();
    const QDBusMessage created = bus.call(QDBusMessage::createMethodCall(
        kProgId, QStringLiteral("/"), QStringLiteral("org.korvex.ClassFactory"),
        QStringLiteral("CreateObject")));
    ASSERT_EQ(created.type(), QDBusMessage::ReplyMessage);
    const QString path = created.arguments().first().value<QDBusObjectPath>().path();
    for (const auto& [member, signature] :
         {std::pair{"Names", "as"}, std::pair{"FocusOffsets", "ai"}}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            kProgId, path, QStringLiteral("org.korvex.Dispatch"), QStringLiteral("Invoke"));
        call << QStringLiteral("get") << QString::fromLatin1(member) << QVariant(QVariantList{});
        const QDBusMessage reply = bus.call(call);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        const QVariant inner = reply.arguments().first().value<QDBusVariant>().variant();
        // Qt hands over a string array as a QStringList, other arrays as an argument.
        const QString seen = inner.metaType() == QMetaType::fromType<QStringList>()
                                 ? QStringLiteral("as")
                                 : inner.value<QDBusArgument>().currentSignature();
        EXPECT_EQ(seen, QString::fromLatin1(signature)) << member;
    }
    bus.call(QDBusMessage::createMethodCall(kProgId, path, QStringLiteral("org.korvex.Dispatch"),
                                            QStringLiteral("Release")));
}

// Marks far enough apart for a 50 ms tick at 10 ms a step (speed 3): width 24 steps, slot 1's
// pair 50 apart, single marks 100 apart.
const QStringList kTestWheel = {
    QStringLiteral("wheel"), QStringLiteral("turn=550"), QStringLiteral("width=24"),
    QStringLiteral("marks=0,50,150,250,350,450"), QStringLiteral("offset=500")};

TEST_F(FilterWheelEndToEndTest,
       MarkCountingFindsEverySlotFromEveryOtherAndSlotOneOnEachConnection) {
    Store(QStringLiteral("OperatingMode"), QStringLiteral("1"));
    Ctl(kTestWheel);
    Ctl({QStringLiteral("speed"), QStringLiteral("3")});
    StartByUser();
    // The connection searched for slot 1.
    ASSERT_TRUE(WaitFor([&] { return client->Position() == 0; }, 60000)) << client->Position();
    // Every ordered pair of slots once: the moves by 1, 2, 3 and 4 slots round the wheel.
    int at = 1;
    for (int d = 1; d <= 4; ++d) {
        for (int k = 0; k < 5; ++k) {
            const int to = (at - 1 + d) % 5 + 1;
            SCOPED_TRACE(QStringLiteral("%1 -> %2").arg(at).arg(to).toStdString());
            MoveTo(to - 1, 60000);
            // The wheel stopped on the target's mark.
            EXPECT_GE(world->HubState()
                          .value(QStringLiteral("wheel"))
                          .toObject()
                          .value(QStringLiteral("sensor"))
                          .toInt(),
                      996);
            at = to;
        }
    }
    const Answer refused = client->Do(QStringLiteral("let"), QStringLiteral("Position"), {5});
    EXPECT_FALSE(refused.ok);

    // Unplugged, the wheel is turned by hand to stand between slots 3 and 4; plugged back, the
    // connection searches for slot 1 again and stops on its second mark.
    const qint64 pid = program->Process().processId();
    const int connections = world->LogLines(pid, "Just connected, configuring...");
    Ctl({QStringLiteral("unplug")});
    const qint64 travel = world->Stepper(kPort).value(QStringLiteral("travel")).toInteger();
    Ctl({QStringLiteral("wheel"),
         QStringLiteral("offset=%1").arg(((300 + travel) % 550 + 550) % 550)});
    ASSERT_EQ(WheelPhase(), 300);
    Ctl({QStringLiteral("plug")});
    ASSERT_TRUE(WaitFor(
        [&] { return world->LogLines(pid, "Just connected, configuring...") > connections; }));
    ASSERT_TRUE(WaitFor([&] { return client->Position() == 0; }, 60000)) << client->Position();
    EXPECT_GE(WheelPhase(), 50);
    EXPECT_LT(WheelPhase(), 50 + 24);
}

TEST_F(FilterWheelEndToEndTest, BusStartedSlipFailureReachesTheClientAndReleaseCloses) {
    // A first run by the user registers the program for activation by the bus.
    StartByUser();
    client.reset();
    ASSERT_TRUE(program->Terminate());
    program.reset();

    Store(QStringLiteral("OperatingMode"), QStringLiteral("1"));
    Ctl({QStringLiteral("wheel"), QStringLiteral("marks=0,200,400,600,800,1000")});  // no pair
    Ctl({QStringLiteral("speed"), QStringLiteral("10")});
    Connect();  // the bus starts dunmere
    const qint64 pid = world->OwnerPid(kProgId);
    ASSERT_GT(pid, 0);
    world->Adopt(pid);
    EXPECT_EQ(client->Position(), -1);  // searching for slot 1
    // The run reaches step 0: the next position call gets the slip failure, once.
    Answer slip;
    ASSERT_TRUE(WaitFor(
        [&] {
            slip = client->Do(QStringLiteral("get"), QStringLiteral("Position"));
            return !slip.ok;
        },
        60000));
    EXPECT_EQ(slip.error,
              "0x80040406 Korvex Filter Wheel: Slip problem with the ATIK MFW. Please check its "
              "operation\n");
    EXPECT_EQ(StepperPosition(), 0);
    EXPECT_EQ(client->Position(), -1);  // no slot known, and the program still serves
    const Answer connected =
        client->Do(QStringLiteral("let"), QStringLiteral("Connected"), {false});
    EXPECT_TRUE(connected.ok);
    EXPECT_EQ(world->LogLines(pid, "ASCOM: let link F ignored, automanaged"), 1);

    ASSERT_TRUE(client->Release());
    EXPECT_TRUE(WaitFor([&] { return korvex::testing::ProcessEnded(pid); }, 20000));
    EXPECT_EQ(world->Setting(kSettingsKey, QStringLiteral("OperatingMode")), "1");
}

}  // namespace
}  // namespace korvex::filterwheel::e2e
