#include "alpaca/app/Discovery.h"

#include <QNetworkDatagram>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace korvex::alpaca {
namespace {

constexpr auto kShare = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
// Interfaces that come up later (a network joined after start-up) are joined within this.
constexpr int kRescanMs = 10000;

bool HasIpv6(const QNetworkInterface& interface) {
    for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
        if (entry.ip().protocol() == QAbstractSocket::IPv6Protocol) return true;
    }
    return false;
}

bool SameAddress(const QHostAddress& a, const QHostAddress& b) {
    QHostAddress x = a;
    QHostAddress y = b;
    x.setScopeId({});
    y.setScopeId({});
    return x == y;
}

}  // namespace

const QHostAddress& Discovery::Group() {
    static const QHostAddress group(QStringLiteral("ff12::a1:9aca"));
    return group;
}

bool Discovery::Start(const QHostAddress& http, uint16_t port, QString* why) {
    http_ = http;
    const bool anyIpv6 = http == QHostAddress(QHostAddress::AnyIPv6);
    // "::" takes IPv4 clients too, as HTTP does: one socket for both.
    if (!socket_.bind(anyIpv6 ? QHostAddress(QHostAddress::Any) : http, port, kShare)) {
        *why = socket_.errorString();
        return false;
    }
    connect(&socket_, &QUdpSocket::readyRead, this, [this] { Answer(socket_); });
    const bool ipv6 = http.protocol() == QAbstractSocket::IPv6Protocol;
    // A socket bound to one address takes no broadcast nor group datagram: a second one bound
    // to any address takes those. Nothing of the kind reaches the loopback.
    if (!anyIpv6 && http != QHostAddress(QHostAddress::AnyIPv4) && !http.isLoopback()) {
        const QHostAddress any(ipv6 ? QHostAddress::AnyIPv6 : QHostAddress::AnyIPv4);
        if (wideSocket_.bind(any, socket_.localPort(), kShare)) {
            connect(&wideSocket_, &QUdpSocket::readyRead, this, [this] { Answer(wideSocket_); });
        } else {
            std::fprintf(stderr, "korvex-alpaca: discovery answers datagrams sent to %s only: %s\n",
                         qPrintable(http.toString()), qPrintable(wideSocket_.errorString()));
        }
    }
    if (!ipv6) return true;
    joining_ = anyIpv6 ? &socket_ : &wideSocket_;
    if (joining_->state() != QAbstractSocket::BoundState) return true;
    JoinGroup();
    connect(&rescan_, &QTimer::timeout, this, &Discovery::JoinGroup);
    rescan_.start(kRescanMs);
    return true;
}

bool Discovery::ForOurAddress(const QNetworkDatagram& request) const {
    // Bound to any address, the socket also takes datagrams for the host's other addresses,
    // and broadcasts or the group on other interfaces: HTTP is not there.
    const QHostAddress to = request.destinationAddress();
    if (http_.protocol() == QAbstractSocket::IPv6Protocol)
        return SameAddress(to, Group()) && joined_.contains(request.interfaceIndex());
    const QNetworkInterface interface =
        QNetworkInterface::interfaceFromIndex(request.interfaceIndex());
    for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
        if (entry.ip() != http_) continue;
        return to == QHostAddress(QHostAddress::Broadcast) ||
               (!entry.broadcast().isNull() && to == entry.broadcast());
    }
    return false;
}

QString Discovery::Protocols() const {
    if (http_ == QHostAddress(QHostAddress::AnyIPv6)) return QStringLiteral("IPv4 and IPv6");
    return http_.protocol() == QAbstractSocket::IPv6Protocol ? QStringLiteral("IPv6")
                                                             : QStringLiteral("IPv4");
}

bool Discovery::Wanted(const QNetworkInterface& interface) const {
    const auto flags = interface.flags();
    if (!flags.testFlag(QNetworkInterface::IsUp) ||
        !flags.testFlag(QNetworkInterface::CanMulticast))
        return false;
    if (http_ == QHostAddress(QHostAddress::AnyIPv6)) return HasIpv6(interface);
    // One address: the interface that has it.
    for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
        if (SameAddress(entry.ip(), http_)) return true;
    }
    return false;
}

void Discovery::JoinGroup() {
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    QSet<int> present;
    for (const QNetworkInterface& interface : interfaces) {
        present.insert(interface.index());
        if (joined_.contains(interface.index()) || !Wanted(interface)) continue;
        if (joining_->joinMulticastGroup(Group(), interface)) {
            joined_.insert(interface.index());
        } else if (!refused_.contains(interface.index())) {
            refused_.insert(interface.index());
            std::fprintf(stderr, "korvex-alpaca: no IPv6 discovery on %s: %s\n",
                         qPrintable(interface.name()), qPrintable(joining_->errorString()));
        }
    }
    // An interface that went away takes its membership with it; one that comes back (with
    // the same index or a new one) is joined again.
    joined_.intersect(present);
    refused_.intersect(present);
}

void Discovery::Answer(QUdpSocket& socket) {
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram request = socket.receiveDatagram(64);
        const QByteArray data = request.data();
        // "alpacadiscovery" and a version character (1..9, A..Z); anything else is ignored.
        if (data.size() < 16 || !data.startsWith("alpacadiscovery")) continue;
        const char version = data.at(15);
        if (!((version >= '1' && version <= '9') || (version >= 'A' && version <= 'Z'))) continue;
        if (&socket == &wideSocket_ && !ForOurAddress(request)) continue;
        // From socket_, so from the address HTTP listens on when it listens on one: the
        // client's next request goes to the address the answer came from.
        const std::string reply = nlohmann::json{{"AlpacaPort", httpPort_}}.dump();
        socket_.writeDatagram(reply.data(), static_cast<qint64>(reply.size()),
                              request.senderAddress(), static_cast<quint16>(request.senderPort()));
    }
}

}  // namespace korvex::alpaca
