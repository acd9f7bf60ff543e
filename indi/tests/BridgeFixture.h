// The world of a bridge test: the private bus with the hub and its simulated controller, and
// indiserver running bridge programs on it. The drivers are not started by the test: the bridge
// starts them when a device connects.
#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>
#include <memory>

#include "IndiServer.h"
#include "korvex/testing/WaitFor.h"
#include "korvex/testing/World.h"

namespace korvex::indi::e2e {

class BridgeFixture : public ::testing::Test {
  protected:
    // Starts everything; the bridge programs are names in the program folder.
    void StartWith(const QStringList& programs) {
        world = std::make_unique<testing::World>();
        QString why;
        ASSERT_TRUE(world->Start(&why)) << why.toStdString();
        server = std::make_unique<IndiServer>(*world);
        ASSERT_TRUE(server->Start(programs, &why)) << why.toStdString();
    }

    void TearDown() override {
        server.reset();
        // The drivers the bridge started see their last client gone and close, saving their
        // settings: let them finish before their home goes.
        // A script a driver started may still call it and have the bus start it again: wait
        // for a quiet second with none of them on the bus.
        if (world) {
            QElapsedTimer quiet;
            quiet.start();
            testing::WaitFor(
                [&] {
                    for (const QString& progId : driverProgIds) {
                        if (world->HasOwner(progId)) quiet.restart();
                    }
                    return quiet.elapsed() >= 1000;
                },
                20000);
        }
        world.reset();
    }

    void Ctl(const QStringList& words) const {
        const testing::ToolRun run = world->Ctl(words);
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
    }

    // A setting the driver reads when the bridge starts it.
    void Setting(const QString& key, const QString& name, const QString& value) const {
        const testing::ToolRun run =
            world->Run(QStringLiteral("korvex-reg"), {QStringLiteral("set"), key, name, value});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
    }

    // A driver object's member read with korvex-call, as a client beside the bridge sees it.
    QString DriverValue(const QString& progId, const QStringList& words) const {
        return QString::fromUtf8(world->Call(progId, words).out).trimmed();
    }

    std::string Log() { return server ? server->ServerLog().toStdString() : std::string(); }

    // The classes of the drivers the bridges may start.
    QStringList driverProgIds;
    std::unique_ptr<testing::World> world;
    std::unique_ptr<IndiServer> server;
};

}  // namespace korvex::indi::e2e
