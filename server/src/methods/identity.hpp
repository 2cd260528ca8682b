// Who is calling: the signed-in user's role and branches, and the server time of a call.
//
// A server that runs without sign-in (the shells' embedded default, a loopback server) passes
// no identity: every branch is open and the audit trail records no user.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace objv::server {

enum class Role {
    ReadOnly, // reads its branches
    Planner,  // reads and writes its branches
    Approver, // a planner who also approves and reopens its branches' months
    Admin,    // every branch; manages users
    // Writes the actual sales of its branches (a point of sale, an ERP), and calls nothing else.
    Integration,
};

// "leitura", "planejador", "aprovador", "administrador", "integracao": the names stored and typed
// on the command line.
std::string_view role_name(Role r);
std::optional<Role> parse_role(std::string_view name);

struct Identity {
    std::string user;
    Role role = Role::ReadOnly;
    std::vector<std::string> branches; // ignored for Admin
};

// Server time; tests replace it to move through session expiry.
using Clock = std::function<std::chrono::system_clock::time_point()>;

// What a method knows about the call besides its arguments.
struct CallContext {
    const Identity* who = nullptr; // null: no sign-in on this server
    Clock clock = [] { return std::chrono::system_clock::now(); };
    // Off only for the benchmark that measures what keeping a transfer's batch costs.
    bool keep_transfer_batches = true;
    // Lines (store-days and product-months together) one call of setVendaRealizada may carry.
    std::size_t sales_lines_per_call = 50'000;
};

} // namespace objv::server
