// setAprovaMes, setReabreMes, getAprovacoes, getHistAprovacao: a branch's months approved,
// reopened and listed (month_approval.hpp).
#include "access.hpp"
#include "approval/month_approval.hpp"
#include "args.hpp"
#include "columns.hpp"
#include "methods.hpp"

namespace objv::server {

MethodResult set_aprova_mes(Call& call) {
    Args a(call.method, call.params, {"filial", "mês", "substituir o plano original"});
    const std::string branch = a.text(0, branch_size);
    const wire::Date month = a.date(1);
    const bool replace = a.boolean(2);
    require_approve(call.context.who, branch);
    const AuditStamp stamp = audit_stamp(call.context, call.method);
    const long long kept = call.storage.with_connection(
        [&](Connection& c) { return approve_month(c, stamp, branch, month, replace); });
    return wire::DataPacket{{{"QTREGISTROS", wire::FieldType::Integer, 0}},
                            {{static_cast<std::int64_t>(kept)}}};
}

MethodResult set_reabre_mes(Call& call) {
    Args a(call.method, call.params, {"filial", "mês", "motivo"});
    const std::string branch = a.text(0, branch_size);
    const wire::Date month = a.date(1);
    const std::string reason = a.text(2, 200);
    require_approve(call.context.who, branch);
    const AuditStamp stamp = audit_stamp(call.context, call.method);
    call.storage.with_connection(
        [&](Connection& c) { reopen_month(c, stamp, branch, month, reason); });
    return std::nullopt;
}

MethodResult get_aprovacoes(Call& call) {
    Args a(call.method, call.params, {"filial"});
    const std::string branch = a.text(0, branch_size);
    require_branch(call.context.who, branch);
    return call.storage.with_connection([&](Connection& c) { return list_months(c, branch); });
}

MethodResult get_hist_aprovacao(Call& call) {
    Args a(call.method, call.params, {"filial"});
    const std::string branch = a.text(0, branch_size);
    require_branch(call.context.who, branch);
    return call.storage.with_connection([&](Connection& c) { return month_history(c, branch); });
}

} // namespace objv::server
