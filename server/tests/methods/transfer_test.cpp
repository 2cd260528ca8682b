// getTestaObj, getMetaVndLoja and getConfMetaVndLoja over HTTP, on every engine.
#include "support/server_fixture.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <algorithm>

using namespace objv;
using namespace objv::server::testing;
using nlohmann::json;

namespace {

// Tests store-to-store copies of targets. They seed rows with put_daily, call the server through
// client() and read the result back from the database, so the reply's count and the stored rows
// are checked separately.
class Transfer : public ServerTest {
protected:
    // The stores holding targets from `from` on, as "BRANCH/STORE", in order.
    std::vector<std::string> stores_with_targets_from(const std::string& from) {
        // There is no upper date limit, so rows written past the end of the destination period
        // would show up here too.
        std::vector<std::string> out;
        soci::rowset<soci::row> rs =
            (sql().prepare << "SELECT DISTINCT CDFILIAL, CDLOJA FROM METAVNDLOJA"
                              " WHERE DTMETAVNDLOJ >= :D ORDER BY CDFILIAL, CDLOJA",
             soci::use(from));
        for (const soci::row& r : rs)
            out.push_back(r.get<std::string>(0) + "/" + r.get<std::string>(1));
        return out;
    }
};

// Each list is paired with a flag, where "T" stands for all. List elements are separated by
// semicolons, and a store key is branch and store run together: 0001 and 12 give 000112.
struct Destination {
    const char *branches, *all_branches, *stores, *all_stores;
};

// The call's order is not that of this function's parameters: the origin store sits between the
// destination store list and its flag, and the origin branch comes last. These are the ten
// required arguments; an uplift may be appended as the eleventh.
json transfer_params(const Destination& d, const char* dest_first, const char* dest_last,
                     const char* origin_branch, const char* origin_store, const char* origin_first,
                     const char* origin_last) {
    return {dest_first,   dest_last,    d.branches,   d.all_branches, d.stores,
            origin_store, d.all_stores, origin_first, origin_last,    origin_branch};
}

// Column 0 of the single reply row is the count. Any other shape gives -1, which no expected count
// can equal, so the calling check fails instead of reading a row that is not there.
std::int64_t rows_written(const wire::DataPacket& p) {
    if (p.rows.size() != 1 || p.fields.empty())
        return -1;
    return std::get<std::int64_t>(p.rows[0][0]);
}

} // namespace

TEST_P(Transfer, OriginAndDestinationTestsReadTheRightStores) {
    put_daily("0002", "1", "2026-03-01", 10);
    put_daily("0002", "1", "2026-03-02", 20);
    put_daily("0002", "1", "2026-04-01", 30); // outside the origin period
    put_daily("0001", "1", "2026-04-10", 40);
    put_daily("0001", "12", "2026-05-01", 50); // outside the destination period

    const wire::DataPacket origin =
        packet_of(client().call("getMetaVndLoja", {"0002", "1", "2026-03-01", "2026-03-31"}));
    // Rows are compared in order and with their types: branch, store, date and value, by ascending
    // day.
    const std::vector<wire::Row> origin_rows = {{"0002", "1", date("2026-03-01"), 10.0},
                                                {"0002", "1", date("2026-03-02"), 20.0}};
    EXPECT_EQ(origin.rows, origin_rows);

    struct Case {
        Destination dest;
        std::size_t rows;
    };
    const Case cases[] = {
        {{"", "T", "", "T"}, 2},            // 0001/1 on 04-10 and 0002/1 on 04-01
        {{"0001", "", "", "T"}, 1},         // 0001/1
        {{"0001", "", "000112", ""}, 0},    // "000112" is not "00011"
        {{"", "T", "00011;000112", ""}, 1}, // whole elements match
        {{"0003", "", "", "T"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dest.branches) + "|" + c.dest.all_branches + "|" +
                     c.dest.stores + "|" + c.dest.all_stores);
        // getTestaObj takes the destination in the order of the struct's members, followed by the
        // period, so transfer_params does not fit here.
        const wire::DataPacket p = packet_of(
            client().call("getTestaObj", {c.dest.branches, c.dest.all_branches, c.dest.stores,
                                          c.dest.all_stores, "2026-04-01", "2026-04-30"}));
        EXPECT_EQ(p.rows.size(), c.rows);
        // The four field descriptions are expected even when no row matches.
        EXPECT_EQ(p.fields.size(), 4u);
    }
}

