// The choice of destination branches and stores, shared by the transfer and the planning
// screens: "Todas"/"Lista" of branches and "Todos"/"Lista" of stores, each list picked in a
// multiple choice, held in two selection texts ("T" for all, else the chosen codes joined by
// ";"), and the checks of that choice.
//
// The choice builds its controls on the screen that owns it and keeps no handlers of its own:
// each screen binds its controls to its own named handlers, which call the rules here. The rules
// show their messages by key through the screen's message table, which must hold "FILIAL",
// "Filial_vazia", "Loja", "Loja_vazia" and "COD_NAO_CAD_LOJA".
#pragma once

#include "objv/host/host.hpp"

#include <optional>
#include <string>

class DestinationChoice {
public:
    // `branches` and `stores` are the screen's selection texts; they outlive the choice.
    DestinationChoice(objv::host::TfrmBase& form, std::string& branches, std::string& stores);

    // Builds the group box "Destino" at `bounds` inside `parent` with its queries, starting on
    // "Todas" and "Todos".
    void build(objv::tk::Control* parent, objv::tk::Bounds bounds, int tab_order);

    objv::tk::GroupBox* grbDestino = nullptr;
    objv::tk::GroupBox* grbFilial = nullptr;
    objv::tk::RadioButton* rdbFilialTodos = nullptr;
    objv::tk::RadioButton* rdbFilialLista = nullptr;
    objv::host::TBtnPesquisa* btpFilialDestino = nullptr;
    objv::tk::GroupBox* grbLoja = nullptr;
    objv::tk::RadioButton* rdbLojaTodos = nullptr;
    objv::tk::RadioButton* rdbLojaLista = nullptr;
    objv::host::TBtnPesquisa* btpLojaDestino = nullptr;
    objv::host::TADOIBQuery* qryFilialDestino = nullptr;
    objv::host::TADOIBQuery* qryLojaDestino = nullptr;
    objv::tk::DataSource* dtsFilialDestino = nullptr;
    objv::tk::DataSource* dtsLojaDestino = nullptr;

    // Selection rules: they run only when a radio button becomes selected, so a list always
    // starts empty and is lost when "all" is selected in between.
    void all_branches_selected();
    void branch_list_selected();
    void all_stores_selected();
    void store_list_selected();
    // The two multiple choices.
    void choose_branches();
    void choose_stores();
    // The checks; a failure moves the focus and ends the operation with its message.
    void check_branches(bool flag);
    void check_stores(bool flag);
    // Back to "Todas" and "Todos".
    void reset();

    // The stores and branches the choice reaches now, counted on the shell's database with
    // whole codes matched, as the server matches them. A list not chosen yet reaches none.
    struct Scope {
        long long stores = 0, branches = 0;
    };
    Scope scope();
    // "Destino: 48 lojas de 4 filiais, 31 dias" (the days only when given).
    static std::string scope_text(const Scope& scope, std::optional<long long> days);

    // The destination as the server takes it: a list and an "all" flag for branches and stores.
    struct Args {
        std::string branch_list, all_branches, store_list, all_stores;
    };
    Args args() const;

private:
    objv::host::TADOIBQuery* qryEscopo_ = nullptr; // every store of the database, for scope()
    [[noreturn]] void abort_with(const char* key) const;
    objv::host::TfrmBase& form_;
    std::string& branches_;
    std::string& stores_;
};
