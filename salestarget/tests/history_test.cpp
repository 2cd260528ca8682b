// "Histórico" lists the changes of the loaded month from the server's audit trail.
#include "screen_session.hpp"

namespace objv::test {
namespace {

using History = ScreenSession;

TEST_F(History, ListsTheLoadedMonthsChangesOldestFirst) {
    auto& s = open_screen();
    ASSERT_TRUE(enter_month());
    act([&] { s.mnuHistorico->user_click(); });
    EXPECT_EQ(person_.take_messages(),
              (std::vector<std::string>{"Nenhuma alteração registrada para o mês."}));
    add_day("", "1500");
    add_day("", "1725,5");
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
    EXPECT_NE(removed, std::string::npos) << text;
}

} // namespace
} // namespace objv::test
