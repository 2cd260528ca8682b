// Daily targets a plan writes where none is stored: inserted many rows a statement.
#pragma once

#include "storage/connection.hpp"

#include "objv/wire/packet.hpp"

#include <string_view>
#include <vector>

namespace objv::server {

// One day of one store; the texts belong to whoever holds the store list.
struct NewTarget {
    std::string_view branch;
    std::string_view store;
    wire::Date date;
    long long cents;
};

// Inserts `rows` 100 a statement (one prepared text per statement size).
void insert_new_targets(Connection& c, const std::vector<NewTarget>& rows);

} // namespace objv::server
