// One device object of a driver program, held by a bridge device while it is connected. The
// bridge is a plain client of the driver's class on the session bus: it creates the object
// (starting the program from the program folder when the bus does not know it yet), calls its
// members and releases it. A failed call leaves the driver's own message in LastError().
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace korvex::com {
class ComClient;
}

namespace korvex::indi {

// Which class to create and which program serves it.
struct DriverTarget {
    QString progId;
    QString program;  // file name in the program folder
};

class DriverObject {
  public:
    explicit DriverObject(DriverTarget target);
    ~DriverObject();
    DriverObject(const DriverObject&) = delete;
    DriverObject& operator=(const DriverObject&) = delete;

    // Creates the object; false with the reason in LastError().
    bool Attach();
    // Releases the object (the driver closes when the bus started it and this was its last
    // client). Nothing when not attached.
    void Detach();
    bool Attached() const { return client_ != nullptr; }

    // A property read; an invalid QVariant on failure.
    QVariant Get(const QString& member, const QVariantList& args = {});
    bool Let(const QString& member, const QVariantList& args);
    bool Call(const QString& member, const QVariantList& args = {});

    // The last failure: the driver's description, its source and number, or what went wrong on
    // the bus.
    const QString& LastError() const { return lastError_; }
    const DriverTarget& Target() const { return target_; }

  private:
    bool Invoke(const char* kind, const QString& member, const QVariantList& args,
                QVariant* result);
    bool StartProgram();

    DriverTarget target_;
    std::unique_ptr<com::ComClient> client_;
    QString lastError_;
};

// The folder of the running program, where the driver programs are installed beside it.
QString OwnFolder();

}  // namespace korvex::indi
