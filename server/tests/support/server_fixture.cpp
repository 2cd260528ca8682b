/*
 * Prepares a fresh database and a running server for each test, and supplies the rows, change sets
 * and lookups the tests are written with. SetUp() creates the schema, inserts the chain through a
 * direct session, and only then starts the server and connects a client. The put and read helpers
 * use that direct session, so they arrange and check data without going through the server. The
 * change-set builders pair a field list with rows whose values must stand in the same order.
 */
#include "support/server_fixture.hpp"

#include "objv/server/database.hpp"

namespace objv::server::testing {

// SOCI runs a "sql << ..." statement when the whole expression ends, after temporaries are
// gone: every bound value here is a named variable.
void insert_chain(soci::session& sql) {
    // Declared outside the loops because SOCI binds by reference; each pass assigns new values
    // before its statement runs.
    std::string a, b, c, d;
    for (auto [code, name] : {std::pair{"0001", "Filial Um"}, std::pair{"0002", "Filial Dois"},
                              std::pair{"0003", "Filial Três"}}) {
        a = code;
        b = name;
        sql << "INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES (:C, :N)", soci::use(a),
            soci::use(b);
    }
    // Store codes are text, so "12" sorts between "1" and "2".
    const std::pair<const char*, const char*> stores[] = {
        {"0001", "1"}, {"0001", "12"}, {"0001", "2"}, {"0002", "1"}, {"0002", "12"}};
    for (auto [branch, store] : stores) {
        a = branch;
        b = store;
        c = "Loja " + b;
        sql << "INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES (:F, :L, :N)", soci::use(a),
            soci::use(b), soci::use(c);
    }
    struct Product {
        const char *code, *tree, *name, *level;
    };
    // A tree code has two digits per level: "010102" lies under "0101", which lies under "01".
    // A999 comes first by product code but after P112 by tree code, so a wrong sort order shows.
    // P211 has no level 2 parent, since "0201" is not in the list.
    const Product products[] = {
        {"P100", "01", "Mercearia", "1"},
        {"P110", "0101", "Arroz", "2"},
        {"P111", "010101", "Arroz tipo 1", "3"},
        {"P112", "010102", "Arroz integral", "3"},
        {"A999", "010103", "Arroz parboilizado", "3"},
        {"P200", "02", "Bebidas", "1"},
        {"P211", "020101", "Suco de uva", "3"},
    };
    for (const Product& p : products) {
        a = p.code;
        b = p.tree;
        c = p.name;
        d = p.level;
        sql << "INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO, CDNVPRODUTO)"
               " VALUES (:C, :A, :N, :V)",
            soci::use(a), soci::use(b), soci::use(c), soci::use(d);
    }
}

namespace {

// daily_row() fills its values in this order; change both together.
std::vector<wire::FieldDef> daily_fields() {
    return {{"CDFILIAL", wire::FieldType::String, 4},
            {"CDLOJA", wire::FieldType::String, 10},
            {"DTMETAVNDLOJ", wire::FieldType::Date, 0},
            {"DIAVNDLOJ", wire::FieldType::String, 2},
            {"VRMETAVNDLOJ", wire::FieldType::Float, 0}};
}

// The order here is the one product_row() fills, tree code and name last.
std::vector<wire::FieldDef> product_fields() {
    return {
        {"CDFILIAL", wire::FieldType::String, 4},      {"CDLOJA", wire::FieldType::String, 10},
        {"DTMETAVNDLOJ", wire::FieldType::Date, 0},    {"CDPRODUTO", wire::FieldType::String, 10},
        {"QTOBJPRODVENDA", wire::FieldType::Float, 0}, {"CDARVPROD", wire::FieldType::String, 10},
        {"NMPRODUTO", wire::FieldType::String, 50}};
}

} // namespace

// GoogleTest calls TearDown() even when this ends early by a skip or failure; the pointers not yet
// set are then null, which reset() accepts.
void ServerTest::SetUp() {
    db_ = std::make_unique<TestDatabase>(GetParam());
    if (!db_->available()) {
        if (running_in_ci())
            FAIL() << db_->unavailable_reason();
        GTEST_SKIP() << db_->unavailable_reason();
    }
    init_database(db_->url(), "");
    sql_ = open_session(db_->url());
    insert_chain(*sql_);
    ServerOptions options;
    options.db = db_->url();
    options.threads = 12;
    // The schema was already created above, through init_database().
    options.init = false;
    // Called after the defaults are set, so an override can replace them, and before the server is
    // built from them.
    before_server(options);
    server_ = std::make_unique<Server>(options);
    client_ = new_client();
}

// Runs against the order of creation: the client goes before its server, and both the server and
// the direct session before the database they use.
void ServerTest::TearDown() {
    client_.reset();
    server_.reset();
    sql_.reset();
    db_.reset();
}

// Gives a client with its own connection, token and headers, for tests that need several at once.
// The server must be running.
std::unique_ptr<RpcClient> ServerTest::new_client() const {
    return std::make_unique<RpcClient>(server_->host(), server_->port());
}

// Names only the key and the value; the table's other columns are left to the database.
void ServerTest::put_daily(const std::string& branch, const std::string& store,
                           const std::string& date, double value) {
    sql() << "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
             " VALUES (:F, :L, :D, :V)",
        soci::use(branch), soci::use(store), soci::use(date), soci::use(value);
}

void ServerTest::put_product_target(const std::string& branch, const std::string& store,
                                    const std::string& date, const std::string& product,
                                    double qty) {
    sql()
        << "INSERT INTO METAVNDPRODLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, CDPRODUTO, QTOBJPRODVENDA)"
           " VALUES (:F, :L, :D, :P, :Q)",
        soci::use(branch), soci::use(store), soci::use(date), soci::use(product), soci::use(qty);
}

// Tells three cases apart: no row gives nullopt, a row whose value is NULL gives -1.0, and
// otherwise the stored value comes back. Tests should therefore not store -1 as a real value.
std::optional<double> ServerTest::daily(const std::string& branch, const std::string& store,
                                        const std::string& date) {
    double v = 0;
    // Without an indicator SOCI throws when it fetches a NULL.
    soci::indicator ind = soci::i_ok;
    sql() << "SELECT VRMETAVNDLOJ FROM METAVNDLOJA"
             " WHERE CDFILIAL = :F AND CDLOJA = :L AND DTMETAVNDLOJ = :D",
        soci::into(v, ind), soci::use(branch), soci::use(store), soci::use(date);
    if (!sql().got_data())
        return std::nullopt;
    return ind == soci::i_null ? -1.0 : v;
}

// Follows the same convention as daily(): nullopt for no row, -1.0 for a NULL quantity.
std::optional<double> ServerTest::product_target(const std::string& branch,
                                                 const std::string& store, const std::string& date,
                                                 const std::string& product) {
    double v = 0;
    soci::indicator ind = soci::i_ok;
    sql() << "SELECT QTOBJPRODVENDA FROM METAVNDPRODLOJA WHERE CDFILIAL = :F AND CDLOJA = :L"
             " AND DTMETAVNDLOJ = :D AND CDPRODUTO = :P",
        soci::into(v, ind), soci::use(branch), soci::use(store), soci::use(date),
        soci::use(product);
    if (!sql().got_data())
        return std::nullopt;
    return ind == soci::i_null ? -1.0 : v;
}

// The query text is run as given and should yield a single number, such as a SELECT COUNT(*).
long long ServerTest::count(const std::string& query) {
    long long n = 0;
    sql() << query, soci::into(n);
    return n;
}

// GoogleTest appends this to the test's name, so it must be unique per backend and hold only
// letters, digits and underscores.
std::string backend_test_name(const ::testing::TestParamInfo<EngineKind>& info) {
    return engine_name(info.param);
}

// The result is dereferenced unchecked, so the text must be a valid ISO date.
wire::Date date(const std::string& iso) {
    return *wire::parse_iso_date(iso);
}

wire::ChangeSet daily_changes(std::vector<wire::Change> changes) {
    return {daily_fields(), std::move(changes)};
}

// The day field is cut from the ISO text: "2026-06-01" gives "01" from index 8. The text must
// therefore have the full ten characters.
wire::Row daily_row(const std::string& branch, const std::string& store, const std::string& d,
                    wire::Value value) {
    return {branch, store, date(d), d.substr(8, 2), std::move(value)};
}

wire::ChangeSet product_changes(std::vector<wire::Change> changes) {
    return {product_fields(), std::move(changes)};
}

wire::Row product_row(const std::string& branch, const std::string& store, const std::string& d,
                      const std::string& product, wire::Value qty) {
    // The screen's row also carries tree code and name; the server ignores them.
    return {branch, store, date(d), product, std::move(qty), std::string("x"), std::string("y")};
}

std::string error_of(const wire::RpcResponse& r) {
    return r.ok() ? "(ok)" : r.error->message;
}

// ADD_FAILURE records the failure without leaving the function, which FAIL() could not do here
// because it needs a void return type. The test goes on with an empty packet, so later checks may
// fail as well.
wire::DataPacket packet_of(const wire::RpcResponse& r) {
    if (!r.ok()) {
        ADD_FAILURE() << "call failed: " << r.error->message;
        return {};
    }
    return wire::packet_from_json(r.result);
}

} // namespace objv::server::testing
