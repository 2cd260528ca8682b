// getMETAVNDPRODLOJA, setMETAVNDPRODLOJA, GetProduto and GetRestProd over HTTP, on both
// backends.
#include "support/server_fixture.hpp"

using namespace objv;
using namespace objv::server::testing;
using nlohmann::json;

namespace {

// Adds nothing to the shared fixture. TEST_P names its suite after a fixture class, so the type
// exists to give these cases a suite of their own, which the last line of the file instantiates.
class ProductTargets : public ServerTest {};

// Builds the positional arguments of setMETAVNDPRODLOJA: the change set first, then the flag.
// json::array fixes the result as an array, so nothing is left to how nlohmann reads a braced
// list.
json set_params(const wire::ChangeSet& c, bool flag) {
    return json::array({wire::to_json(c), flag});
}

// Takes one text column in the order of the answer's rows, so comparing the result checks order as
// well as content. It works for text columns only: std::get throws on a null or a number.
std::vector<std::string> column(const wire::DataPacket& p, const char* name) {
    std::vector<std::string> out;
    const int i = p.field_index(name);
    // A missing field yields one telltale text instead of an empty list. Otherwise a case that
    // expects no rows would pass on a packet that lacks the column.
    if (i < 0)
        return {"(no field " + std::string(name) + ")"};
    for (const auto& row : p.rows)
        out.push_back(std::get<std::string>(row[static_cast<std::size_t>(i)]));
    return out;
}

} // namespace

// The rows go in as P211, A999, P111, and by product code they would come out as A999, P111, P211.
// The expected order matches neither, so only sorting by tree code (010101, 010103, 020101)
// passes. The two rows with quantity 9 fall outside the range or the store.
TEST_P(ProductTargets, ReadsTheRangeWithTreeCodeAndNameInTreeOrder) {
    put_product_target("0001", "12", "2026-03-01", "P211", 3);
    put_product_target("0001", "12", "2026-03-01", "A999", 2);
    put_product_target("0001", "12", "2026-03-01", "P111", 1);
    put_product_target("0001", "12", "2026-04-01", "P111", 9); // next month
    put_product_target("0001", "1", "2026-03-01", "P111", 9);  // another store

    // Argument order: branch, first day, store, last day.
    const wire::DataPacket p =
        packet_of(client().call("getMETAVNDPRODLOJA", {"0001", "2026-03-01", "12", "2026-03-31"}));
    const std::vector<std::string> names = {"CDFILIAL",  "CDLOJA",         "DTMETAVNDLOJ",
                                            "CDPRODUTO", "QTOBJPRODVENDA", "CDARVPROD",
                                            "NMPRODUTO"};
    // Must stop the test on a mismatch, because the loop below indexes the packet's fields by the
    // positions in the expected list.
    ASSERT_EQ(p.fields.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(p.fields[i].name, names[i]);
    // Whole rows are compared, value types included: the day has to be a date value and the
    // quantity a double. Tree code and product name are not passed to put_product_target; the
    // answer takes them from the product.
    const std::vector<wire::Row> rows = {
        {"0001", "12", date("2026-03-01"), "P111", 1.0, "010101", "Arroz tipo 1"},
        {"0001", "12", date("2026-03-01"), "A999", 2.0, "010103", "Arroz parboilizado"},
        {"0001", "12", date("2026-03-01"), "P211", 3.0, "020101", "Suco de uva"}};
    EXPECT_EQ(p.rows, rows);
}

// The tree code is as wide in the packet as in the table and in the change sets (20): a client
// that sizes its field by the packet holds a full-length code.
TEST_P(ProductTargets, ThePacketDeclaresTheTreeCodeAsWideAsItsColumn) {
    // Exactly 20 characters, the full width, so a narrower declaration or a shortened value shows
    // up in the checks below.
    const std::string tree(20, '7');
    sql() << "INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO, CDNVPRODUTO)"
             " VALUES ('LONGO', '" +
                 tree + "', 'Código longo', '3')";
    put_product_target("0001", "12", "2026-03-01", "LONGO", 4);
    const wire::DataPacket p =
        packet_of(client().call("getMETAVNDPRODLOJA", {"0001", "2026-03-01", "12", "2026-03-31"}));
    const int column = p.field_index("CDARVPROD");
    // A negative index would become a huge one in the casts below, so the test ends here if the
    // field is missing.
    ASSERT_GE(column, 0);
    EXPECT_EQ(p.fields[static_cast<std::size_t>(column)].size, 20);
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0][static_cast<std::size_t>(column)], wire::Value(tree));
}

