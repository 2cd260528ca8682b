// The methods of the sales-target server, found by name: the eleven of the screens and the
// reports' summary.
//
// Each method reads its positional arguments (throwing InvalidCall), refuses what the rules
// forbid (throwing Refusal) and returns its JSON-RPC result: a data packet, or nothing (JSON
// null) for the two methods whose result the screens drop.
#pragma once

#include "identity.hpp"
#include "storage.hpp"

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
    // Set by a method that writes its whole reply itself, row by row as it reads them
    // (wire::PacketReplyWriter with `id`); it then returns nothing.
    std::string reply;
};

using MethodResult = std::optional<wire::DataPacket>;
using MethodFn = MethodResult (*)(Call&);

// nullptr for an unknown name. Names are matched exactly.
MethodFn find_method(std::string_view name);
// The name of every method find_method knows, in the registry's order: for what must hold of
// each one (the access rules' tests).
std::vector<std::string_view> method_names();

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

// The period's targets summed per store or per weekday, for the reports (summary.cpp).
MethodResult get_resumo_obj_venda(Call& call);

} // namespace objv::server
