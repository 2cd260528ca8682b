// The methods of the sales-target server, found by name: the eleven of the screens and the
// reports' summary.
//
// Each method reads its positional arguments (throwing InvalidCall), refuses what the rules
// forbid (throwing Refusal) and returns its JSON-RPC result: a data packet of the few rows its
// arguments bound (one row, a month of one store, the stores of one branch), nothing (JSON
// null) for the two methods whose result the screens drop, or nothing after writing its reply
// itself (Call::reply), as every method whose rows only the database bounds does.
#pragma once

#include "methods/identity.hpp"
#include "storage/paged_rows.hpp"
#include "methods/reply_text.hpp"
#include "storage/storage.hpp"

#include "objv/wire/packet.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace objv::server {

struct Call {
    std::string_view method;
    const nlohmann::json& params; // a JSON array
    Storage& storage;
    std::string note; // extra words for the call's log line; never argument values from the user
    const CallContext& context; // the caller (as the HTTP layer's gate established it), the clock
    const nlohmann::json& id;   // the request's
    // Where a method that writes its whole reply itself, row by row as it reads them, writes it
    // (reply_writer); it then returns nothing. A method whose rows have no bound of their own
    // writes them so, so that its reply stops at the limit of the server's reply memory.
    ReplyText& reply;
};

// A writer of the call's reply onto its reply text, each growth counted against the limits of
// the reply memory (a refusal then ends the call).
inline wire::PacketReplyWriter reply_writer(Call& call, const std::vector<wire::FieldDef>& fields,
                                            std::size_t rows_hint = 0) {
    return wire::PacketReplyWriter(call.reply.text(), call.reply.watch(), call.id, fields,
                                   rows_hint);
}
inline wire::PacketReplyWriter reply_writer(Call& call, const wire::PacketFields& fields,
                                            std::size_t rows_hint = 0) {
    return wire::PacketReplyWriter(call.reply.text(), call.reply.watch(), call.id, fields,
                                   rows_hint);
}

// The rows of `query` written as the call's reply while they are read (see reply_writer): no
// packet of them is ever held, and the reply stops at the limits of the reply memory.
void reply_rows(Call& call, Connection& c, const std::string& query, const Params& params,
                const std::vector<wire::FieldDef>& fields);
// The same for the rows of `pages`, a page read at a time: PostgreSQL's client library holds a
// whole result before its first row is read, so a query whose rows only the database bounds
// goes page by page.
void reply_pages(Call& call, Connection& c, PagedRows& pages,
                 const std::vector<wire::FieldDef>& fields);

using MethodResult = std::optional<wire::DataPacket>;
using MethodFn = MethodResult (*)(Call&);

// nullptr for an unknown name. Names are matched exactly.
MethodFn find_method(std::string_view name);
// The name of every method find_method knows, in the registry's order: for what must hold of
// each one (the access rules' tests).
std::vector<std::string_view> method_names();
// True for the methods that write actual sales, the only ones an integration user may call.
bool is_sales_write(std::string_view name);

// Daily targets (daily_targets.cpp).
MethodResult get_obj_venda(Call& call);
MethodResult set_obj_venda(Call& call);
MethodResult get_sugere_dia(Call& call);
MethodResult get_confere_dia(Call& call);

// Product targets and the product search (product_targets.cpp).
MethodResult get_meta_vnd_prod_loja(Call& call);
MethodResult set_meta_vnd_prod_loja(Call& call);
MethodResult get_produto(Call& call);
MethodResult get_rest_prod(Call& call);

// Transfer of daily targets (transfer.cpp).
MethodResult get_testa_obj(Call& call);
MethodResult get_meta_vnd_loja(Call& call);
MethodResult get_conf_meta_vnd_loja(Call& call);

// The audit trail of one store's targets, and undoing a transfer, a plan or an import
// (history_methods.cpp).
MethodResult get_hist_obj_venda(Call& call);
MethodResult set_desfaz_transferencia(Call& call);
MethodResult set_desfaz_lote(Call& call);
// The recent batches of transfers, plans and imports, to undo them (batch_list.cpp).
MethodResult get_lotes(Call& call);
// Planning a month for many stores (planning.cpp).
MethodResult set_plan_historico(Call& call);
MethodResult set_plan_distribui(Call& call);
// Planning from actual sales: the forecast and the top-down share-out (methods/).
MethodResult set_plan_previsao(Call& call);
MethodResult set_plan_total_rede(Call& call);

// A month of many stores as the sheet screen reads and saves it (methods/sheet.cpp).
MethodResult get_planilha_obj_venda(Call& call);
MethodResult get_planilha_comparativo(Call& call);
MethodResult set_planilha_obj_venda(Call& call);

// The period's targets summed per store or per weekday, for the reports (summary.cpp).
MethodResult get_resumo_obj_venda(Call& call);

// Actual sales (sales/sales_methods.cpp): the integrations' load of store-days and
// product-months, a store's month of them, its products' month, and the tracking rows of many
// stores against their targets.
MethodResult set_venda_realizada(Call& call);
MethodResult get_venda_realizada(Call& call);
MethodResult get_vnd_real_prod_loja(Call& call);
MethodResult get_acomp_obj_venda(Call& call);
// A branch's months approved, reopened and listed (approval/approval_methods.cpp).
MethodResult set_aprova_mes(Call& call);
MethodResult set_reabre_mes(Call& call);
MethodResult get_aprovacoes(Call& call);
MethodResult get_hist_aprovacao(Call& call);
MethodResult get_meses_aprovados(Call& call);

} // namespace objv::server