// One target goes through its whole life, and each step needs the one before: insert 10, modify 10
// to 12, delete 12. A change carries the row before and the row after, so an insert has an empty
// first row and a delete an empty second one.
TEST_P(ProductTargets, InsertModifyAndDeleteAreStoredWhateverTheFlag) {
    using Op = wire::Change::Op;
    const wire::Row first = product_row("0001", "12", "2026-03-01", "P111", 10.0);
    const wire::Row second = product_row("0001", "12", "2026-03-01", "P111", 12.0);

    wire::RpcResponse r = client().call(
        "setMETAVNDPRODLOJA", set_params(product_changes({{Op::Insert, {}, first}}), false));
    ASSERT_TRUE(r.ok()) << error_of(r);
    EXPECT_TRUE(r.result.is_null());
    EXPECT_EQ(product_target("0001", "12", "2026-03-01", "P111"), 10.0);

    // The old row must equal what the insert stored, quantity included; with another quantity the
    // server would refuse the change as stale.
    r = client().call("setMETAVNDPRODLOJA",
                      set_params(product_changes({{Op::Modify, first, second}}), false));
    ASSERT_TRUE(r.ok()) << error_of(r);
    EXPECT_EQ(product_target("0001", "12", "2026-03-01", "P111"), 12.0);

    // Deleting the last row sends the flag set; the server stores the change just the same.
    r = client().call("setMETAVNDPRODLOJA",
                      set_params(product_changes({{Op::Delete, second, {}}}), true));
    ASSERT_TRUE(r.ok()) << error_of(r);
    // nullopt means that the row is gone, which a target of zero would not show.
    EXPECT_EQ(product_target("0001", "12", "2026-03-01", "P111"), std::nullopt);
}

// All cases start from the same stored row of quantity 10. As each one is refused and must leave
// that row alone, they do not depend on their order.
TEST_P(ProductTargets, RefusedChangesNameTheRuleAndWriteNothing) {
    using Op = wire::Change::Op;
    put_product_target("0001", "12", "2026-03-01", "P111", 10);
    struct Case {
        const char* what;
        wire::Change change;
        const char* message;
    };
    // The stale cases name the stored key but give 9 as the old quantity where 10 is stored, so
    // the quantity alone makes them stale.
    const Case cases[] = {
        {"product already has a target that day",
         {Op::Insert, {}, product_row("0001", "12", "2026-03-01", "P111", 1.0)},
         "Produto já cadastrado para a Data informada."},
        {"unknown product",
         {Op::Insert, {}, product_row("0001", "12", "2026-03-01", "P999", 1.0)},
         "Produto não cadastrado."},
        {"unknown store",
         {Op::Insert, {}, product_row("0001", "77", "2026-03-01", "P111", 1.0)},
         "Loja não cadastrada."},
        {"stale modify",
         {Op::Modify, product_row("0001", "12", "2026-03-01", "P111", 9.0),
          product_row("0001", "12", "2026-03-01", "P111", 1.0)},
         "Registro alterado ou excluído por outro usuário."},
        {"stale delete",
         {Op::Delete, product_row("0001", "12", "2026-03-01", "P111", 9.0), {}},
         "Registro alterado ou excluído por outro usuário."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wire::RpcResponse r =
            client().call("setMETAVNDPRODLOJA", set_params(product_changes({c.change}), false));
        // Ends the test before r.error is dereferenced, since a successful response would have no
        // error to read.
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error->code, wire::rpc_code::refused);
        EXPECT_EQ(r.error->message, c.message);
        // Counting the whole table catches a row written under another product or store, which the
        // look at P111 below would miss.
        EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDPRODLOJA"), 1);
        EXPECT_EQ(product_target("0001", "12", "2026-03-01", "P111"), 10.0);
    }
}

