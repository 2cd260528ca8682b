// getMETAVNDPRODLOJA, setMETAVNDPRODLOJA, GetProduto, GetRestProd: quantity targets per
// product, and the product search behind them.
#include "access/access.hpp"
#include "methods/args.hpp"
#include "methods/change_set_writer.hpp"
#include "methods/columns.hpp"
#include "methods/errors.hpp"
#include "methods/methods.hpp"
#include "storage/sql.hpp"

#include "objv/wire/json.hpp"

#include <fmt/format.h>

#include <optional>

namespace objv::server {

namespace {

const TableWriter& product_table() {
    static const TableWriter writer(TableSpec{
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
    });
    return writer;
}

bool all(const std::string& flag) {
    return flag == "T";
}

// The first text, in code point order, after every text that starts with `prefix`: the prefix
// with its last character moved to the next one (a last character that has no next one is
// dropped first). None when every character is the last one.
std::optional<std::string> prefix_end(std::string prefix) {
    while (!prefix.empty()) {
        // The start of the last UTF-8 character.
        std::size_t start = prefix.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(prefix[start]) & 0xC0) == 0x80)
            --start;
        char32_t cp = 0;
        const auto lead = static_cast<unsigned char>(prefix[start]);
        const std::size_t len = prefix.size() - start;
        cp = len == 1 ? lead : len == 2 ? lead & 0x1F : len == 3 ? lead & 0x0F : lead & 0x07;
        for (std::size_t i = start + 1; i < prefix.size(); ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(prefix[i]) & 0x3F);
        prefix.resize(start);
        if (cp >= 0x10FFFF)
            continue;
        ++cp;
        if (cp == 0xD800) // surrogates are not characters
            cp = 0xE000;
        if (cp < 0x80) {
            prefix += static_cast<char>(cp);
        } else if (cp < 0x800) {
            prefix += static_cast<char>(0xC0 | (cp >> 6));
            prefix += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            prefix += static_cast<char>(0xE0 | (cp >> 12));
            prefix += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            prefix += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            prefix += static_cast<char>(0xF0 | (cp >> 18));
            prefix += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            prefix += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            prefix += static_cast<char>(0x80 | (cp & 0x3F));
        }
        return prefix;
    }
    return std::nullopt;
}

} // namespace

MethodResult get_meta_vnd_prod_loja(Call& call) {
    Args a(call.method, call.params, {"filial", "primeiro dia", "loja", "último dia"});
    const std::string branch = a.text(0, branch_size);
    Params p;
    p.text("F", branch)
        .date("D1", a.date(1))
        .text("L", a.text(2, store_size))
        .date("D2", a.date(3));
    require_branch(call.context.who, branch);
    static const std::vector<wire::FieldDef> fields{
        field::branch,   field::store, field::date,        field::product,
        field::quantity, field::tree,  field::product_name};
    call.storage.with_connection([&](Connection& c) {
        reply_rows(call, c,
                   "SELECT M.CDFILIAL, M.CDLOJA, M.DTMETAVNDLOJ, M.CDPRODUTO, M.QTOBJPRODVENDA,"
                   " P.CDARVPROD, P.NMPRODUTO"
                   " FROM METAVNDPRODLOJA M JOIN PRODUTO P ON P.CDPRODUTO = M.CDPRODUTO"
                   " WHERE M.CDFILIAL = :F AND M.CDLOJA = :L AND M.DTMETAVNDLOJ BETWEEN :D1 AND :D2"
                   " ORDER BY M.DTMETAVNDLOJ, P.CDARVPROD, M.CDPRODUTO",
                   p, fields);
    });
    return std::nullopt;
}

MethodResult set_meta_vnd_prod_loja(Call& call) {
    Args a(call.method, call.params, {"alterações", "indicador"});
    const auto changes = read_changes(product_table().spec(), a.change_set(0), a, 0);
    // The screen sends whether its grid was left without a row; nothing here depends on it,
    // but it stays visible in the log for whoever follows a session.
    call.note = a.boolean(1) ? "indicador=true" : "indicador=false";
    require_changes(call.context.who, changes);
    write_changes(call.storage, product_table(), changes, audit_stamp(call.context, call.method));
    return std::nullopt;
}

MethodResult get_produto(Call& call) {
    Args a(call.method, call.params,
           {"produto", "indicador de lista", "prefixo da árvore", "indicador de nível", "filial"});
    const std::string code = a.text(0, product_size);
    const std::string list_flag = a.text(1, 0);
    const std::string prefix = a.text(2, tree_size);
    const std::string level_flag = a.text(3, 0);
    // The branch will select an assortment; today every branch sees all.
    require_branch(call.context.who, a.text(4, branch_size));

    // Each flag picks a constant condition; only values are bound. Codes compare by code point
    // on every engine (see the product index in schema.cpp).
    const Engine& e = call.storage.engine();
    const std::string tree = e.by_code_point("CDARVPROD");
    std::string query = "SELECT CDARVPROD, CDPRODUTO, NMPRODUTO FROM PRODUTO WHERE 1 = 1";
    Params p;
    if (!all(list_flag)) {
        query += " AND CDPRODUTO = :CODIGO";
        p.text("CODIGO", code);
    }
    if (!prefix.empty()) {
        // The codes that start with the prefix are one range of the index.
        query += fmt::format(" AND {} >= :PREFIXO", tree);
        p.text("PREFIXO", prefix);
        if (auto end = prefix_end(prefix)) {
            query += fmt::format(" AND {} < :FIM", tree);
            p.text("FIM", std::move(*end));
        }
    }
    if (!all(level_flag))
        // The level's own index finds the highest level; the rows come from the tree index,
        // which holds the level and gives the order. Without statistics SQLite would take the
        // level's index for the rows too and sort them all ("+" keeps it off that index).
        query += fmt::format(" AND {} = (SELECT MAX(CDNVPRODUTO) FROM PRODUTO)",
                             e.off_its_index("CDNVPRODUTO"));
    query += fmt::format(" ORDER BY {}, {}", tree, e.by_code_point("CDPRODUTO"));
    // Written as read: a chain's list runs to many thousands of products, and making packet
    // values of them first cost about as much as reading them.
    static const std::vector<wire::FieldDef> fields{field::tree, field::product,
                                                    field::product_name};
    wire::PacketReplyWriter out = reply_writer(call, fields);
    call.storage.with_connection([&](Connection& c) {
        c.scan(query, p, fields, [&](const RowView& row) {
            out.begin_row();
            for (std::size_t k = 0; k < fields.size(); ++k)
                row.null(k) ? out.null() : out.text(row.text(k));
        });
    });
    out.end();
    return std::nullopt;
}

MethodResult get_rest_prod(Call& call) {
    Args a(call.method, call.params, {"filial", "loja", "produto", "data"});
    const std::string branch = a.text(0, branch_size);
    Params p;
    p.text("F", branch)
        .text("L", a.text(1, store_size))
        .text("P", a.text(2, product_size))
        .date("D", a.date(3));
    require_branch_or_none(call.context.who, branch);
    return call.storage.with_connection([&](Connection& c) {
        return c.fetch_packet("SELECT M.CDPRODUTO, P.CDARVPROD"
                              " FROM METAVNDPRODLOJA M JOIN PRODUTO P ON P.CDPRODUTO = M.CDPRODUTO"
                              " WHERE M.CDFILIAL = :F AND M.CDLOJA = :L AND M.CDPRODUTO = :P"
                              " AND M.DTMETAVNDLOJ = :D",
                              std::move(p), {field::product, field::tree});
    });
}

} // namespace objv::server
