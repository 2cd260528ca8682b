// The batch list as a whole: form settings, the message table, the list's grid, and what happens
// on create, activate and close. Each activation reads the list again, so that a batch another
// screen ran since shows up when the person comes back.
#include "Cli_vnd06806.hpp"

#include "objv/host/functions.hpp"
#include "objv/host/module_server.hpp"

#include <initializer_list>
#include <tuple>

namespace tk = objv::tk;
namespace host = objv::host;
using objv::wire::FieldType;

namespace {

// Keys come before the bar and are what abort_with and undo.cpp pass. Lote_Ok ends in a colon
// because undo.cpp appends the count: with 42 rows removed it reads "Lote desfeito; registros
// removidos: 42."
const std::vector<std::string> kMessages = {
    "Lote_Vazio|Nenhum lote para desfazer.",
    "Lote_Desfeito|Este lote já foi desfeito.",
    "Conf_Desfaz|Desfazer este lote? Os dias que ele gravou voltam ao que eram antes dele.",
    "Lote_Ok|Lote desfeito; registros removidos:",
};

constexpr int kLoadingAnimation = 6;

} // namespace

TfrmLoteObjtVenda::TfrmLoteObjtVenda() : TfrmRotiGeral("frmLoteObjtVenda", "TfrmLoteObjtVenda") {
    build_frame();
    wire_handlers();
}

// A form created after this one was closed has taken over the global pointer and the flag; the
// comparison keeps the late destruction of this form from clearing the flag for the new one.
TfrmLoteObjtVenda::~TfrmLoteObjtVenda() {
    if (frmLoteObjtVenda == this)
        boIdCriadoLote = false;
}

void TfrmLoteObjtVenda::build_frame() {
    set_caption("Lotes de Objetivos de Venda");
    lblCodTela->set_caption("VND06806");
    set_help_context(13006806);
    set_help_file("PdvHelp.hlp");
    set_window_kind(tk::WindowKind::MdiChild);
    set_bounds({150, 120, 720, 330});
    grbDadosRel->set_align(tk::Align::Left);
    grbDadosRel->set_bounds({0, 0, 657, 303});
    grbDadosRel->set_tab_order(0);
    panMenu->set_bounds({657, 0, 55, 303});
    msgPadrao->Messages = kMessages;
    sbtConfirma->set_hint("Desfazer o lote selecionado");
    mnuConfirma->set_caption("Desfazer Lote");

    // The server's packet is loaded into these fields unchanged, so they have to fit what getLotes
    // returns. NRLOTE has no grid column but is the key for undoing a batch and for finding its
    // row again. A null DTDESFEITO is what marks a batch as still open to undoing.
    cdsLotes = &add_record_set("cdsLotes");
    cdsLotes->add_field("NRLOTE", FieldType::String, 32);
    cdsLotes->add_field("DTLOTE", FieldType::String, 19).set_display_label("Quando");
    cdsLotes->add_field("CDUSUARIO", FieldType::String, 30).set_display_label("Usuário");
    cdsLotes->add_field("TPLOTE", FieldType::String, 20).set_display_label("Tipo");
    cdsLotes->add_field("DSLOTE", FieldType::String, 120).set_display_label("O que");
    cdsLotes->add_field("QTREGISTROS", FieldType::Integer).set_display_label("Registros");
    cdsLotes->add_field("DTDESFEITO", FieldType::String, 19).set_display_label("Desfeito em");
    dtsLotes = &add_data_source("dtsLotes", cdsLotes);

    dbgLotes = &add<tk::Grid>("dbgLotes", grbDadosRel);
    dbgLotes->set_bounds({8, 24, 641, 271}); // under the screen code
    // Anchored on all four sides, so the grid stretches with its parent.
    dbgLotes->set_anchors(tk::AnchorLeft | tk::AnchorTop | tk::AnchorRight | tk::AnchorBottom);
    dbgLotes->set_tab_order(0);
    dbgLotes->options().editing = false;
    dbgLotes->options().row_select = true;
    dbgLotes->options().confirm_delete = false;
    dbgLotes->set_data_source(dtsLotes);
    for (const auto& [field, title, width] :
         std::initializer_list<std::tuple<const char*, const char*, int>>{
             {"DTLOTE", "Quando", 120},
             {"CDUSUARIO", "Usuário", 70},
             {"TPLOTE", "Tipo", 90},
             {"DSLOTE", "O que", 230},
             {"QTREGISTROS", "Registros", 60},
             {"DTDESFEITO", "Desfeito em", 120}})
        dbgLotes->add_column(field, title, width).read_only = true;

    mnuAtualizar = &add<tk::MenuItem>("mnuAtualizar", mnuRotina);
    mnuAtualizar->set_caption("Atualizar");
    mnuAtualizar->set_hint("Lê de novo a lista de lotes do servidor");
}

// Must not return, as the checks in undo.cpp rely on it to stop the handler before it reads a row.
void TfrmLoteObjtVenda::abort_with(const char* key) const {
    host::MensErro(msgPadrao->Msg(key), true);
}

void TfrmLoteObjtVenda::FormCreate() {
    TfrmRotiGeral::FormCreate();
}

// On the first activation nothing is loaded yet, so active() is tested before the row is read and
// an empty key is passed.
void TfrmLoteObjtVenda::FormActivate() {
    repaint();
    CarregaLotes(cdsLotes->active() && !cdsLotes->is_empty() ? cdsLotes->field("NRLOTE").as_string()
                                                             : std::string());
}

// Makes the next CriaLoteObjtVenda build a new form rather than show this one.
void TfrmLoteObjtVenda::FormClose() {
    TfrmRotiGeral::FormClose();
    boIdCriadoLote = false;
}

void TfrmLoteObjtVenda::mnuAtualizarClick() {
    CarregaLotes(cdsLotes->is_empty() ? std::string() : cdsLotes->field("NRLOTE").as_string());
}

// Loading replaces the rows, so the callers pass the batch number as a string of their own, taken
// beforehand.
void TfrmLoteObjtVenda::CarregaLotes(const std::string& keep) {
    {
        host::ShowAvi avi(kLoadingAnimation);
        cdsLotes->load(host::checked_call(host::module_server(), "getLotes", {}));
    }
    if (keep.empty())
        return;
    // New batches shift the rows, so the row is found by its number and not by its position.
    for (cdsLotes->first(); !cdsLotes->eof(); cdsLotes->next())
        if (cdsLotes->field("NRLOTE").as_string() == keep)
            return;
    // The batch is no longer listed and the search ended past the last row; select the newest one
    // instead.
    cdsLotes->first();
}