// In both modifies the old row matches the stored one, so staleness cannot be the cause of the
// refusal: only the new key lacks its parent. The last case lacks store and product at once and
// fixes which of them is reported.
TEST_P(ProductTargets, TheMissingParentNamesTheRefusalAndTheNextWriteGoesThrough) {
    using Op = wire::Change::Op;
    put_product_target("0001", "12", "2026-03-01", "P111", 10);
    const wire::Row stored = product_row("0001", "12", "2026-03-01", "P111", 10.0);
    struct Case {
        const char* what;
        wire::Change change;
        const char* message;
    };
    const Case cases[] = {
        {"modify onto an unknown product",
         {Op::Modify, stored, product_row("0001", "12", "2026-03-01", "P999", 10.0)},
         "Produto não cadastrado."},
        {"modify onto an unknown store",
         {Op::Modify, stored, product_row("0001", "77", "2026-03-01", "P111", 10.0)},
         "Loja não cadastrada."},
        {"insert lacking both: the store is named first",
         {Op::Insert, {}, product_row("0001", "77", "2026-03-01", "P999", 1.0)},
         "Loja não cadastrada."},
    };
    // Each case writes its follow-up target on a day of its own, the 2nd, 3rd and 4th. On a shared
    // day the second insert of P112 would be refused as a duplicate. The date text puts a 0 before
    // the number, so it holds up to day 9.
    int day = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wire::RpcResponse r =
            client().call("setMETAVNDPRODLOJA", set_params(product_changes({c.change}), false));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error->message, c.message);
        EXPECT_EQ(product_target("0001", "12", "2026-03-01", "P111"), 10.0);
        // The refusal leaves nothing behind on the server's connection.
        const std::string d = "2026-03-0" + std::to_string(day++);
        r = client().call(
            "setMETAVNDPRODLOJA",
            set_params(
                product_changes({{Op::Insert, {}, product_row("0001", "12", d, "P112", 2.0)}}),
                false));
        ASSERT_TRUE(r.ok()) << error_of(r);
        EXPECT_EQ(product_target("0001", "12", d, "P112"), 2.0);
    }
}

TEST_P(ProductTargets, GetProdutoFiltersByCodeTreePrefixAndLevel) {
    struct Case {
        const char *code, *list_flag, *prefix, *level_flag;
        std::vector<std::string> products; // CDPRODUTO, in the order returned
    };
    // The filters combine: P211 under prefix 01 finds nothing, because its tree code is 020101.
    // Without the level flag P100, P110 and P200 drop out, even when P110 is asked for by its
    // code.
    const Case cases[] = {
        // The search: everything, by tree code (not by product code: A999 comes after P112).
        {"", "T", "", "T", {"P100", "P110", "P111", "P112", "A999", "P200", "P211"}},
        // The validation: the product of that code, at any level.
        {"P111", "", "", "T", {"P111"}},
        {"P110", "", "", "T", {"P110"}},
        {"NADA", "", "", "T", {}},
        // Only the highest level.
        {"P110", "", "", "", {}},
        {"", "T", "", "", {"P111", "P112", "A999", "P211"}},
        // A tree prefix keeps a branch of the tree.
        {"", "T", "0101", "T", {"P110", "P111", "P112", "A999"}},
        {"", "T", "0101", "", {"P111", "P112", "A999"}},
        {"", "T", "03", "T", {}},
        {"P211", "", "01", "T", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("code=") + c.code + " list=" + c.list_flag +
                     " prefix=" + c.prefix + " level=" + c.level_flag);
        const wire::DataPacket p = packet_of(
            client().call("GetProduto", {c.code, c.list_flag, c.prefix, c.level_flag, "0001"}));
        const std::vector<wire::FieldDef> fields = {{"CDARVPROD", wire::FieldType::String, 20},
                                                    {"CDPRODUTO", wire::FieldType::String, 10},
                                                    {"NMPRODUTO", wire::FieldType::String, 50}};
        // Checked for empty answers too: a search that finds nothing still describes its three
        // columns.
        EXPECT_EQ(p.fields, fields);
        EXPECT_EQ(column(p, "CDPRODUTO"), c.products);
    }
}

