// The destination choice that the transfer and the planning screens share.
#include "objv/screens/destination_choice.hpp"

#include "objv/host/screen_parts.hpp"
#include "objv/wire/text.hpp"

#include <algorithm>
#include <set>

namespace tk = objv::tk;
namespace host = objv::host;
using objv::wire::FieldType;

using objv::host::add_group;
using objv::host::add_radio;

namespace {

// The button starts disabled because the choice starts on "all"; branch_list_selected() and
// store_list_selected() enable it, and their "all" counterparts disable it again.
host::TBtnPesquisa& add_list_button(host::TfrmBase& f, const char* name, tk::Control* parent,
                                    tk::Bounds b) {
    auto& btn = f.add<host::TBtnPesquisa>(name, parent);
    btn.set_bounds(b);
    btn.set_hint("Pesquisar");
    btn.set_enabled(false);
    return btn;
}

host::Param& param(host::TADOIBQuery& q, const char* name) {
    return q.GetIBParams().ParamByName(name);
}

// The branch parameters of the store query, from the branch selection: every branch for "T",
// else the chosen ones.
void set_branch_params(host::TADOIBQuery& q, const std::string& branches) {
    // Each value is paired with a flag, and a row passes when either half matches. "T" sets the
    // flag and clears the value; a list such as "0001;0003" goes whole into P_CDFILIAL, where the
    // SQL finds 0001 at position 1 and 0003 at position 6, and the flag is cleared so that a "T"
    // left from an earlier run does not let every branch through.
    if (branches == "T") {
        param(q, "P_CDFILIAL").Clear();
        param(q, "P_TCDFILIAL") = "T";
    } else {
        param(q, "P_CDFILIAL") = branches;
        param(q, "P_TCDFILIAL").Clear();
    }
}

// The stores of the chosen branches, every one of them.
void open_stores_of_chosen_branches(host::TADOIBQuery& q, const std::string& branches) {
    // Closed first, so that Open() runs with the parameters set here. P_TCODIGO is "T" whatever
    // stores are selected now: the list must offer the stores not yet chosen too.
    q.Close();
    set_branch_params(q, branches);
    param(q, "P_CODIGO").Clear();
    param(q, "P_TCODIGO") = "T";
    q.Open();
}

} // namespace

// Keeps references to the screen's texts and creates nothing. The control and query pointers stay
// null until build(), so build() must run before the other members, except the static
// scope_text().
DestinationChoice::DestinationChoice(host::TfrmBase& form, std::string& branches,
                                     std::string& stores)
    : form_(form), branches_(branches), stores_(stores) {}

