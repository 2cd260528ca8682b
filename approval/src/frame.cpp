// The approval screen as a whole: form settings, the message table, the month list and the
// history, and what happens on create, activate and close. Each activation reads both again, so
// that what another screen or the command line did since shows up.
#include "Cli_vnd06807.hpp"

#include "objv/host/functions.hpp"
#include "objv/host/module_server.hpp"
#include "objv/host/screen_parts.hpp"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <initializer_list>
#include <map>
#include <tuple>

namespace tk = objv::tk;
namespace host = objv::host;
namespace wire = objv::wire;
using objv::wire::FieldType;

namespace {

// Each entry is a key, a bar and the text. abort_with and the handlers in approve.cpp look texts
// up by key, so a key renamed here has to be renamed at its callers too. The two long questions
// are adjacent literals that the compiler joins: a comma after the first half would turn the
// second into an entry of its own.
const std::vector<std::string> kMessages = {
    "Filial_vazia|Filial deve ser informada.",
    "Ano_Inv|Ano inválido.",
    "Mes_Vazio|Nenhum mês selecionado.",
    "Ja_Aprovado|Este mês já está aprovado.",
    "Nao_Aprovado|Este mês não está aprovado.",
    "Motivo_Vazio|Informe o motivo da reabertura.",
    "Conf_Aprovar|As metas do mês ficam bloqueadas e o plano atual fica guardado como plano "
    "original. Aprovar?",
    "Conf_Substituir|Substituir o plano original?",
    "Conf_Reabrir|As metas do mês voltam a aceitar alterações; o plano original fica guardado. "
    "Reabrir?",
    "Aprovado_Ok|Mês aprovado.",
    "Reaberto_Ok|Mês reaberto.",
};

constexpr int kLoadingAnimation = 6;

void add_columns(tk::Grid& grid,
                 std::initializer_list<std::tuple<const char*, const char*, int>> columns) {
    for (const auto& [field, title, width] : columns)
        grid.add_column(field, title, width).read_only = true;
}

// Both lists refuse editing and select whole rows, because the actions work on the current row of
// the record set behind the grid: approve.cpp takes the month from cdsMeses, not from a cell.
tk::Grid& add_list(TfrmAprovObjtVenda& f, const char* name, tk::Control* parent, tk::Bounds b,
                   tk::DataSource* source) {
    auto& g = f.add<tk::Grid>(name, parent);
    g.set_bounds(b);
    g.options().editing = false;
    g.options().row_select = true;
    g.options().confirm_delete = false;
    g.set_data_source(source);
    return g;
}

} // namespace

TfrmAprovObjtVenda::TfrmAprovObjtVenda()
    : TfrmRotiGeral("frmAprovObjtVenda", "TfrmAprovObjtVenda") {
    build_frame();
    wire_handlers();
}

// Clears the flag only while the global still points at this form. FormClose clears it earlier, so
// a second form may have been created before this one is destroyed; the flag then belongs to that
// one and must stay set. The pointer is not reset here, so boIdCriadoAprov has to be checked
// before it is used.
TfrmAprovObjtVenda::~TfrmAprovObjtVenda() {
    if (frmAprovObjtVenda == this)
        boIdCriadoAprov = false;
}

