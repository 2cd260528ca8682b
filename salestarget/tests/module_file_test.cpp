// The module file as the shell loads it: its undecorated exports, its unit table, and the life
// of the single sales-target screen that IniProc opens.
#include "screen_session.hpp"

#include <algorithm>

namespace objv::test {
namespace {

using ModuleFile = ScreenSession;

// Counts by class name in the application's own form list rather than through frmObjtVenda, so a
// second instance that the module's variable no longer points to would still be noticed.
int open_screens() {
    auto forms = tk::app().forms();
    return static_cast<int>(std::count_if(forms.begin(), forms.end(), [](tk::Form* f) {
        return f->class_name() == "TfrmObjtVenda";
    }));
}

TEST_F(ModuleFile, ExportsItsEntryPointsAndVariablesUndecorated) {
    // The names the shell looks up, each found as is.
    for (const char* name :
         {"IniProc", "Initialize", "Finalize", "GetPackageInfoTable", "frmObjtVenda", "boIdCriado",
          "wdDiaSugerido", "stCDFILISUBGR", "frmObjtVndAutomatico"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(module().symbol(name), nullptr);
    }
    // The transfer unit's own flags are not among the names the shell can look up.
    for (const char* name : {"boIdCriadoAutomatico", "boPrimeiraAtivacao"}) {
        SCOPED_TRACE(name);
        // An unknown name raises tk::Error instead of giving a null pointer, so the lookup itself
        // is what is tested here.
        EXPECT_THROW(module().symbol(name), tk::Error);
    }
    // The variables are the ones the module's code works on.
    EXPECT_EQ(module().variable<bool>("boIdCriado"), &boIdCriado);
    EXPECT_EQ(module().variable<TfrmObjtVenda*>("frmObjtVenda"), &frmObjtVenda);
    EXPECT_EQ(module().variable<std::uint16_t>("wdDiaSugerido"), &wdDiaSugerido);
    EXPECT_EQ(module().variable<std::string>("stCDFILISUBGR"), &stCDFILISUBGR);
    EXPECT_EQ(module().variable<TfrmObjtVndAutomatico*>("frmObjtVndAutomatico"),
              &frmObjtVndAutomatico);
    EXPECT_FALSE(screen_created());
    auto& s = open_screen();
    // Read again through the exported address: opening the screen has to change what the shell
    // sees, not just a value inside the module.
    EXPECT_TRUE(*module().variable<bool>("boIdCriado"));
    EXPECT_EQ(*module().variable<TfrmObjtVenda*>("frmObjtVenda"), &s);
    type(*s.medLoja, "12");
    type(*s.depData, "03/2026");
    // Moving to the grid leaves the filter, which loads the month. It has to happen before the
    // append, because the suggested day depends on the days already stored; with none stored it is
    // 1.
    ASSERT_TRUE(focus(*s.dbgPadrao));
    daily().append();
    EXPECT_EQ(*module().variable<std::uint16_t>("wdDiaSugerido"), 1);
}

TEST_F(ModuleFile, UnitTableGivesStartUpOrderAndTheHooksRunTheUnitsSteps) {
    using TableFn = const host::PackageUnit* (*)(int*);
    // symbol gives an untyped address, so the compiler cannot check this cast. The signature
    // written here has to match the exported function.
    auto table_fn = reinterpret_cast<TableFn>(module().symbol("GetPackageInfoTable"));
    int count = 0;
    const host::PackageUnit* units = table_fn(&count);
    // Asserted before the table is indexed, since the three reads below rely on the count.
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(units[0].name, "Cli_vnd06802");
    EXPECT_STREQ(units[1].name, "Cli_vnd06800");
    EXPECT_STREQ(units[2].name, "Pkg_vnd06800");
    EXPECT_EQ(module().unit_names(),
              (std::vector<std::string>{"Cli_vnd06802", "Cli_vnd06800", "Pkg_vnd06800"}));

    // Start-up clears the created flag; shut-down releases the module's texts.
    bool& created = *module().variable<bool>("boIdCriado");
    std::string& branch_copy = *module().variable<std::string>("stCDFILISUBGR");
    // Set to true first, because the flag is already false without a screen and Initialize would
    // then appear to work even if it did nothing.
    created = true;
    reinterpret_cast<void (*)()>(module().symbol("Initialize"))();
    EXPECT_FALSE(created);
    branch_copy = "0001";
    stFiliaisDestino = "0001;0002";
    stLojasDestino = "000112";
    reinterpret_cast<void (*)()>(module().symbol("Finalize"))();
    EXPECT_TRUE(branch_copy.empty());
    EXPECT_TRUE(stFiliaisDestino.empty());
    EXPECT_TRUE(stLojasDestino.empty());
}

TEST_F(ModuleFile, IniProcTwiceKeepsOneScreenAndOneConnection) {
    auto& first = open_screen();
    EXPECT_TRUE(first.netObjVenda->Connected());
    // Minimized so that the second IniProc has something to restore: reusing the screen must also
    // bring it back to normal size and make it active.
    first.set_window_state(tk::WindowState::Minimized);

    auto& second = open_screen();
    EXPECT_EQ(&second, &first);
    EXPECT_EQ(open_screens(), 1);
    EXPECT_EQ(second.window_state(), tk::WindowState::Normal);
    EXPECT_EQ(tk::app().active_form(), &second);
    // Still 1 after two calls, so the second IniProc neither reconnected nor opened a further
    // connection.
    EXPECT_EQ(second.netObjVenda->OpenCount(), 1);
    EXPECT_EQ(tk::app().cursor(), tk::Cursor::Default);
    EXPECT_TRUE(person_.take_messages().empty());
}

TEST_F(ModuleFile, ClosingAndReopeningMakesAFreshScreenWithItsOwnConnection) {
    auto& first = open_screen();
    // A tag is compared rather than the address, because the new screen may be allocated where the
    // released one was. A fresh screen starts with tag 0.
    first.set_tag(77); // marks this instance
    // The click runs inside act, so the release is finished when act returns and no form is left
    // to count. From here on the reference first must not be used.
    act([&] { first.sbtFechar->user_click(); });
    EXPECT_FALSE(screen_created());
    EXPECT_EQ(open_screens(), 0);

    auto& second = open_screen();
    EXPECT_EQ(second.tag(), 0);
    EXPECT_EQ(open_screens(), 1);
    EXPECT_TRUE(second.netObjVenda->Connected());
    // The count belongs to the screen's own connection object, so it starts again with the new
    // screen instead of reaching 2.
    EXPECT_EQ(second.netObjVenda->OpenCount(), 1);
}

TEST_F(ModuleFile, ClosingDisconnectsBeforeTheScreenIsReleased) {
    auto& s = open_screen();
    ASSERT_TRUE(s.netObjVenda->Connected());
    // Outside an action the release waits: the closed screen can still be looked at.
    s.close();
    EXPECT_FALSE(screen_created());
    EXPECT_TRUE(tk::app().owns(&s));
    EXPECT_FALSE(s.netObjVenda->Connected());
    // Carries out the waiting release. The reference s is valid up to this call and must not be
    // read after it, which is why the connection is checked first.
    tk::app().process_releases();
    EXPECT_EQ(open_screens(), 0);
}

TEST_F(ModuleFile, FailedCreationLeavesTheFlagFalseAndTheNextCallTriesAgain) {
    // The shell cannot show the connecting animation: creating the screen fails.
    person_.fail_wait_kind = 0;
    auto* ini_proc = reinterpret_cast<void (*)()>(module().symbol("IniProc"));
    EXPECT_THROW(ini_proc(), tk::Error);
    // The flag decides whether the next IniProc creates a screen or reuses one. Left true here, it
    // would point the shell to a screen that does not exist.
    EXPECT_FALSE(screen_created());
    EXPECT_EQ(open_screens(), 0);
    EXPECT_EQ(tk::app().cursor(), tk::Cursor::Default);

    // Lets the animation work again, so the retry differs from the failed call only in this.
    person_.fail_wait_kind.reset();
    auto& s = open_screen();
    EXPECT_TRUE(s.netObjVenda->Connected());
    EXPECT_EQ(open_screens(), 1);
}

TEST_F(ModuleFile, CreationConnectsBehindTheConnectingAnimationToTheShellsServer) {
    auto& s = open_screen();
    EXPECT_EQ(s.netObjVenda->ServerName, "Vnd06800.rdmObjtVenda");
    EXPECT_FALSE(s.netObjVenda->ThrowException);
    EXPECT_EQ(s.netObjVenda->Host, host::shell_config().server_host);
    EXPECT_EQ(s.netObjVenda->Port, host::shell_config().server_port);
    // Asserted because front() on an empty vector is undefined.
    ASSERT_FALSE(person_.wait_kinds.empty());
    EXPECT_EQ(person_.wait_kinds.front(), 0);
    EXPECT_FALSE(person_.wait_visible);
}

TEST_F(ModuleFile, AServerThatIsNotThereDoesNotStopTheScreenFromOpening) {
    // Stopped before IniProc runs, so the first connection attempt already fails. As
    // ThrowException is false, the failure is kept in LastError and creation goes on to the end.
    stop_server();
    auto& s = open_screen();
    EXPECT_FALSE(s.netObjVenda->Connected());
    EXPECT_FALSE(s.netObjVenda->LastError().empty());
    // The animation has to be taken down on the failure path too, or it would stay in front of a
    // usable screen.
    EXPECT_FALSE(person_.wait_visible);
}

} // namespace
} // namespace objv::test
