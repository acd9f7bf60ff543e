// The UDP discovery responder: answers "alpacadiscovery1" with {"AlpacaPort": N}.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>

namespace korvex::alpaca {

class Discovery : public QObject {
  public:
    explicit Discovery(uint16_t httpPort) : httpPort_(httpPort) {}
    // Binds `address`:`port` shared with other responders on this host; false with *why.
    bool Start(const QHostAddress& address, uint16_t port, QString* why);
    uint16_t Port() const { return socket_.localPort(); }

  private:
    void Answer();

    uint16_t httpPort_;
    QUdpSocket socket_;
};

}  // namespace korvex::alpaca
