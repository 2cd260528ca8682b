/*
 * Fills a new database with demonstration data or with a bulk load of a chosen size. parse_seed
 * turns the option text into a SeedPlan and refuses a bad one before any database work. apply_seed
 * then writes the plan in one transaction, and only if FILIAL has no rows. The seeding functions
 * first build whole tables in memory as column vectors, then hand them to the insert overloads,
 * one bulk statement per table.
 */
#include "admin/seed.hpp"

#include "storage/sql.hpp"
#include "sales/sales_seed.hpp"


#include <fmt/format.h>

#include <array>
#include <charconv>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace objv::server {

namespace {

// Column vectors for one bulk insert per table.
struct Branches {
    // Entry i of every vector is row i, so each row must push to all of them; the bulk insert
    // needs equal lengths. The structs below follow the same rule.
    std::vector<std::string> code, name;
};
struct Stores {
    std::vector<std::string> branch, code, name;
};
struct Products {
    std::vector<std::string> code, tree, name, level;
};
struct DailyTargets {
    // Dates travel as text, YYYY-MM-DD.
    std::vector<std::string> branch, store, date;
    std::vector<double> value;
};
struct ProductTargets {
    std::vector<std::string> branch, store, date, product;
    std::vector<double> quantity;
};

// "INSERT … ON CONFLICT DO NOTHING" keeps a row another seeding process wrote first, as the
// engine of the session spells it (Engine::insert_missing).
std::string insert_missing(soci::session& sql, std::string text) {
    constexpr std::string_view tail = " ON CONFLICT DO NOTHING";
    // Cuts by length without comparing, so `text` must end in exactly this tail. "INSERT INTO T
    // (A) VALUES (:A) ON CONFLICT DO NOTHING" reaches the engine as "INSERT INTO T (A) VALUES
    // (:A)".
    text.erase(text.size() - tail.size());
    return engine_of(session_engine(sql)).insert_missing(text);
}

// SOCI refuses to bind empty vectors, so every overload returns early when there are no rows. The
// vectors are bound by reference and must live until the statement has run, at the end of the full
// expression.
void insert(soci::session& sql, Branches& b) {
    if (b.code.empty())
        return;
    sql << insert_missing(
        sql, "INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES (:C, :N) ON CONFLICT DO NOTHING"),
        soci::use(b.code, "C"), soci::use(b.name, "N");
}

void insert(soci::session& sql, Stores& s) {
    if (s.code.empty())
        return;
    sql << insert_missing(
        sql,
        "INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES (:F, :C, :N) ON CONFLICT DO NOTHING"),
        soci::use(s.branch, "F"), soci::use(s.code, "C"), soci::use(s.name, "N");
}

void insert(soci::session& sql, Products& p) {
    if (p.code.empty())
        return;
    sql << insert_missing(sql, "INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO, CDNVPRODUTO)"
                               " VALUES (:C, :A, :N, :V) ON CONFLICT DO NOTHING"),
        soci::use(p.code, "C"), soci::use(p.tree, "A"), soci::use(p.name, "N"),
        soci::use(p.level, "V");
}

// Testing one vector is enough, since add_day in seed_demo fills all four together.
void insert(soci::session& sql, DailyTargets& t) {
    if (t.branch.empty())
        return;
    sql << insert_missing(sql,
                          "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                          " VALUES (:F, :L, :D, :V) ON CONFLICT DO NOTHING"),
        soci::use(t.branch, "F"), soci::use(t.store, "L"), soci::use(t.date, "D"),
        soci::use(t.value, "V");
}

void insert(soci::session& sql, ProductTargets& t) {
    if (t.branch.empty())
        return;
    sql << insert_missing(
        sql,
        "INSERT INTO METAVNDPRODLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, CDPRODUTO, QTOBJPRODVENDA)"
        " VALUES (:F, :L, :D, :P, :Q) ON CONFLICT DO NOTHING"),
        soci::use(t.branch, "F"), soci::use(t.store, "L"), soci::use(t.date, "D"),
        soci::use(t.product, "P"), soci::use(t.quantity, "Q");
}

constexpr std::array<std::string_view, 4> demo_cities = {"São Paulo", "Campinas", "Santos",
                                                         "Ribeirão Preto"};
constexpr std::array<std::string_view, 12> demo_quarters = {
    "Centro",     "Jardim América", "Vila Nova", "Boa Vista",  "Santa Cruz", "São José",
    "Bela Vista", "Industrial",     "Aeroporto", "Rodoviária", "Shopping",   "Parque das Flores"};

struct Group {
    std::string_view name;
    std::array<std::string_view, 5> subgroups;
};
constexpr std::array<Group, 4> demo_groups = {{
    {"Mercearia", {"Arroz", "Feijão", "Macarrão", "Café", "Açúcar"}},
    {"Bebidas", {"Refrigerante", "Suco", "Água mineral", "Cerveja", "Chá gelado"}},
    {"Limpeza", {"Detergente", "Sabão em pó", "Desinfetante", "Amaciante", "Esponja"}},
    {"Higiene", {"Sabonete", "Creme dental", "Xampu", "Desodorante", "Papel higiênico"}},
}};
constexpr std::array<std::string_view, 15> demo_brands = {
    "Bom Dia",     "Da Casa",  "Estrela",  "Primavera",  "Sabor Real",
    "Campo Verde", "Boa Mesa", "Tradição", "Nativa",     "Serrana",
    "Imperial",    "Aurora",   "Mar Azul", "Dona Clara", "Solar"};

// Builds 4 branches with 12 stores each, 48 in all, and 324 products: 4 groups, 20 subgroups and
// 300 leaves. Nothing is random, so each run produces the same rows.
void seed_demo(soci::session& sql) {
    Branches branches;
    Stores stores;
    for (std::size_t b = 0; b < demo_cities.size(); ++b) {
        std::string branch = fmt::format("{:04}", b + 1);
        branches.code.push_back(branch);
        branches.name.push_back(fmt::format("Filial {}", demo_cities[b]));
        // Store codes are digits as typed, so one branch holds both "1" and "12".
        for (std::size_t s = 0; s < demo_quarters.size(); ++s) {
            stores.branch.push_back(branch);
            stores.code.push_back(std::to_string(s + 1));
            stores.name.push_back(fmt::format("{} - {}", demo_cities[b], demo_quarters[s]));
        }
    }

    // Three levels; a product's code is its tree code, so the level test on the product
    // screen finds the leaves by either.
    Products products;
    // `code` is copied into the first vector before it is moved into the second; the other way
    // round the product code would be stored empty.
    auto add_product = [&](std::string code, std::string name, char level) {
        products.code.push_back(code);
        products.tree.push_back(std::move(code));
        products.name.push_back(std::move(name));
        products.level.push_back(std::string(1, level));
    };
    // Leaf codes in the order they are made, 15 per subgroup; the product targets below pick from
    // them by index.
    std::vector<std::string> leaves;
    for (std::size_t g = 0; g < demo_groups.size(); ++g) {
        std::string group = fmt::format("{:02}", g + 1);
        add_product(group, std::string(demo_groups[g].name), '1');
        for (std::size_t s = 0; s < demo_groups[g].subgroups.size(); ++s) {
            std::string sub = fmt::format("{}{:02}", group, s + 1);
            add_product(sub, std::string(demo_groups[g].subgroups[s]), '2');
            for (std::size_t i = 0; i < demo_brands.size(); ++i) {
                // Each level extends its parent's code: group "01", subgroup "0102", leaf
                // "0102003", which is "Feijão Estrela". Codes are thus 2, 4 or 7 digits long, and
                // the prefix gives the parent.
                std::string leaf = fmt::format("{}{:03}", sub, i + 1);
                add_product(leaf, fmt::format("{} {}", demo_groups[g].subgroups[s], demo_brands[i]),
                            '3');
                leaves.push_back(leaf);
            }
        }
    }

    // March 2026 for two stores of the first branch: store "12" through the 15th, store "1"
    // through the 5th, and a few product targets of store "12".
    DailyTargets daily;
    auto add_day = [&](const char* store, int day, double value) {
        daily.branch.push_back("0001");
        daily.store.push_back(store);
        daily.date.push_back(fmt::format("2026-03-{:02}", day));
        daily.value.push_back(value);
    };
    // Rises by 10 a day, from 1510 on the 1st to 1650 on the 15th, so the days can be told apart;
    // store "1" below stays flat at 800.
    for (int d = 1; d <= 15; ++d)
        add_day("12", d, 1500.0 + 10.0 * d);
    for (int d = 1; d <= 5; ++d)
        add_day("1", d, 800.0);

    ProductTargets product_targets;
    for (int i = 0; i < 5; ++i) {
        product_targets.branch.push_back("0001");
        product_targets.store.push_back("12");
        product_targets.date.push_back("2026-03-01");
        // A step of 16 is one subgroup of 15 brands plus one, so each pick moves to the next
        // subgroup and the next brand: 0101001, 0102002, 0103003, 0104004, 0105005. The last index
        // is 64, well inside the 300 leaves.
        product_targets.product.push_back(leaves[static_cast<std::size_t>(i) * 16]);
        product_targets.quantity.push_back(10.0 * (i + 1));
    }

    // Branches, stores and products go in before the targets that carry their codes.
    insert(sql, branches);
    insert(sql, stores);
    insert(sql, products);
    insert(sql, daily);
    insert(sql, product_targets);
    // The two vectors are parallel, so together they name all 48 stores, not just the two with
    // targets.
    seed_demo_sales(sql, stores.branch, stores.code);
}

// Also bounds the load: parse_seed allows 9999 times this many stores, which keeps branch codes
// within four digits.
constexpr int stores_per_scale_branch = 1000;

void seed_scale(soci::session& sql, int store_count, int product_count) {
    Branches branches;
    Stores stores;
    // Division gives the branch and the remainder the store: s = 999 is store 1000 of branch 0001,
    // and s = 1000 is store 1 of branch 0002. 2500 stores make three branches, the last with 500.
    for (int s = 0; s < store_count; ++s) {
        int b = s / stores_per_scale_branch + 1;
        std::string branch = fmt::format("{:04}", b);
        // True only for the first store of a branch, so each branch gets one row.
        if (s % stores_per_scale_branch == 0) {
            branches.code.push_back(branch);
            branches.name.push_back(fmt::format("Filial {}", b));
        }
        int code = s % stores_per_scale_branch + 1;
        stores.branch.push_back(branch);
        stores.code.push_back(std::to_string(code));
        stores.name.push_back(fmt::format("Loja {} da filial {}", code, b));
    }
    Products products;
    for (int p = 1; p <= product_count; ++p) {
        products.code.push_back(fmt::format("{:010}", p));
        // Here code and tree code differ: product 42 is "0000000042" with tree "9000000042". The
        // limit of 999,999,999 in parse_seed keeps both at ten characters. All are leaves of level
        // "3", with no groups above them.
        products.tree.push_back(fmt::format("9{:09}", p));
        products.name.push_back(fmt::format("Produto {}", p));
        products.level.push_back("3");
    }
    insert(sql, branches);
    insert(sql, stores);
    insert(sql, products);
}

int parse_count(std::string_view text, std::string_view key, int max) {
    int n = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars stops at the first character it cannot use, so the end pointer must be checked
    // too or "12x" would pass as 12. Empty text, a leading space or plus sign and a number too
    // large for int are refused as well; "-5" parses but falls below 1.
    if (ec != std::errc{} || p != text.data() + text.size() || n < 1 || n > max)
        throw std::invalid_argument(
            fmt::format("Carga \"scale\": {} deve ser um número inteiro entre 1 e {}", key, max));
    return n;
}

} // namespace

SeedPlan parse_seed(const std::string& seed) {
    if (seed.empty())
        return {};
    if (seed == "demo")
        return {SeedPlan::Kind::Demo, 0, 0};
    constexpr std::string_view scale = "scale:";
    if (seed.rfind(scale, 0) == 0) {
        SeedPlan plan{SeedPlan::Kind::Scale, 0, 0};
        std::string_view rest = std::string_view(seed).substr(scale.size());
        // For "stores=20,products=500" the first round takes "stores=20" and leaves
        // "products=500". Order is free, a repeated option keeps its last value and a trailing
        // comma is ignored, but an empty item between two commas is refused as an unknown option.
        while (!rest.empty()) {
            auto comma = rest.find(',');
            std::string_view item = rest.substr(0, comma);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            auto eq = item.find('=');
            std::string_view key = item.substr(0, eq);
            // Without '=' the whole item is the key and the value is empty, which parse_count
            // refuses for a known key.
            std::string_view value = eq == std::string_view::npos ? "" : item.substr(eq + 1);
            if (key == "stores")
                plan.stores = parse_count(value, key, 9999 * stores_per_scale_branch);
            else if (key == "products")
                plan.products = parse_count(value, key, 999'999'999);
            else
                throw std::invalid_argument(fmt::format(
                    "Carga \"scale\": opção desconhecida \"{}\" (use stores=N,products=M)", key));
        }
        // parse_count never returns 0, so 0 here means the option was not given; a bare "scale:"
        // ends up here too.
        if (plan.stores == 0 || plan.products == 0)
            throw std::invalid_argument("Carga \"scale\": informe stores=N,products=M");
        return plan;
    }
    throw std::invalid_argument(
        fmt::format("Carga desconhecida \"{}\": use demo ou scale:stores=N,products=M", seed));
}

// True only when rows were written; false for an empty plan or a database that already has a
// branch.
bool apply_seed(Connection& c, const SeedPlan& plan) {
    if (plan.kind == SeedPlan::Kind::None)
        return false;
    soci::session& sql = c.sql();
    if (!c.engine().soci_shares_transactions()) {
        // The rows go through SOCI, in SOCI's own transaction: one for the seed.
        sql.commit();
        // The count and the inserts share one transaction. When FILIAL already has rows nothing is
        // inserted and the commit merely ends it.
        try {
            long long branches = 0;
            sql << "SELECT COUNT(*) FROM FILIAL", soci::into(branches);
            if (branches == 0) {
                if (plan.kind == SeedPlan::Kind::Demo)
                    seed_demo(sql);
                else
                    seed_scale(sql, plan.stores, plan.products);
            }
            sql.commit();
            return branches == 0;
        } catch (...) {
            // Drops a partly written seed, so FILIAL is still empty and a later start can try
            // again.
            sql.rollback();
            throw;
        }
    }
    // Here SOCI shares the connection's transaction, so this one also covers the rows that the
    // seeding functions write through `sql`.
    WriteTransaction tx(c);
    if (c.fetch_count("SELECT COUNT(*) FROM FILIAL", Params()) > 0)
        return false;
    // Kind::None returned at the top, so whatever is not Demo is taken as Scale.
    if (plan.kind == SeedPlan::Kind::Demo)
        seed_demo(sql);
    else
        seed_scale(sql, plan.stores, plan.products);
    tx.commit();
    return true;
}

} // namespace objv::server
