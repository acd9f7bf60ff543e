// A driver program on the framework's start-up in the test's own process: a fresh home, program
// folder and activation folder, the in-process simulated controller behind the link, scripted
// message boxes, a recording launcher and a profile store of its own. StartProgram runs the
// start-up; TearDown ends the program before the link and the folders go.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "framework/app/Inicio.h"
#include "framework/core/ProgramFolder.h"
#include "framework/testing/AppTestSupport.h"
#include "korvex/sim/link.h"
#include "korvex/store.h"

namespace korvex::testing {

template <class Program>
class ProgramFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid() && programFolder.isValid() && dataHome.isValid());
        qputenv("KORVEX_HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        SetProgramFolderOverride(programFolder.path());
        sim::BindInProcess(link, controller);
    }

    void TearDown() override {
        inicio.reset();
        program.reset();
        sim::UnbindInProcess();
        SetProgramFolderOverride({});
        store::Close();
        qunsetenv("KORVEX_HOME");
    }

    // Runs the start-up of `made`, started by the user as `programName`, without the bus, over
    // `programLink` (the in-process controller's table when none is given).
    Inicio::Outcome StartProgram(std::unique_ptr<Program> made, const DriverConstants& driver,
                                 const StringTable& texts, const QString& programName,
                                 std::optional<LinkTable> programLink = std::nullopt) {
        program = std::move(made);
        constants = driver;
        Inicio::Options options;
        options.arguments = QStringList{programName};
        options.boxes = &boxes;
        options.launcher = &launcher;
        options.profileStore = std::make_shared<apptest::TestProfileStore>();
        options.link = programLink ? *programLink : link;
        options.serveBus = false;
        inicio = std::make_unique<Inicio>(constants, texts, *program, options);
        return inicio->Main();
    }

    QTemporaryDir home, programFolder, dataHome;
    sim::Controller controller;
    LinkTable link;
    ScriptedMessageBoxes boxes;
    RecordingProcessLauncher launcher;
    DriverConstants constants{};       // start-up keeps a reference
    std::unique_ptr<Program> program;  // before inicio: start-up refers to it
    std::unique_ptr<Inicio> inicio;
};

}  // namespace korvex::testing
