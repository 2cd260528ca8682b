// The origin of a transfer: branch and store with their lookups, the change rules that keep
// the names and the store in step with the codes, and the two origin checks.
#include "Cli_vnd06802.hpp"

#include "objv/host/sign_in.hpp"
#include "objv/screens/lookup_queries.hpp"
#include "objv/host/screen_parts.hpp"

#include <utility>

namespace tk = objv::tk;
namespace host = objv::host;
namespace lookups = objv::lookups;

using objv::host::add_label;
using objv::host::add_lookup;
using objv::host::add_name_box;
using objv::host::first_row_text;

namespace {

constexpr int kEditHeight = 21;

tk::MaskedEdit& add_code_edit(TfrmObjtVndAutomatico& f, const char* name, tk::Control* parent,
                              tk::Bounds b, const char* mask, int max_length, int tab_order) {
    auto& e = f.add<tk::MaskedEdit>(name, parent);
    e.set_bounds(b);
    e.set_mask(mask);
    e.set_max_length(max_length);
    e.set_color(tk::Color::InfoBk);
    e.set_tab_order(tab_order);
    return e;
}

// Raises a flag for a scope; it comes down again however the scope ends.
class RaisedFor {
public:
    explicit RaisedFor(bool& flag) : flag_(flag), was_(std::exchange(flag, true)) {}
    ~RaisedFor() { flag_ = was_; }
    RaisedFor(const RaisedFor&) = delete;
    RaisedFor& operator=(const RaisedFor&) = delete;

private:
    bool& flag_;
    bool was_;
};

} // namespace

void TfrmObjtVndAutomatico::build_origin() {
    // Lookup queries: a null code lists every row, a code selects one.
    qryFilialOrigem = &lookups::add_branch_query(*this, "qryFilialOrigem");
    qryFilialOrigem->SQL_IB = "SELECT CDFILIAL, NMFILIAL FROM FILIAL, PARAM(:P_CDFILIAL) "
                              "P_CDFILIAL WHERE CDFILIAL = NVLSTR(P_CDFILIAL.PARAM,CDFILIAL) "
                              "ORDER BY CDFILIAL";
    dtsFilialOrigem = &add_data_source("dtsFilialOrigem", &qryFilialOrigem->Query());

    qryLojaOrigem = &lookups::add_store_query(*this, "qryLojaOrigem");
    dtsLojaOrigem = &add_data_source("dtsLojaOrigem", &qryLojaOrigem->Query());

    grbOrigem = &add<tk::GroupBox>("grbOrigem", grbDadosRel);
    grbOrigem->set_caption("Origem");
    grbOrigem->set_bold(true);
    grbOrigem->set_bounds({8, 9, 414, 117});
    grbOrigem->set_tab_order(0);

    lblFilialOrigem = &add_label(*this, "lblFilialOrigem", grbOrigem, {10, 21, 27, 13}, "Filial");
    medFilialOrigem = &add_code_edit(*this, "medFilialOrigem", grbOrigem, {48, 17, 41, kEditHeight},
                                     ">aaaa;0; ", 4, 0);
    btpFilialOrigem = &add_lookup(*this, "btpFilialOrigem", grbOrigem, {92, 17, 21, 21}, "Filial",
                                  dtsFilialOrigem, medFilialOrigem);
    edtFilialOrigem =
        &add_name_box(*this, "edtFilialOrigem", grbOrigem, {116, 17, 290, kEditHeight}, 3);

    lblLoja = &add_label(*this, "lblLoja", grbOrigem, {10, 46, 25, 13}, "Loja");
    medLojaOrigem = &add_code_edit(*this, "medLojaOrigem", grbOrigem, {48, 42, 57, kEditHeight},
                                   "999999;0; ", 6, 1);
    btpLoja = &add_lookup(*this, "btpLoja", grbOrigem, {108, 42, 21, 21}, "Loja", dtsLojaOrigem,
                          medLojaOrigem);
    btpLoja->EmptyError = "Não há loja cadastrada.";
    edtLojaOrigem =
        &add_name_box(*this, "edtLojaOrigem", grbOrigem, {132, 42, 274, kEditHeight}, 4);
}

