// The change log: what a change set holds after inserts, edits and deletes, coalescing of a
// row's changes, merging and cancelling.
#include "trace.hpp"

#include <gtest/gtest.h>

namespace objv::tk {
namespace {

using Op = wire::Change::Op;
using testing::day_packet;

// The cells follow the column order of the change set, DIA and then VALOR.
wire::Row row(const char* day, double value) {
    return {std::string(day), value};
}

// Starts from three loaded rows that count as the unchanged base. Record numbers begin at 1 and
// refer to the rows as they stand at that moment, so a removal shifts the later ones.
struct Loaded {
    RecordSet rs{"cds"};
    Loaded() {
        testing::declare_day_fields(rs);
        rs.load(day_packet({{"01", 10}, {"02", 20}, {"03", 30}}));
    }
    void append(const char* day, double value) {
        rs.append();
        rs.field("DIA").set_as_string(day);
        rs.field("VALOR").set_as_float(value);
        rs.post();
    }
    void edit_value(int recno, double value) {
        rs.move_to(recno);
        rs.edit();
        rs.field("VALOR").set_as_float(value);
        rs.post();
    }
    void remove(int recno) {
        rs.move_to(recno);
        rs.delete_record();
    }
    // Walks the whole set and leaves the cursor at the end, so a test that goes on afterwards must
    // position itself again.
    std::string days() {
        std::string out;
        for (rs.first(); !rs.eof(); rs.next())
            out += rs.field("DIA").as_string() + "=" + rs.field("VALOR").as_string() + ";";
        return out;
    }
};

struct LogCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and work
    // through the Loaded they receive.
    void (*steps)(Loaded&);
    std::vector<wire::Change> expected;
};

const LogCase kLogCases[] = {
    {"insert", [](Loaded& l) { l.append("04", 40); }, {{Op::Insert, {}, row("04", 40)}}},
    {"modify",
     [](Loaded& l) { l.edit_value(2, 21); },
     {{Op::Modify, row("02", 20), row("02", 21)}}},
    {"delete", [](Loaded& l) { l.remove(3); }, {{Op::Delete, row("03", 30), {}}}},
    {"modify of a pending insert stays one insert with the new values",
     [](Loaded& l) {
         l.append("04", 40);
         // Row 4 is the one just appended. The base never held it, so there are no old values to
         // log and the entry remains an insert.
         l.edit_value(4, 44);
     },
     {{Op::Insert, {}, row("04", 44)}}},
    {"delete of a pending insert leaves nothing",
     [](Loaded& l) {
         l.append("04", 40);
         l.remove(4);
     },
     {}},
    {"modify twice keeps the original old values",
     [](Loaded& l) {
         l.edit_value(1, 11);
         // The entry runs from 10 to 12; the intermediate 11 does not show up in it.
         l.edit_value(1, 12);
     },
     {{Op::Modify, row("01", 10), row("01", 12)}}},
    {"delete of a modified row logs the original values",
     [](Loaded& l) {
         l.edit_value(1, 11);
         // The old values must be those loaded, 10, and not the pending 11.
         l.remove(1);
     },
     {{Op::Delete, row("01", 10), {}}}},
    {"edit posted without a change logs nothing",
     [](Loaded& l) {
         l.rs.edit();
         l.rs.post();
     },
     {}},
    {"changes of several rows keep their order",
     [](Loaded& l) {
         l.remove(1);
         l.append("09", 90);
         // With 01 gone, record 1 is now 02, which explains the expected change from 20 to 22.
         l.edit_value(1, 22);
     },
     {{Op::Delete, row("01", 10), {}},
      {Op::Insert, {}, row("09", 90)},
      {Op::Modify, row("02", 20), row("02", 22)}}},
};

TEST(ChangeLog, ChangeSetHoldsEachRowsPendingChange) {
    for (const auto& c : kLogCases) {
        SCOPED_TRACE(c.name);
        // A fresh set for each case, so that no pending change leaks into the next.
        Loaded l;
        c.steps(l);
        const auto cs = l.rs.change_set();
        EXPECT_EQ(l.rs.change_count(), static_cast<int>(c.expected.size()));
        EXPECT_EQ(cs.changes, c.expected);
        // The columns are described even when no change is pending. ASSERT stops the test before
        // the indexing below could run past the end.
        ASSERT_EQ(cs.fields.size(), 2u);
        EXPECT_EQ(cs.fields[0].name, "DIA");
        EXPECT_EQ(cs.fields[1].type, wire::FieldType::Float);
    }
}

// Runs the same table as the test above, so a case added there is checked for undoing too, and
// must start from the same three rows.
TEST(ChangeLog, CancelUpdatesRestoresTheLoadedContent) {
    for (const auto& c : kLogCases) {
        SCOPED_TRACE(c.name);
        Loaded l;
        c.steps(l);
        l.rs.cancel_updates();
        EXPECT_EQ(l.rs.change_count(), 0);
        EXPECT_EQ(l.days(), "01=10;02=20;03=30;");
    }
}

TEST(ChangeLog, CancelUpdatesPutsDeletedRowsBackInTheirPlaces) {
    Loaded l;
    l.append("04", 40);
    l.remove(2); // 02
    l.rs.first();
    l.rs.insert(); // a new row before 01
    l.rs.field("DIA").set_as_string("00");
    l.rs.post();
    // The rows are now 00, 01, 03, 04. Removing 4 and then 1 leaves 01 and 03, so the edit below
    // hits 03 as record 2. Both removed rows were pending inserts and must not return on
    // cancelling, unlike 01 and 02.
    l.remove(4);         // 04, a pending insert
    l.remove(1);         // 00, a pending insert
    l.edit_value(2, 33); // 03
    l.remove(1);         // 01
    EXPECT_EQ(l.days(), "03=33;");
    l.rs.cancel_updates();
    EXPECT_EQ(l.days(), "01=10;02=20;03=30;");
}

TEST(ChangeLog, CancelUpdatesAlsoDropsTheRowBeingEdited) {
    Loaded l;
    // The new row is never posted, so the set is still in the middle of an insert when the updates
    // are cancelled.
    l.rs.append();
    l.rs.field("DIA").set_as_string("05");
    l.rs.cancel_updates();
    EXPECT_EQ(l.rs.state(), DataSetState::Browse);
    EXPECT_EQ(l.days(), "01=10;02=20;03=30;");
}

TEST(ChangeLog, MergeMakesThePendingChangesTheBase) {
    Loaded l;
    l.append("04", 40);
    l.remove(1);
    l.rs.merge_change_log();
    EXPECT_EQ(l.rs.change_count(), 0);
    EXPECT_TRUE(l.rs.change_set().changes.empty());
    // Changes after the merge are logged against the merged content, and undone back to it.
    l.edit_value(3, 41);
    l.remove(1);
    ASSERT_EQ(l.rs.change_count(), 2);
    EXPECT_EQ(l.rs.change_set().changes[0],
              (wire::Change{Op::Modify, row("04", 40), row("04", 41)}));
    l.rs.cancel_updates();
    // 01 does not come back, since its removal was merged, and 04 returns to 40.
    EXPECT_EQ(l.days(), "02=20;03=30;04=40;");
}

TEST(ChangeLog, ReloadEmptiesTheLog) {
    Loaded l;
    l.append("04", 40);
    // Loading replaces the base, so the pending insert of 04 has nothing left to refer to and is
    // dropped with it.
    l.rs.load(day_packet({{"01", 1}}));
    EXPECT_EQ(l.rs.change_count(), 0);
}

} // namespace
} // namespace objv::tk