TEST_P(Transfer, CopyToStore12LeavesStore1Untouched) {
    put_daily("0002", "1", "2026-03-01", 10);
    put_daily("0002", "1", "2026-03-02", 20);
    put_daily("0002", "1", "2026-03-03", 30);

    // Store 1's key, 00011, is the beginning of 000112. Matching keys by prefix or substring would
    // write to store 1 as well, which the checks below would catch.
    const wire::RpcResponse r =
        client().call("getConfMetaVndLoja",
                      transfer_params({"0001", "", "000112", ""}, "2026-04-01", "2026-04-03",
                                      "0002", "1", "2026-03-01", "2026-03-03"));
    ASSERT_TRUE(r.ok()) << error_of(r);
    EXPECT_EQ(rows_written(packet_of(r)), 3);
    EXPECT_EQ(stores_with_targets_from("2026-04-01"), std::vector<std::string>{"0001/12"});
    EXPECT_EQ(daily("0001", "12", "2026-04-01"), 10.0);
    EXPECT_EQ(daily("0001", "12", "2026-04-02"), 20.0);
    EXPECT_EQ(daily("0001", "12", "2026-04-03"), 30.0);
    // Has no date condition: 0001/1 held nothing before the copy, so a row on any day would be
    // wrong.
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA WHERE CDLOJA = '1' AND CDFILIAL = '0001'"),
              0);
}

TEST_P(Transfer, EachOriginDayMovesByTheDistanceBetweenTheFirstDays) {
    put_daily("0001", "1", "2024-01-01", 1);
    put_daily("0001", "1", "2024-01-15", 15);
    put_daily("0001", "1", "2024-01-31", 31);
    // January (31 days) to March of a leap year: day n goes to March n.
    const wire::RpcResponse r = client().call(
        "getConfMetaVndLoja", transfer_params({"0002", "", "00021", ""}, "2024-03-01", "2024-03-31",
                                              "0001", "1", "2024-01-01", "2024-01-31"));
    ASSERT_TRUE(r.ok()) << error_of(r);
    EXPECT_EQ(daily("0002", "1", "2024-03-01"), 1.0);
    EXPECT_EQ(daily("0002", "1", "2024-03-15"), 15.0);
    EXPECT_EQ(daily("0002", "1", "2024-03-31"), 31.0);
    // Three targets in, three out: origin days without a target are passed over, not copied as
    // zero.
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA WHERE CDFILIAL = '0002'"), 3);
}

TEST_P(Transfer, DestinationStoresFollowTheFlagsAndTheListsElementByElement) {
    put_daily("0001", "1", "2026-03-01", 10);
    struct Case {
        Destination dest;
        std::vector<std::string> stores;
    };
    // The stores are 1, 12 and 2 of branch 0001 and 1 and 12 of 0002, in text order. In the first
    // case the origin store is a destination too, which works because the periods differ.
    const Case cases[] = {
        {{"", "T", "", "T"}, {"0001/1", "0001/12", "0001/2", "0002/1", "0002/12"}},
        {{"0002", "", "", "T"}, {"0002/1", "0002/12"}},
        {{"0001;0002", "", "000112;000212", ""}, {"0001/12", "0002/12"}},
        // Store keys outside the listed branches are not destinations.
        {{"0002", "", "000112;00021", ""}, {"0002/1"}},
        // Blanks around elements and empty elements are ignored; duplicates count once.
        {{"", "T", " 00012 ;;00021;00021", ""}, {"0001/2", "0002/1"}},
        {{"000", "", "", "T"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dest.branches) + "|" + c.dest.all_branches + "|" +
                     c.dest.stores + "|" + c.dest.all_stores);
        const wire::RpcResponse r = client().call(
            "getConfMetaVndLoja", transfer_params(c.dest, "2026-04-01", "2026-04-01", "0001", "1",
                                                  "2026-03-01", "2026-03-01"));
        // This is the branch "000", which begins every branch code but equals none. A choice that
        // leaves no store is refused, not reported as zero rows written.
        if (c.stores.empty()) {
            EXPECT_EQ(error_of(r), "Loja não cadastrada.");
        } else {
            ASSERT_TRUE(r.ok()) << error_of(r);
            // The origin period is one day with one target, so the row count equals the number of
            // stores reached.
            EXPECT_EQ(rows_written(packet_of(r)), static_cast<std::int64_t>(c.stores.size()));
        }
        EXPECT_EQ(stores_with_targets_from("2026-04-01"), c.stores);
        // Clears the copies but keeps the origin's March row. Left in place, they would make the
        // next case fail because its destination already holds targets.
        sql() << "DELETE FROM METAVNDLOJA WHERE DTMETAVNDLOJ >= '2026-04-01'";
    }
}

