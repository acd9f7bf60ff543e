/*
 * Keeps one ServerEndpoint per served ProgID and one client count shared by all of them. Endpoints
 * report each object they create or release, and a lost bus, through the private friend methods,
 * which turn these reports into signals. Serve refuses a ProgID that is already held.
 * RegisterActivation writes one service file per endpoint, then asks the bus once to reload.
 */
#include "framework/com/ObjectServer.h"

#include "framework/com/ServerEndpoint.h"
#include "framework/com/ServiceFiles.h"

namespace korvex::com {

ObjectServer::ObjectServer(QString busAddress, QObject* parent)
    : QObject(parent), busAddress_(std::move(busAddress)) {}

ObjectServer::~ObjectServer() = default;

bool ObjectServer::Serve(std::shared_ptr<const DeviceClass> cls, QString* error) {
    for (const auto& endpoint : endpoints_) {
        // A duplicate ProgID is refused before any connection is opened, so the endpoint already
        // serving it keeps its name.
        if (endpoint->Class().progId == cls->progId) {
            if (error) *error = QStringLiteral("%1 is already served").arg(cls->progId);
            return false;
        }
    }
    auto endpoint = std::make_unique<ServerEndpoint>(*this, std::move(cls), busAddress_);
    // An endpoint whose Start fails is dropped here, so endpoints_ holds only endpoints that took
    // their bus name.
    if (!endpoint->Start(error)) return false;
    endpoints_.push_back(std::move(endpoint));
    return true;
}

bool ObjectServer::RegisterActivation(const QString& programPath, QString* error) {
    for (const auto& endpoint : endpoints_) {
        if (!WriteServiceFile(endpoint->Class().progId, programPath, error)) return false;
    }
    // One reload through any endpoint's connection is enough, since the bus rereads every file.
    // None is sent when nothing is served and no file was written.
    if (!endpoints_.empty()) endpoints_.front()->AskBusToReload();
    return true;
}

void ObjectServer::ServeWaitingCalls() {
    for (const auto& endpoint : endpoints_) endpoint->ServeWaiting();
}

QStringList ObjectServer::ProgIds() const {
    QStringList ids;
    for (const auto& endpoint : endpoints_) ids << endpoint->Class().progId;
    return ids;
}

void ObjectServer::PreloadClientCountForTesting(int16_t count) {
    count_ = count;
    emit ClientCountChanged(count_);
}

void ObjectServer::AddClient() {
    ++count_;
    emit ClientCountChanged(count_);
}

void ObjectServer::RemoveClient() {
    // Stopping at zero keeps a stray removal from making the count negative or emitting
    // ClientCountReachedZero a second time.
    if (count_ <= 0) return;
    --count_;
    emit ClientCountChanged(count_);
    if (count_ == 0) emit ClientCountReachedZero();
}

void ObjectServer::OnBusLost() {
    // Each endpoint's connection reports its own disconnect; busLost_ turns these into a single
    // BusLost.
    if (busLost_) return;
    busLost_ = true;
    emit BusLost();
}

}  // namespace korvex::com
