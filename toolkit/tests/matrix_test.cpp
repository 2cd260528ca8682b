// The matrix model: moving and selecting by keys, typing over in pt-BR form, Delete, copy and
// paste of blocks and their refusals, adjusting a selection, undo/redo and the changed marks.
#include "objv/toolkit/matrix.hpp"
#include "objv/toolkit/number_entry.hpp"

#include <gtest/gtest.h>

namespace objv::tk {
namespace {

// The desktop's form, where "1.800" is a thousand eight hundred.
struct BrazilianForm {
    // The initializer itself makes the switch and keeps the form it replaced, so declaring a guard
    // is enough. The form is shared by the whole process: without the destructor, later tests
    // would read numbers in this form.
    NumberForm before = set_typed_number_form(NumberForm::Brazilian);
    ~BrazilianForm() { set_typed_number_form(before); }
};

// An empty cell, which is distinct from a stored zero. The other values are whole cents, so 100 is
// 1,00.
constexpr Cents e = std::nullopt;

// 3 stores × 5 days with runs and gaps, so that Ctrl+arrows have somewhere to stop:
//   100  200   .    .   500
//    .    .    .    .    .
//     10   .   30   40   50
MatrixModel sample() {
    // Values are loaded row by row, so cell {r, c} sits at index r * 5 + c. The names given to
    // cells count from one, which is why {1, 2} appears in messages as "loja 2, dia 3".
    MatrixModel m;
    m.load(3, 5, {100, 200, e, e, 500, e, e, e, e, e, 10, e, 30, 40, 50});
    m.cell_name = [](CellPos p) {
        return "loja " + std::to_string(p.row + 1) + ", dia " + std::to_string(p.col + 1);
    };
    return m;
}

// Flattens the model in the same row-by-row order that load() takes, so a result can be compared
// with a literal list or handed back as stored values.
std::vector<Cents> cells(const MatrixModel& m) {
    std::vector<Cents> out;
    for (int r = 0; r < m.rows(); ++r)
        for (int c = 0; c < m.cols(); ++c)
            out.push_back(m.value({r, c}));
    return out;
}

struct Stroke {
    MatrixKey key;
    bool shift = false, ctrl = false;
};

// The keys are pressed in order after selecting the single cell "from". The cursor is the end that
// moves, while the block lists top row, left column, bottom row and right column whichever way it
// grew: from {2, 3} up and left gives cursor {1, 2} and block {1, 2, 2, 3}.
struct MoveCase {
    const char* name;
    CellPos from;
    std::vector<Stroke> keys;
    CellPos cursor;
    CellBlock block;
};

using K = MatrixKey;
// Ctrl+arrow depends on the neighbours. In the first row, column 0 has a filled neighbour, so the
// jump ends at column 1, the last of the run; from there the gap is skipped and column 4 is next.
// Where no filled cell lies ahead, the sheet's edge stops it.
const MoveCase kMoves[] = {
    {"right", {0, 0}, {{K::Right}}, {0, 1}, {0, 1, 0, 1}},
    {"right stops at the last column", {0, 4}, {{K::Right}}, {0, 4}, {0, 4, 0, 4}},
    {"up stops at the first row", {0, 2}, {{K::Up}}, {0, 2}, {0, 2, 0, 2}},
    {"ctrl+right inside a run goes to its end",
     {0, 0},
     {{K::Right, false, true}},
     {0, 1},
     {0, 1, 0, 1}},
    {"ctrl+right at a run's end goes to the next filled cell",
     {0, 1},
     {{K::Right, false, true}},
     {0, 4},
     {0, 4, 0, 4}},
    {"ctrl+right over an empty row goes to the edge",
     {1, 0},
     {{K::Right, false, true}},
     {1, 4},
     {1, 4, 1, 4}},
    {"ctrl+left along a run", {2, 4}, {{K::Left, false, true}}, {2, 2}, {2, 2, 2, 2}},
    {"ctrl+down over a gap", {0, 0}, {{K::Down, false, true}}, {2, 0}, {2, 0, 2, 0}},
    {"ctrl+up from an empty cell", {2, 1}, {{K::Up, false, true}}, {0, 1}, {0, 1, 0, 1}},
    {"home and end keep the row", {2, 3}, {{K::Home}}, {2, 0}, {2, 0, 2, 0}},
    {"end", {1, 1}, {{K::End}}, {1, 4}, {1, 4, 1, 4}},
    {"ctrl+home", {2, 3}, {{K::Home, false, true}}, {0, 0}, {0, 0, 0, 0}},
    {"ctrl+end", {0, 1}, {{K::End, false, true}}, {2, 4}, {2, 4, 2, 4}},
    {"tab wraps to the next row", {0, 4}, {{K::Tab}}, {1, 0}, {1, 0, 1, 0}},
    {"shift+tab wraps back", {1, 0}, {{K::Tab, true}}, {0, 4}, {0, 4, 0, 4}},
    {"tab stops at the last cell", {2, 4}, {{K::Tab}}, {2, 4}, {2, 4, 2, 4}},
    {"enter goes down", {0, 2}, {{K::Enter}}, {1, 2}, {1, 2, 1, 2}},
    {"shift+enter goes up", {1, 2}, {{K::Enter, true}}, {0, 2}, {0, 2, 0, 2}},
    {"shift+arrows grow a block",
     {0, 0},
     {{K::Right, true}, {K::Down, true}},
     {1, 1},
     {0, 0, 1, 1}},
    {"a block grows up and left of the anchor",
     {2, 3},
     {{K::Up, true}, {K::Left, true}},
     {1, 2},
     {1, 2, 2, 3}},
    {"ctrl+shift+end selects to the last cell",
     {1, 1},
     {{K::End, true, true}},
     {2, 4},
     {1, 1, 2, 4}},
    {"shift+home selects to the row's start", {1, 3}, {{K::Home, true}}, {1, 0}, {1, 0, 1, 3}},
    {"an arrow without shift drops the block",
     {0, 0},
     {{K::Right, true}, {K::Down}},
     {1, 1},
     {1, 1, 1, 1}},
    {"tab drops the block", {0, 0}, {{K::Down, true}, {K::Tab}}, {1, 1}, {1, 1, 1, 1}},
};

TEST(MatrixKeys, MoveTheCursorAndSelectBlocks) {
    for (const auto& c : kMoves) {
        SCOPED_TRACE(c.name);
        // A fresh model for each case, so that no cursor or anchor carries over from the case
        // before.
        auto m = sample();
        m.select(c.from);
        for (const auto& s : c.keys)
            m.key(s.key, s.shift, s.ctrl);
        EXPECT_EQ(m.cursor(), c.cursor);
        EXPECT_EQ(m.selection(), c.block);
    }
}

struct TypeCase {
    const char* typed;
    Cents stored;    // when accepted
    const char* why; // the refusal's start; nullptr when accepted
};

// "1725.5" is refused because four digits stand before the dot, which in this form can only group
// thousands. An empty text is accepted and empties the cell.
const TypeCase kTyped[] = {
    {"1.800", 180000, nullptr},
    {"1.725,50", 172550, nullptr},
    {"  42,5 ", 4250, nullptr},
    {"0", 0, nullptr},
    {"", e, nullptr},
    {"1725.5", e, "Valor inválido em loja 2, dia 3: \"1725.5\"."},
    {"abc", e, "Valor inválido em loja 2, dia 3: \"abc\"."},
    {"-5", e, "Valor negativo em loja 2, dia 3."},
};

TEST(MatrixTyping, TypesOverInBrazilianFormOrRefusesNamingTheCell) {
    BrazilianForm form;
    for (const auto& c : kTyped) {
        SCOPED_TRACE(c.typed);
        auto m = sample();
        // Every cell starts at 999 because the sample's {1, 2} is already empty: typing "" there
        // would change nothing, and the changed mark could not be checked. It also shows that a
        // refusal leaves the old value.
        m.load(3, 5, std::vector<Cents>(15, 999));
        m.select({1, 2});
        const auto why = m.type_over(c.typed);
        if (c.why) {
            // rfind with position 0 tests for a prefix, so the message may go on after the
            // expected start.
            EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
            EXPECT_EQ(m.value({1, 2}), 999);
            EXPECT_FALSE(m.changed({1, 2}));
            EXPECT_FALSE(m.can_undo());
        } else {
            EXPECT_EQ(why, "");
            EXPECT_EQ(m.value({1, 2}), c.stored);
            EXPECT_TRUE(m.changed({1, 2}));
        }
    }
}

TEST(MatrixEditing, DeleteClearsTheBlockAsOneStep) {
    auto m = sample();
    // The block holds 100, 200 and 10 besides three cells already empty. One undo must bring back
    // all three values and leave no further step.
    m.select_block({0, 0, 2, 1});
    m.clear_selection();
    EXPECT_EQ(cells(m), (std::vector<Cents>{e, e, e, e, 500, e, e, e, e, e, e, e, 30, 40, 50}));
    EXPECT_TRUE(m.undo());
    EXPECT_EQ(cells(m), cells(sample()));
    EXPECT_FALSE(m.can_undo());
}

// An empty cell becomes an empty field, hence the two tabs in a row, and each row ends with a line
// break, the last one too. No form is set here: copying writes decimal commas and thousands dots
// without the test asking for the Brazilian form.
TEST(MatrixClipboard, CopiesABlockAsTabSeparatedBrazilianNumbers) {
    auto m = sample();
    m.load(2, 3, {172550, e, 5, 100, 200, 300});
    m.select_block({0, 0, 1, 2});
    EXPECT_EQ(m.copy_selection(), "1.725,50\t\t0,05\n1,00\t2,00\t3,00\n");
}

TEST(MatrixClipboard, ACopiedBlockPastesBackElsewhereUnchanged) {
    BrazilianForm form;
    auto m = sample();
    m.select_block({0, 0, 0, 4});
    const auto text = m.copy_selection();
    // The target is the last row, so the copy's final line break must not count as a second row,
    // or the paste would not fit. The source's empty cells are pasted too and overwrite the 30 and
    // 40 already there.
    m.select({2, 0});
    EXPECT_EQ(m.paste(text), "");
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(m.value({2, c}), m.value({0, c})) << c;
    EXPECT_EQ(m.selection(), (CellBlock{2, 0, 2, 4}));
}

// A block of one cell marks the top left corner of the paste; a larger one can be filled by a
// single value. The test tells a refusal by "why" being set.
struct PasteCase {
    const char* name;
    CellBlock at;
    const char* text;
    std::vector<Cents> after; // empty when refused
    const char* why;          // the refusal's start
};

// An empty field and a missing one differ. In the first case the "3" line ends in a tab, so its
// second field is empty and clears the 30 at {2, 2}. In the short-line case "4" has no further
// fields, and the cells to its right are left alone.
const PasteCase kPastes[] = {
    {"a 2 × 2 block from a spreadsheet, CRLF and a final line break",
     {1, 1, 1, 1},
     "1.000\t2,5\r\n3\t\r\n",
     {100, 200, e, e, 500, e, 100000, 250, e, e, 10, 300, e, 40, 50},
     nullptr},
    {"one value fills the selected block",
     {0, 2, 1, 3},
     "7\n",
     {100, 200, 700, 700, 500, e, e, 700, 700, e, 10, e, 30, 40, 50},
     nullptr},
    {"a short line leaves the cells past its end",
     {0, 0, 0, 0},
     "1\t2\t3\n4\n",
     {100, 200, 300, e, 500, 400, e, e, e, e, 10, e, 30, 40, 50},
     nullptr},
    {"too wide for the row",
     {0, 3, 0, 3},
     "1\t2\t3",
     {},
     "A colagem de 1 × 3 células a partir de loja 1, dia 4 não cabe na planilha"},
    {"too tall for the sheet",
     {1, 0, 1, 0},
     "1\n2\n3\n",
     {},
     "A colagem de 3 × 1 células a partir de loja 2, dia 1 não cabe na planilha"},
    {"a text among the numbers",
     {0, 0, 0, 0},
     "1\t2\n3\tR$ 4\n",
     {},
     "Valor inválido em loja 2, dia 2: \"R$ 4\"."},
    {"a negative amount", {0, 0, 0, 0}, "1\t-2\n", {}, "Valor negativo em loja 1, dia 2."},
};

TEST(MatrixClipboard, PastesBlocksThatFitAndRefusesOthersNamingTheCell) {
    BrazilianForm form;
    for (const auto& c : kPastes) {
        SCOPED_TRACE(c.name);
        auto m = sample();
        m.select_block(c.at);
        const auto why = m.paste(c.text);
        if (c.why) {
            EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
            // A paste is all or nothing: with "R$ 4" as the last of four fields, the three good
            // ones before it must not have been written either.
            EXPECT_EQ(cells(m), cells(sample()));
            EXPECT_TRUE(m.changes().empty());
            EXPECT_FALSE(m.can_undo());
        } else {
            EXPECT_EQ(why, "");
            EXPECT_EQ(cells(m), c.after);
            EXPECT_TRUE(m.undo());
            EXPECT_EQ(cells(m), cells(sample())) << "one paste is one step";
        }
    }
}

TEST(MatrixAdjust, RaisesTheFilledCellsOfTheBlockByAPercentage) {
    auto m = sample();
    m.select_block({0, 0, 2, 1});
    EXPECT_EQ(m.adjust_percent(10), "");
    // Empty cells stay empty; 10 × 1.1 = 11; 200 × 1.1 = 220. Outside the block nothing moves.
    EXPECT_EQ(cells(m),
              (std::vector<Cents>{110, 220, e, e, 500, e, e, e, e, e, 11, e, 30, 40, 50}));
    // Both limits are tried from just outside, and the refusal comes back as text, as with typing
    // and pasting.
    EXPECT_EQ(m.adjust_percent(1000.01), "Reajuste deve estar entre -99,99 e 1000 %.");
    EXPECT_EQ(m.adjust_percent(-100), "Reajuste deve estar entre -99,99 e 1000 %.");
}

TEST(MatrixAdjust, SpreadsATotalOverTheOpenCellsByTheirValues) {
    auto m = sample();
    m.set_column_closed(3, true);
    m.select_block({2, 0, 2, 4}); // 10 . 30 [40 closed] 50
    // The open cells weigh 10 + 0 + 30 + 50 = 90, so the shares of 1000 are 111.1, 0, 333.3 and
    // 555.6, stored as 111, 0, 333 and 556. The empty open cell ends up holding a zero and is no
    // longer empty.
    EXPECT_EQ(m.adjust_to_total(1000), "");
    // Weights 10:0:30:50 over the open days; the closed day keeps its 40; the shares add up.
    EXPECT_EQ(m.value({2, 0}), 111);
    EXPECT_EQ(m.value({2, 1}), 0);
    EXPECT_EQ(m.value({2, 2}), 333);
    EXPECT_EQ(m.value({2, 3}), 40);
    EXPECT_EQ(m.value({2, 4}), 556);
    // The total asked for covers the open cells alone, so the closed day's 40 comes on top of it
    // and the row sums to 1040.
    EXPECT_EQ(m.row_total(2) - 40, 1000);
}

TEST(MatrixAdjust, SpreadsEquallyOverEmptyCellsAndRefusesABlockWithoutOpenDays) {
    auto m = sample();
    // With no value to weigh by, the cells share equally: 100 over three is 33 each, and the cent
    // left over makes the first 34.
    m.select_block({1, 0, 1, 2});
    EXPECT_EQ(m.adjust_to_total(100), "");
    EXPECT_EQ(m.value({1, 0}), 34); // the rounding remainder goes to the first of equal shares
    EXPECT_EQ(m.value({1, 1}), 33);
    EXPECT_EQ(m.value({1, 2}), 33);
    m.set_column_closed(4, true);
    m.select({0, 4});
    EXPECT_EQ(m.adjust_to_total(100), "A seleção não tem dias abertos para receber o total.");
    EXPECT_EQ(m.value({0, 4}), 500);
    // The selection is still the closed cell, so this also fixes the order of the checks: a
    // negative total is reported before the lack of open days.
    EXPECT_EQ(m.adjust_to_total(-1), "O total não pode ser negativo.");
}

TEST(MatrixUndo, WalksEveryStepBackAndForthUntilSaved) {
    BrazilianForm form;
    auto m = sample();
    m.select({1, 0});
    ASSERT_EQ(m.type_over("5"), "");
    m.select_block({0, 0, 0, 1});
    ASSERT_EQ(m.adjust_percent(100), "");
    m.select({2, 4});
    m.clear_selection();
    const auto last = cells(m);
    // Three steps but four changed cells, since the percentage touched two: {1, 0}, {0, 0}, {0, 1}
    // and {2, 4}.
    EXPECT_EQ(m.changes().size(), 4u);

    // Two undos take back the clearing and then the percentage, so {0, 0} returns to 100 while the
    // typed 5,00, the oldest step, stays.
    ASSERT_TRUE(m.undo());
    ASSERT_TRUE(m.undo());
    EXPECT_EQ(m.value({0, 0}), 100);
    EXPECT_EQ(m.value({1, 0}), 500);
    ASSERT_TRUE(m.undo());
    EXPECT_FALSE(m.undo());
    EXPECT_EQ(cells(m), cells(sample()));
    EXPECT_TRUE(m.changes().empty()) << "back at the loaded values nothing is marked";

    ASSERT_TRUE(m.redo());
    ASSERT_TRUE(m.redo());
    ASSERT_TRUE(m.redo());
    EXPECT_FALSE(m.redo());
    EXPECT_EQ(cells(m), last);

    // A new step after an undo drops what was undone.
    ASSERT_TRUE(m.undo());
    m.select({1, 4});
    ASSERT_EQ(m.type_over("1"), "");
    EXPECT_FALSE(m.can_redo());

    // Saving makes the present values the loaded ones: the marks go, the history is dropped, and
    // the 1,00 typed at {1, 4} is now what later changes are compared with.
    m.mark_saved();
    EXPECT_FALSE(m.can_undo());
    EXPECT_TRUE(m.changes().empty());
    EXPECT_EQ(m.loaded_value({1, 4}), 100);
}

TEST(MatrixMarks, ACellIsChangedOnlyWhileItDiffersFromWhatWasLoaded) {
    BrazilianForm form;
    auto m = sample();
    m.select({0, 0});
    ASSERT_EQ(m.type_over("2"), "");
    ASSERT_EQ(m.type_over("1"), ""); // back to the loaded 1,00
    EXPECT_FALSE(m.changed({0, 0}));
    ASSERT_EQ(m.type_over(""), "");
    // A change carries the cell, the loaded value and the present one. The loaded 100 is reported,
    // not the 2,00 typed on the way.
    EXPECT_EQ(m.changes(), (std::vector<CellChange>{{{0, 0}, 100, e}}));
    // Typing the value a cell holds is no step.
    m.select({0, 1});
    // The cell already holds 200, so the undo that follows must reach past this entry to the
    // clearing of {0, 0}. Had a step been recorded here, {0, 0} would still be empty.
    ASSERT_EQ(m.type_over("2"), "");
    m.undo();
    EXPECT_EQ(m.value({0, 0}), 100);
}

TEST(MatrixTotals, SumRowsColumnsWeeksAndTheWhole) {
    auto m = sample();
    EXPECT_EQ(m.row_total(0), 800);
    EXPECT_EQ(m.row_total(1), 0);
    EXPECT_EQ(m.col_total(0), 110);
    EXPECT_EQ(m.col_total(4), 550);
    // The column span includes both ends, 30 + 40. Empty cells count as nothing in the sums, so
    // the empty row totals 0.
    EXPECT_EQ(m.row_span_total(2, 2, 3), 70);
    EXPECT_EQ(m.total(), 930);
}

} // namespace
} // namespace objv::tk

namespace objv::tk {
namespace {

TEST(MatrixRebase, KeepsThePersonsChangesOverWhatIsStoredNowOrTakesItAll) {
    BrazilianForm form;
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keep mine" : "take theirs");
        auto m = sample();
        m.select({0, 0});
        ASSERT_EQ(m.type_over("3"), "");
        // Meanwhile someone stored 9,99 on the cell typed over and 0,07 on an untouched one.
        auto stored = cells(sample());
        stored[0] = 999;
        stored[1] = 7;
        // With keep, the typed 3,00 survives and is now a change against 9,99; the untouched cell
        // takes 0,07 unmarked. Without it, all stored values win and nothing is marked. The undo
        // history goes either way, as its steps were made over the former values.
        m.rebase(stored, keep);
        EXPECT_EQ(m.value({0, 1}), 7);
        EXPECT_EQ(m.loaded_value({0, 0}), 999);
        EXPECT_EQ(m.value({0, 0}), keep ? Cents{300} : Cents{999});
        EXPECT_EQ(m.changes().size(), keep ? 1u : 0u);
        EXPECT_FALSE(m.can_undo());
    }
}

} // namespace
} // namespace objv::tk
