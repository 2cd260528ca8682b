// setAprovaMes, setReabreMes, getAprovacoes, getHistAprovacao: a branch's months approved,
// reopened and listed (month_approval.hpp); getMesesAprovados: the approved months a transfer's
// or a plan's destination reaches, for the screens' checks.
#include "access/access.hpp"
#include "approval/month_approval.hpp"
#include "approval/month_lock.hpp"
#include "methods/args.hpp"
#include "methods/columns.hpp"
#include "methods/methods.hpp"

namespace objv::server {

// The day within the month doesn't matter, because approve_month moves the date to the first.
MethodResult set_aprova_mes(Call& call) {
    Args a(call.method, call.params, {"filial", "mês", "substituir o plano original"});
    const std::string branch = a.text(0, branch_size);
    const wire::Date month = a.date(1);
    const bool replace = a.boolean(2);
    // The right is checked before a connection is taken, so a caller without it never reaches the
    // approval's transaction.
    require_approve(call.context.who, branch);
    const AuditStamp stamp = audit_stamp(call.context, call.method);
    const long long kept = call.storage.with_connection(
        [&](Connection& c) { return approve_month(c, stamp, branch, month, replace); });
    // One row with the number of targets copied, which is 0 when an earlier original plan was
    // kept. The cast gives the value the exact integer type the packet holds.
    return wire::DataPacket{{{"QTREGISTROS", wire::FieldType::Integer, 0}},
                            {{static_cast<std::int64_t>(kept)}}};
}

MethodResult set_reabre_mes(Call& call) {
    Args a(call.method, call.params, {"filial", "mês", "motivo"});
    const std::string branch = a.text(0, branch_size);
    const wire::Date month = a.date(1);
    // The limit equals the width month_history declares for DSMOTIVO, so the two must change
    // together.
    const std::string reason = a.text(2, 200);
    require_approve(call.context.who, branch);
    const AuditStamp stamp = audit_stamp(call.context, call.method);
    call.storage.with_connection(
        [&](Connection& c) { reopen_month(c, stamp, branch, month, reason); });
    return std::nullopt;
}

MethodResult get_meses_aprovados(Call& call) {
    Args a(call.method, call.params,
           {"lista de filiais", "indicador de todas as filiais", "lista de lojas",
            "indicador de todas as lojas", "primeiro dia", "último dia"});
    // The destination is read from argument 0 on, and the dates follow at 4 and 5.
    Destination dest = Destination::from_args(a, 0);
    // Must come before the query is built: the same `dest` gives both the text of the common table
    // expressions and the values bound to them.
    restrict_destination(call.context.who, dest);
    const wire::Date first = a.date(4), last = a.date(5);
    return call.storage.with_connection([&](Connection& c) {
        // The expressions depend on the database engine, so they are built here, where the
        // connection is known.
        return approved_months(c, destination_cte(c.engine(), dest), dest, first, last);
    });
}

MethodResult get_aprovacoes(Call& call) {
    Args a(call.method, call.params, {"filial"});
    const std::string branch = a.text(0, branch_size);
    // Listing asks for access to the branch, not for the right to approve it.
    require_branch(call.context.who, branch);
    return call.storage.with_connection([&](Connection& c) { return list_months(c, branch); });
}

MethodResult get_hist_aprovacao(Call& call) {
    Args a(call.method, call.params, {"filial"});
    const std::string branch = a.text(0, branch_size);
    // Same rule as get_aprovacoes: whoever may see the branch may read its history.
    require_branch(call.context.who, branch);
    return call.storage.with_connection([&](Connection& c) { return month_history(c, branch); });
}

} // namespace objv::server
