// The keys each grid column takes: the day column digits only, the value column an unsigned
// decimal without exponent, the quantity column digits only, the product column every character.
// Each case types into one column of a new row, as a person would, key by key.
#include "product_session.hpp"

#include <ostream>
#include <string>
#include <vector>

namespace objv::test {
namespace {

enum class Grid { Daily, Product };

struct ColumnKeys {
    const char* name;
    Grid grid;
    const char* column;
    const char* typed;
    // What the open cell holds after the typing (not looked at when null).
    const char* cell = nullptr;
    // The daily row as stored once posted with the other column's default (the suggested day,
    // the value 40); not posted when null.
    const char* stored = nullptr;
    // The daily row as the grid shows it then (not looked at when null).
    const char* shown = nullptr;
};

void PrintTo(const ColumnKeys& c, std::ostream* os) {
    *os << c.name;
}

const ColumnKeys kColumnKeys[] = {
    // One digit typed after a dropped letter reads as that day.
    {"DayTakesDigitsOnly", Grid::Daily, "DIAVNDLOJ", "x5", nullptr, "2026-03-05=40", "05=40"},
    {"ValueDropsMinus", Grid::Daily, "VRMETAVNDLOJ", "-150", nullptr, "2026-03-01=150"},
    {"ValueDropsPlus", Grid::Daily, "VRMETAVNDLOJ", "+150", nullptr, "2026-03-01=150"},
    {"ValueDropsLowerExponent", Grid::Daily, "VRMETAVNDLOJ", "1e3", nullptr, "2026-03-01=13"},
    {"ValueDropsUpperExponent", Grid::Daily, "VRMETAVNDLOJ", "1E3", nullptr, "2026-03-01=13"},
    {"ValueTakesAPoint", Grid::Daily, "VRMETAVNDLOJ", "1500.5", nullptr, "2026-03-01=1500.5"},
    {"ValueTakesAComma", Grid::Daily, "VRMETAVNDLOJ", "2,5", nullptr, "2026-03-01=2.5"},
    {"QuantityDropsAComma", Grid::Product, "QTOBJPRODVENDA", "1,5", "15"},
    {"QuantityDropsMinus", Grid::Product, "QTOBJPRODVENDA", "-3", "3"},
    {"QuantityDropsExponent", Grid::Product, "QTOBJPRODVENDA", "2E1", "21"},
    {"QuantityDropsAPoint", Grid::Product, "QTOBJPRODVENDA", "4.0", "40"},
    {"QuantityDropsSymbols", Grid::Product, "QTOBJPRODVENDA", "%&'(7", "7"},
    {"QuantityDropsPlusAndExponent", Grid::Product, "QTOBJPRODVENDA", "+9e", "9"},
    {"ProductTakesEveryCharacter", Grid::Product, "CDPRODUTO", "a-1,E", "a-1,E"},
};

class GridColumnKeys : public ProductSession, public ::testing::WithParamInterface<ColumnKeys> {};

TEST_P(GridColumnKeys, TakeOnlyTheirOwnKeys) {
    const ColumnKeys& c = GetParam();
    if (c.grid == Grid::Daily) {
        open_screen();
        ASSERT_TRUE(enter_month());
        const bool day_column = std::string(c.column) == "DIAVNDLOJ";
        add_day(day_column ? c.typed : "", day_column ? "40" : c.typed);
        EXPECT_TRUE(person_.take_messages().empty());
        EXPECT_EQ(stored_days(), std::vector<std::string>{c.stored});
        if (c.shown) {
            EXPECT_EQ(daily_rows(), std::vector<std::string>{c.shown});
        }
        return;
    }
    // The product grid of a month with days and targets; the quantity after a product.
    store_march();
    store_target("12", "2026-03-01", "P003", 30);
    open_products();
    if (std::string(c.column) == "QTOBJPRODVENDA") {
        start_product("P002");
        products().column(c.column);
        products().type(c.typed);
    } else {
        start_product(c.typed);
    }
    ASSERT_TRUE(screen().dbgProduto->cell_editor().has_value());
    EXPECT_EQ(*screen().dbgProduto->cell_editor(), c.cell);
}

INSTANTIATE_TEST_SUITE_P(Columns, GridColumnKeys, ::testing::ValuesIn(kColumnKeys),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace objv::test
