/*
 * Decides what a caller may do from its Identity: the role settles which kinds of call are open,
 * and the branch list settles whose data they may touch. A null identity and an administrator pass
 * the branch checks without a lookup. The require functions throw Refusal, the may functions
 * return a bool so a caller can judge line by line, and the restrict functions also rewrite their
 * arguments, so they must run before those arguments are used.
 */
#include "access/access.hpp"

#include "methods/errors.hpp"
#include "methods/lists.hpp"
#include "methods/methods.hpp"

#include <algorithm>

namespace objv::server {

namespace {

// A true result also proves that who is not null, which is what lets the callers below dereference
// it.
bool restricted(const Identity* who) {
    return who && who->role != Role::Admin;
}

bool has_branch(const Identity& who, std::string_view branch) {
    return std::find(who.branches.begin(), who.branches.end(), branch) != who.branches.end();
}

} // namespace

std::string_view role_name(Role r) {
    switch (r) {
    case Role::ReadOnly:
        return "leitura";
    case Role::Planner:
        return "planejador";
    case Role::Approver:
        return "aprovador";
    case Role::Admin:
        return "administrador";
    case Role::Integration:
        return "integracao";
    }
    // Reached only by a value outside the enumerators; it gets the name of the role with the
    // fewest rights.
    return "leitura";
}

std::optional<Role> parse_role(std::string_view name) {
    // Comparing through role_name keeps both directions in step, but a new role must be added to
    // this list too, or its name parses as nullopt.
    for (Role r : {Role::ReadOnly, Role::Planner, Role::Approver, Role::Admin, Role::Integration})
        if (role_name(r) == name)
            return r;
    return std::nullopt;
}

void require_branch(const Identity* who, std::string_view branch) {
    if (restricted(who) && !has_branch(*who, branch))
        throw Refusal("Usuário sem acesso à filial " + std::string(branch) + ".");
}

void require_branch_or_none(const Identity* who, std::string_view branch) {
    if (!branch.empty())
        require_branch(who, branch);
}

void require_write(const Identity* who) {
    if (who && (who->role == Role::ReadOnly || who->role == Role::Integration))
        throw Refusal(msg::no_write_right);
}

void require_method_of_role(const Identity* who, std::string_view method) {
    if (who && who->role == Role::Integration && !is_sales_write(method))
        throw Refusal(msg::integration_only);
}

void require_sales_write(const Identity* who) {
    if (who && who->role == Role::ReadOnly)
        throw Refusal(msg::no_sales_write_right);
}

bool may_write_sales(const Identity* who, std::string_view branch) {
    // ReadOnly matches no term here, so it gets false even for a branch of its own.
    return !who || who->role == Role::Admin ||
           ((who->role == Role::Planner || who->role == Role::Approver ||
             who->role == Role::Integration) &&
            has_branch(*who, branch));
}

bool may_write_branch(const Identity* who, std::string_view branch) {
    return !who || who->role == Role::Admin ||
           ((who->role == Role::Planner || who->role == Role::Approver) &&
            has_branch(*who, branch));
}

void require_changes(const Identity* who, const std::vector<TableChange>& changes) {
    // The role is checked before the branches. Old and new rows both count, so moving a row from
    // branch 0001 to 0002 needs access to both; an empty side is skipped.
    require_write(who);
    // The branch is the first column of every target table.
    for (const TableChange& ch : changes)
        for (const wire::Row* row : {&ch.old_values, &ch.new_values})
            if (!row->empty())
                if (const auto* branch = std::get_if<std::string>(&row->front()))
                    require_branch(who, *branch);
}

void restrict_branch_list(const Identity* who, bool& all, std::string& list) {
    if (!restricted(who))
        return;
    // A caller with branches 0001 and 0002 gets "0001;0002"; one with no branches ends with all
    // false and an empty list.
    if (all) {
        all = false;
        list.clear();
        for (const std::string& b : who->branches)
            list += list.empty() ? b : ";" + b;
        return;
    }
    // An explicit list is refused at the first foreign branch, not trimmed to the permitted ones.
    for (const std::string& b : split_list(list))
        require_branch(who, b);
}

void require_store_keys(const Identity* who, std::string_view keys) {
    if (!restricted(who))
        return;
    // Branch codes have four characters (see the destination of a transfer).
    for (const std::string& key : split_list(keys))
        require_branch(who, key.substr(0, 4));
}

void restrict_destination(const Identity* who, Destination& dest) {
    restrict_branch_list(who, dest.all_branches, dest.branch_list);
    // With all_stores set the store list is not looked at, and the branch list narrowed above is
    // the only limit applied here.
    if (!dest.all_stores)
        require_store_keys(who, dest.store_list);
}

} // namespace objv::server
