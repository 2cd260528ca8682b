// The host's two base forms.
//
// TfrmPadraoGrid: a maintenance screen over a grid. Toolbar panMenu with the seven record
// commands, each a button paired with an item of the maintenance menu mnuManutencao (the button
// follows its item's enabled state):
//   1 sbtIncluir/mnuIncluir "Incluir"     append a row to dtsPadrao's record set
//   2 sbtAlterar/mnuAlterar "Alterar"     edit the current row
//   3 sbtExcluir/mnuExcluir "Excluir"     delete the current row after a yes/no confirmation
//   4 sbtVerificar/mnuVerificar "Verificar"  sbtVerificarClick (the base form's: reload nothing)
//   5 sbtLocalizar/mnuLocalizar "Localizar"  choose a row of the grid in a lookup
//   6 sbtGravar/mnuGravar "Gravar"       post
//   7 sbtCancelar/mnuCancelar "Cancelar" sbtCancelarClick (the base form's: cancel the edit)
// plus sbtAjuda (help of the screen's context), sbtImprimir, sbtFechar (close). The page control
// pgcPadrao's first tab tshPadrao holds the grid dbgPadrao on dtsPadrao; the navigator panel
// panNavigator holds dbtNome and dbnPadrao; msgPadrao is the message table.
//
// TfrmRotiGeral: a routine screen: lblCodTela, the data group box grbDadosRel, the button panel
// panMenu with panBotoes and the confirm button sbtConfirma, sbtAjuda and sbtFechar, msgPadrao.
//
// A screen derives from one of them, builds its own controls in its constructor and overrides
// the handlers it replaces; where it runs the base handler too, it calls it explicitly. Screens
// are made with create_screen<T>(), which runs FormCreate after construction.
#pragma once

#include "objv/host/lookup_button.hpp"
#include "objv/host/messages.hpp"
#include "objv/toolkit/application.hpp"
#include "objv/toolkit/toolkit.hpp"

namespace objv::host {

class TfrmBase : public tk::Form {
public:
    TfrmBase(std::string name, std::string class_name);
    virtual void FormCreate() {}
    // The base close handling: releases the form.
    virtual void FormClose();
    virtual void FormActivate() {}
    tk::Label* lblCodTela = nullptr;
    TMessages* msgPadrao = nullptr;
};

class TfrmPadraoGrid : public TfrmBase {
public:
    TfrmPadraoGrid(std::string name, std::string class_name);

    tk::Panel* panMenu = nullptr;
    tk::Button *sbtIncluir = nullptr, *sbtAlterar = nullptr, *sbtExcluir = nullptr,
               *sbtVerificar = nullptr, *sbtLocalizar = nullptr, *sbtGravar = nullptr,
               *sbtCancelar = nullptr, *sbtAjuda = nullptr, *sbtImprimir = nullptr,
               *sbtFechar = nullptr;
    tk::Menu* mnuPrincipal = nullptr;
    tk::MenuItem* mnuManutencao = nullptr;
    tk::MenuItem *mnuIncluir = nullptr, *mnuAlterar = nullptr, *mnuExcluir = nullptr,
                 *mnuVerificar = nullptr, *mnuLocalizar = nullptr, *mnuGravar = nullptr,
                 *mnuCancelar = nullptr;
    // The print button's menu item (Ctrl+P), after the seven record commands.
    tk::MenuItem* mnuImprimir = nullptr;
    tk::PageControl* pgcPadrao = nullptr;
    tk::TabSheet* tshPadrao = nullptr;
    tk::Grid* dbgPadrao = nullptr;
    tk::DataSource* dtsPadrao = nullptr;
    tk::Panel* panNavigator = nullptr;
    tk::DBText* dbtNome = nullptr;
    tk::Navigator* dbnPadrao = nullptr;

    // The seven record commands by number, in toolbar order (the table at the top of this file).
    enum RecordCommand : int {
        kIncluir = 1,
        kAlterar,
        kExcluir,
        kVerificar,
        kLocalizar,
        kGravar,
        kCancelar,
    };
    static constexpr int kRecordCommands = kCancelar;

    // Record command i (kIncluir..kCancelar) as its menu item and its button.
    tk::MenuItem& command_item(int i);
    tk::Button& command_button(int i);

    // Base handlers a screen may replace or call.
    virtual void dbgPadraoKeyPress(tk::Grid& grid, char32_t& key);
    virtual void sbtVerificarClick();
    virtual void sbtCancelarClick();
    virtual void dtsPadraoStateChange(tk::DataSource& source);
    virtual void sbtImprimirClick() {}

private:
    void build_toolbar();
    void build_menu();
    void link_command(int i, tk::MenuItem& item, tk::Button& button);
    void run_command(int i);
    std::vector<tk::Subscription> command_links_; // each button follows its menu item
};

class TfrmRotiGeral : public TfrmBase {
public:
    TfrmRotiGeral(std::string name, std::string class_name);
    tk::GroupBox* grbDadosRel = nullptr;
    tk::Panel* panMenu = nullptr;
    tk::Panel* panBotoes = nullptr;
    tk::Button* sbtConfirma = nullptr;
    tk::Button* sbtAjuda = nullptr;
    tk::Button* sbtFechar = nullptr;
    // The same commands as menu items: "Rotina" with "Confirmar" (Ctrl+Enter) and "Fechar".
    tk::Menu* mnuPrincipal = nullptr;
    tk::MenuItem* mnuRotina = nullptr;
    tk::MenuItem* mnuConfirma = nullptr;
    tk::MenuItem* mnuFechar = nullptr;
    virtual void sbtConfirmaClick() {}
    // The screen is whole: the groups of the data group box (and, through add_name_box, their
    // name boxes) stretch with a wider window, as the maintenance screens' filters do (the
    // bounds stay the design).
    void FormCreate() override;
};

// Creates a screen owned by the application and runs its FormCreate. When construction or
// FormCreate throws, the screen is destroyed and the error goes on to the caller.
template <typename T, typename... Args> T& create_screen(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    // Through the base: a screen keeps its handlers, FormCreate among them, to itself.
    static_cast<TfrmBase&>(*owned).FormCreate();
    T& ref = *owned;
    tk::app().adopt(std::move(owned));
    return ref;
}

} // namespace objv::host
