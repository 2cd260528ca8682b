#include "objv/screens/plan_stores.hpp"

#include <gtest/gtest.h>

namespace {

using namespace objv::planning;

TEST(PlanStores, TheServersListReadsBackOrIsRefusedWhole) {
    EXPECT_EQ(parse_planned_stores(""), std::vector<PlannedStore>{});
    EXPECT_EQ(parse_planned_stores("0001\t1\tLoja 1\t150.50\t2\n0001\t12\t\t-3.00\t1"),
              (std::vector<PlannedStore>{{"0001", "1", "Loja 1", 150.5, 2},
                                         {"0001", "12", "", -3.0, 1}}));
    const char* bad[] = {"0001\t1\tLoja 1\t150.50", "0001\t1\tLoja 1\t150,50\t2",
                         "0001\t1\tLoja 1\t150.50\t2x", "0001\t1\tLoja 1\t150.50\t2\n",
                         "0001\t1\tA\tB\t150.50\t2"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parse_planned_stores(text), std::nullopt);
    }
}

// Columns line up by characters on screen, whatever the widths of codes, names (with accents)
// and totals; what was left off the list is counted.
TEST(PlanStores, EveryStoreOnALineInAlignedColumns) {
    struct Case {
        const char* what;
        std::vector<PlannedStore> stores;
        long long more;
        std::string text;
    };
    const Case cases[] = {
        {"names and totals of different widths",
         {{"0001", "1", "Loja Três", 1725.5, 30}, {"0001", "12345", "Centro", 1234567.8, 9}},
         0,
         "Loja        Nome       Total do mês  Dias\n"
         "0001/1      Loja Três      1.725,50    30\n"
         "0001/12345  Centro     1.234.567,80     9\n"},
        {"a store without a name, and stores left off",
         {{"0002", "7", "", 0.25, 1}},
         9500,
         "Loja    Nome  Total do mês  Dias\n"
         "0002/7                0,25     1\n"
         "… e mais 9500 lojas\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(planned_stores_text(c.stores, c.more), c.text);
    }
}

} // namespace