void TfrmAprovObjtVenda::build_frame() {
    set_caption("Aprovação de Objetivos");
    lblCodTela->set_caption("VND06807");
    set_help_context(13006807);
    set_help_file("PdvHelp.hlp");
    set_window_kind(tk::WindowKind::MdiChild);
    set_bounds({150, 100, 720, 470});
    grbDadosRel->set_align(tk::Align::Left);
    grbDadosRel->set_bounds({0, 0, 657, 443});
    grbDadosRel->set_tab_order(0);
    panMenu->set_bounds({657, 0, 55, 443});
    msgPadrao->Messages = kMessages;
    sbtConfirma->set_hint("Aprovar o mês selecionado");
    mnuConfirma->set_caption("Aprovar Mês");

    host::add_label(*this, "lblFilial", grbDadosRel, {8, 27, 40, 13}, "Filial");
    edtFilial = &add<tk::Edit>("edtFilial", grbDadosRel);
    edtFilial->set_bounds({52, 24, 50, 21});
    edtFilial->set_max_length(4);
    edtFilial->set_tab_order(0);
    edtFilial->set_text(host::FiliProc());
    host::add_label(*this, "lblAno", grbDadosRel, {120, 27, 30, 13}, "Ano");
    edtAno = &add<tk::Edit>("edtAno", grbDadosRel);
    edtAno->set_bounds({152, 24, 50, 21});
    edtAno->set_max_length(4);
    edtAno->set_tab_order(1);
    const std::chrono::year_month_day today{
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    edtAno->set_text(std::to_string(static_cast<int>(today.year())));

    // These fields have the names, types, sizes and order of the packet built in CarregaMeses, so
    // change both together. DTMES and CDSITUACAO get no grid column: the first identifies the
    // month for the server calls and for finding the row again, the second holds the code that
    // approving and reopening compare with "A".
    cdsMeses = &add_record_set("cdsMeses");
    cdsMeses->add_field("DTMES", FieldType::Date);
    cdsMeses->add_field("DSMES", FieldType::String, 7).set_display_label("Mês");
    cdsMeses->add_field("CDSITUACAO", FieldType::String, 1);
    cdsMeses->add_field("DSSITUACAO", FieldType::String, 20).set_display_label("Situação");
    cdsMeses->add_field("CDUSUARIO", FieldType::String, 30).set_display_label("Aprovado por");
    cdsMeses->add_field("DTAPROVACAO", FieldType::String, 19).set_display_label("Aprovado em");
    cdsMeses->add_field("IDORIGINAL", FieldType::String, 1).set_display_label("Original");
    dtsMeses = &add_data_source("dtsMeses", cdsMeses);
    dbgMeses = &add_list(*this, "dbgMeses", grbDadosRel, {8, 52, 641, 200}, dtsMeses);
    dbgMeses->set_tab_order(2);
    add_columns(*dbgMeses, {{"DSMES", "Mês", 70},
                            {"DSSITUACAO", "Situação", 110},
                            {"CDUSUARIO", "Aprovado por", 140},
                            {"DTAPROVACAO", "Aprovado em", 140},
                            {"IDORIGINAL", "Original", 60}});

    host::add_label(*this, "lblMotivo", grbDadosRel, {8, 263, 160, 13}, "Motivo da reabertura");
    edtMotivo = &add<tk::Edit>("edtMotivo", grbDadosRel);
    edtMotivo->set_bounds({170, 260, 479, 21});
    edtMotivo->set_max_length(200);
    edtMotivo->set_tab_order(3);

    // Unlike cdsMeses, this set is loaded with the server's packet as it comes, so its fields have
    // to fit what getHistAprovacao returns. NREVENTO and CDOPERACAO are kept without a grid
    // column.
    cdsHistorico = &add_record_set("cdsHistorico");
    cdsHistorico->add_field("DTMES", FieldType::Date).set_display_label("Mês");
    cdsHistorico->add_field("NREVENTO", FieldType::Integer);
    cdsHistorico->add_field("DTEVENTO", FieldType::String, 19).set_display_label("Quando");
    cdsHistorico->add_field("CDUSUARIO", FieldType::String, 30).set_display_label("Usuário");
    cdsHistorico->add_field("CDOPERACAO", FieldType::String, 1);
    cdsHistorico->add_field("DSOPERACAO", FieldType::String, 20).set_display_label("O que");
    cdsHistorico->add_field("DSMOTIVO", FieldType::String, 200).set_display_label("Motivo");
    dtsHistorico = &add_data_source("dtsHistorico", cdsHistorico);
    dbgHistorico = &add_list(*this, "dbgHistorico", grbDadosRel, {8, 290, 641, 145}, dtsHistorico);
    dbgHistorico->set_tab_order(4);
    add_columns(*dbgHistorico, {{"DTMES", "Mês", 80},
                                {"DTEVENTO", "Quando", 130},
                                {"CDUSUARIO", "Usuário", 110},
                                {"DSOPERACAO", "O que", 90},
                                {"DSMOTIVO", "Motivo", 220}});

    mnuReabrir = &add<tk::MenuItem>("mnuReabrir", mnuRotina);
    mnuReabrir->set_caption("Reabrir Mês");
    mnuReabrir->set_hint("Reabre o mês selecionado com o motivo informado");
    mnuAtualizar = &add<tk::MenuItem>("mnuAtualizar", mnuRotina);
    mnuAtualizar->set_caption("Atualizar");
    mnuAtualizar->set_hint("Lê de novo os meses e o histórico do servidor");
}

// Declared noreturn, so MensErro called with true must not come back: the callers have no return
// after a failed check, and returning from here would be undefined behaviour. Anything a caller
// wants done, such as moving the focus, has to come before this call.
void TfrmAprovObjtVenda::abort_with(const char* key) const {
    host::MensErro(msgPadrao->Msg(key), true);
}

void TfrmAprovObjtVenda::FormCreate() {
    TfrmRotiGeral::FormCreate();
}

void TfrmAprovObjtVenda::FormActivate() {
    repaint();
    CarregaMeses();
}

// With the flag cleared, the next CriaAprovObjtVenda builds a new form instead of showing this
// closed one.
void TfrmAprovObjtVenda::FormClose() {
    TfrmRotiGeral::FormClose();
    boIdCriadoAprov = false;
}

// Checks the input, notes the current month, fetches both lists, and loads them last, so a
// rejected branch or year leaves the rows on screen as they were.
void TfrmAprovObjtVenda::CarregaMeses() {
    const std::string branch = edtFilial->text();
    if (branch.empty()) {
        set_focus(*edtFilial);
        abort_with("Filial_vazia");
    }
    int year = 0;
    // Held in a variable because from_chars returns a pointer into this text, which is then
    // compared with the text's end.
    const std::string year_text = edtAno->text();
    const auto [end, ec] =
        std::from_chars(year_text.data(), year_text.data() + year_text.size(), year);
    // The whole text has to be a number from 1899 to 2199. An empty text sets ec, "20a5" stops at
    // the letter with 20 read, and "-5" parses but falls below the range.
    if (ec != std::errc() || end != year_text.data() + year_text.size() || year < 1899 ||
        year > 2199) {
        set_focus(*edtAno);
        abort_with("Ano_Inv");
    }
    // Read before the load replaces the rows. It stays empty on the first load, when there is no
    // row to return to.
    const std::optional<wire::Date> kept = cdsMeses->active() && !cdsMeses->is_empty()
                                               ? cdsMeses->field("DTMES").as_date()
                                               : std::nullopt;
    // Declared outside the block so that they outlive avi, whose scope covers just the two server
    // calls.
    wire::DataPacket listed, history;
    {
        host::ShowAvi avi(kLoadingAnimation);
        listed = host::checked_call(host::module_server(), "getAprovacoes", {branch});
        history = host::checked_call(host::module_server(), "getHistAprovacao", {branch});
    }
    // The twelve months of the year, each as the server lists it or, never approved, open.
    std::map<unsigned, const wire::Row*> by_month;
    // The call names no year, so rows of other years are dropped here: with 2025 typed, 2025-03-01
    // is stored under 3 and 2024-03-01 is skipped, as is a row whose first value is not a date. If
    // a month came twice, the later row would win. The map points into listed.rows, which must
    // stay unchanged until the months are built.
    for (const wire::Row& r : listed.rows)
        if (const auto* d = std::get_if<wire::Date>(&r[0]);
            d && static_cast<int>(d->year()) == year)
            by_month[static_cast<unsigned>(d->month())] = &r;
    wire::DataPacket months{{{"DTMES", FieldType::Date, 0},
                             {"DSMES", FieldType::String, 7},
                             {"CDSITUACAO", FieldType::String, 1},
                             {"DSSITUACAO", FieldType::String, 20},
                             {"CDUSUARIO", FieldType::String, 30},
                             {"DTAPROVACAO", FieldType::String, 19},
                             {"IDORIGINAL", FieldType::String, 1}},
                            {}};
    for (unsigned m = 1; m <= 12; ++m) {
        const wire::Date first{std::chrono::year(year), std::chrono::month(m), std::chrono::day(1)};
        const std::string text = fmt::format("{:02}/{:04}", m, year);
        if (const auto it = by_month.find(m); it != by_month.end()) {
            const wire::Row& r = *it->second;
            // The server's values are taken by position: r[1] to r[5] fill CDSITUACAO to
            // IDORIGINAL in that order. The date and its text are built here instead, so for month
            // 3 of 2025 they are 2025-03-01 and "03/2025" whatever day the server's row has.
            months.rows.push_back({first, text, r[1], r[2], r[3], r[4], r[5]});
        } else {
            // "E" lets the month be approved and makes reopening refuse it; "N" skips the question
            // about replacing an original plan. The user and the approval time stay null.
            months.rows.push_back({first, text, std::string("E"), std::string("Em elaboração"),
                                   wire::Value(), wire::Value(), std::string("N")});
        }
    }
    cdsMeses->load(months);
    cdsHistorico->load(history);
    if (!kept)
        return;
    // Compares full dates, year included: after a change from 2025 to 2026, a kept 2025-03-01
    // matches no row.
    for (cdsMeses->first(); !cdsMeses->eof(); cdsMeses->next())
        if (cdsMeses->field("DTMES").as_date() == kept)
            return;
    // The search has run past the last row, so go back to January to have a current row again.
    cdsMeses->first();
}

// The handlers call this first, so an empty list aborts before they read the status of a row. The
// date can be dereferenced because CarregaMeses gives each of its twelve rows one.
std::string TfrmAprovObjtVenda::selected_month() const {
    if (!cdsMeses->active() || cdsMeses->is_empty())
        abort_with("Mes_Vazio");
    return wire::format_iso_date(*cdsMeses->field("DTMES").as_date());
}

// Makes no check of its own: it relies on selected_month having run earlier in the same handler.
std::string TfrmAprovObjtVenda::selected_month_text() const {
    return cdsMeses->field("DSMES").as_string();
}
