// The headless report: pages of header lines, a table, a block of facts and a bar chart, as
// texts and numbers ready to draw. It knows nothing of drawing (render.hpp draws it) and nothing
// of the screens or the server (builders.hpp fills it from their data).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace objv::report {

enum class Align { Left, Right, Center };

struct Column {
    std::string title;
    double width = 0; // points
    Align align = Align::Left;
};

enum class RowStyle {
    Normal,
    Missing, // a day without a target: drawn muted
    Total,   // a total line: drawn bold over a rule
};

struct Row {
    std::vector<std::string> cells;
    RowStyle style = RowStyle::Normal;
};

struct Table {
    std::vector<Column> columns;
    std::vector<Row> rows;
};

// A label and its value, beside the table ("Total do mês", "12.345,00").
struct Fact {
    std::string label;
    std::string value;
    bool heading = false; // a title line inside the block, without value
};

struct Bar {
    std::string label;      // under the bar
    double value = 0;       // 0: no bar
    bool set_apart = false; // drawn in the second colour (weekends)
};

struct Chart {
    std::string title;
    std::vector<Bar> bars;
    // The largest value the chart must show (its bars and mean); shared by the charts of one
    // report. The axis is drawn a little above it (layout::chart_axis).
    double scale_max = 0;
    std::optional<double> mean; // drawn as a line across the bars
    std::string legend;         // what the second colour and the line mean
};

struct Page {
    std::vector<std::string> header_lines; // branch, store, period
    Table table;
    std::vector<Fact> facts;
    std::optional<Chart> chart;
};

struct Report {
    std::string title;      // "Relatório de Objetivos de Venda - Diário"
    std::string printed_at; // "18/12/2026 18:40"
    std::vector<Page> pages;
};

} // namespace objv::report
