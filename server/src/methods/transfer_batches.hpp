// A transfer kept as a batch, so that it can be undone: exactly the rows it wrote, all or none,
// and only while none of them was changed since.
#pragma once

#include "methods/audit.hpp"
#include "storage/connection.hpp"
#include "methods/identity.hpp"

#include "objv/wire/packet.hpp"

#include <string>

namespace objv::server {

namespace msg {
inline constexpr const char* batch_not_found = "Transferência não encontrada.";
inline constexpr const char* batch_undone = "Transferência já desfeita.";
inline constexpr const char* batch_changed =
    "A transferência não pode ser desfeita: metas gravadas por ela foram alteradas ou excluídas "
    "depois.";
} // namespace msg

struct TransferBatch {
    std::string id; // new_batch_id()
    std::string origin_branch, origin_store;
    wire::Date origin_first, origin_last, dest_first, dest_last;
    long long rows = 0;
};

// 128 random bits in hex.
std::string new_batch_id();

// Records the batch and its audit row, inside the transfer's transaction and after its rows
// were written. `destination_cte` is the transfer's "WITH DEST AS (...) " text and
// `destination` its bound values; the days are read back from the rows just written.
void keep_transfer_batch(Connection& c, const AuditStamp& stamp, const TransferBatch& batch,
                         const std::string& destination_cte, Params destination);

// Removes the batch's rows in one transaction and audits the undoing; returns how many rows
// went. Throws Refusal when the batch is unknown or already undone, when the caller may not
// write every branch it reached, or when any of its rows was changed or deleted since.
long long undo_transfer_batch(Connection& c, const AuditStamp& stamp, const Identity* who,
                              const std::string& id);

} // namespace objv::server
