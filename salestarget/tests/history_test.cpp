// "Histórico" lists the changes of the loaded month from the server's audit trail, and the loads
// of actual sales that wrote its days.
#include "screen_session.hpp"

#include "objv/host/server_post.hpp"
#include "objv/wire/json.hpp"

namespace objv::test {
namespace {

using History = ScreenSession;

TEST_F(History, ListsTheLoadedMonthsChangesOldestFirst) {
    auto& s = open_screen();
    ASSERT_TRUE(enter_month());
    // With nothing changed yet, the click shows one message instead of a list. take_messages
    // empties the queue, so the later size checks count only what the next click shows.
    act([&] { s.mnuHistorico->user_click(); });
    EXPECT_EQ(person_.take_messages(),
              (std::vector<std::string>{"Nenhuma alteração registrada para o mês."}));
    // The day is left empty and the screen fills it in: the list below shows these two rows as
    // days 01 and 02.
    add_day("", "1500");
    add_day("", "1725,5");
    // The answer must be queued before remove, which asks for confirmation. The current row is
    // then the one added last, day 02.
    person_.confirm_answers = {true};
    daily().remove();
    ASSERT_TRUE(person_.take_messages().empty());

    act([&] { s.mnuHistorico->user_click(); });
    EXPECT_EQ(last_call("getHistObjVenda"),
              R"(getHistObjVenda ["0001","12","2026-03-01","2026-03-31"])");
    const auto shown = person_.take_messages();
    ASSERT_EQ(shown.size(), 1u);
    const std::string& text = shown[0];
    EXPECT_TRUE(text.starts_with("Alterações dos objetivos do mês:\n")) << text;
    const auto first = text.find("inclusão  dia 01: - → 1.500,00");
    const auto second = text.find("inclusão  dia 02: - → 1.725,50");
    const auto removed = text.find("exclusão  dia 02: 1.725,50 → -");
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_LT(first, second) << text;
    EXPECT_LT(second, removed) << text;
    // This check is needed on its own: npos is the largest value, so a missing deletion would
    // still pass the "second before removed" comparison.
    EXPECT_NE(removed, std::string::npos) << text;

    // A load of the store's actual sales is listed by the days it wrote.
    const host::ServerReply load =
        host::post_to_server(std::string(wire::rpc_path),
                             R"({"jsonrpc":"2.0","id":1,"method":"setVendaRealizada",)"
                             R"("params":[[["0001","12","2026-03-05",321.5]]]})",
                             "application/json", 30);
    ASSERT_EQ(load.status, 200) << load.body;
    // A JSON-RPC failure can arrive with HTTP status 200, so the body is searched for an error
    // member too.
    ASSERT_EQ(load.body.find("\"error\""), std::string::npos) << load.body;
    // The load went to the server without passing through the screen, and the month is not entered
    // again: the click alone has to bring the new entry.
    act([&] { s.mnuHistorico->user_click(); });
    const auto with_sales = person_.take_messages();
    ASSERT_EQ(with_sales.size(), 1u);
    EXPECT_NE(with_sales[0].find("venda realizada  dia 05: - → 321,50"), std::string::npos)
        << with_sales[0];
}

} // namespace
} // namespace objv::test
