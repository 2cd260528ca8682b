// getMETAVNDPRODLOJA, setMETAVNDPRODLOJA, GetProduto, GetRestProd: quantity targets per
// product, and the product search behind them.
#include "access.hpp"
#include "args.hpp"
#include "change_set_writer.hpp"
#include "columns.hpp"
#include "errors.hpp"
#include "methods.hpp"
#include "sql.hpp"

#include "objv/wire/json.hpp"

namespace objv::server {

namespace {

// Built once, on the first call, and shared afterwards. Reading and writing a change set both use
// this one spec, so they agree on the columns. Each check pairs a count query with the columns it
// binds and the message that goes with it.
const TableSpec& product_table() {
    static const TableSpec spec{
        "METAVNDPRODLOJA",
        {{"CDFILIAL", wire::FieldType::String, branch_size, true},
         {"CDLOJA", wire::FieldType::String, store_size, true},
         {"DTMETAVNDLOJ", wire::FieldType::Date, 0, true},
         {"CDPRODUTO", wire::FieldType::String, product_size, true},
         {"QTOBJPRODVENDA", wire::FieldType::Float, 0, false}},
        {{"SELECT COUNT(*) FROM LOJA WHERE CDFILIAL = :CDFILIAL AND CDLOJA = :CDLOJA",
          {"CDFILIAL", "CDLOJA"},
          msg::store_not_found},
         {"SELECT COUNT(*) FROM PRODUTO WHERE CDPRODUTO = :CDPRODUTO",
          {"CDPRODUTO"},
          msg::product_not_found}},
        msg::product_target_exists,
    };
    return spec;
}

// The product targets packet declares the tree code with the size the screen's record set
// gives it.
const wire::FieldDef target_tree{"CDARVPROD", wire::FieldType::String, 10};

// Only an exact "T" lifts a restriction; an empty flag or "t" leaves it in force.
bool all(const std::string& flag) {
    return flag == "T";
}

} // namespace

// Arguments are read by position, with the store between the two days, but bound by name, so the
// SQL need not follow that order. BETWEEN takes in both ends: 1 to 31 March includes both days.
// The join leaves out targets whose product has no row in PRODUTO.
MethodResult get_meta_vnd_prod_loja(Call& call) {
    Args a(call.method, call.params, {"filial", "primeiro dia", "loja", "último dia"});
    const std::string branch = a.text(0, branch_size);
    Params p;
    p.text("F", branch)
        .date("D1", a.date(1))
        .text("L", a.text(2, store_size))
        .date("D2", a.date(3));
    // Checked before a connection is taken, so a refused call runs no query.
    require_branch(call.context.who, branch);
    return call.storage.with_connection([&](Connection& c) {
        // The field list must follow the SELECT column by column. CDARVPROD is sixth and uses
        // target_tree, not field::tree, for the size this packet declares.
        return c.fetch_packet(
            "SELECT M.CDFILIAL, M.CDLOJA, M.DTMETAVNDLOJ, M.CDPRODUTO, M.QTOBJPRODVENDA,"
            " P.CDARVPROD, P.NMPRODUTO"
            " FROM METAVNDPRODLOJA M JOIN PRODUTO P ON P.CDPRODUTO = M.CDPRODUTO"
            " WHERE M.CDFILIAL = :F AND M.CDLOJA = :L AND M.DTMETAVNDLOJ BETWEEN :D1 AND :D2"
            " ORDER BY M.DTMETAVNDLOJ, P.CDARVPROD, M.CDPRODUTO",
            std::move(p),
            {field::branch, field::store, field::date, field::product, field::quantity, target_tree,
             field::product_name});
    });
}

// The whole change set is decoded and checked against the caller's rights before a connection is
// asked for, so one change to a branch that is not theirs refuses the set with nothing written.
MethodResult set_meta_vnd_prod_loja(Call& call) {
    Args a(call.method, call.params, {"alterações", "indicador"});
    const auto changes = read_changes(product_table(), a.change_set(0), a, 0);
    // The screen sends whether its grid was left without a row; nothing here depends on it,
    // but it stays visible in the log for whoever follows a session.
    call.note = a.boolean(1) ? "indicador=true" : "indicador=false";
    require_changes(call.context.who, changes);
    // Taken once, so every row of the set carries the same stamp.
    const AuditStamp stamp = audit_stamp(call.context, call.method);
    call.storage.with_connection(
        [&](Connection& c) { write_changes(c, product_table(), changes, stamp); });
    // The method has no result to send; failures leave as exceptions.
    return std::nullopt;
}

// Builds the search from up to three conditions joined by AND. With both flags "T" and the prefix
// "01" only the prefix condition is added, binding TAMANHO as 2 and PREFIXO as "01"; with an empty
// prefix as well, the whole table is returned.
MethodResult get_produto(Call& call) {
    Args a(call.method, call.params,
           {"produto", "indicador de lista", "prefixo da árvore", "indicador de nível", "filial"});
    const std::string code = a.text(0, product_size);
    const std::string list_flag = a.text(1, 0);
    const std::string prefix = a.text(2, tree_size);
    const std::string level_flag = a.text(3, 0);
    // The branch will select an assortment; today every branch sees all.
    require_branch(call.context.who, a.text(4, branch_size));

    // Each flag picks a constant condition; only values are bound.
    std::string query = "SELECT CDARVPROD, CDPRODUTO, NMPRODUTO FROM PRODUTO WHERE 1 = 1";
    // Each value is bound in the same branch that adds its condition, so the parameters match the
    // placeholders in the text.
    Params p;
    if (!all(list_flag)) {
        query += " AND CDPRODUTO = :CODIGO";
        p.text("CODIGO", code);
    }
    if (!prefix.empty()) {
        // Compares the start of the tree code with substr rather than LIKE, so a "%" or "_" in the
        // prefix has no special meaning. The length is counted in characters, as substr counts
        // them on text, not in bytes.
        query += " AND substr(CDARVPROD, 1, :TAMANHO) = :PREFIXO";
        p.integer("TAMANHO", static_cast<long long>(utf8_length(prefix))).text("PREFIXO", prefix);
    }
    // The subquery looks at all of PRODUTO, not at the rows already filtered, so a prefix with no
    // product at the highest level gives no rows.
    if (!all(level_flag))
        query += " AND CDNVPRODUTO = (SELECT MAX(CDNVPRODUTO) FROM PRODUTO)";
    // ORDER BY has to come after the last optional condition.
    query += " ORDER BY CDARVPROD, CDPRODUTO";
    return call.storage.with_connection([&](Connection& c) {
        return c.fetch_packet(query, std::move(p),
                              {field::tree, field::product, field::product_name});
    });
}

// Looks up one product's target in one store on one exact day, and returns the product with its
// tree code but not the quantity. Without a target on that day, no row matches.
MethodResult get_rest_prod(Call& call) {
    Args a(call.method, call.params, {"filial", "loja", "produto", "data"});
    const std::string branch = a.text(0, branch_size);
    Params p;
    p.text("F", branch)
        .text("L", a.text(1, store_size))
        .text("P", a.text(2, product_size))
        .date("D", a.date(3));
    // As in the other reads, the right to the branch is settled before the storage is used.
    require_branch(call.context.who, branch);
    return call.storage.with_connection([&](Connection& c) {
        return c.fetch_packet("SELECT M.CDPRODUTO, P.CDARVPROD"
                              " FROM METAVNDPRODLOJA M JOIN PRODUTO P ON P.CDPRODUTO = M.CDPRODUTO"
                              " WHERE M.CDFILIAL = :F AND M.CDLOJA = :L AND M.CDPRODUTO = :P"
                              " AND M.DTMETAVNDLOJ = :D",
                              std::move(p), {field::product, field::tree});
    });
}

} // namespace objv::server
