// Draws a report (report.hpp) with cairo and pango: PDF pages of A4 size and PNG images of one
// page. The font is DejaVu Sans (Debian's fonts-dejavu-core) and every date written into the file
// comes from the report itself, so the same report gives the same bytes on every machine.
#pragma once

#include "objv/report/report.hpp"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace objv::report {

// A file could not be written; the text is for the person and names the file.
class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where things lie on a page, in points from the top left corner. The chart's bars divide the
// chart's plot area into equal slots, one per bar, left to right.
namespace layout {
inline constexpr double page_width = 595.276; // A4
inline constexpr double page_height = 841.89;
inline constexpr double margin = 40;
struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
};
// The area the bars stand in (their common baseline is its bottom edge).
Rect plot_area();
// The horizontal extent of bar `index` of `count`: its slot's left edge and width.
struct Span {
    double left = 0, width = 0;
};
Span bar_span(std::size_t index, std::size_t count);
// The value axis of a chart whose largest value is `largest`: from zero to `top` in equal
// steps of a round size (1, 2, 2.5 or 5 times a power of ten), with room above the largest
// value, so that the tallest bar never touches the top and every label is a round number.
struct Axis {
    double top = 1, step = 1;
};
Axis chart_axis(double largest);
} // namespace layout

// Writes every page to `file` as a PDF: first to a temporary file beside it, renamed over `file`
// once complete, so that a failure leaves neither a half-written file nor a changed old one.
// Throws RenderError.
void write_pdf(const Report& report, const std::filesystem::path& file);
// Writes page `page` (0-based) as a PNG of `dots_per_inch`, the same way. Throws RenderError.
void write_png(const Report& report, std::size_t page, const std::filesystem::path& file,
               double dots_per_inch = 96);

} // namespace objv::report