// Lookups.

void TfrmObjtVndAutomatico::btpFilialOrigemBeforePesq() {
    lookups::list_branches(*qryFilialOrigem);
}

void TfrmObjtVndAutomatico::btpFilialOrigemAfterPesq() {
    // Another branch clears the store through the change rule; the same one changes nothing.
    lookups::take_branch(*qryFilialOrigem, *medFilialOrigem, *edtFilialOrigem);
}

void TfrmObjtVndAutomatico::btpLojaBeforePesq() {
    lookups::list_stores(*qryLojaOrigem, medFilialOrigem->text());
}

void TfrmObjtVndAutomatico::btpLojaAfterPesq() {
    // A registered code longer than six characters or with letters is kept whole.
    lookups::take_store(*qryLojaOrigem, *medLojaOrigem, *edtLojaOrigem);
}

bool TfrmObjtVndAutomatico::apply_origin_branch_lock() {
    if (!host::signed_in_one_branch())
        return false;
    // The change rule clears the name and the store: the name is written after the code.
    medFilialOrigem->set_text(host::FiliProc());
    edtFilialOrigem->set_text(host::NomeFiliProc());
    medFilialOrigem->set_enabled(false);
    btpFilialOrigem->set_enabled(false);
    return true;
}

// Change rules: they run for every real change of the text, the screen's own changes included.

void TfrmObjtVndAutomatico::medFilialOrigemChange() {
    edtFilialOrigem->clear();
    medLojaOrigem->clear();
}

void TfrmObjtVndAutomatico::medLojaOrigemChange() {
    edtLojaOrigem->clear();
}

// When the checks run.

void TfrmObjtVndAutomatico::medFilialOrigemExit() {
    Vd_CdFilialOrigem(true);
}

void TfrmObjtVndAutomatico::medLojaOrigemExit() {
    // The branch check's message already says what to do first; a store message on top would
    // keep the focus away from the branch.
    if (to_branch_for_check_)
        return;
    // An empty store passes here; the group's exit asks for it.
    Vd_CdLojaOrigem(false);
}

void TfrmObjtVndAutomatico::grbOrigemExit() {
    Vd_CdFilialOrigem(true);
    Vd_CdLojaOrigem(true);
    ConferePeriodoOrigem();
}

// The checks.

void TfrmObjtVndAutomatico::Vd_CdFilialOrigem(bool flag) {
    const bool empty = host::EmptyString(medFilialOrigem->text());
    // Brought to four characters; an altered text clears the store and both names.
    medFilialOrigem->set_text(host::Ajusta(medFilialOrigem->text(), 4));
    try {
        if (flag && empty)
            abort_with("Filial_vazia");
        if (!empty) {
            qryFilialOrigem->Close();
            qryFilialOrigem->ParamByName("P_CDFILIAL") = medFilialOrigem->text();
            qryFilialOrigem->Open();
            edtFilialOrigem->set_text(first_row_text(*qryFilialOrigem, "NMFILIAL"));
            if (qryFilialOrigem->IsEmpty())
                abort_with("COD_NAO_CAD_FILIAL");
        }
    } catch (...) {
        {
            RaisedFor guard(to_branch_for_check_);
            set_focus(*medFilialOrigem);
        }
        throw;
    }
}

void TfrmObjtVndAutomatico::Vd_CdLojaOrigem(bool flag) {
    // The store code is used as typed, never brought to a fixed width.
    const bool empty = host::EmptyString(medLojaOrigem->text());
    try {
        if (flag && empty)
            abort_with("Loja_vazia");
        if (!empty) {
            qryLojaOrigem->Close();
            qryLojaOrigem->ParamByName("P_CDFILIAL") = medFilialOrigem->text();
            qryLojaOrigem->ParamByName("P_CDLOJA") = medLojaOrigem->text();
            qryLojaOrigem->Open();
            edtLojaOrigem->set_text(first_row_text(*qryLojaOrigem, "NMLOJA"));
            if (qryLojaOrigem->IsEmpty())
                abort_with("COD_NAO_CAD_LOJA");
        }
    } catch (...) {
        set_focus(*medLojaOrigem);
        throw;
    }
}
