// The uplift check by itself, at the edges of what it takes: from -99,99 % to 1000 %, or empty for
// none. A refusal names the range and takes the person to the field.
#include "transfer_session.hpp"

#include <ostream>

// The transfer screen's checks, reached as the screen's own rules reach them.
struct ScreenTestAccess {
    static void Vd_Reajuste(TfrmObjtVndAutomatico& s, bool flag) { s.Vd_Reajuste(flag); }
};

namespace objv::test {
namespace {

struct Uplift {
    const char* name;
    const char* typed;
    bool taken;
};

void PrintTo(const Uplift& c, std::ostream* os) {
    *os << c.name;
}

const Uplift kUplifts[] = {
    {"EmptyIsNone", "", true},
    {"LowestTaken", "-99,99", true},
    {"BelowTheLowest", "-100", false},
    {"HighestTaken", "1000", true},
    {"AboveTheHighest", "1000,01", false},
    {"ThousandsSeparator", "1.000,00", true},
    {"NotANumber", "dez", false},
};

class UpliftCheck : public TransferSession, public ::testing::WithParamInterface<Uplift> {};

TEST_P(UpliftCheck, TakesFromMinus99_99To1000Percent) {
    const Uplift& c = GetParam();
    auto& s = open_transfer();
    s.edtReajuste->set_text(c.typed);
    person_.take_messages();
    const bool passed = act([&] { ScreenTestAccess::Vd_Reajuste(s, true); });
    if (c.taken) {
        EXPECT_TRUE(passed);
        EXPECT_TRUE(person_.take_messages().empty());
    } else {
        EXPECT_EQ(person_.take_messages(),
                  std::vector<std::string>{"Reajuste deve estar entre -99,99 e 1000 %."});
        EXPECT_EQ(focused(), "edtReajuste");
    }
}

INSTANTIATE_TEST_SUITE_P(TransferScreen, UpliftCheck, ::testing::ValuesIn(kUplifts),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace objv::test
