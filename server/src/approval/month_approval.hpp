// A branch's month approved and reopened, and its original plan.
//
// A month is "Em elaboração" until approved; approving keeps a copy of every daily and product
// target of the branch's stores in that month (the original plan, METAVNDLOJAORIG and
// METAVNDPRODLOJAORIG) and locks the month (month_lock.hpp); reopening, with a reason, unlocks
// it and keeps the original plan. Approving a month that has an original plan already keeps
// it unless `replace` asks for a new one ("Substituir o plano original?"). Each event is a row
// of the month's history (APROVMESHIST, with the reason) and of the audit trail.
#pragma once

#include "methods/audit.hpp"
#include "storage/connection.hpp"
#include "methods/identity.hpp"

#include "objv/wire/packet.hpp"

#include <string>

namespace objv::server {

namespace approval_msg {
inline constexpr const char* no_right = "Usuário sem permissão para aprovar objetivos.";
inline constexpr const char* reason_missing = "Informe o motivo da reabertura.";
inline constexpr const char* replace_question = "Substituir o plano original?";
} // namespace approval_msg

// Kinds of event, as stored in APROVMESHIST.CDOPERACAO and AUDITMETAVND.CDOPERACAO.
namespace approval_op {
inline constexpr const char* approve = "V";
inline constexpr const char* reopen = "R";
} // namespace approval_op

// Administrators approve every branch, approvers their own; throws Refusal otherwise.
void require_approve(const Identity* who, std::string_view branch);

// The first day of the month of `day`.
wire::Date month_of_day(wire::Date day);

// Each opens its own write transaction; throw Refusal with the user's message. Returns the
// number of daily and product targets kept as the original plan (0 when the original was kept).
long long approve_month(Connection& c, const AuditStamp& stamp, const std::string& branch,
                        wire::Date month, bool replace);
void reopen_month(Connection& c, const AuditStamp& stamp, const std::string& branch,
                  wire::Date month, const std::string& reason);

// The branch's months that were ever approved, newest first: DTMES, CDSITUACAO ("A" or "E"),
// DSSITUACAO ("Aprovado", "Em elaboração"), CDUSUARIO and DTAPROVACAO of the approval in force
// (empty when reopened), IDORIGINAL ("S" when an original plan is kept).
wire::DataPacket list_months(Connection& c, const std::string& branch);
// The events of the branch's months, oldest first: DTMES, NREVENTO, DTEVENTO, CDUSUARIO,
// CDOPERACAO, DSOPERACAO ("Aprovação", "Reabertura"), DSMOTIVO.
wire::DataPacket month_history(Connection& c, const std::string& branch);

} // namespace objv::server
