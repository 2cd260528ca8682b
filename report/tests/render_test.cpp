// The drawn reports read back as a person's viewer shows them: the text through pdftotext, the
// chart's bars from the pixels of a page pdftoppm renders.
#include "march_fixture.hpp"
#include "pdf_tools.hpp"

#include "objv/report/builders.hpp"
#include "objv/report/render.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

namespace objv::report {
namespace {

using namespace std::chrono;
using test::march_scope;
using test::march_store;
using test::printed_at;
using test::same_line;

// Binary mode and unformatted reading keep every byte, which the byte-for-byte comparisons rely
// on.
std::string bytes_of(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The margin of 40 per channel allows for small colour shifts in rendering. The two bar colours
// lie much further apart (red 0x2f against 0xe8), so no pixel can match both.
bool near(const test::Image::Pixel& p, int r, int g, int b) {
    return std::abs(p.r - r) < 40 && std::abs(p.g - g) < 40 && std::abs(p.b - b) < 40;
}

struct FoundBars {
    std::set<unsigned> days;      // every bar, by the day of its slot
    std::set<unsigned> set_apart; // the bars in the weekend colour
};

// Scans the row just above the chart's baseline for runs of bar colour and names each run by
// the slot (day) its middle falls in.
FoundBars bars_on_page(const std::filesystem::path& pdf, int page, std::size_t slots) {
    constexpr int dpi = 100;
    // The layout is measured in points, 72 to the inch, and the image in pixels: at 100 dpi one
    // point is about 1.39 pixels.
    const double px = dpi / 72.0;
    const auto img = test::pdf_page_image(pdf, page, dpi);
    const auto area = layout::plot_area();
    // Two points above the bottom edge, nearly three pixels, keeps the scan off the baseline
    // itself. A bar of value 0 has no height there and so is not found.
    const int y = static_cast<int>(std::floor((area.y + area.height - 2) * px));
    FoundBars found;
    int run_start = -1;
    bool run_apart = false;
    // The scan goes just past the plot's right edge so that a bar in the last slot is followed by
    // a pixel of another colour; a run is only recorded when it ends.
    const int x_end = static_cast<int>((area.x + area.width) * px) + 1;
    for (int x = static_cast<int>(area.x * px); x <= x_end; ++x) {
        const auto p = img.at(x, y);
        const bool blue = near(p, 0x2f, 0x5f, 0x9e);
        const bool orange = near(p, 0xe8, 0x8c, 0x1f);
        if ((blue || orange) && run_start < 0) {
            run_start = x;
            run_apart = orange;
        } else if (!(blue || orange) && run_start >= 0) {
            // Here x is the first pixel after the run, so the run's last pixel is x - 1. Dividing
            // by px takes the middle back to points.
            const double middle = (run_start + x - 1) / 2.0 / px;
            const auto first = layout::bar_span(0, slots);
            // Counts steps of the first slot's width from its left edge: a middle 2.5 widths in is
            // cut to 2 and gives day 3. Using the middle keeps blurred bar edges from tipping a
            // bar into the next slot.
            const unsigned day = static_cast<unsigned>((middle - first.left) / first.width) + 1;
            found.days.insert(day);
            if (run_apart)
                found.set_apart.insert(day);
            run_start = -1;
        }
    }
    return found;
}

TEST(DrawnReport, DailyPageReadsBackWithNamesWeekdaysTotalsAndAverages) {
    test::TempDir dir;
    const auto pdf = dir.path() / "diario.pdf";
    // A second store with one target adds a second page, so the page labels and the month total
    // can be checked for both.
    StoreDays other{"3", "Loja Três", {{2026y / March / 10, 99.9}}};
    write_pdf(daily_report(march_scope(), {march_store(), other}, printed_at), pdf);

    EXPECT_EQ(test::pdf_pages(pdf), 2);
    const std::string text = test::pdf_text(pdf);
    for (const char* piece :
         {"Relatório de Objetivos de Venda - Diário", "Filial: 0001 - Matriz Centro",
          "Loja: 12 - Loja Doze", "Loja: 3 - Loja Três", "Período: 03/2026",
          "Impresso em 18/12/2026 18:40", "Página 1 de 2", "Página 2 de 2", "domingo",
          "terça-feira", "sábado", "quarta-feira", "sem objetivo"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece;
    EXPECT_TRUE(same_line(text, "Total do mês", "10.225,50"));
    EXPECT_TRUE(same_line(text, "Média por dia", "1.704,25"));
    EXPECT_TRUE(same_line(text, "segunda-feira", "1.100,00"));
    EXPECT_TRUE(same_line(text, "03", "1.725,50"));
    // Taken with the check before it, this ties the day, its value and its share to the same table
    // row.
    EXPECT_TRUE(same_line(text, "1.725,50", "16,87%"));
    EXPECT_TRUE(same_line(text, "Total do mês", "99,90"));
}

TEST(DrawnReport, ChartBarsStandWhereTheTargetsAreWithWeekendsSetApart) {
    test::TempDir dir;
    const auto pdf = dir.path() / "diario.pdf";
    write_pdf(daily_report(march_scope(), {march_store()}, printed_at), pdf);
    // One slot for each day of March, so slot numbers are days of the month and can be compared
    // with the fixture's lists directly.
    const FoundBars found = bars_on_page(pdf, 1, 31);
    EXPECT_EQ(found.days, std::set<unsigned>(std::begin(test::march_target_days),
                                             std::end(test::march_target_days)));
    EXPECT_EQ(found.set_apart, std::set<unsigned>(std::begin(test::march_weekend_target_days),
                                                  std::end(test::march_weekend_target_days)));
}

TEST(DrawnReport, SummaryPagesCarryTheirStoresBarsAndTheBranchTotalOnTheLast) {
    test::TempDir dir;
    const auto pdf = dir.path() / "resumo.pdf";
    Scope s = march_scope();
    s.store_code.clear();
    std::vector<StoreTotals> stores;
    for (int i = 1; i <= 35; ++i) // store 4 holds no target: no bar in its slot
        stores.push_back({std::to_string(i), "Loja " + std::to_string(i), i == 4 ? 0 : 31,
                          i == 4 ? 0.0 : 1000.0 + i, 10, 100, std::nullopt});
    write_pdf(store_summary_report(s, stores, printed_at), pdf);
    EXPECT_EQ(test::pdf_pages(pdf), 2);
    const std::string text = test::pdf_text(pdf);
    EXPECT_TRUE(same_line(text, "Total da filial", "34.626,00"));
    EXPECT_TRUE(same_line(text, "Loja 35", "1.035,00"));
    const auto first = bars_on_page(pdf, 1, store_rows_per_page);
    EXPECT_EQ(first.days.size(), 29u);
    EXPECT_FALSE(first.days.count(4));
    EXPECT_EQ(bars_on_page(pdf, 2, 5).days.size(), 5u);
}

// The value axis ends a step of round size above the largest value.
TEST(ChartAxis, RoundStepsWithRoomAboveTheLargestValue) {
    struct Case {
        double largest, top, step;
    } cases[] = {
        {3000, 4000, 1000}, {6000, 8000, 2000}, {1035, 1250, 250}, {10, 12.5, 2.5},
        {0.4, 0.5, 0.1},    {0, 1, 1},          {99.9, 125, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.largest);
        const layout::Axis a = layout::chart_axis(c.largest);
        EXPECT_DOUBLE_EQ(a.top, c.top);
        EXPECT_DOUBLE_EQ(a.step, c.step);
        EXPECT_GT(a.top, c.largest);
    }
}

// The tallest bar stops below the top of the plot area, the axis reads in round numbers from
// zero without decimals, and the baseline is drawn under the bars.
TEST(DrawnReport, ChartHasHeadroomRoundAxisLabelsAndAZeroLine) {
    test::TempDir dir;
    const auto pdf = dir.path() / "diario.pdf";
    write_pdf(daily_report(march_scope(), {march_store()}, printed_at), pdf);
    const std::string text = test::pdf_text(pdf);
    // 4.000 and 2.000 are no value of the table: only the axis writes them.
    for (const char* label : {"4.000", "2.000"})
        EXPECT_NE(text.find(label), std::string::npos) << label;

    constexpr int dpi = 100;
    const double px = dpi / 72.0;
    const auto img = test::pdf_page_image(pdf, 1, dpi);
    const auto area = layout::plot_area();
    // Day 8 holds the largest value (3.000): its bar's middle, scanned from the top down.
    const auto span = layout::bar_span(7, 31);
    const int x = static_cast<int>((span.left + span.width / 2) * px);
    int bar_top = -1;
    for (int y = static_cast<int>(area.y * px); y < static_cast<int>((area.y + area.height) * px);
         ++y)
        if (near(img.at(x, y), 0xe8, 0x8c, 0x1f)) {
            bar_top = y;
            break;
        }
    ASSERT_GE(bar_top, 0) << "no bar on day 8";
    // 3.000 of an axis of 4.000: a quarter of the area above the bar.
    EXPECT_NEAR((bar_top / px - area.y) / area.height, 0.25, 0.02);
    // The zero line: dark across the baseline, also between the bars.
    const auto gap = layout::bar_span(0, 31); // day 1 holds no target
    const auto base = img.at(static_cast<int>((gap.left + gap.width / 2) * px),
                             static_cast<int>((area.y + area.height) * px));
    EXPECT_LT(base.r + base.g + base.b, 3 * 120);
}

// Equal bytes mean that nothing varying, such as the time of writing or a random identifier, gets
// into the files; the print time is part of the report itself.
TEST(DrawnReport, SameReportSameBytes) {
    test::TempDir dir;
    const Report r = daily_report(march_scope(), {march_store()}, printed_at);
    write_pdf(r, dir.path() / "a.pdf");
    write_pdf(r, dir.path() / "b.pdf");
    EXPECT_EQ(bytes_of(dir.path() / "a.pdf"), bytes_of(dir.path() / "b.pdf"));
    write_png(r, 0, dir.path() / "a.png", 72);
    write_png(r, 0, dir.path() / "b.png", 72);
    const std::string png = bytes_of(dir.path() / "a.png");
    // A PNG file starts with one non-text byte, followed by these three letters.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(png, bytes_of(dir.path() / "b.png"));
}

TEST(DrawnReport, AFailedWriteLeavesNothingAndKeepsTheOldFile) {
    test::TempDir dir;
    const Report r = daily_report(march_scope(), {march_store()}, printed_at);
    // A folder that is a file: nothing can be written under it.
    std::ofstream(dir.path() / "plain") << "x";
    EXPECT_THROW(write_pdf(r, dir.path() / "plain" / "r.pdf"), RenderError);
    // A missing parent folder is an error and is not created; the entry count below would show it.
    EXPECT_THROW(write_pdf(r, dir.path() / "missing" / "r.pdf"), RenderError);
    // The target is a folder: the rename fails, the temporary file goes, the folder stays.
    std::filesystem::create_directory(dir.path() / "taken.pdf");
    // The file inside proves that the folder was left as it was, and not replaced or emptied.
    std::ofstream(dir.path() / "taken.pdf" / "keep") << "x";
    EXPECT_THROW(write_pdf(r, dir.path() / "taken.pdf"), RenderError);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "taken.pdf" / "keep"));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 2u); // "plain" and "taken.pdf": no temporary file left behind
    // Pages are counted from 0 and this report has only one, so index 3 is refused.
    EXPECT_THROW(write_png(r, 3, dir.path() / "p.png"), RenderError);
}

} // namespace
} // namespace objv::report
