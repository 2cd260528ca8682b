// Approving and reopening the selected month: each after a question whose default is "Não"; the
// server checks the right and the month's status again and keeps the original plan.
#include "Cli_vnd06807.hpp"

#include "objv/host/functions.hpp"
#include "objv/host/module_server.hpp"

#include <fmt/format.h>

namespace host = objv::host;

void TfrmAprovObjtVenda::sbtConfirmaClick() {
    const std::string month = selected_month();
    if (cdsMeses->field("CDSITUACAO").as_string() == "A")
        abort_with("Ja_Aprovado");
    const std::string branch = edtFilial->text();
    if (!host::person().confirm_removal(fmt::format("Mês {} da filial {}.\n\n{}",
                                                    selected_month_text(), branch,
                                                    msgPadrao->Msg("Conf_Aprovar")),
                                        help_context()))
        return;
    // An original plan kept from an earlier approval is replaced only when the person says so.
    bool replace = false;
    if (cdsMeses->field("IDORIGINAL").as_string() == "S")
        replace = msgPadrao->ShowMsg("Conf_Substituir", host::DialogType::Confirmation,
                                     {host::DialogButton::Yes, host::DialogButton::No},
                                     help_context()) == host::DialogButton::Yes;
    host::checked_call(host::module_server(), "setAprovaMes",
                       {branch, *objv::wire::parse_iso_date(month), replace});
    CarregaMeses();
    host::person().show_message(host::MsgKind::Information, msgPadrao->Msg("Aprovado_Ok"));
}

void TfrmAprovObjtVenda::mnuReabrirClick() {
    const std::string month = selected_month();
    if (cdsMeses->field("CDSITUACAO").as_string() != "A")
        abort_with("Nao_Aprovado");
    if (host::EmptyString(edtMotivo->text())) {
        set_focus(*edtMotivo);
        abort_with("Motivo_Vazio");
    }
    const std::string branch = edtFilial->text();
    if (!host::person().confirm_removal(
            fmt::format("Mês {} da filial {}: {}\n\n{}", selected_month_text(), branch,
                        edtMotivo->text(), msgPadrao->Msg("Conf_Reabrir")),
            help_context()))
        return;
    host::checked_call(host::module_server(), "setReabreMes",
                       {branch, *objv::wire::parse_iso_date(month), edtMotivo->text()});
    edtMotivo->clear();
    CarregaMeses();
    host::person().show_message(host::MsgKind::Information, msgPadrao->Msg("Reaberto_Ok"));
}
