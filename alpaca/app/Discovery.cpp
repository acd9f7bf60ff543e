#include "alpaca/app/Discovery.h"

#include <QNetworkDatagram>
#include <nlohmann/json.hpp>

namespace korvex::alpaca {

bool Discovery::Start(const QHostAddress& address, uint16_t port, QString* why) {
    if (!socket_.bind(address, port,
                      QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        *why = socket_.errorString();
        return false;
    }
    connect(&socket_, &QUdpSocket::readyRead, this, &Discovery::Answer);
    return true;
}

void Discovery::Answer() {
    while (socket_.hasPendingDatagrams()) {
        const QNetworkDatagram request = socket_.receiveDatagram(64);
        const QByteArray data = request.data();
        // "alpacadiscovery" and a version character (1..9, A..Z); anything else is ignored.
        if (data.size() < 16 || !data.startsWith("alpacadiscovery")) continue;
        const char version = data.at(15);
        if (!((version >= '1' && version <= '9') || (version >= 'A' && version <= 'Z'))) continue;
        const std::string reply = nlohmann::json{{"AlpacaPort", httpPort_}}.dump();
        socket_.writeDatagram(reply.data(), static_cast<qint64>(reply.size()),
                              request.senderAddress(), static_cast<quint16>(request.senderPort()));
    }
}

}  // namespace korvex::alpaca
