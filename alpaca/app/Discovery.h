// The UDP discovery responder: answers "alpacadiscovery1" with {"AlpacaPort": N} where HTTP
// listens. Over IPv4 it takes broadcasts (for one address, those reaching that address's
// interface); when HTTP listens on "::" or an IPv6 address it also joins the IPv6 discovery
// group ff12::a1:9aca on every interface that can take it (for one address, on that address's
// interface), again as interfaces come and go.
#pragma once

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUdpSocket>

namespace korvex::alpaca {

class Discovery : public QObject {
  public:
    explicit Discovery(uint16_t httpPort) : httpPort_(httpPort) {}
    // Binds `port` for HTTP's address `http`, shared with other responders on this host; false
    // with *why when discovery cannot listen there at all. An interface that cannot join the
    // IPv6 group is only reported on standard error.
    bool Start(const QHostAddress& http, uint16_t port, QString* why);
    uint16_t Port() const { return socket_.localPort(); }
    // "IPv4", "IPv4 and IPv6" or "IPv6": what the responder answers.
    QString Protocols() const;

    static const QHostAddress& Group();

  private:
    void Answer(QUdpSocket& socket);
    // Joins the group on the interfaces that can take it and have not joined yet.
    void JoinGroup();
    bool Wanted(const QNetworkInterface& interface) const;
    // A datagram that wideSocket_ received is for HTTP's one address.
    bool ForOurAddress(const QNetworkDatagram& request) const;

    uint16_t httpPort_;
    QHostAddress http_;
    QUdpSocket socket_;  // bound where HTTP listens ("::" taking IPv4 too)
    // For one address: bound to any address, for the broadcasts or the group's datagrams that
    // reach its interface (the answer leaves from socket_, so from the address HTTP listens on).
    QUdpSocket wideSocket_;
    QUdpSocket* joining_ = nullptr;  // the socket that holds the group memberships
    QSet<int> joined_;               // interface indexes
    QSet<int> refused_;              // reported once
    QTimer rescan_;
};

}  // namespace korvex::alpaca