void DestinationChoice::build(tk::Control* parent, tk::Bounds bounds, int tab_order) {
    qryFilialDestino = &form_.add<host::TADOIBQuery>("qryFilialDestino");
    // The same two parameters serve one branch, several or all: a row passes when its code occurs
    // in :P_CDFILIAL or when the flag is "T".
    qryFilialDestino->SQL = "SELECT CDFILIAL, NMFILIAL FROM FILIAL WHERE "
                            "(INSTR(:P_CDFILIAL,CDFILIAL) > 0 OR :P_TCDFILIAL = 'T') "
                            "ORDER BY CDFILIAL";
    qryFilialDestino->SQL_ORACLE = qryFilialDestino->SQL;
    qryFilialDestino->SQL_MSSQL = "SELECT CDFILIAL, NMFILIAL FROM FILIAL WHERE "
                                  "(CHARINDEX(CDFILIAL,:P_CDFILIAL) > 0 OR :P_TCDFILIAL = 'T') "
                                  "ORDER BY CDFILIAL";
    // This dialect reads the list through PARAM(...) in the FROM clause, under an alias equal to
    // the parameter's name, so INSTR looks in the alias's PARAM column. The flag is still compared
    // directly.
    qryFilialDestino->SQL_IB = "SELECT CDFILIAL, NMFILIAL FROM FILIAL, PARAM(:P_CDFILIAL) "
                               "P_CDFILIAL WHERE (INSTR(P_CDFILIAL.PARAM,CDFILIAL) > 0 OR "
                               ":P_TCDFILIAL = 'T') ORDER BY CDFILIAL";
    auto& branches = qryFilialDestino->Query();
    branches.add_field("CDFILIAL", FieldType::String, 4).set_display_label("Código");
    branches.add_field("NMFILIAL", FieldType::String, 30).set_display_label("Nome");
    dtsFilialDestino = &form_.add_data_source("dtsFilialDestino", &branches);

    qryLojaDestino = &form_.add<host::TADOIBQuery>("qryLojaDestino");
    // CODIGO joins the branch and store codes, since the list can hold stores of several branches:
    // store 12 of branch 0001 is "000112". The selection text holds these keys, and scope()
    // rebuilds them the same way, so the two must change together.
    qryLojaDestino->SQL =
        "SELECT CDFILIAL||CDLOJA AS CODIGO, CDFILIAL, CDLOJA, NMLOJA FROM LOJA WHERE "
        "(INSTR(:P_CDFILIAL,CDFILIAL) > 0 OR :P_TCDFILIAL = 'T') AND "
        "(INSTR(:P_CODIGO,CDFILIAL||CDLOJA) > 0 OR :P_TCODIGO = 'T') ORDER BY CDFILIAL,CDLOJA";
    qryLojaDestino->SQL_ORACLE = qryLojaDestino->SQL;
    qryLojaDestino->SQL_MSSQL =
        "SELECT CDFILIAL + CDLOJA AS CODIGO, CDFILIAL, CDLOJA, NMLOJA FROM LOJA WHERE "
        "(CHARINDEX(CDFILIAL,:P_CDFILIAL) > 0 OR :P_TCDFILIAL = 'T') AND "
        "(CHARINDEX(CDFILIAL + CDLOJA,:P_CODIGO) > 0 OR :P_TCODIGO = 'T') "
        "ORDER BY CDFILIAL,CDLOJA";
    qryLojaDestino->SQL_IB =
        "SELECT CDFILIAL||CDLOJA AS CODIGO, CDFILIAL, CDLOJA, NMLOJA FROM LOJA,"
        "PARAM(:P_CDFILIAL) P_CDFILIAL, PARAM(:P_CODIGO) P_CODIGO WHERE "
        "(INSTR(P_CDFILIAL.PARAM,CDFILIAL) > 0 OR :P_TCDFILIAL = 'T') AND "
        "(INSTR(P_CODIGO.PARAM,CDFILIAL||CDLOJA) > 0 OR :P_TCODIGO = 'T') "
        "ORDER BY CDFILIAL,CDLOJA";
    auto& stores = qryLojaDestino->Query();
    // The 14 characters are the 4 of CDFILIAL plus the 10 of CDLOJA; widening either field means
    // widening this one. The key is hidden because the user sees its two parts in columns of their
    // own.
    auto& key = stores.add_field("CODIGO", FieldType::String, 14);
    key.set_read_only(true);
    key.set_visible(false);
    stores.add_field("CDFILIAL", FieldType::String, 4).set_display_label("Filial");
    stores.add_field("CDLOJA", FieldType::String, 10).set_display_label("Código");
    stores.add_field("NMLOJA", FieldType::String, 50).set_display_label("Nome");
    dtsLojaDestino = &form_.add_data_source("dtsLojaDestino", &stores);

    // Every store, the choice matched on whole codes afterwards; a query of its own, so that
    // counting leaves the choice's queries as they are.
    qryEscopo_ = &form_.add<host::TADOIBQuery>("qryEscopoDestino");
    qryEscopo_->SQL = "SELECT CDFILIAL, CDLOJA FROM LOJA ORDER BY CDFILIAL, CDLOJA";
    qryEscopo_->SQL_ORACLE = qryEscopo_->SQL;
    qryEscopo_->SQL_MSSQL = qryEscopo_->SQL;
    qryEscopo_->SQL_IB = qryEscopo_->SQL;
    auto& every_store = qryEscopo_->Query();
    every_store.add_field("CDFILIAL", FieldType::String, 4);
    every_store.add_field("CDLOJA", FieldType::String, 10);

    grbDestino = &form_.add<tk::GroupBox>("grbDestino", parent);
    grbDestino->set_caption("Destino");
    grbDestino->set_bold(true);
    grbDestino->set_bounds(bounds);
    grbDestino->set_tab_order(tab_order);

    grbFilial = &add_group(form_, "grbFilial", grbDestino, {8, 16, 196, 74}, "Filial", 0);
    rdbFilialTodos = &add_radio(form_, "rdbFilialTodos", grbFilial, {10, 20, 60, 17}, "Todas", 0);
    rdbFilialLista = &add_radio(form_, "rdbFilialLista", grbFilial, {10, 46, 60, 17}, "Lista", 1);
    btpFilialDestino = &add_list_button(form_, "btpFilialDestino", grbFilial, {76, 44, 21, 21});

    grbLoja = &add_group(form_, "grbLoja", grbDestino, {210, 16, 196, 74}, "Loja", 1);
    rdbLojaTodos = &add_radio(form_, "rdbLojaTodos", grbLoja, {10, 20, 60, 17}, "Todos", 0);
    rdbLojaLista = &add_radio(form_, "rdbLojaLista", grbLoja, {10, 46, 60, 17}, "Lista", 1);
    btpLojaDestino = &add_list_button(form_, "btpLojaDestino", grbLoja, {76, 44, 21, 21});

    // The starting choice, set before the screen binds its handlers: the selection texts get
    // their values when the screen first shows.
    rdbFilialTodos->set_checked(true);
    rdbLojaTodos->set_checked(true);
}

