// The base forms: their components, the record commands over dtsPadrao's record set, and the
// handlers they bind.
#include "support/test_person.hpp"

#include "objv/host/base_forms.hpp"

#include <gtest/gtest.h>

namespace objv::host {
namespace {

using testing::TestPerson;

// A screen on the grid form, as the modules write them.
class TfrmTeste : public TfrmPadraoGrid {
public:
    // Ties the record set to dtsPadrao and gives the grid its columns, since the inherited
    // commands act on whatever record set dtsPadrao has. The help file and context are checked
    // later through the Ajuda button.
    TfrmTeste() : TfrmPadraoGrid("frmTeste", "TfrmTeste") {
        cdsTeste = &add_record_set("cdsTeste");
        cdsTeste->add_field("CODIGO", wire::FieldType::String, 4);
        cdsTeste->add_field("VALOR", wire::FieldType::Float);
        dtsPadrao->set_record_set(cdsTeste);
        dbgPadrao->add_column("CODIGO", "Código", 60);
        dbgPadrao->add_column("VALOR", "Valor", 80);
        set_help_file("PdvHelp.hlp");
        set_help_context(13000001);
    }
    // Loads rows "0001" with 10, "0002" with 20 and so on. Keep rows below 10: the prefix is
    // fixed, and a tenth code would be longer than the field's size of 4.
    void fill(int rows) {
        wire::DataPacket p{
            {{"CODIGO", wire::FieldType::String, 4}, {"VALOR", wire::FieldType::Float, 0}}, {}};
        for (int i = 1; i <= rows; ++i)
            p.rows.push_back({std::string("000") + std::to_string(i), double(i * 10)});
        cdsTeste->load(p);
    }
    void sbtVerificarClick() override { ++verified; }
    void sbtCancelarClick() override {
        // Counts and then calls the base handler, so the tests see both that the override ran and
        // that the record set was really cancelled.
        ++cancelled;
        TfrmPadraoGrid::sbtCancelarClick();
    }
    void FormActivate() override { ++activated; }
    void FormClose() override {
        ++closed;
        TfrmPadraoGrid::FormClose();
    }
    tk::RecordSet* cdsTeste = nullptr;
    int verified = 0, cancelled = 0, activated = 0, closed = 0;
};

// Gives each test a new screen and a scripted person. The screen is held by reference because the
// application owns it.
class GridForm : public ::testing::Test {
protected:
    GridForm() : screen(create_screen<TfrmTeste>()) {}
    // Runs before the members are destroyed, so the person is still there while the forms are
    // released.
    ~GridForm() override { tk::app().reset(); }
    bool enabled(int i) { return screen.command_item(i).enabled(); }
    // The enabled states in command order: Incluir, Alterar, Excluir, Verificar, Localizar,
    // Gravar, Cancelar. Command numbers start at 1, so command 2 is v[1].
    std::vector<bool> buttons() {
        std::vector<bool> v;
        for (int i = 1; i <= 7; ++i)
            v.push_back(screen.command_button(i).enabled());
        return v;
    }
    // Declared before screen, so that it exists while the form is being created.
    TestPerson person;
    TfrmTeste& screen;
};

TEST_F(GridForm, BuildsTheNamedComponentsWithTheirCaptions) {
    const char* names[] = {"lblCodTela",  "msgPadrao", "panMenu",      "sbtAjuda",
                           "sbtImprimir", "sbtFechar", "mnuPrincipal", "mnuManutencao",
                           "pgcPadrao",   "tshPadrao", "dbgPadrao",    "panNavigator",
                           "dbtNome",     "dbnPadrao"};
    for (const char* n : names) {
        // Adds the name to a failure message, which would otherwise not say which turn of the loop
        // failed.
        SCOPED_TRACE(n);
        EXPECT_NE(screen.find(n), nullptr);
    }
    EXPECT_NE(screen.find_data_source("dtsPadrao"), nullptr);
    const char* captions[] = {"Incluir",   "Alterar", "Excluir", "Verificar",
                              "Localizar", "Gravar",  "Cancelar"};
    // The captions also give the component names: "Incluir" must belong to sbtIncluir and
    // mnuIncluir, and both must be the objects that command number 1 returns.
    for (int i = 1; i <= 7; ++i) {
        SCOPED_TRACE(captions[i - 1]);
        EXPECT_EQ(screen.command_item(i).caption(), captions[i - 1]);
        EXPECT_EQ(screen.command_button(i).caption(), captions[i - 1]);
        EXPECT_EQ(screen.command_item(i).parent(), screen.mnuManutencao);
        EXPECT_EQ(screen.command_button(i).parent(), screen.panMenu);
        EXPECT_EQ(screen.find(std::string("sbt") + captions[i - 1]), &screen.command_button(i));
        EXPECT_EQ(screen.find(std::string("mnu") + captions[i - 1]), &screen.command_item(i));
    }
    EXPECT_EQ(screen.mnuManutencao->parent(), screen.mnuPrincipal);
    EXPECT_EQ(screen.dbgPadrao->parent(), screen.tshPadrao);
    EXPECT_EQ(screen.pgcPadrao->active_page(), screen.tshPadrao);
    EXPECT_EQ(screen.sbtAjuda->hint(), "Ajuda");
    EXPECT_EQ(screen.sbtImprimir->hint(), "Imprimir");
    EXPECT_EQ(screen.sbtFechar->hint(), "Fechar");
}

// Drives the menu items directly first and then through the record set's state, because the
// buttons must follow in both cases.
TEST_F(GridForm, EachButtonFollowsItsMenuItem) {
    EXPECT_EQ(buttons(), std::vector<bool>(7, false)); // nothing open yet
    screen.mnuExcluir->set_enabled(true);
    EXPECT_TRUE(screen.sbtExcluir->enabled());
    screen.mnuExcluir->set_enabled(false);
    EXPECT_FALSE(screen.sbtExcluir->enabled());

    // The base state rule sets the items; the buttons come along.
    screen.fill(2);
    // Browsing with rows allows the first five commands; editing turns the pattern round, leaving
    // only Gravar and Cancelar.
    EXPECT_EQ(buttons(), (std::vector<bool>{true, true, true, true, true, false, false}));
    screen.cdsTeste->edit();
    EXPECT_EQ(buttons(), (std::vector<bool>{false, false, false, false, false, true, true}));
    // A button switched off on its own stays off while its item is on.
    screen.cdsTeste->cancel();
    // The link goes one way: the item stays on when its button is switched off.
    screen.sbtAlterar->set_enabled(false);
    EXPECT_TRUE(enabled(2));
    EXPECT_FALSE(screen.sbtAlterar->enabled());
}

// Goes through one insert that is saved and one that is cancelled, starting the first from the
// button and the second from the menu item.
TEST_F(GridForm, IncluirAppendsGravarPostsWhatWasTypedCancelarCancels) {
    screen.fill(1);
    screen.sbtIncluir->user_click();
    EXPECT_EQ(screen.cdsTeste->state(), tk::DataSetState::Insert);
    // The new record comes after the single loaded one, hence number 2.
    EXPECT_EQ(screen.cdsTeste->recno(), 2);
    // The grid needs the focus before a cell can be typed into.
    ASSERT_TRUE(screen.set_focus(*screen.dbgPadrao));
    screen.dbgPadrao->user_type_cell("0009");
    // Nothing posts the cell between typing and this click, so finding "0009" afterwards shows
    // that Gravar takes the typed text along.
    screen.sbtGravar->user_click();
    EXPECT_EQ(screen.cdsTeste->state(), tk::DataSetState::Browse);
    EXPECT_EQ(screen.cdsTeste->record_count(), 2);
    EXPECT_EQ(screen.cdsTeste->field("CODIGO").as_string(), "0009");

    screen.mnuIncluir->user_click();
    screen.sbtCancelar->user_click();
    EXPECT_EQ(screen.cancelled, 1);
    EXPECT_EQ(screen.cdsTeste->state(), tk::DataSetState::Browse);
    // Still 2, the loaded row and the saved one: cancelling dropped the second new record.
    EXPECT_EQ(screen.cdsTeste->record_count(), 2);
}

// Two rows are loaded so that the record number means something: editing must stay on row 1, the
// current one after a load.
TEST_F(GridForm, AlterarEditsTheCurrentRow) {
    screen.fill(2);
    screen.mnuAlterar->user_click();
    EXPECT_EQ(screen.cdsTeste->state(), tk::DataSetState::Edit);
    EXPECT_EQ(screen.cdsTeste->recno(), 1);
}

TEST_F(GridForm, ExcluirDeletesOnlyAfterTheConfirmation) {
    screen.fill(2);
    // Answers are used in order: the first click is refused and keeps both rows, the second is
    // confirmed and removes one.
    person.answers = {false, true};
    screen.sbtExcluir->user_click();
    EXPECT_EQ(screen.cdsTeste->record_count(), 2);
    screen.sbtExcluir->user_click();
    EXPECT_EQ(screen.cdsTeste->record_count(), 1);
    EXPECT_EQ(person.questions, std::vector<std::string>(2, "Confirma exclusão?"));
    // Only the confirmed deletion counts as a change; the refused one leaves no trace.
    EXPECT_EQ(screen.cdsTeste->change_count(), 1);
}

// Deletes that start in the grid or the navigator, not in the Excluir command, must ask as well.
// Each uses one answer, so two questions in all prove that neither route skips the confirmation.
TEST_F(GridForm, GridAndNavigatorDeletesAskThePerson) {
    screen.fill(2);
    person.answers = {false, true};
    ASSERT_TRUE(screen.set_focus(*screen.dbgPadrao));
    screen.dbgPadrao->user_delete();
    EXPECT_EQ(screen.cdsTeste->record_count(), 2);
    screen.dbnPadrao->user_click(tk::NavButton::Delete);
    EXPECT_EQ(screen.cdsTeste->record_count(), 1);
    EXPECT_EQ(person.questions.size(), 2u);
}

TEST_F(GridForm, LocalizarMakesTheChosenRowCurrent) {
    screen.fill(3);
    // The scripted person picks row 3, which differs from the row current after the load, so the
    // move is visible.
    person.choices = {3};
    screen.sbtLocalizar->user_click();
    EXPECT_EQ(screen.cdsTeste->recno(), 3);
    ASSERT_EQ(person.lookups.size(), 1u);
    // The lookup must be offered over the form's own data source, not a copy of it.
    EXPECT_EQ(person.lookups[0].source, screen.dtsPadrao);
}

// Tries one button and one menu item that are off while editing. If either handler ran, a question
// would appear, the state would leave Edit or the count would change.
TEST_F(GridForm, DisabledCommandsDoNothing) {
    screen.fill(2);
    screen.cdsTeste->edit();
    screen.sbtExcluir->user_click(); // off while editing: no question is asked
    screen.mnuIncluir->user_click();
    EXPECT_TRUE(person.questions.empty());
    EXPECT_EQ(screen.cdsTeste->state(), tk::DataSetState::Edit);
    EXPECT_EQ(screen.cdsTeste->record_count(), 2);
}

TEST_F(GridForm, VerificarHelpAndCloseRunTheirHandlers) {
    screen.fill(1);
    screen.sbtVerificar->user_click();
    screen.mnuVerificar->user_click();
    // Two, one from the button and one from the menu item: both lead to the same overridden
    // handler.
    EXPECT_EQ(screen.verified, 2);

    screen.sbtAjuda->user_click();
    ASSERT_EQ(person.helps.size(), 1u);
    EXPECT_EQ(person.helps[0], (std::pair<std::string, int>{"PdvHelp.hlp", 13000001}));

    ASSERT_TRUE(tk::app().owns(&screen));
    // Run inside dispatch because the form is released once the action is over, not during the
    // button's own click. After this line the screen reference must not be used, so the check
    // looks the form up by name.
    tk::app().dispatch([&] { screen.sbtFechar->user_click(); });
    EXPECT_EQ(tk::app().find_form("frmTeste"), nullptr); // released after the action
}

TEST_F(GridForm, ActivatingTheFormRunsFormActivate) {
    auto& other = tk::app().create_form<tk::Form>("frmOutro", "TfrmOutro");
    // Moves the activation away first, so that activating the screen is a real change.
    tk::app().activate(other);
    // Compared with a count taken here, because creating the screen may already have activated it.
    int before = screen.activated;
    tk::app().activate(screen);
    EXPECT_EQ(screen.activated, before + 1);
}

// The smallest screen on the routine form: it only counts confirmations, so a click is proved to
// reach the override.
class TfrmRotina : public TfrmRotiGeral {
public:
    TfrmRotina() : TfrmRotiGeral("frmRotina", "TfrmRotina") {}
    void sbtConfirmaClick() override { ++confirmed; }
    int confirmed = 0;
};

TEST(RoutineForm, BuildsItsComponentsAndRunsConfirmAndClose) {
    TestPerson person;
    auto& screen = create_screen<TfrmRotina>();
    const char* names[] = {"lblCodTela", "msgPadrao",   "grbDadosRel", "panMenu",
                           "panBotoes",  "sbtConfirma", "sbtAjuda",    "sbtFechar"};
    for (const char* n : names) {
        SCOPED_TRACE(n);
        EXPECT_NE(screen.find(n), nullptr);
    }
    EXPECT_EQ(screen.sbtConfirma->parent(), screen.panBotoes);
    EXPECT_EQ(screen.panBotoes->parent(), screen.panMenu);
    screen.sbtConfirma->user_click();
    EXPECT_EQ(screen.confirmed, 1);
    // Closing goes through dispatch here too, and the form is then looked up by name because it
    // has been released.
    tk::app().dispatch([&] { screen.sbtFechar->user_click(); });
    EXPECT_EQ(tk::app().find_form("frmRotina"), nullptr);
    // This test has no fixture, so it clears the application itself; otherwise leftovers would
    // reach the next test.
    tk::app().reset();
}

// A throw from FormCreate happens when the form object already exists, so create_screen has to
// remove the form and still pass the error on to the caller. Both are checked.
TEST(CreateScreen, AFailingCreationLeavesNoForm) {
    struct TfrmFalha : TfrmRotiGeral {
        TfrmFalha() : TfrmRotiGeral("frmFalha", "TfrmFalha") {}
        void FormCreate() override { throw tk::Error("sem conexão"); }
    };
    EXPECT_THROW(create_screen<TfrmFalha>(), tk::Error);
    EXPECT_EQ(tk::app().find_form("frmFalha"), nullptr);
}

} // namespace
} // namespace objv::host
