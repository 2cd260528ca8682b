// The module loader with real shared libraries: entry points, start-up and shut-down, and the
// errors that name the module and what is wrong with it.
#include "objv/host/functions.hpp"
#include "objv/host/module_loader.hpp"
#include "objv/host/shell_state.hpp"
#include "objv/toolkit/errors.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace objv::host {
namespace {

// A fixture module's steps come back through the refresh_local_cache hook: each text passed to it
// is appended to `steps`, so a test can see which entry points ran and in what order.
class Loader : public ::testing::Test {
protected:
    Loader() {
        shell_services().refresh_local_cache = [this](const std::vector<std::string>& t) {
            steps.insert(steps.end(), t.begin(), t.end());
        };
    }
    // The hook holds `this`, so the services are emptied before the fixture goes; a later call
    // would otherwise write into a destroyed `steps`.
    ~Loader() override { shell_services() = {}; }

    // A load that succeeds yields "no error", which matches none of the expected messages, so a
    // missing refusal fails the comparison.
    std::string error_of(ModuleLoader& loader, const std::string& name) {
        try {
            loader.load(name);
        } catch (const tk::Error& e) {
            return e.what();
        }
        return "no error";
    }
    std::vector<std::string> steps;
};

TEST_F(Loader, LoadsByNameRunsInitializeOnceAndFinalizeAtUnload) {
    {
        // The inner block ends the loader's life before the last check: its destruction is what
        // adds "Finalize" to `steps`.
        ModuleLoader loader({FIXTURE_DIR});
        auto& m = loader.load("FixtureGood");
        EXPECT_EQ(m.name(), "FixtureGood");
        EXPECT_EQ(&loader.load("FixtureGood"), &m); // loaded once
        // Names are matched without regard to case, and the second spelling must not run
        // Initialize again.
        EXPECT_EQ(&loader.load("fixturegood"), &m);
        EXPECT_EQ(steps, std::vector<std::string>{"Initialize"});
        m.IniProc();
        EXPECT_EQ(*m.variable<int>("fixture_value"), 42);
        EXPECT_EQ(m.unit_names(), std::vector<std::string>{"FixtureUnit"});
        EXPECT_EQ(loader.find("FixtureGood"), &m);
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"Initialize", "IniProc", "Finalize"}));
}

TEST_F(Loader, AbsentSymbolsAndModulesAreNamedInTheError) {
    ModuleLoader loader({FIXTURE_DIR});
    auto& m = loader.load("FixtureGood");
    try {
        m.symbol("frmObjtVenda");
        FAIL() << "the fixture has no such variable";
    } catch (const tk::Error& e) {
        EXPECT_STREQ(e.what(), "O módulo FixtureGood não exporta frmObjtVenda.");
    }
    EXPECT_EQ(error_of(loader, "Vnd06899"), "Módulo Vnd06899 não encontrado.");
    // A path is looked up as given, but the error names only the file's stem: "/nowhere/PKG_X.so"
    // becomes PKG_X.
    EXPECT_EQ(error_of(loader, "/nowhere/PKG_X.so"), "Módulo PKG_X não encontrado.");
}

TEST_F(Loader, AModuleWithoutAnEntryPointIsRefusedAndNotStarted) {
    ModuleLoader loader({FIXTURE_DIR});
    EXPECT_EQ(error_of(loader, "FixtureNoIniProc"),
              "O módulo FixtureNoIniProc não exporta IniProc.");
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(loader.find("FixtureNoIniProc"), nullptr);
}

TEST_F(Loader, AFailingStartUpIsReportedAndTheModuleIsNotKept) {
    {
        ModuleLoader loader({FIXTURE_DIR});
        EXPECT_EQ(error_of(loader, "FixtureBadStart"),
                  "Falha ao iniciar o módulo FixtureBadStart: tabela de unidades corrompida");
        EXPECT_EQ(loader.find("FixtureBadStart"), nullptr);
    }
    EXPECT_TRUE(steps.empty()); // never started, so never finished
}

TEST_F(Loader, AFileThatIsNoModuleGivesTheLoadersReason) {
    ModuleLoader loader({FIXTURE_DIR});
    auto message = error_of(loader, std::string(FIXTURE_DIR) + "/FixtureNotElf.so");
    // rfind from position 0 is a prefix test. What follows the prefix is the system loader's own
    // wording, which varies, so it is not compared.
    EXPECT_EQ(message.rfind("Não foi possível carregar o módulo FixtureNotElf: ", 0), 0u)
        << message;
}

TEST_F(Loader, FindsModulesAlongObjvModulePath) {
    ::setenv("OBJV_MODULE_PATH", FIXTURE_DIR, 1);
    // The variable is gone again before load() is called, so the search path has to be taken while
    // the loader is constructed.
    ModuleLoader loader;
    ::unsetenv("OBJV_MODULE_PATH");
    EXPECT_EQ(loader.load("FixtureGood").path().filename(), "FixtureGood.so");
}

} // namespace
} // namespace objv::host
