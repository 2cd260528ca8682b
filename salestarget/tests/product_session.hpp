// A session in front of the product targets tab: the screen session with a small product tree
// in PRODUTO and the person's steps on the tab "Produto".
#pragma once

#include "screen_session.hpp"

#include <soci/soci.h>

#include <fmt/format.h>

#include <string>
#include <vector>

namespace objv::test {

class ProductSession : public ScreenSession {
protected:
    void SetUp() override {
        ScreenSession::SetUp();
        // Level 3 is the last level of the tree; "G01" is a group above its products.
        store_product("G01", "1.01", "Grãos", "2");
        store_product("P001", "1.01.001", "Arroz Tipo 1", "3");
        store_product("P002", "1.01.002", "Feijão Preto", "3");
        store_product("P003", "1.02.001", "Café Torrado", "3");
    }

    // March 2026 of store 12: days 1 and 2 (1500, 1700) and product P001 (10) targeted.
    void store_march() {
        store_day(1, 1500);
        store_day(2, 1700);
        store_target("12", "2026-03-01", "P001", 10);
    }

    void store_product(const std::string& code, const std::string& tree, const std::string& name,
                       const std::string& level) {
        sql(fmt::format("INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO, CDNVPRODUTO) "
                        "VALUES ('{}', '{}', '{}', '{}')",
                        code, tree, name, level));
    }

    // A product target stored directly (date "YYYY-MM-DD"), branch 0001.
    void store_target(const std::string& store, const std::string& date, const std::string& code,
                      double quantity) {
        sql(fmt::format("INSERT INTO METAVNDPRODLOJA "
                        "(CDFILIAL, CDLOJA, DTMETAVNDLOJ, CDPRODUTO, QTOBJPRODVENDA) "
                        "VALUES ('0001', '{}', '{}', '{}', {})",
                        store, date, code, quantity));
    }

    // The stored product targets of a store of branch 0001 as "DATE CODE=quantity".
    std::vector<std::string> stored_targets(const std::string& store = "12") {
        std::vector<std::string> rows;
        soci::rowset<std::string> rs =
            (host::dtmDBGeral().session().prepare
                 << "SELECT printf('%s %s=%g', DTMETAVNDLOJ, CDPRODUTO, QTOBJPRODVENDA) "
                    "FROM METAVNDPRODLOJA WHERE CDFILIAL = '0001' AND CDLOJA = :L "
                    "ORDER BY DTMETAVNDLOJ, CDPRODUTO",
             soci::use(store));
        for (const auto& r : rs)
            rows.push_back(r);
        return rows;
    }

    // What the product grid shows: "CODE=quantity" per row.
    std::vector<std::string> product_rows() const {
        return rows_of(*screen().cdsMETAVNDPRODLOJA, "CDPRODUTO", "QTOBJPRODVENDA");
    }

    // The person chooses the tab (a click on it).
    bool choose_tab(tk::TabSheet& tab) {
        bool chosen = false;
        act([&] { chosen = screen().pgcPadrao->user_select(tab); });
        return chosen;
    }

    // The screen opened, the month entered and the tab "Produto" chosen.
    void open_products(const std::string& store = "12", const std::string& month = "03/2026") {
        open_screen();
        ASSERT_TRUE(enter_month(store, month));
        ASSERT_TRUE(choose_tab(*screen().tshProduto));
    }

    // The person's steps in the product grid.
    GridDriver products() { return grid(*screen().dbgProduto); }

    // A new product row with the code typed into the product column.
    void start_product(const std::string& code) {
        products().append();
        products().enter("CDPRODUTO", code);
    }

    // The quantity column chosen (which leaves the product column) and the quantity typed.
    void type_quantity(const std::string& quantity) {
        products().enter("QTOBJPRODVENDA", quantity);
    }

    void post_product() { products().post(); }

    // The person adding a product target: code typed, quantity typed, row posted.
    void add_product(const std::string& code, const std::string& quantity) {
        start_product(code);
        type_quantity(quantity);
        post_product();
    }

    tk::DataSetState product_state() const { return screen().cdsMETAVNDPRODLOJA->state(); }
    std::string product_field(const char* name) const {
        return screen().cdsMETAVNDPRODLOJA->field(name).as_string();
    }
};

} // namespace objv::test
