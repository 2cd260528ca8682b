// The order of record-set events, as the screens' handlers rely on it.
#include "trace.hpp"

#include "objv/toolkit/errors.hpp"

#include <gtest/gtest.h>

namespace objv::tk {
namespace {

using testing::Trace;

// One row of the event table: a single action on a freshly loaded set, and the full list of texts
// the Trace must hold afterwards. Since the whole list is compared, a missing, extra or swapped
// event fails the row.
struct EventCase {
    const char* name;
    bool loaded_with_rows; // else the set is open but empty
    bool fail_new_record;  // on_new_record throws
    bool fail_before_post; // before_post throws
    // A plain function pointer, so the lambdas in the table can capture nothing and reach the set
    // only through their argument.
    void (*action)(RecordSet&);
    // Entries starting with "state:" come from the data source, the others from the record set.
    // Both go into one list, which is what makes their relative order testable.
    std::vector<std::string> expected;
    bool throws;
};

const EventCase kEventCases[] = {
    {"append",
     true,
     false,
     false,
     [](RecordSet& rs) { rs.append(); },
     {"before_insert", "state:insert", "new_record", "after_insert", "after_scroll"},
     false},
    {"insert into an empty set",
     false,
     false,
     false,
     [](RecordSet& rs) { rs.insert(); },
     {"before_insert", "state:insert", "new_record", "after_insert", "after_scroll"},
     false},
    {"new record fails",
     true,
     true,
     false,
     [](RecordSet& rs) { rs.append(); },
     {"before_insert", "state:insert", "new_record", "state:browse"},
     true},
    {"edit",
     true,
     false,
     false,
     [](RecordSet& rs) { rs.edit(); },
     {"before_edit", "state:edit", "after_edit"},
     false},
    {"post an edit",
     true,
     false,
     false,
     [](RecordSet& rs) {
         rs.edit();
         // The current row was loaded with 10, so 9 gives the post a real change.
         rs.field("VALOR").set_as_float(9);
         rs.post();
     },
     {"before_edit", "state:edit", "after_edit", "before_post", "state:browse", "after_post"},
     false},
    {"post refused by before_post",
     true,
     false,
     true,
     [](RecordSet& rs) {
         rs.edit();
         rs.field("VALOR").set_as_float(9);
         // before_post throws here, so the expected list ends at that event: no "state:browse" and
         // no after_post.
         rs.post();
     },
     {"before_edit", "state:edit", "after_edit", "before_post"},
     true},
    {"delete",
     true,
     false,
     false,
     [](RecordSet& rs) { rs.delete_record(); },
     {"before_delete", "after_delete", "after_scroll"},
     false},
    {"cancel an edit",
     true,
     false,
     false,
     [](RecordSet& rs) {
         rs.edit();
         rs.cancel();
     },
     {"before_edit", "state:edit", "after_edit", "before_cancel", "state:browse", "after_cancel"},
     false},
    {"cancel an insert",
     true,
     false,
     false,
     [](RecordSet& rs) {
         rs.append();
         // Cancelling the insert drops the new row, yet no second after_scroll is expected.
         rs.cancel();
     },
     {"before_insert", "state:insert", "new_record", "after_insert", "after_scroll",
      "before_cancel", "state:browse", "after_cancel"},
     false},
    {"move to the next row",
     true,
     false,
     false,
     [](RecordSet& rs) { rs.next(); },
     {"after_scroll"},
     false},
    {"moving while editing posts first",
     true,
     false,
     false,
     [](RecordSet& rs) {
         // No field is written between edit and next, and the post events are still expected: an
         // unchanged edit is posted as well.
         rs.edit();
         rs.next();
     },
     {"before_edit", "state:edit", "after_edit", "before_post", "state:browse", "after_post",
      "after_scroll"},
     false},
    {"moving past the last row runs nothing",
     true,
     false,
     false,
     [](RecordSet& rs) {
         // The single expected after_scroll belongs to last(), which goes from row 1 to row 2. The
         // next() after it finds no further row and adds nothing.
         rs.last();
         rs.next();
     },
     {"after_scroll"},
     false},
    {"close",
     true,
     false,
     false,
     [](RecordSet& rs) { rs.close(); },
     {"before_close", "state:inactive", "after_close"},
     false},
};

// The set is loaded before the trace is hooked, so the events of the load itself stay out of the
// expected lists.
TEST(RecordSetEvents, RunInTheDocumentedOrder) {
    for (const auto& c : kEventCases) {
        SCOPED_TRACE(c.name);
        RecordSet rs("cds");
        DataSource ds("dts", &rs);
        testing::declare_day_fields(rs);
        rs.load(c.loaded_with_rows ? testing::day_packet({{"01", 10}, {"02", 20}})
                                   : testing::day_packet({}));
        Trace trace;
        // The handlers capture the address of the trace, so it must stay in place for as long as
        // events can run.
        trace.hook(rs, ds);
        // The failing handlers replace those set by hook(), so they must be assigned after it, and
        // must push their event name themselves before throwing.
        if (c.fail_new_record)
            rs.on_new_record = [&](RecordSet&) {
                trace.events.push_back("new_record");
                throw Error("no day");
            };
        if (c.fail_before_post)
            rs.before_post = [&](RecordSet&) {
                trace.events.push_back("before_post");
                throw Abort();
            };
        bool threw = false;
        try {
            c.action(rs);
        } catch (const std::exception&) {
            // Only the fact of a throw is kept, not its type, so that the events recorded up to it
            // can still be compared below.
            threw = true;
        }
        EXPECT_EQ(threw, c.throws);
        EXPECT_EQ(trace.events, c.expected);
    }
}

TEST(RecordSetEvents, FailedNewRecordDropsTheRowAndReturnsToTheFormerRow) {
    RecordSet rs("cds");
    testing::declare_day_fields(rs);
    rs.load(testing::day_packet({{"01", 10}, {"02", 20}}));
    // Row 2 is made current so that returning to the former row can be told apart from falling
    // back to the first one.
    rs.next();
    rs.on_new_record = [](RecordSet& s) {
        // Written before the throw, so the test also shows that a half-filled row leaves nothing
        // behind: still two rows, "02" current and no logged change.
        s.field("DIA").set_as_string("03");
        throw Error("server down");
    };
    EXPECT_THROW(rs.append(), Error);
    EXPECT_EQ(rs.state(), DataSetState::Browse);
    EXPECT_EQ(rs.record_count(), 2);
    EXPECT_EQ(rs.recno(), 2);
    EXPECT_EQ(rs.field("DIA").as_string(), "02");
    EXPECT_EQ(rs.change_count(), 0);
}

// After a refusal the person must be able to correct the row and post again, so the set stays in
// Insert with both typed values, and the change log stays empty.
TEST(RecordSetEvents, RefusedPostLeavesStateAndValuesAsTheyWere) {
    RecordSet rs("cds");
    testing::declare_day_fields(rs);
    rs.load(testing::day_packet({{"01", 10}}));
    rs.before_post = [](RecordSet&) { throw Abort(); };
    rs.append();
    rs.field("DIA").set_as_string("05");
    rs.field("VALOR").set_as_float(7.5);
    EXPECT_THROW(rs.post(), Abort);
    EXPECT_EQ(rs.state(), DataSetState::Insert);
    EXPECT_EQ(rs.field("DIA").as_string(), "05");
    EXPECT_EQ(rs.field("VALOR").as_float(), 7.5);
    EXPECT_EQ(rs.change_count(), 0);
}

TEST(RecordSetEvents, PostLogsTheChangeBeforeTheStateReturnsToBrowse) {
    RecordSet rs("cds");
    DataSource ds("dts", &rs);
    testing::declare_day_fields(rs);
    rs.load(testing::day_packet({}));
    // Starts at -1 so that a handler that never saw Browse differs from one that saw it with 0
    // changes logged.
    int logged_when_browse = -1;
    ds.on_state_change = [&](DataSource& s) {
        // The append reports Insert first, which is skipped here; the post then reports Browse,
        // and the count is read at that very moment.
        if (s.state() == DataSetState::Browse)
            logged_when_browse = rs.change_count();
    };
    rs.append();
    rs.field("DIA").set_as_string("01");
    rs.post();
    EXPECT_EQ(logged_when_browse, 1);
}

TEST(RecordSetEvents, PrefillOfANewRowDoesNotCountAsModified) {
    RecordSet rs("cds");
    testing::declare_day_fields(rs);
    rs.load(testing::day_packet({}));
    rs.on_new_record = [](RecordSet& s) { s.field("DIA").set_as_string("01"); };
    // Both hooks that run during append() write a field, because neither write may mark the row as
    // modified. The first write after append() returns does.
    rs.after_insert = [](RecordSet& s) { s.field("VALOR").set_as_float(7); };
    rs.append();
    EXPECT_FALSE(rs.modified());
    EXPECT_EQ(rs.field("DIA").as_string(), "01");
    EXPECT_EQ(rs.field("VALOR").as_float(), 7);
    rs.field("VALOR").set_as_float(3);
    EXPECT_TRUE(rs.modified());
}

struct LoadCase {
    const char* name;
    // When true, the set first gets three rows, stands on the last and holds one posted change, so
    // the tested load has a position and a log to reset.
    bool was_open;
    std::vector<std::pair<std::string, double>> rows;
    std::vector<std::string> expected;
};

const LoadCase kLoadCases[] = {
    {"closed set, rows",
     false,
     {{"01", 1}, {"02", 2}},
     {"state:browse", "after_open", "after_scroll"}},
    {"closed set, no rows", false, {}, {"state:browse", "after_open"}},
    // A reload over an open set reports its state again, for rules that depend on the rows.
    {"open set, rows", true, {{"07", 7}}, {"state:browse", "after_open", "after_scroll"}},
    {"open set, no rows", true, {}, {"state:browse", "after_open"}},
};

TEST(RecordSetEvents, LoadRunsAfterScrollOnlyWhenARowExists) {
    for (const auto& c : kLoadCases) {
        SCOPED_TRACE(c.name);
        RecordSet rs("cds");
        DataSource ds("dts", &rs);
        testing::declare_day_fields(rs);
        if (c.was_open) {
            rs.load(testing::day_packet({{"01", 1}, {"02", 2}, {"03", 3}}));
            rs.last();
            rs.edit();
            rs.field("VALOR").set_as_float(99);
            rs.post();
        }
        // Hooked only after the preparation, so the first load, last(), edit() and post() leave no
        // texts in the trace.
        Trace trace;
        trace.hook(rs, ds);
        rs.load(testing::day_packet(c.rows));
        EXPECT_EQ(trace.events, c.expected);
        EXPECT_EQ(rs.record_count(), static_cast<int>(c.rows.size()));
        // Row numbers start at 1, and 0 means no current row. In the case "open set, rows" the
        // number goes from 3 to 1.
        EXPECT_EQ(rs.recno(), c.rows.empty() ? 0 : 1);
        EXPECT_EQ(rs.change_count(), 0);
        EXPECT_EQ(rs.eof(), c.rows.empty());
        // front() of an empty vector is undefined, and an empty set has no row to read from.
        if (!c.rows.empty()) {
            EXPECT_EQ(rs.field("DIA").as_string(), c.rows.front().first);
        }
    }
}

} // namespace
} // namespace objv::tk
