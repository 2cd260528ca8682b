#include "objv/wire/packet.hpp"

#include <gtest/gtest.h>

using namespace objv::wire;
using namespace std::chrono;

TEST(IsoDates, RoundTripAndRefuseInvalidDates) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {{"2026-03-01", true},  {"2024-02-29", true},   {"2026-02-29", false},
                          {"2026-13-01", false}, {"2026-3-01", false},   {"20260301", false},
                          {"2026-04-31", false}, {"abcd-ef-gh", false},  {"", false},
                          {"0000-01-01", true},  {"9999-12-31", true},   {"2026-00-10", false},
                          {"2026-03-00", false}, {"+026-03-01", false},  {"/026-03-01", false},
                          {"2026-03-0:", false}, {"2026-03-01 ", false}, {"2026 03 01", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = parse_iso_date(c.text);
        ASSERT_EQ(d.has_value(), c.ok);
        if (d) {
            EXPECT_EQ(format_iso_date(*d), c.text);
        }
    }
}

TEST(DataPackets, FieldsAreFoundByNameWhateverTheCase) {
    DataPacket p{{{"CDFILIAL", FieldType::String, 4}, {"DTMETAVNDLOJ", FieldType::Date, 0}}, {}};
    EXPECT_EQ(p.field_index("cdfilial"), 0);
    EXPECT_EQ(p.field_index("DTMETAVNDLOJ"), 1);
    EXPECT_EQ(p.field_index("CDLOJA"), -1);
}
