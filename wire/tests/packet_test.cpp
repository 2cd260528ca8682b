/*
 * Checks the reading and writing of ISO dates and the lookup of packet fields by name. A table of
 * texts pins down the accepted shape, and a sweep over whole years then compares parse_iso_date
 * with the std::chrono calendar.
 */
#include "objv/wire/packet.hpp"

#include <gtest/gtest.h>

#include <cstdio>

using namespace objv::wire;
using namespace std::chrono;

TEST(IsoDates, RoundTripAndRefuseInvalidDates) {
    struct Case {
        const char* text;
        bool ok;
    };
    // The shape is strict: ten characters, with no sign, no trailing blank and no missing zero.
    // "/" and ":" are the neighbours of "0" and "9" in ASCII, so they catch a digit check that is
    // off by one.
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

// Every day of the months of plain and leap years (and the days just outside them) is read as
// the calendar has it.
TEST(IsoDates, EveryDayOfTheCalendarAndNoOtherIsADate) {
    // 1900 and 2100 are not leap years but 2000 is, so the century rule is covered too.
    for (int y : {0, 1900, 2000, 2023, 2024, 2100, 9999})
        for (unsigned m = 0; m <= 13; ++m)
            for (unsigned d = 0; d <= 32; ++d) {
                char text[16];
                std::snprintf(text, sizeof text, "%04d-%02u-%02u", y, m, d);
                SCOPED_TRACE(text);
                // Building the date does not check it, so month 13 or day 32 can be held here, and
                // ok() then gives the calendar's verdict.
                const year_month_day ymd{year{y}, month{m}, day{d}};
                const auto parsed = parse_iso_date(text);
                ASSERT_EQ(parsed.has_value(), ymd.ok());
                if (parsed) {
                    EXPECT_EQ(*parsed, ymd);
                }
            }
}

TEST(DataPackets, FieldsAreFoundByNameWhateverTheCase) {
    DataPacket p{{{"CDFILIAL", FieldType::String, 4}, {"DTMETAVNDLOJ", FieldType::Date, 0}}, {}};
    EXPECT_EQ(p.field_index("cdfilial"), 0);
    EXPECT_EQ(p.field_index("DTMETAVNDLOJ"), 1);
    // An unknown name gives -1, which a caller must test before using the result as an index.
    EXPECT_EQ(p.field_index("CDLOJA"), -1);
}
