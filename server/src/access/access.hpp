// Per-branch access: every branch a call names must be one of the caller's.
//
// Each check runs after the arguments are read and before anything is read or written, and
// refuses with "Usuário sem acesso à filial X." (or, for a read-only user's write, a message of
// its own). Without an identity (no sign-in) every check passes.
#pragma once

#include "methods/change_set_writer.hpp"
#include "methods/destination.hpp"
#include "methods/identity.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace objv::server {

namespace msg {
inline constexpr const char* no_write_right = "Usuário sem permissão para alterar metas.";
inline constexpr const char* no_sales_write_right =
    "Usuário sem permissão para gravar vendas realizadas.";
inline constexpr const char* integration_only =
    "Usuário de integração só pode gravar vendas realizadas.";
} // namespace msg

// The branch must be the caller's.
void require_branch(const Identity* who, std::string_view branch);
// The same for a read whose branch may be left empty: an empty code names no branch, and the
// read finds nothing under it. The screens send one on purpose (the product check of a row
// whose branch is filled in only when it is posted).
void require_branch_or_none(const Identity* who, std::string_view branch);
// The caller may write targets (planner or administrator).
void require_write(const Identity* who);
// An integration user calls only the methods that write actual sales (is_sales_write).
void require_method_of_role(const Identity* who, std::string_view method);
// The caller may write actual sales (planner, administrator or integration).
void require_sales_write(const Identity* who);
// Whether the caller may write actual sales of the branch (for the line by line check).
bool may_write_sales(const Identity* who, std::string_view branch);
// Whether the caller may write targets of the branch (for the import's line by line check).
bool may_write_branch(const Identity* who, std::string_view branch);
// A change set: the caller may write, and every change's branch, old and new, is its own.
void require_changes(const Identity* who, const std::vector<TableChange>& changes);

// A transfer's destination branches: "T" (all) for a restricted caller becomes the list of the
// caller's own branches; otherwise every listed branch must be the caller's. `all` and `list`
// are updated in place.
void restrict_branch_list(const Identity* who, bool& all, std::string& list);
// Every store key ("BBBBSSS", branch code then store code) must lie in one of the caller's
// branches.
void require_store_keys(const Identity* who, std::string_view keys);
// A set of stores (a transfer's or a plan's): the branch list restricted as above, and every
// listed store key checked.
void restrict_destination(const Identity* who, Destination& dest);

} // namespace objv::server