TEST_P(Transfer, RefusedTransfersWriteNothing) {
    put_daily("0001", "1", "2026-03-01", 10);
    put_daily("0001", "1", "2026-03-02", 20);
    put_daily("0002", "12", "2026-04-02", 99); // a destination already holds a target
    const Destination everywhere{"", "T", "", "T"};
    // Leaves out 0002/12, so the target already stored there cannot be what refuses the cases that
    // use this destination.
    const Destination branch1{"0001", "", "", "T"};
    struct Case {
        const char* what;
        json params;
        const char* message;
    };
    const Case cases[] = {
        {"a destination holds a target in the period",
         transfer_params(everywhere, "2026-04-01", "2026-04-02", "0001", "1", "2026-03-01",
                         "2026-03-02"),
         "Já existem dados gravados para o período destino informado"},
        {"the origin holds no target",
         transfer_params(branch1, "2026-04-01", "2026-04-02", "0001", "2", "2026-03-01",
                         "2026-03-02"),
         "Não existem dados para origem informada."},
        {"periods of different length",
         transfer_params(branch1, "2026-04-01", "2026-04-03", "0001", "1", "2026-03-01",
                         "2026-03-02"),
         "Período origem e período destino devem ter o mesmo número de dias."},
        {"origin period reversed",
         transfer_params(branch1, "2026-04-01", "2026-04-02", "0001", "1", "2026-03-02",
                         "2026-03-01"),
         "Final do período origem não pode ser menor que início do período origem."},
        {"destination period reversed",
         transfer_params(branch1, "2026-04-02", "2026-04-01", "0001", "1", "2026-03-01",
                         "2026-03-02"),
         "Final do período destino não pode ser menor que início do período destino."},
        {"the listed branch has no store",
         transfer_params({"0003", "", "", "T"}, "2026-04-01", "2026-04-02", "0001", "1",
                         "2026-03-01", "2026-03-02"),
         "Loja não cadastrada."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wire::RpcResponse r = client().call("getConfMetaVndLoja", c.params);
        // Has to be a fatal check, since r.error is dereferenced next and a successful reply
        // carries none.
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error->code, wire::rpc_code::refused);
        EXPECT_EQ(r.error->message, c.message);
        // The three rows put in above. In the first case the stores of 0001 are free and one store
        // of 0002 is not, so this also shows that a refusal leaves no partial copy.
        EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA"), 3);
    }
}

