// Fields, values, loading and navigation of the record set.
#include "trace.hpp"

#include "objv/toolkit/errors.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace objv::tk {
namespace {

using namespace std::chrono;

// Checks how a RecordSet turns a wire packet into typed fields, and how those fields are read,
// written and walked through. The path is the same throughout: fields are declared or taken from
// the packet, load or open_empty opens the set on its first row, and values are reached through
// field(name). Writing needs the set to be in an edit or insert state, which is why edit, insert
// or append comes before the setters. The packet built here has one column for each of five types,
// and the day-field helpers supply the smaller sets.
wire::DataPacket mixed_packet() {
    wire::DataPacket p;
    p.fields = {{"NAME", wire::FieldType::String, 10},
                {"DAY", wire::FieldType::Date, 0},
                {"AMOUNT", wire::FieldType::Float, 0},
                {"COUNT", wire::FieldType::Integer, 0},
                {"FLAG", wire::FieldType::Boolean, 0}};
    p.rows.push_back(
        {std::string("ana"), wire::Date{2026y, March, 1d}, 1500.0, std::int64_t{3}, true});
    // The second row holds nulls in three columns, for the tests that read missing values. 1500.5
    // beside 1500.0 shows that decimals are printed only when there are some.
    p.rows.push_back({std::monostate{}, std::monostate{}, 1500.5, std::monostate{}, false});
    return p;
}

TEST(FieldText, ShowsEachTypeAsTheScreensPrintIt) {
    RecordSet rs("cds");
    rs.load(mixed_packet());
    EXPECT_EQ(rs.field("name").as_string(), "ana"); // field names are case-insensitive
    EXPECT_EQ(rs.field("DAY").as_string(), "01/03/2026");
    EXPECT_EQ(rs.field("AMOUNT").as_string(), "1500");
    EXPECT_EQ(rs.field("COUNT").as_string(), "3");
    EXPECT_EQ(rs.field("FLAG").as_string(), "True");
    rs.next();
    // Output uses a point as the decimal sign, although input also accepts a comma.
    EXPECT_EQ(rs.field("AMOUNT").as_string(), "1500.5");
    EXPECT_TRUE(rs.field("NAME").is_null());
    // A null reads as an empty text, as no date and as the number 0. Code that must tell a missing
    // value from a zero has to ask is_null.
    EXPECT_EQ(rs.field("NAME").as_string(), "");
    EXPECT_EQ(rs.field("DAY").as_string(), "");
    EXPECT_FALSE(rs.field("DAY").as_date().has_value());
    EXPECT_EQ(rs.field("COUNT").as_float(), 0);
    EXPECT_THROW(rs.field("NOPE"), Error);
}

// expected is a typed value and not a text, so a case checks the stored type along with the
// content.
struct TextWrite {
    const char* field;
    const char* text;
    wire::Value expected;
};

// With a comma present, points are thousands separators: "1.725,50" gives 1725.5. Without a comma,
// one point may be the decimal sign, as in "12.5", and several points split groups of three, as in
// "1.234.567". Blanks around a number are ignored, and an empty text stores null, not 0.
const TextWrite kTextWrites[] = {
    {"AMOUNT", "12,5", 12.5},
    {"AMOUNT", "12.5", 12.5},
    {"AMOUNT", " 7 ", 7.0},
    {"AMOUNT", "1725,5", 1725.5},
    {"AMOUNT", "1.725,50", 1725.5},
    {"AMOUNT", "1.234.567", 1234567.0},
    {"AMOUNT", "-12.345,6", -12345.6},
    {"AMOUNT", "", std::monostate{}},
    {"COUNT", "-4", std::int64_t{-4}},
    {"DAY", "29/02/2028", wire::Date{2028y, February, 29d}},
    {"DAY", "2026-03-31", wire::Date{2026y, March, 31d}},
    {"NAME", "José", std::string("José")},
    {"FLAG", "false", false},
};

TEST(FieldText, SetAsStringConvertsToTheFieldType) {
    for (const auto& w : kTextWrites) {
        SCOPED_TRACE(std::string(w.field) + " <- '" + w.text + "'");
        RecordSet rs("cds");
        rs.load(mixed_packet());
        rs.edit();
        rs.field(w.field).set_as_string(w.text);
        EXPECT_EQ(rs.field(w.field).value(), w.expected);
    }
}

TEST(FieldText, RefusesTextsThatDoNotFit) {
    // Grouping has to be exact: "1.72,5" has a group of two digits, ".725,5" lacks its first
    // group, and "1725,5.0" has a point after the comma. 31 April is no date, COUNT takes no
    // fraction, and "elevenchars" has 11 characters for a size of 10.
    const std::pair<const char*, const char*> bad[] = {
        {"AMOUNT", "1.2.3"},   {"AMOUNT", "abc"},     {"COUNT", "1.5"},        {"AMOUNT", "1.72,5"},
        {"AMOUNT", "17.25.5"}, {"AMOUNT", "1,725,5"}, {"AMOUNT", "1725,5.0"},  {"AMOUNT", ".725,5"},
        {"DAY", "31/04/2026"}, {"DAY", "2026/03/01"}, {"NAME", "elevenchars"},
    };
    RecordSet rs("cds");
    rs.load(mixed_packet());
    rs.edit();
    for (auto [field, text] : bad) {
        SCOPED_TRACE(std::string(field) + " <- '" + text + "'");
        // Taken anew for each text, to show that a refused write leaves the old value. The set
        // also stays in edit state, so one edit() serves the whole loop.
        const wire::Value before = rs.field(field).value();
        EXPECT_THROW(rs.field(field).set_as_string(text), Error);
        EXPECT_EQ(rs.field(field).value(), before);
    }
}

TEST(FieldWrite, ReadOnlyFieldOrBrowseStateRaisesAClearError) {
    RecordSet rs("cds");
    testing::declare_day_fields(rs);
    rs.load(testing::day_packet({{"01", 10}}));
    // A try block is used because the message matters too: it has to name the field, which
    // EXPECT_THROW cannot check.
    try {
        rs.field("VALOR").set_as_float(1);
        FAIL() << "writing in browse state was accepted";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("VALOR"), std::string::npos) << e.what();
    }
    rs.field("DIA").set_read_only(true);
    // Now the state allows writing, so the refusal that follows can come from the read-only field
    // alone.
    rs.edit();
    try {
        rs.field("DIA").set_as_string("02");
        FAIL() << "writing a read-only field was accepted";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("O campo DIA não pode ser alterado"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(rs.field("DIA").as_string(), "01");
}

TEST(FieldWrite, RunsTheFieldsChangeEventAndTellsObservers) {
    RecordSet rs("cds");
    testing::declare_day_fields(rs);
    rs.load(testing::day_packet({{"01", 10}}));
    int changes = 0, row_events = 0;
    rs.field("VALOR").on_change = [&](Field&) { ++changes; };
    auto sub = rs.observe(
        [&](RecordSet&, RecordSetEvent e) { row_events += e == RecordSetEvent::RowChanged; });
    rs.edit();
    rs.field("VALOR").set_as_float(11);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(row_events, 1);
}

TEST(RecordSetLoad, PersistentFieldsTakeTheirColumnsByNameAndMissingOnesStayNull) {
    RecordSet rs("cds");
    // The declared order differs from the packet's, so a match by position would put NAME into
    // AMOUNT. The packet's DAY, COUNT and FLAG have no declared field and are left out.
    rs.add_field("AMOUNT", wire::FieldType::Float);
    rs.add_field("ABSENT", wire::FieldType::String, 5);
    rs.add_field("NAME", wire::FieldType::String, 10);
    rs.load(mixed_packet());
    ASSERT_EQ(rs.fields().size(), 3u);
    EXPECT_EQ(rs.field("AMOUNT").as_float(), 1500.0);
    EXPECT_TRUE(rs.field("ABSENT").is_null());
    EXPECT_EQ(rs.field("NAME").as_string(), "ana");
    const auto packet = rs.to_packet();
    ASSERT_EQ(packet.fields.size(), 3u);
    // The outgoing packet follows the declared fields, so ABSENT stands second even though it was
    // never in the loaded data.
    EXPECT_EQ(packet.fields[1].name, "ABSENT");
    EXPECT_EQ(packet.rows.size(), 2u);
}

TEST(RecordSetLoad, WithoutDeclaredFieldsThePacketsColumnsBecomeTheFields) {
    RecordSet rs("cds");
    rs.load(mixed_packet());
    ASSERT_EQ(rs.fields().size(), 5u);
    EXPECT_EQ(rs.fields()[2]->type(), wire::FieldType::Float);
    EXPECT_EQ(rs.fields()[0]->size(), 10);
    // The pointer is kept across the second load to show that code holding a Field stays valid
    // when the columns are the same.
    Field* name = rs.find_field("NAME");
    rs.load(mixed_packet()); // the same columns again keep the same fields
    EXPECT_EQ(rs.find_field("NAME"), name);
}

TEST(RecordSetLoad, AColumnOfAnotherTypeIsRefusedAndTheContentStays) {
    RecordSet rs("cds");
    // The packet brings NAME as a string, which a float field cannot take. The load is refused as
    // a whole, so the matching AMOUNT does not open the set either.
    rs.add_field("NAME", wire::FieldType::Float);
    rs.add_field("AMOUNT", wire::FieldType::Float);
    EXPECT_THROW(rs.load(mixed_packet()), Error);
    EXPECT_FALSE(rs.active());

    RecordSet ok("cds2");
    ok.add_field("COUNT", wire::FieldType::Float); // an integer column fits a float field
    ok.load(mixed_packet());
    // The integer 3 is converted on loading and held as a floating value, as the field's own type
    // demands.
    EXPECT_EQ(ok.field("COUNT").value(), wire::Value(3.0));
}

TEST(RecordSetNavigation, WalksFirstToEofAndBack) {
    RecordSet rs("cds");
    testing::declare_day_fields(rs);
    rs.load(testing::day_packet({{"01", 1}, {"02", 2}, {"03", 3}}));
    std::string seen;
    // next() on the last row sets eof but stays on that row, which is why the body sees all three
    // rows and recno still reads 3 after the loop.
    for (rs.first(); !rs.eof(); rs.next())
        seen += rs.field("DIA").as_string() + ";";
    EXPECT_EQ(seen, "01;02;03;");
    EXPECT_EQ(rs.recno(), 3);
    seen.clear();
    // The mirror image: bof is set by a prior() on the first row, so row 1 is still visited.
    for (rs.last(); !rs.bof(); rs.prior())
        seen += rs.field("DIA").as_string() + ";";
    EXPECT_EQ(seen, "03;02;01;");
    rs.move_to(2);
    EXPECT_EQ(rs.field("DIA").as_string(), "02");
    EXPECT_FALSE(rs.eof());
}

TEST(RecordSetNavigation, EmptyOrClosedSetReadsNullAndEof) {
    RecordSet rs("cds");
    testing::declare_day_fields(rs);
    // An opened set without rows is active and counts as at its end, with recno 0 because there is
    // no current row. After close even append throws, as there is no open set to add to.
    rs.open_empty();
    EXPECT_TRUE(rs.is_empty());
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(rs.recno(), 0);
    EXPECT_TRUE(rs.field("DIA").is_null());
    rs.close();
    EXPECT_FALSE(rs.active());
    EXPECT_THROW(rs.append(), Error);
}

TEST(RecordSetEditing, InsertPutsTheRowBeforeTheCurrentOneAndAppendAtTheEnd) {
    RecordSet rs("cds");
    testing::declare_day_fields(rs);
    rs.load(testing::day_packet({{"01", 1}, {"02", 2}}));
    rs.next();
    // The current row is "02" at position 2. The new row takes that position and pushes "02" to 3,
    // so after the post recno is still 2, and the appended row comes fourth.
    rs.insert();
    rs.field("DIA").set_as_string("XX");
    rs.post();
    EXPECT_EQ(rs.recno(), 2);
    rs.append();
    rs.field("DIA").set_as_string("YY");
    rs.post();
    EXPECT_EQ(rs.recno(), 4);
    std::string order;
    for (rs.first(); !rs.eof(); rs.next())
        order += rs.field("DIA").as_string() + ";";
    EXPECT_EQ(order, "01;XX;02;YY;");
}

TEST(RecordSetLifetime, DestroyingASetUnbindsItsDataSources) {
    DataSource ds("dts");
    std::vector<DataSetState> seen;
    ds.on_state_change = [&](DataSource& s) { seen.push_back(s.state()); };
    {
        auto rs = std::make_unique<RecordSet>("cds");
        testing::declare_day_fields(*rs);
        rs->open_empty();
        // The data source gets a plain pointer and no ownership. The set dies at the end of the
        // block while the source lives on, so the set must unbind itself, which the source reports
        // as Inactive.
        ds.set_record_set(rs.get());
    }
    EXPECT_EQ(ds.record_set(), nullptr);
    EXPECT_EQ(ds.state(), DataSetState::Inactive);
    EXPECT_EQ(seen, (std::vector{DataSetState::Browse, DataSetState::Inactive}));
}

} // namespace
} // namespace objv::tk
