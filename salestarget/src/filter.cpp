// The filter panel: branch, store and month. Leaving the panel validates all three and loads the
// month's daily targets; entering it again closes them. Also the day suggestion for a new row.
#include "Cli_vnd06800.hpp"

#include "objv/screens/lookup_queries.hpp"
#include "objv/screens/month_approval.hpp"

#include <stdexcept>

namespace tk = objv::tk;
namespace host = objv::host;
namespace lookups = objv::lookups;

namespace {

constexpr int kEditHeight = 21;
constexpr int kLabelHeight = 13;

tk::Label& add_label(TfrmObjtVenda& f, const char* name, tk::Control* parent, tk::Bounds b,
                     const char* caption) {
    auto& l = f.add<tk::Label>(name, parent);
    l.set_bounds(b);
    l.set_caption(caption);
    l.set_bold(true);
    return l;
}

void set_up_lookup(host::TBtnPesquisa& b, tk::Bounds bounds, const char* title,
                   tk::DataSource* source, tk::Edit* associate, const char* empty_error) {
    b.set_bounds(bounds);
    b.set_hint("Pesquisar");
    b.Title = title;
    b.DataSource = source;
    b.Associate = associate;
    b.EmptyError = empty_error;
}

// A name box: display only.
void set_up_name_box(tk::Edit& e, tk::Bounds bounds, int tab_order) {
    e.set_bounds(bounds);
    e.set_read_only(true);
    e.set_enabled(false);
    e.set_color(tk::Color::BtnFace);
    e.set_tab_order(tab_order);
    // A wider window gives the name the room.
    e.set_anchors(tk::AnchorLeft | tk::AnchorTop | tk::AnchorRight);
}

} // namespace

void TfrmObjtVenda::build_filter() {
    panFiltro = &add<tk::Panel>("panFiltro");
    panFiltro->set_bounds({0, 28, 493, 90});
    panFiltro->set_align(tk::Align::Top);

    lblFilial = &add_label(*this, "lblFilial", panFiltro, {6, 13, 27, kLabelHeight}, "Filial");
    medFilial = &add<tk::MaskedEdit>("medFilial", panFiltro);
    medFilial->set_bounds({69, 10, 40, kEditHeight});
    medFilial->set_mask(">aaaa;0; ");
    medFilial->set_max_length(4);
    medFilial->set_tab_order(0);
    medFilial->set_color(tk::Color::InfoBk);
    btpFilial = &add<host::TBtnPesquisa>("btpFilial", panFiltro);
    set_up_lookup(*btpFilial, {114, 10, 21, 21}, "Filial", dtsFilial, medFilial,
                  "Não há Filial cadastrada.");
    edtFilial = &add<tk::Edit>("edtFilial", panFiltro);
    set_up_name_box(*edtFilial, {139, 10, 350, kEditHeight}, 3);

    lblLoja = &add_label(*this, "lblLoja", panFiltro, {6, 39, 25, kLabelHeight}, "Loja");
    medLoja = &add<tk::Edit>("medLoja", panFiltro);
    medLoja->set_bounds({69, 36, 100, kEditHeight});
    medLoja->set_max_length(10);
    medLoja->set_tab_order(1);
    medLoja->set_color(tk::Color::InfoBk);
    btpLoja = &add<host::TBtnPesquisa>("btpLoja", panFiltro);
    set_up_lookup(*btpLoja, {175, 36, 21, 21}, "Loja", dtsLoja, medLoja, "Não há loja cadastrada.");
    edtLoja = &add<tk::Edit>("edtLoja", panFiltro);
    set_up_name_box(*edtLoja, {200, 36, 290, kEditHeight}, 6);

    lblData = &add_label(*this, "lblData", panFiltro, {6, 66, 52, kLabelHeight}, "Mês/Ano");
    depData = &add<host::TDateEditPlus>("depData", panFiltro);
    depData->set_bounds({69, 63, 100, kEditHeight});
    depData->set_tab_order(2);
    depData->set_color(tk::Color::InfoBk);
    depData->ValidDateColor = tk::Color::Blue;
    depData->EditStyle_ = host::EditStyle::UpDown;
    depData->SetShowDia(false);
    depData->NomeSemana = {"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"};
    depData->SaveTime = false;
    lblSituacao = &add_label(*this, "lblSituacao", panFiltro, {175, 66, 120, kLabelHeight}, "");
}

// The month range and dates.

objv::wire::Date TfrmObjtVenda::first_day() const {
    auto d = depData->GetPrimDia();
    if (!d)
        throw tk::Error(msgPadrao->Msg("MESANO_INV"));
    return *d;
}

objv::wire::Date TfrmObjtVenda::last_day() const {
    auto d = depData->GetUltDia();
    if (!d)
        throw tk::Error(msgPadrao->Msg("MESANO_INV"));
    return *d;
}

objv::wire::Date TfrmObjtVenda::month_date(int day) const {
    const auto month = first_day();
    const objv::wire::Date d{
        month.year(), month.month(),
        std::chrono::day{static_cast<unsigned>(day < 1 || day > 31 ? 0 : day)}};
    if (!d.ok())
        throw tk::Error(msgPadrao->Msg("DIA_INV"));
    return d;
}

std::vector<host::ServerArg> TfrmObjtVenda::month_args() const {
    return {medFilial->text(), medLoja->text(), first_day(), last_day()};
}

void TfrmObjtVenda::load_daily_targets() {
    const LoadedFilter texts = filter_texts();
    // First, so that the rules the load runs (the state change, the product list after the
    // scroll) know it.
    month_approved_ =
        objv::screens::month_approved(netObjVenda->Server(), medFilial->text(), first_day());
    lblSituacao->set_caption(month_approved_ ? "Aprovado" : "Em elaboração");
    cdsObjtVenda->load(call_server("getObjVenda", month_args()));
    loaded_for_ = texts;
    dtsPadraoStateChange(*dtsPadrao);
}

