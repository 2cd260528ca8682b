// The audit trail of stored targets: who changed which target, when, through which method, from
// which value to which.
//
// Every row is written by the change's own transaction, so a change that is refused or fails
// leaves no row, and a stored change always has one. Times are the server's, UTC,
// "YYYY-MM-DD HH:MM:SS"; the user is empty on a server without sign-in.
#pragma once

#include "storage/connection.hpp"
#include "methods/identity.hpp"

#include "objv/wire/packet.hpp"

#include <functional>
#include <optional>
#include <string>

namespace objv::server {

// Who and when, taken once per call.
struct AuditStamp {
    std::optional<std::string> user;
    std::string method;
    std::string when;
};
AuditStamp audit_stamp(const CallContext& context, std::string_view method);
// "YYYY-MM-DD HH:MM:SS" of a UTC time point.
std::string format_utc(std::chrono::system_clock::time_point t);

// Kinds of audited change, as stored in CDOPERACAO.
namespace audit_op {
inline constexpr const char* insert = "I";
inline constexpr const char* modify = "A";
inline constexpr const char* remove = "E";
inline constexpr const char* transfer = "T";
inline constexpr const char* undo = "D";
inline constexpr const char* plan = "P";
inline constexpr const char* import = "M";
inline constexpr const char* batch_undo = "X"; // of a plan or an import
inline constexpr const char* sales = "V";      // a load of actual sales
} // namespace audit_op

// One target row, as the change-set writer holds it: branch, store, date, then the product for
// a product target, then the value (the last column).
void audit_target_change(Connection& c, const AuditStamp& stamp, const char* op,
                         const wire::Row& old_row, const wire::Row& new_row);
// The same row as a statement's text and its values, for a writer that sends a change and its
// audit row as one statement.
const char* audit_target_change_text();
Params audit_target_change_params(const AuditStamp& stamp, const char* op, const wire::Row& old_row,
                                  const wire::Row& new_row);

// The row that names a transfer batch, or its undoing.
void audit_batch(Connection& c, const AuditStamp& stamp, const char* op, const std::string& batch,
                 const std::string& origin_branch, const std::string& origin_store,
                 wire::Date origin_first);

// The row that names a plan's or an import's batch, or its undoing; `first` is the first day
// of its first store-month. Returns the row's NRAUDIT.
long long audit_target_batch(Connection& c, const AuditStamp& stamp, const char* op,
                             const std::string& batch, wire::Date first);

// The changes of one store's targets in a period, oldest first, a transfer's batch listed day
// by day, a plan's or an import's batch once per month of the store it wrote to (on the
// month's first day, without values: the batch keeps what it replaced, not what it wrote): NRAUDIT,
// DTAUDIT, CDUSUARIO, NMMETODO, CDOPERACAO, DTMETAVNDLOJ, CDPRODUTO (empty for a daily target),
// VRANTERIOR, VRNOVO, NRLOTE. A load of actual sales is listed once per day of the store whose
// stored sales it wrote (a later load of the day replaces it), with the value sold as VRNOVO.
wire::DataPacket read_audit(Connection& c, const std::string& branch, const std::string& store,
                            wire::Date first, wire::Date last);
// The same rows handed to `fn` one by one as they are read, of these fields.
void read_audit(Connection& c, const std::string& branch, const std::string& store,
                wire::Date first, wire::Date last, const std::function<void(const wire::Row&)>& fn);
const std::vector<wire::FieldDef>& audit_fields();

} // namespace objv::server
