/*
 * Builds the branch and store lookup queries and moves data through them in a fixed path: a list
 * function clears the code parameter and reopens the query, the user picks a row, and a take
 * function copies that row into the screen's edits. The query's current row is the state shared
 * between these steps, so it must still be open on the chosen row when the copy is made.
 */
#include "objv/screens/lookup_queries.hpp"

#include "objv/host/screen_parts.hpp"

namespace objv::lookups {

namespace {

// Code and name of the chosen row, set by code: the mask does not filter them, so that the code
// chosen is the code checked and sent.
void take_row(host::TADOIBQuery& q, const char* code_field, const char* name_field, tk::Edit& code,
              tk::Edit& name) {
    auto& row = q.Query();
    // The code goes first because setting it can run the edit's change rule; the name written
    // afterwards is the chosen row's, whatever that rule did to the name edit.
    code.set_text(row.field(code_field).as_string());
    name.set_text(row.field(name_field).as_string());
}

} // namespace

host::TADOIBQuery& add_branch_query(tk::Form& form, std::string name) {
    auto& q = form.add<host::TADOIBQuery>(std::move(name));
    // With a null parameter NVL yields the row's own CDFILIAL, so the condition compares the
    // column with itself and each row with a code passes; with "0001" it leaves that branch.
    q.SQL = "SELECT CDFILIAL, NMFILIAL FROM FILIAL WHERE CDFILIAL = NVL(:P_CDFILIAL,CDFILIAL) "
            "ORDER BY CDFILIAL";
    q.SQL_ORACLE = q.SQL;
    q.SQL_MSSQL = "SELECT CDFILIAL, NMFILIAL FROM FILIAL WHERE CDFILIAL = "
                  "ISNULL(:P_CDFILIAL,CDFILIAL) ORDER BY CDFILIAL";
    host::add_code_name_fields(q, "CDFILIAL", 4, "NMFILIAL", 30);
    return q;
}

host::TADOIBQuery& add_store_query(tk::Form& form, std::string name) {
    auto& q = form.add<host::TADOIBQuery>(std::move(name));
    q.SQL = "SELECT CDLOJA, NMLOJA FROM LOJA WHERE (CDFILIAL = :P_CDFILIAL) AND (CDLOJA = "
            "NVL(:P_CDLOJA,CDLOJA)) ORDER BY CDLOJA";
    q.SQL_ORACLE = q.SQL;
    q.SQL_MSSQL = "SELECT CDLOJA, NMLOJA FROM LOJA WHERE (CDFILIAL = :P_CDFILIAL) AND (CDLOJA = "
                  "ISNULL(:P_CDLOJA,CDLOJA)) ORDER BY CDLOJA";
    q.SQL_IB = "SELECT CDLOJA, NMLOJA FROM LOJA,PARAM(:P_CDLOJA) P_CDLOJA WHERE (CDFILIAL = "
               ":P_CDFILIAL) AND (CDLOJA = NVLSTR(P_CDLOJA.PARAM,CDLOJA)) ORDER BY CDLOJA";
    host::add_code_name_fields(q, "CDLOJA", 10, "NMLOJA", 50);
    return q;
}

void list_branches(host::TADOIBQuery& branches) {
    branches.Close();
    branches.ParamByName("P_CDFILIAL").Clear();
    branches.Open();
}

// The branch is a plain equality without a null fallback, so it must be set, while the cleared
// store code opens the list to all stores of that branch.
void list_stores(host::TADOIBQuery& stores, const std::string& branch) {
    stores.Close();
    stores.ParamByName("P_CDFILIAL") = branch;
    stores.ParamByName("P_CDLOJA").Clear();
    stores.Open();
}

void take_branch(host::TADOIBQuery& branches, tk::Edit& code, tk::Edit& name) {
    take_row(branches, "CDFILIAL", "NMFILIAL", code, name);
}

void take_store(host::TADOIBQuery& stores, tk::Edit& code, tk::Edit& name) {
    take_row(stores, "CDLOJA", "NMLOJA", code, name);
}

} // namespace objv::lookups