TfrmObjtVenda::LoadedFilter TfrmObjtVenda::filter_texts() const {
    return {medFilial->text(), medLoja->text(), depData->text()};
}

void TfrmObjtVenda::close_loaded_month() {
    loaded_for_.reset();
    month_approved_ = false;
    lblSituacao->set_caption("");
    cdsObjtVenda->close();
    cdsMETAVNDPRODLOJA->close();
}

// The grids show one branch, store and month; rows written or deleted under other filter texts
// would land elsewhere than what is shown. A lookup changes the texts without the focus ever
// entering the panel, and entering it leaves the product list open, so the panel's own gate is
// not enough. Setting the same text again is no change.
void TfrmObjtVenda::filter_changed() {
    if (loaded_for_ && *loaded_for_ != filter_texts())
        close_loaded_month();
}

// Change rules.

void TfrmObjtVenda::medFilialChange() {
    edtFilial->clear();
    medLoja->clear();
    filter_changed();
}

void TfrmObjtVenda::medLojaChange() {
    edtLoja->clear();
    filter_changed();
}

void TfrmObjtVenda::depDataChange() {
    filter_changed();
}

// Lookups.

void TfrmObjtVenda::btpFilialBeforePesq() {
    lookups::list_branches(*qryFilial);
}

void TfrmObjtVenda::btpFilialAfterPesq() {
    lookups::take_branch(*qryFilial, *medFilial, *edtFilial);
}

void TfrmObjtVenda::btpLojaBeforePesq() {
    lookups::list_stores(*qryLoja, medFilial->text());
}

void TfrmObjtVenda::btpLojaAfterPesq() {
    lookups::take_store(*qryLoja, *medLoja, *edtLoja);
}

// The branch query opens and closes in every lookup and check: a shell working for one branch
// keeps the branch field locked through all of them.
void TfrmObjtVenda::dtsFilialStateChange() {
    apply_branch_lock();
}

// Checks.

void TfrmObjtVenda::Vd_CdFilial(bool flag) {
    const bool empty = host::EmptyString(medFilial->text());
    // When this changes the text, the branch change rule clears the store and both names.
    medFilial->set_text(host::Ajusta(medFilial->text(), 4));
    if (flag && empty) {
        set_focus(*medFilial);
        host::MensErro(msgPadrao->Msg("INFO_COD_FILIAL"));
    }
    if (empty)
        return;
    qryFilial->Close();
    qryFilial->ParamByName("P_CDFILIAL") = medFilial->text();
    qryFilial->Open();
    if (qryFilial->IsEmpty())
        host::MensErro(msgPadrao->Msg("COD_NAO_CAD_FILIAL"));
    edtFilial->set_text(qryFilial->Query().field("NMFILIAL").as_string());
}

void TfrmObjtVenda::Vd_CdLoja(bool flag) {
    const bool empty = host::EmptyString(medLoja->text());
    try {
        if (flag && empty)
            host::MensErro(msgPadrao->Msg("INFO_COD_LOJA"));
        if (empty)
            return;
        qryLoja->Close();
        qryLoja->ParamByName("P_CDFILIAL") = medFilial->text();
        qryLoja->ParamByName("P_CDLOJA") = medLoja->text();
        qryLoja->Open();
        if (qryLoja->IsEmpty())
            host::MensErro(msgPadrao->Msg("COD_NAO_CAD_LOJA"));
        edtLoja->set_text(qryLoja->Query().field("NMLOJA").as_string());
    } catch (...) {
        set_focus(*medLoja);
        throw;
    }
}

void TfrmObjtVenda::Vd_MesAno(bool) {
    try {
        if (host::EmptyString(depData->text()))
            host::MensErro(msgPadrao->Msg("MESANO_VAZIO"));
        if (!depData->IsDateValid())
            host::MensErro(msgPadrao->Msg("MESANO_INV"));
        const auto date = depData->GetDate();
        if (!date || date->year() < std::chrono::year{1899})
            host::MensErro(msgPadrao->Msg("MESANO_INV"));
    } catch (...) {
        set_focus(*depData);
        throw;
    }
}

void TfrmObjtVenda::medFilialExit() {
    Vd_CdFilial(false);
}

void TfrmObjtVenda::medLojaExit() {
    Vd_CdLoja(false);
}

// The panel as the gate to the grids.

void TfrmObjtVenda::panFiltroEnter() {
    // The product list stays: it still belongs to the filter's texts until they change.
    cdsObjtVenda->close();
}

void TfrmObjtVenda::panFiltroExit() {
    Vd_CdFilial(true);
    Vd_CdLoja(true);
    Vd_MesAno(true);
    host::ShowAvi avi(6);
    load_daily_targets();
}

// Day suggestion: the day after the last date the server lists for the month, or 1.

void TfrmObjtVenda::SugereDia() {
    {
        host::ShowAvi avi(6);
        cdsSugereDia->load(call_server("getSugereDia", month_args()));
    }
    unsigned last_day_listed = 0;
    for (cdsSugereDia->first(); !cdsSugereDia->eof(); cdsSugereDia->next()) {
        const auto d = cdsSugereDia->field("DTMETAVNDLOJ").as_date();
        last_day_listed = d ? static_cast<unsigned>(d->day()) : 0;
    }
    wdDiaSugerido = cdsSugereDia->is_empty() ? 1 : static_cast<std::uint16_t>(last_day_listed + 1);
}
