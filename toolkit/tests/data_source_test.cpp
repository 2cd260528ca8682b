// The data source's state and its state-change event, including rebinding.
#include "trace.hpp"

#include <gtest/gtest.h>

namespace objv::tk {
namespace {

using S = DataSetState;

struct RebindCase {
    const char* name;
    S from;         // state of the set bound first (Inactive: none bound)
    S to;           // state of the set bound next (Inactive: a closed set)
    bool bind_none; // bind nothing instead of the second set
    std::vector<S> expected;
};

const RebindCase kRebindCases[] = {
    {"browse to insert", S::Browse, S::Insert, false, {S::Inactive, S::Insert}},
    {"browse to browse passes through inactive",
     S::Browse,
     S::Browse,
     false,
     {S::Inactive, S::Browse}},
    {"insert to a closed set", S::Insert, S::Inactive, false, {S::Inactive}},
    {"nothing to edit", S::Inactive, S::Edit, false, {S::Edit}},
    {"browse to nothing", S::Browse, S::Inactive, true, {S::Inactive}},
};

void bring_to(RecordSet& rs, S s) {
    testing::declare_day_fields(rs);
    if (s == S::Inactive)
        return;
    rs.load(testing::day_packet({{"01", 1}}));
    if (s == S::Edit)
        rs.edit();
    if (s == S::Insert)
        rs.append();
}

TEST(DataSource, RebindingPassesThroughInactiveAndEndsOnTheNewSetsState) {
    for (const auto& c : kRebindCases) {
        SCOPED_TRACE(c.name);
        RecordSet first("a"), second("b");
        bring_to(first, c.from);
        bring_to(second, c.to);
        DataSource ds("dts", c.from == S::Inactive ? nullptr : &first);
        ASSERT_EQ(ds.state(), c.from);
        std::vector<S> seen;
        ds.on_state_change = [&](DataSource& s) { seen.push_back(s.state()); };
        ds.set_record_set(c.bind_none ? nullptr : &second);
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(ds.state(), c.bind_none ? S::Inactive : c.to);
    }
}

TEST(DataSource, FollowsEveryChangeOfTheSetsStateAndEveryLoad) {
    RecordSet rs("cds");
    testing::declare_day_fields(rs);
    DataSource ds("dts", &rs);
    std::vector<S> seen;
    ds.on_state_change = [&](DataSource& s) { seen.push_back(s.state()); };
    rs.load(testing::day_packet({{"01", 1}, {"02", 2}}));
    rs.load(testing::day_packet({{"03", 3}})); // browse again, over other rows: reported
    rs.next();
    rs.edit();
    rs.edit(); // already editing: no event
    rs.post();
    rs.open_empty(); // an empty reopening is a load too
    rs.close();
    rs.close(); // already closed: no event
    EXPECT_EQ(seen,
              (std::vector{S::Browse, S::Browse, S::Edit, S::Browse, S::Browse, S::Inactive}));
}

// A rule that enables a delete command while browsing a set with rows, run from the state-change
// event as the screens do: it must follow reloads that keep the state but change the rows.
TEST(DataSource, AStateRuleFollowsTheRowsOfEveryReload) {
    RecordSet rs("cds");
    testing::declare_day_fields(rs);
    DataSource ds("dts", &rs);
    bool delete_enabled = false;
    ds.on_state_change = [&](DataSource& s) {
        delete_enabled = s.state() == S::Browse && !s.record_set()->is_empty();
    };
    const struct {
        const char* name;
        std::vector<std::pair<std::string, double>> rows;
        bool enabled;
    } loads[] = {
        {"filled", {{"01", 1}, {"02", 2}}, true},
        {"emptied", {}, false},
        {"empty again", {}, false},
        {"filled again", {{"05", 5}}, true},
    };
    for (const auto& l : loads) {
        SCOPED_TRACE(l.name);
        rs.load(testing::day_packet(l.rows));
        EXPECT_EQ(delete_enabled, l.enabled);
    }
}

TEST(DataSource, ReportsDataChangesOfTheBoundSet) {
    RecordSet rs("cds");
    testing::declare_day_fields(rs);
    rs.load(testing::day_packet({{"01", 1}, {"02", 2}}));
    DataSource ds("dts", &rs);
    int changes = 0;
    ds.on_data_change = [&](DataSource&) { ++changes; };
    rs.next();
    EXPECT_EQ(changes, 1);
    rs.edit();
    rs.field("VALOR").set_as_float(5);
    EXPECT_EQ(changes, 2);
}

} // namespace
} // namespace objv::tk