// A list of 2,000 store keys is longer than the longest text some databases take as one value;
// it still reaches every store on it, and only those.
TEST_P(Transfer, ADestinationListOfThousandsOfStoresReachesEachOfThem) {
    put_daily("0001", "1", "2026-03-01", 10);
    sql() << "INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0009', 'Nove')";
    // Holds the digits 0 to 9, so that a join can generate the store codes in place of 2,000
    // separate inserts.
    sql() << "CREATE TABLE DIGITOS (N integer NOT NULL)";
    for (int d = 0; d < 10; ++d)
        sql() << "INSERT INTO DIGITOS (N) VALUES (:N)", soci::use(d);
    // Stores 0009/L0000 … 0009/L1999, in one statement.
    sql() << "INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA)"
             " SELECT '0009', 'L' || CAST(A.N AS varchar(1)) || CAST(B.N AS varchar(1))"
             " || CAST(C.N AS varchar(1)) || CAST(D.N AS varchar(1)), 'Loja'"
             " FROM DIGITOS A, DIGITOS B, DIGITOS C, DIGITOS D WHERE A.N < 2";
    std::string list;
    std::vector<std::string> want;
    // Each element takes 10 characters, for example "0009L0000;", so with the tail added below the
    // list is 20,016 characters long.
    for (int i = 0; i < 2000; ++i) {
        const std::string store = fmt::format("L{:04}", i);
        list += "0009" + store + ";";
        want.push_back("0009/" + store);
    }
    list += "0009L2000;000112"; // not a store; a store of another branch than those listed
    std::sort(want.begin(), want.end());
    const wire::RpcResponse r =
        client().call("getConfMetaVndLoja",
                      transfer_params({"0009", "", list.c_str(), ""}, "2026-04-01", "2026-04-01",
                                      "0001", "1", "2026-03-01", "2026-03-01"));
    ASSERT_TRUE(r.ok()) << error_of(r);
    EXPECT_EQ(rows_written(packet_of(r)), 2000);
    EXPECT_EQ(stores_with_targets_from("2026-04-01"), want);
    // 2,000 copies plus the origin row, which holds the same 10.
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA WHERE VRMETAVNDLOJ = 10"), 2001);
    // Again: now every listed store holds a target in the period.
    EXPECT_EQ(error_of(client().call("getConfMetaVndLoja",
                                     transfer_params({"0009", "", list.c_str(), ""}, "2026-04-01",
                                                     "2026-04-01", "0001", "1", "2026-03-01",
                                                     "2026-03-01"))),
              "Já existem dados gravados para o período destino informado");
}

// gtest joins suites and instantiations when the run starts, not where they are written, so the
// TEST_P after this line runs on both engines too.
OBJV_ON_BOTH_BACKENDS(Transfer);

TEST_P(Transfer, AnUpliftScalesTheCopiedValuesToTheCentAndIsChecked) {
    put_daily("0001", "1", "2026-03-01", 1725.5);
    put_daily("0001", "1", "2026-03-02", 19.99);
    json params = transfer_params({"0001", "", "000112", ""}, "2026-04-01", "2026-04-02", "0001",
                                  "1", "2026-03-01", "2026-03-02");
    // Both values lie just outside the limits of -99.99 and 1000. Each goes into a fresh copy of
    // `params`, which must still have ten arguments when the valid uplift is appended after the
    // loop.
    for (double bad : {-100.0, 1000.5}) {
        json with_bad = params;
        with_bad.push_back(bad);
        EXPECT_EQ(error_of(client().call("getConfMetaVndLoja", with_bad)),
                  "Reajuste deve estar entre -99,99 e 1000 %.");
    }
    params.push_back(10);
    EXPECT_EQ(rows_written(packet_of(client().call("getConfMetaVndLoja", params))), 2);
    // 1725.5 × 1.10 = 1898.05. The comparison is on exact doubles, so the stored value has to be
    // the rounded one and not just close to it.
    EXPECT_EQ(daily("0001", "12", "2026-04-01"), 1898.05);
    EXPECT_EQ(daily("0001", "12", "2026-04-02"), 21.99); // 21.989
    // The 10 stays as the eleventh argument and this makes twelve. The destination already holds
    // targets by now, so the message shows that the argument count is checked before the data.
    params.push_back(1);
    // Only the start and the end of the message are checked, which leaves the argument names in
    // between free to change.
    EXPECT_THAT(error_of(client().call("getConfMetaVndLoja", params)),
                ::testing::AllOf(::testing::StartsWith("Chamada inválida de getConfMetaVndLoja: "
                                                       "esperados 10 a 11 argumentos"),
                                 ::testing::EndsWith("reajuste (%)), recebidos 12.")));
}