// Overwrites any chosen codes with "T", the value set_branch_params() tests for. The store text is
// not touched here.
void DestinationChoice::all_branches_selected() {
    btpFilialDestino->set_enabled(false);
    branches_ = "T";
}

// The text must be emptied and not left at "T": check_branches() takes an empty text as "nothing
// chosen yet", and args() would otherwise send "T" as a branch code.
void DestinationChoice::branch_list_selected() {
    btpFilialDestino->set_enabled(true);
    branches_.clear();
}

void DestinationChoice::all_stores_selected() {
    btpLojaDestino->set_enabled(false);
    stores_ = "T";
}

// Emptied for the same reason as the branches: check_stores() recognises a list not yet chosen by
// its empty text.
void DestinationChoice::store_list_selected() {
    btpLojaDestino->set_enabled(true);
    stores_.clear();
}

// Reopens the query on all branches, whatever is selected now, so that a second visit can add
// branches as well as drop them. The focus moves before abort_with(), which does not return.
void DestinationChoice::choose_branches() {
    qryFilialDestino->Close();
    param(*qryFilialDestino, "P_CDFILIAL").Clear();
    param(*qryFilialDestino, "P_TCDFILIAL") = "T";
    qryFilialDestino->Open();
    if (qryFilialDestino->IsEmpty()) {
        form_.set_focus(*rdbFilialLista);
        abort_with("Filial_vazia");
    }
    host::PesquisaLista(*dtsFilialDestino, "CDFILIAL", form_.msgPadrao->Msg("FILIAL"), branches_,
                        false);
}

// Offers the stores of the branches selected at this moment: with "0001;0003" in the branch text,
// stores of 0002 are not listed. A selection without stores ends here, before the list opens.
void DestinationChoice::choose_stores() {
    open_stores_of_chosen_branches(*qryLojaDestino, branches_);
    if (qryLojaDestino->IsEmpty()) {
        form_.set_focus(*rdbLojaLista);
        abort_with("COD_NAO_CAD_LOJA");
    }
    // The chosen values come from CODIGO and not CDLOJA, so each one carries its branch:
    // "000112;00037" is store 12 of 0001 and store 7 of 0003.
    host::PesquisaLista(*dtsLojaDestino, "CODIGO", form_.msgPadrao->Msg("Loja"), stores_, false);
}

// Fails when "Lista" is selected, its text is empty and `flag` is true. With `flag` false an empty
// list passes, and "Todas" passes without a query.
void DestinationChoice::check_branches(bool flag) {
    // The only failure moves the focus itself, before its message.
    if (rdbFilialLista->checked() && branches_.empty() && flag) {
        form_.set_focus(*rdbFilialLista);
        abort_with("Filial_vazia");
    }
}

void DestinationChoice::check_stores(bool flag) {
    if (rdbLojaLista->checked()) {
        if (stores_.empty() && flag) {
            form_.set_focus(*rdbLojaLista);
            abort_with("Loja_vazia");
        }
        // `flag` matters for the list alone; the query below runs with either value.
        return;
    }
    // "Todos": the chosen branches must have a store. A failure of the query or of the check
    // puts the focus on "Lista" of the stores; moving the focus there does not select it.
    try {
        open_stores_of_chosen_branches(*qryLojaDestino, branches_);
        if (qryLojaDestino->IsEmpty())
            abort_with("COD_NAO_CAD_LOJA");
    } catch (...) {
        form_.set_focus(*rdbLojaLista);
        // Rethrown unchanged, so that the caller still stops on the original failure.
        throw;
    }
}

