// getHistObjVenda, setDesfazTransferencia, setDesfazLote: reading the audit trail of one store's
// targets, and undoing a transfer's batch, or any batch (a transfer's, a plan's, an import's).
#include "access/access.hpp"
#include "methods/args.hpp"
#include "methods/audit.hpp"
#include "methods/columns.hpp"
#include "methods/methods.hpp"
#include "methods/target_batches.hpp"
#include "methods/transfer_batches.hpp"

namespace objv::server {

MethodResult get_hist_obj_venda(Call& call) {
    Args a(call.method, call.params, {"filial", "loja", "primeiro dia", "último dia"});
    const std::string branch = a.text(0, branch_size), store = a.text(1, store_size);
    const wire::Date first = a.date(2), last = a.date(3);
    require_branch(call.context.who, branch);
    // Every change ever made to the store's targets in the period: written as read.
    call.storage.with_connection([&](Connection& c) {
        wire::PacketReplyWriter out = reply_writer(call, audit_fields());
        read_audit(c, branch, store, first, last, [&](const wire::Row& row) {
            out.begin_row();
            for (const wire::Value& v : row)
                out.value(v);
        });
        out.end();
    });
    return std::nullopt;
}

MethodResult set_desfaz_transferencia(Call& call) {
    Args a(call.method, call.params, {"transferência"});
    const std::string id = a.text(0, 32);
    const AuditStamp stamp = audit_stamp(call.context, call.method);
    const long long removed = call.storage.with_connection(
        [&](Connection& c) { return undo_transfer_batch(c, stamp, call.context.who, id); });
    wire::DataPacket result{{{"QTREGISTROS", wire::FieldType::Integer, 0}},
                            {{static_cast<std::int64_t>(removed)}}};
    return result;
}

MethodResult set_desfaz_lote(Call& call) {
    Args a(call.method, call.params, {"lote"});
    const std::string id = a.text(0, 32);
    const AuditStamp stamp = audit_stamp(call.context, call.method);
    const long long removed = call.storage.with_connection(
        [&](Connection& c) { return undo_any_batch(c, stamp, call.context.who, id); });
    wire::DataPacket result{{{"QTREGISTROS", wire::FieldType::Integer, 0}},
                            {{static_cast<std::int64_t>(removed)}}};
    return result;
}

} // namespace objv::server
