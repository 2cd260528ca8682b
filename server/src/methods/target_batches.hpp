// A plan or an import kept as a batch, so that it can be undone: the store-months it wrote to,
// each with the days it may have written, and what those days held before it.
//
// Undoing puts every such day back as it was: the rows the batch wrote go, the rows it replaced
// come back, all or none, and only while nothing changed those days since (no single change, no
// later batch that is not itself undone). The batch never copies the rows it wrote, so keeping
// it costs a store list and the rows it replaced.
//
// How a writer keeps one, inside its own write transaction, after lock_daily_targets:
//   TargetBatchWriter b(c, stamp, method);   // the batch's head
//   b.add_months(...) / b.add_store_months(...);  // where it may write
//   b.keep_replaced_rows();                  // before writing: what those days hold now
//   ... write the rows ...
//   b.close(audit_op::plan, written, kept);  // counts, and the audit row that names it
#pragma once

#include "methods/audit.hpp"
#include "storage/connection.hpp"
#include "methods/identity.hpp"

#include "objv/wire/packet.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace objv::server {

namespace msg {
inline constexpr const char* target_batch_not_found = "Lote não encontrado.";
inline constexpr const char* target_batch_undone = "Lote já desfeito.";
inline constexpr const char* target_batch_changed =
    "O lote não pode ser desfeito: metas dos dias que ele gravou foram alteradas, excluídas ou "
    "gravadas por outro lote depois.";
} // namespace msg

// Every day of a month, as a day mask.
inline constexpr std::int64_t whole_month = (std::int64_t{1} << 31) - 1;

// Days of one month of one store: bit d-1 for day d.
struct StoreMonth {
    std::string branch, store;
    wire::Date first; // the month's first day
    std::int64_t days = 0;
};

class TargetBatchWriter {
public:
    // Writes the batch's head; `method` is stored as the batch's kind.
    TargetBatchWriter(Connection& c, const AuditStamp& stamp, std::string id);

    const std::string& id() const { return id_; }

    // Every store of a destination ("WITH DEST AS (...) " and its bound values), whole month.
    void add_months(const std::string& destination_cte, Params destination, wire::Date first,
                    wire::Date last);
    // Store-months given one by one (an import's), written a few hundred per statement.
    void add_store_months(const std::vector<StoreMonth>& months);
    // Copies the rows its store-months now hold on its days; returns how many.
    long long keep_replaced_rows();
    // `written`: rows the batch wrote; `kept`: rows of its days it left as they were (a plan
    // that fills only empty days keeps the others). Writes the audit row.
    void close(const char* op, long long written, long long kept, wire::Date first);

private:
    Connection& c_;
    const AuditStamp& stamp_;
    std::string id_;
};

// Undoes a plan's or an import's batch in one transaction, audited; returns the rows removed.
// Throws Refusal when the batch is unknown or already undone, when the caller may not write
// every branch it reached, or when its days changed since.
long long undo_target_batch(Connection& c, const AuditStamp& stamp, const Identity* who,
                            const std::string& id);

// A transfer's batch or a plan's or an import's, whichever `id` names.
long long undo_any_batch(Connection& c, const AuditStamp& stamp, const Identity* who,
                         const std::string& id);

// Whether a plan or import that is not undone wrote, after the audit row `after`, to any day
// of a transfer batch's stores and days.
bool later_target_batch_over_transfer(Connection& c, const std::string& transfer, long long after);

} // namespace objv::server
