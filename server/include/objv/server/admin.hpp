// Administration of a database from the command line (objvenda-server user|audit|undo): users
// of a server with sign-in, the audit trail, undoing a transfer.
//
// Each function opens the database named by `db` (see database.hpp), works in one transaction
// and throws std::runtime_error with a message for the operator when refused.
#pragma once

#include <string>
#include <vector>

namespace objv::server::admin {

// `role`: "leitura" (reads its branches), "planejador" (reads and writes its branches) or
// "administrador" (every branch). `branches` must exist.
void add_user(const std::string& db, const std::string& name, const std::string& role,
              const std::vector<std::string>& branches, const std::string& password);
void set_password(const std::string& db, const std::string& name, const std::string& password);
void disable_user(const std::string& db, const std::string& name);
// One line per user: name, role, "ativo"/"desativado", branches joined by ";".
std::vector<std::string> list_users(const std::string& db);

// One line per audited change of the store's targets in the period ("YYYY-MM-DD" texts),
// oldest first: when, user, method, operation, day, product, old value, new value, batch.
std::vector<std::string> audit_lines(const std::string& db, const std::string& branch,
                                     const std::string& store, const std::string& first,
                                     const std::string& last);

// Who runs an administration command, as the audit trail names it: "sistema:" and the login.
std::string operator_name();

// Undoes a batch (a transfer's, a plan's or an import's) on behalf of `operator_name`; returns
// the number of rows removed.
long long undo_batch(const std::string& db, const std::string& batch,
                     const std::string& operator_name);

// Approves or reopens a branch's month (`month` as "MM/YYYY") on behalf of `operator_name`,
// as an administrator would (see the methods setAprovaMes and setReabreMes). approve_month
// returns the number of targets kept as the original plan (0 when an original was kept and
// `replace` did not ask for a new one).
long long approve_month(const std::string& db, const std::string& branch, const std::string& month,
                        bool replace, const std::string& operator_name);
void reopen_month(const std::string& db, const std::string& branch, const std::string& month,
                  const std::string& reason, const std::string& operator_name);

} // namespace objv::server::admin