// Each prefix has a near neighbour that must stay out: 7B after 7A, 7ê right after 7é, and 8 after
// 7. U+10FFFF is the last code point, so no next character exists to end its range. A \U escape
// takes exactly eight hex digits, so the final a in X8 is a character of its own.
TEST_P(ProductTargets, ATreePrefixKeepsExactlyTheCodesThatStartWithIt) {
    // Codes around the ends of each prefix's range, with accented and last characters.
    const std::pair<const char*, const char*> products[] = {
        {"X1", "7A"}, {"X2", "7Az"},         {"X3", "7B"},           {"X4", "7é"}, {"X5", "7éx"},
        {"X6", "7ê"}, {"X7", "7\U0010FFFF"}, {"X8", "7\U0010FFFFa"}, {"X9", "8"},
    };
    for (auto [code, tree] : products) {
        // The code is the name too, bound twice: Firebird takes each name once.
        const std::string c = code, t = tree, level = "3";
        sql() << "INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO, CDNVPRODUTO)"
                 " VALUES (:C, :A, :N, :V)",
            soci::use(c, "C"), soci::use(t, "A"), soci::use(c, "N"), soci::use(level, "V");
    }
    struct Case {
        const char* prefix;
        std::vector<std::string> products;
    };
    const Case cases[] = {
        {"7A", {"X1", "X2"}},
        {"7é", {"X4", "X5"}},
        {"7\U0010FFFF", {"X7", "X8"}},
        {"7", {"X1", "X2", "X3", "X4", "X5", "X6", "X7", "X8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        const wire::DataPacket p =
            packet_of(client().call("GetProduto", {"", "T", c.prefix, "T", "0001"}));
        EXPECT_EQ(column(p, "CDPRODUTO"), c.products);
        // The tree codes and names come back as stored, accents and the last character too.
        std::vector<std::string> trees;
        // Looks up the expected tree codes in the order of the expected products, so the two
        // columns are checked row by row against each other.
        for (const std::string& code : c.products)
            for (auto [stored_code, tree] : products)
                if (code == stored_code)
                    trees.push_back(tree);
        EXPECT_EQ(column(p, "CDARVPROD"), trees);
        // Holds because the insert above stored each product's code as its name.
        EXPECT_EQ(column(p, "NMPRODUTO"), c.products);
    }
}

TEST_P(ProductTargets, GetRestProdFindsATargetOfThatProductStoreAndDay) {
    put_product_target("0001", "12", "2026-03-01", "P111", 10);
    struct Case {
        const char *branch, *store, *product, *day;
        bool found;
    };
    // Each of the first four misses changes one part of the stored key: day, product, store or
    // branch. The last one shows that an empty branch and store do not match every store.
    const Case cases[] = {
        {"0001", "12", "P111", "2026-03-01", true},  {"0001", "12", "P111", "2026-03-02", false},
        {"0001", "12", "P112", "2026-03-01", false}, {"0001", "1", "P111", "2026-03-01", false},
        {"0002", "12", "P111", "2026-03-01", false}, {"", "", "P111", "2026-03-01", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.branch) + "/" + c.store + " " + c.product + " " + c.day);
        const wire::DataPacket p =
            packet_of(client().call("GetRestProd", {c.branch, c.store, c.product, c.day}));
        ASSERT_EQ(p.rows.size(), c.found ? 1u : 0u);
        if (c.found) {
            EXPECT_EQ(column(p, "CDPRODUTO"), std::vector<std::string>{"P111"});
            EXPECT_EQ(column(p, "CDARVPROD"), std::vector<std::string>{"010101"});
        }
    }
}

// TEST_P only registers patterns; this line supplies the backends to run them on, and without it
// none of the cases above would run.
OBJV_ON_BOTH_BACKENDS(ProductTargets);