// Assigns no text itself: it relies on the screen's handlers calling all_branches_selected() and
// all_stores_selected() when a button becomes selected. From "Lista" with "0001;0003", selecting
// "Todas" leads there to "T" and a disabled button.
void DestinationChoice::reset() {
    // Where "all" was selected already, its selection text is "T" already.
    rdbFilialTodos->set_checked(true);
    rdbLojaTodos->set_checked(true);
}

// Fills one member of each pair and leaves the other empty, going by the radio button and not by
// the text. Branch list "0001" with all stores gives branch_list "0001", all_branches "",
// store_list "", all_stores "T". A list not chosen yet leaves both members of its pair empty.
DestinationChoice::Args DestinationChoice::args() const {
    Args a;
    if (rdbFilialTodos->checked())
        a.all_branches = branches_; // "T"
    else
        a.branch_list = branches_;
    if (rdbLojaTodos->checked())
        a.all_stores = stores_; // "T"
    else
        a.store_list = stores_;
    return a;
}

// Counts by reading every store row and looking its codes up in sets, which compares whole codes:
// "000112" in the list reaches store 12 of 0001 but not store 1, whose key "00011" is merely part
// of it.
DestinationChoice::Scope DestinationChoice::scope() {
    const auto items = [](const std::string& list) {
        std::set<std::string> out;
        std::size_t from = 0;
        while (from <= list.size()) {
            // A missing ';' gives npos, which min() turns into the end of the text; from then
            // becomes size + 1 and the loop ends. "0001; 0003" yields 0 to 4, then 5 to 10,
            // trimmed to "0003".
            const std::size_t to = std::min(list.find(';', from), list.size());
            // Blanks around an element are dropped, as the server drops them.
            const std::string_view item =
                objv::wire::trim(std::string_view(list).substr(from, to - from));
            // Empty pieces are dropped, so an empty text gives an empty set and reaches no store.
            if (!item.empty())
                out.insert(std::string(item));
            from = to + 1;
        }
        return out;
    };
    // With "all" selected the set built from "T" is not consulted, because these flags
    // short-circuit the lookups below.
    const bool all_branches = rdbFilialTodos->checked(), all_stores = rdbLojaTodos->checked();
    const std::set<std::string> branch_list = items(branches_), store_list = items(stores_);
    qryEscopo_->Close();
    qryEscopo_->Open();
    Scope out;
    std::set<std::string> reached;
    auto& rows = qryEscopo_->Query();
    for (rows.first(); !rows.eof(); rows.next()) {
        const std::string branch = rows.field("CDFILIAL").as_string();
        // The store's key in the list is its branch and store codes joined (CODIGO).
        if ((!all_branches && !branch_list.count(branch)) ||
            (!all_stores && !store_list.count(branch + rows.field("CDLOJA").as_string())))
            continue;
        ++out.stores;
        // A set, so a branch counts once however many of its stores pass: 0001/1, 0001/2 and
        // 0002/1 make 3 stores and 2 branches. A branch without stores is not counted.
        reached.insert(branch);
    }
    qryEscopo_->Close();
    out.branches = static_cast<long long>(reached.size());
    return out;
}

// The singular is used for exactly 1, so zero reads "0 lojas de 0 filiais". A given day count of 0
// is still written, as "0 dias"; the part is left out when `days` holds no value.
std::string DestinationChoice::scope_text(const Scope& s, std::optional<long long> days) {
    std::string text = "Destino: " + std::to_string(s.stores) +
                       (s.stores == 1 ? " loja" : " lojas") + " de " + std::to_string(s.branches) +
                       (s.branches == 1 ? " filial" : " filiais");
    if (days)
        text += ", " + std::to_string(*days) + (*days == 1 ? " dia" : " dias");
    return text;
}

// Declared [[noreturn]], which holds because MensErro() called with true does not come back.
// Callers must therefore move the focus before calling it.
void DestinationChoice::abort_with(const char* key) const {
    host::MensErro(form_.msgPadrao->Msg(key), true);
}
