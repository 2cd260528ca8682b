// TfrmPadraoGrid: the maintenance screen over a grid, with its seven record commands.
#include "objv/host/base_forms.hpp"

#include "objv/host/messages.hpp"
#include "objv/host/person.hpp"

#include <array>

namespace objv::host {

namespace {

struct CommandInfo {
    const char* button;
    const char* item;
    const char* caption;
};

// Position is meaning here: entry 0 is command 1, kIncluir, and so on up to kCancelar. The slot
// arrays in build_toolbar and build_menu and the lists in command_item and command_button follow
// the same order, so a change to one must be made in all of them.
constexpr std::array<CommandInfo, 7> commands = {{
    {"sbtIncluir", "mnuIncluir", "Incluir"},
    {"sbtAlterar", "mnuAlterar", "Alterar"},
    {"sbtExcluir", "mnuExcluir", "Excluir"},
    {"sbtVerificar", "mnuVerificar", "Verificar"},
    {"sbtLocalizar", "mnuLocalizar", "Localizar"},
    {"sbtGravar", "mnuGravar", "Gravar"},
    {"sbtCancelar", "mnuCancelar", "Cancelar"},
}};

constexpr int button_size = 23;
// Three pixels more than the button's width, which is the gap between neighbours.
constexpr int button_step = 26;

bool editing(tk::DataSetState s) {
    return s == tk::DataSetState::Edit || s == tk::DataSetState::Insert;
}

} // namespace

TfrmPadraoGrid::TfrmPadraoGrid(std::string name, std::string class_name)
    : TfrmBase(std::move(name), std::move(class_name)) {
    // The toolbar must come first: build_menu ties each menu item to its button through
    // command_button, so the buttons have to exist by then.
    build_toolbar();
    build_menu();

    pgcPadrao = &add<tk::PageControl>("pgcPadrao");
    pgcPadrao->set_align(tk::Align::Client);
    tshPadrao = &add<tk::TabSheet>("tshPadrao", pgcPadrao);
    pgcPadrao->set_active_page(tshPadrao);

    dtsPadrao = &add_data_source("dtsPadrao");
    dbgPadrao = &add<tk::Grid>("dbgPadrao", tshPadrao);
    dbgPadrao->set_align(tk::Align::Client);
    dbgPadrao->set_data_source(dtsPadrao);

    panNavigator = &add<tk::Panel>("panNavigator");
    panNavigator->set_align(tk::Align::Bottom);
    panNavigator->set_bounds({0, 0, 493, 29});
    dbtNome = &add<tk::DBText>("dbtNome", panNavigator);
    dbtNome->set_bounds({8, 7, 120, 17});
    dbtNome->set_data_source(dtsPadrao);
    dbnPadrao = &add<tk::Navigator>("dbnPadrao", panNavigator);
    dbnPadrao->set_bounds({250, 2, 240, 25});
    dbnPadrao->set_data_source(dtsPadrao);
    // The screen code sits at the right end of the toolbar, clear of the buttons.
    lblCodTela->set_bounds({430, 8, 60, 13});
    // Shown wider, the screen code and the navigator stay at the right.
    lblCodTela->set_anchors(tk::AnchorTop | tk::AnchorRight);
    dbnPadrao->set_anchors(tk::AnchorTop | tk::AnchorRight);

    // The grid and the navigator can delete without passing through run_command, so both get the
    // question here. It is the same text that run_command asks for kExcluir, and the help context
    // is read when the question is put, not now.
    auto ask_delete = [this] {
        return person().confirm_removal(host_catalogue_text("Excl"), help_context());
    };
    dbgPadrao->confirm_delete = [ask_delete](tk::Grid&) { return ask_delete(); };
    dbnPadrao->confirm_delete = [ask_delete](tk::Navigator&) { return ask_delete(); };
    dbgPadrao->on_key_press = [this](tk::Grid& g, char32_t& key) { dbgPadraoKeyPress(g, key); };
    // From here on the state of the data source drives which commands are enabled; opening,
    // editing and posting need no further calls to refresh them.
    dtsPadrao->on_state_change = [this](tk::DataSource& ds) { dtsPadraoStateChange(ds); };

    // Nothing is open yet: every record command starts off.
    for (int i = kIncluir; i <= kCancelar; ++i)
        command_item(i).set_enabled(false);
}

void TfrmPadraoGrid::build_toolbar() {
    panMenu = &add<tk::Panel>("panMenu");
    panMenu->set_align(tk::Align::Top);
    panMenu->set_bounds({0, 0, 493, 28});
    auto make = [this](const char* name, const char* hint, int left) {
        auto& b = add<tk::Button>(name, panMenu);
        b.set_hint(hint);
        b.set_bounds({left, 3, button_size, button_size - 1});
        return &b;
    };
    // Holds the addresses of the member pointers, so that the loop fills the members themselves.
    std::array<tk::Button**, 7> slots = {&sbtIncluir,   &sbtAlterar, &sbtExcluir, &sbtVerificar,
                                         &sbtLocalizar, &sbtGravar,  &sbtCancelar};
    // Left edges run 2, 28, 54 up to 158 for the seventh, which ends at 181, clear of the print
    // button at 221.
    for (std::size_t i = 0; i < commands.size(); ++i) {
        *slots[i] =
            make(commands[i].button, commands[i].caption, 2 + static_cast<int>(i) * button_step);
        (*slots[i])->set_caption(commands[i].caption);
    }
    sbtImprimir = make("sbtImprimir", "Imprimir", 221);
    sbtAjuda = make("sbtAjuda", "Ajuda", 257);
    sbtFechar = make("sbtFechar", "Fechar", 293);

    sbtAjuda->on_click = [this](tk::Button&) { person().show_help(help_file(), help_context()); };
    sbtFechar->on_click = [this](tk::Button&) { close(); };
    sbtImprimir->on_click = [this](tk::Button&) { sbtImprimirClick(); };
}

void TfrmPadraoGrid::build_menu() {
    mnuPrincipal = &add<tk::Menu>("mnuPrincipal");
    mnuManutencao = &add<tk::MenuItem>("mnuManutencao", mnuPrincipal);
    mnuManutencao->set_caption("Manutenção");
    std::array<tk::MenuItem**, 7> slots = {&mnuIncluir,   &mnuAlterar, &mnuExcluir, &mnuVerificar,
                                           &mnuLocalizar, &mnuGravar,  &mnuCancelar};
    for (std::size_t i = 0; i < commands.size(); ++i) {
        auto& item = add<tk::MenuItem>(commands[i].item, mnuManutencao);
        item.set_caption(commands[i].caption);
        *slots[i] = &item;
        // The table counts from 0 and commands from 1, hence the + 1 in both arguments.
        link_command(static_cast<int>(i) + 1, item, command_button(static_cast<int>(i) + 1));
    }
    // The print button in the menu too, so that the keyboard reaches it.
    mnuImprimir = &add<tk::MenuItem>("mnuImprimir", mnuManutencao);
    mnuImprimir->set_caption("Imprimir");
    mnuImprimir->set_shortcut(tk::shortcut(tk::kCtrl, 'P'));
    mnuImprimir->on_click = [this](tk::MenuItem&) {
        // This item is not linked to its button as the record commands are, so the button's state
        // is checked at the moment of the click. Otherwise the shortcut would print while the
        // button is off.
        if (sbtImprimir->effectively_enabled())
            sbtImprimirClick();
    };
}

void TfrmPadraoGrid::link_command(int i, tk::MenuItem& item, tk::Button& button) {
    // The menu item is the source of the enabled state; its button mirrors it.
    command_links_.push_back(item.observe([&button](tk::Control& c, tk::Prop p) {
        if (p == tk::Prop::Enabled)
            button.set_enabled(c.enabled());
    }));
    // The observer hears only later changes, so the present state is copied once by hand.
    button.set_enabled(item.enabled());
    // Item and button both end in run_command, so either way of giving a command passes the same
    // checks.
    item.on_click = [this, i](tk::MenuItem&) { run_command(i); };
    button.on_click = [this, i](tk::Button&) { run_command(i); };
}

tk::MenuItem& TfrmPadraoGrid::command_item(int i) {
    std::array<tk::MenuItem*, kRecordCommands> items = {
        mnuIncluir, mnuAlterar, mnuExcluir, mnuVerificar, mnuLocalizar, mnuGravar, mnuCancelar};
    // The range is tested before the array is read: 0 would otherwise turn into a huge index
    // through the cast. The last test refuses a command whose menu item is still null.
    if (i < kIncluir || i > kCancelar || !items[static_cast<std::size_t>(i - 1)])
        throw tk::Error("O comando de registro " + std::to_string(i) + " não existe.");
    return *items[static_cast<std::size_t>(i - 1)];
}

tk::Button& TfrmPadraoGrid::command_button(int i) {
    std::array<tk::Button*, kRecordCommands> buttons = {
        sbtIncluir, sbtAlterar, sbtExcluir, sbtVerificar, sbtLocalizar, sbtGravar, sbtCancelar};
    if (i < kIncluir || i > kCancelar || !buttons[static_cast<std::size_t>(i - 1)])
        throw tk::Error("O comando de registro " + std::to_string(i) + " não existe.");
    return *buttons[static_cast<std::size_t>(i - 1)];
}

// Each record command checks the data set again instead of relying on the enabled state, so a call
// with nothing open changes no data. Unknown numbers are ignored here, whereas command_item throws
// for them.
void TfrmPadraoGrid::run_command(int i) {
    auto* set = dtsPadrao->record_set();
    bool open = set && set->active();
    switch (i) {
    case kIncluir:
        if (open)
            set->append();
        break;
    // Requiring Browse leaves a row that is already being edited or inserted alone.
    case kAlterar:
        if (open && !set->is_empty() && set->state() == tk::DataSetState::Browse)
            set->edit();
        break;
    // The tests run left to right, so the person is asked only when there is a row to delete, and
    // a refusal leaves it in place.
    case kExcluir:
        if (open && !set->is_empty() &&
            person().confirm_removal(host_catalogue_text("Excl"), help_context()))
            set->delete_record();
        break;
    case kVerificar:
        sbtVerificarClick();
        break;
    case kLocalizar:
        if (open && !set->is_empty())
            person().choose_row(LookupRequest{dtsPadrao, "Localizar", {}});
        break;
    // Outside Edit and Insert there is nothing to post. Only grids over this same record set
    // commit their cell, and they do so before post, since a value committed later would miss the
    // row being saved.
    case kGravar:
        if (open && editing(set->state())) {
            // What the person typed into a cell belongs to the row being posted.
            for (const auto& c : controls())
                if (auto* g = dynamic_cast<tk::Grid*>(c.get()); g && g->record_set() == set)
                    g->commit_editor();
            set->post();
        }
        break;
    case kCancelar:
        sbtCancelarClick();
        break;
    default:
        break;
    }
}

void TfrmPadraoGrid::dbgPadraoKeyPress(tk::Grid&, char32_t&) {}

// run_command calls this for kVerificar without looking at the data set, so code put here has to
// test for itself whether a row is available.
void TfrmPadraoGrid::sbtVerificarClick() {}

void TfrmPadraoGrid::sbtCancelarClick() {
    auto* set = dtsPadrao->record_set();
    // The state is tested because cancelling makes sense only for a row being edited or inserted;
    // in other states the command does nothing.
    if (set && editing(set->state()))
        set->cancel();
}

void TfrmPadraoGrid::dtsPadraoStateChange(tk::DataSource& source) {
    auto state = source.state();
    auto* set = source.record_set();
    // An open but empty set is still in Browse, so it offers Incluir alone; with rows, the other
    // browsing commands join it.
    bool rows = set && set->active() && !set->is_empty();
    bool browse = state == tk::DataSetState::Browse;
    // Browsing and editing exclude each other: during an insert only Gravar and Cancelar are on,
    // and with the source closed both tests fail and all seven are off. Only the menu items are
    // set, as the observers from link_command carry the change to the buttons.
    command_item(kIncluir).set_enabled(browse);
    command_item(kAlterar).set_enabled(browse && rows);
    command_item(kExcluir).set_enabled(browse && rows);
    command_item(kVerificar).set_enabled(browse && rows);
    command_item(kLocalizar).set_enabled(browse && rows);
    command_item(kGravar).set_enabled(editing(state));
    command_item(kCancelar).set_enabled(editing(state));
}

} // namespace objv::host
