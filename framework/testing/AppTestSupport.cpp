/*
 * Implements the start-up test helpers: event draining, a call log wrapped around a link table's
 * open, close, exit and save entries, an in-memory profile store, and a bus client. linklog keeps
 * a copy of the caller's original entries in one static table and forwards each noted call to
 * them. TestBusClient sends each call asynchronously and runs the event loop until the reply
 * arrives, so a server in the same process can answer it.
 */
#include "framework/testing/AppTestSupport.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusReply>

#include "framework/com/WireValue.h"

namespace korvex::apptest {

void DrainEvents() {
    // Three rounds, because an event handled in one round can post more; only events posted by
    // then are run, and none is waited for.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

namespace linklog {
namespace {

// The entries as they were before Wrap; each wrapper notes its call and forwards to this copy.
LinkTable& Original() {
    static LinkTable table;
    return table;
}

void Open() {
    Note(QStringLiteral("TKLSubOpen"));
    Original().TKLSubOpen();
}
void Close() {
    Note(QStringLiteral("TKLSubClose"));
    Original().TKLSubClose();
}
void Exits() {
    Note(QStringLiteral("TKLSubExits"));
    Original().TKLSubExits();
}
int32_t Save(const char* path, const char* name, const char* value) {
    // The note holds the name and value only, not the path.
    Note(QStringLiteral("Save %1=%2").arg(QString::fromUtf8(name), QString::fromUtf8(value)));
    return Original().SaveToRegHKCU(path, name, value);
}

}  // namespace

QStringList& Calls() {
    static QStringList calls;
    return calls;
}

void Note(const QString& line) { Calls() << line; }

// Copies the entries before replacing them, so the wrappers still reach the bound operations; the
// call log starts empty with each Wrap.
void Wrap(LinkTable& table) {
    Original() = table;
    Calls().clear();
    table.TKLSubOpen = Open;
    table.TKLSubClose = Close;
    table.TKLSubExits = Exits;
    table.SaveToRegHKCU = Save;
}

}  // namespace linklog

bool TestProfileStore::Write(const QString& key, const QString& name, const QString& value) {
    // A refused write stores nothing and returns false.
    if (!writable) return false;
    values[{key, name}] = value;
    return true;
}

// A name never written gives nullopt, which is told apart from a stored empty value.
std::optional<QString> TestProfileStore::Read(const QString& key, const QString& name) const {
    const auto it = values.find({key, name});
    if (it == values.end()) return std::nullopt;
    return it->second;
}

// An empty address joins the session bus, any other address joins that bus; the connection name is
// kept for disconnectFromBus.
TestBusClient::TestBusClient(const QString& name, const QString& address)
    : name_(name),
      connection_(address.isEmpty()
                      ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)
                      : QDBusConnection::connectToBus(address, name)) {
    // Registers the wire types, so the replies decoded in Invoke can be read.
    com::RegisterWireTypes();
}

TestBusClient::~TestBusClient() { Disconnect(); }

void TestBusClient::Disconnect() {
    // A second call does nothing; the destructor calls this too.
    if (!connected_) return;
    connected_ = false;
    // The connection closes only when no QDBusConnection refers to it any more.
    connection_ = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(name_);
}

BusReply TestBusClient::Call(const QDBusMessage& message) {
    // The call times out after 30 seconds and the wait after 35, so "test.NoAnswer" is given only
    // when the pending call is still unfinished after the wait.
    QDBusPendingCall pending = connection_.asyncCall(message, 30000);
    WaitFor([&pending] { return pending.isFinished(); }, 35000);
    BusReply result;
    if (!pending.isFinished()) {
        result.errorName = QStringLiteral("test.NoAnswer");
        return result;
    }
    const QDBusMessage reply = pending.reply();
    // An error reply gives its name and message, and ok stays false.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        result.errorName = reply.errorName();
        result.errorMessage = reply.errorMessage();
        return result;
    }
    result.ok = true;
    // Only the first reply argument is kept; a reply without arguments leaves value empty.
    if (!reply.arguments().isEmpty()) result.value = reply.arguments().first();
    return result;
}

std::optional<QString> TestBusClient::Create(const QString& progId, BusReply* failure) {
    const BusReply reply = Call(QDBusMessage::createMethodCall(
        progId, QStringLiteral("/"), QStringLiteral("org.korvex.ClassFactory"),
        QStringLiteral("CreateObject")));
    if (!reply.ok) {
        if (failure) *failure = reply;
        return std::nullopt;
    }
    // CreateObject answers with an object path, returned here as a string.
    return reply.value.value<QDBusObjectPath>().path();
}

BusReply TestBusClient::Invoke(const QString& progId, const QString& path, const QString& kind,
                               const QString& member, const QVariantList& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        progId, path, QStringLiteral("org.korvex.Dispatch"), QStringLiteral("Invoke"));
    // The member kind, the member name and the arguments go as three values, the arguments as one
    // variant list.
    message << kind << member << QVariant(args);
    BusReply reply = Call(message);
    // Only a successful reply's value is decoded; failures keep the error as it came.
    if (reply.ok) reply.value = com::DecodeResult(reply.value);
    return reply;
}

BusReply TestBusClient::Release(const QString& progId, const QString& path) {
    return Call(QDBusMessage::createMethodCall(progId, path, QStringLiteral("org.korvex.Dispatch"),
                                               QStringLiteral("Release")));
}

bool TestBusClient::NameHasOwner(const QString& name) {
    return connection_.interface()->isServiceRegistered(name).value();
}

qint64 TestBusClient::OwnerPid(const QString& name) {
    const QDBusReply<uint> pid = connection_.interface()->servicePid(name);
    // 0 when the name has no owner or the query fails.
    return pid.isValid() ? qint64(pid.value()) : 0;
}

}  // namespace korvex::apptest
