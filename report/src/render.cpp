// Drawing the report's pages with cairo and pango.
#include "objv/report/render.hpp"

#include "objv/report/texts.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace objv::report {

namespace layout {

namespace {
constexpr double chart_top = 540;
constexpr double chart_bottom = 770; // the labels under the bars go below
constexpr double chart_title_height = 16;
} // namespace

// The 40 taken from the left, and so also from the width, holds the axis values that draw_chart
// writes; the title takes 16 at the top. The area therefore runs from 556 down to 770, a height of
// 214.
Rect plot_area() {
    return {margin + 40, chart_top + chart_title_height, page_width - 2 * margin - 40,
            chart_bottom - chart_top - chart_title_height};
}

// Slots touch one another; draw_chart cuts the gap between bars out of them. A count of 0 is
// treated as 1, because draw_chart asks for the slot width even for a chart without bars.
Span bar_span(std::size_t index, std::size_t count) {
    const Rect r = plot_area();
    const double slot = r.width / static_cast<double>(std::max<std::size_t>(count, 1));
    return {r.x + slot * static_cast<double>(index), slot};
}

Axis chart_axis(double largest) {
    // The negated comparison also catches NaN. The default Axis is then used as it stands, so its
    // top and step must not be zero: draw_chart divides by both.
    if (!(largest > 0) || !std::isfinite(largest))
        return {};
    // A twentieth above the largest value at least, in about five steps.
    const double wanted = largest * 1.05;
    const double raw = wanted / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // Takes the first of 1, 2, 2.5 and 5 times the power of ten that reaches raw, else 10 times.
    // Largest 100: wanted is 105, raw 21 and power 10, so 20 falls short, 25 is taken and the top
    // becomes 25 * 5 = 125. A raw of 60 is beyond 50 and gets 100.
    double step = 10 * power;
    for (double m : {1.0, 2.0, 2.5, 5.0})
        if (m * power >= raw) {
            step = m * power;
            break;
        }
    return {step * std::ceil(wanted / step), step};
}

} // namespace layout

namespace {

namespace fs = std::filesystem;
using layout::margin;
using layout::page_height;
using layout::page_width;

struct Colour {
    double r, g, b;
};
constexpr Colour ink{0.1, 0.1, 0.1};
constexpr Colour muted{0.45, 0.45, 0.45};
constexpr Colour rule{0.7, 0.7, 0.7};
constexpr Colour bar_colour{0.18, 0.37, 0.62};       // #2F5F9E
constexpr Colour set_apart_colour{0.91, 0.55, 0.12}; // #E88C1F
constexpr Colour mean_colour{0.80, 0.10, 0.10};

constexpr double row_height = 12;
constexpr double table_top = 120;
constexpr double facts_left = 330;

struct CairoDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct PangoDeleter {
    void operator()(PangoLayout* l) const { g_object_unref(l); }
    void operator()(PangoFontDescription* f) const { pango_font_description_free(f); }
};

void set(cairo_t* cr, Colour c) {
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

enum class Weight { Regular, Bold, Italic };

// One line of text in a box of `width` (0: as wide as it is), cut with an ellipsis when longer.
void text(cairo_t* cr, const std::string& s, double x, double y, double size,
          Weight weight = Weight::Regular, double width = 0, Align align = Align::Left,
          Colour colour = ink) {
    // The point (x, y) is the top left corner of the box, not the baseline of the letters. align
    // counts only together with a width, since a box as wide as its text leaves nothing to align.
    std::unique_ptr<PangoLayout, PangoDeleter> l(pango_cairo_create_layout(cr));
    std::unique_ptr<PangoFontDescription, PangoDeleter> font(pango_font_description_new());
    pango_font_description_set_family(font.get(), "DejaVu Sans");
    // An absolute size is in the drawing's own units and is not converted through a font
    // resolution. Letters thus keep their proportion to the table and chart when write_png scales
    // the context.
    pango_font_description_set_absolute_size(font.get(), size * PANGO_SCALE);
    if (weight == Weight::Bold)
        pango_font_description_set_weight(font.get(), PANGO_WEIGHT_BOLD);
    if (weight == Weight::Italic)
        pango_font_description_set_style(font.get(), PANGO_STYLE_OBLIQUE);
    pango_layout_set_font_description(l.get(), font.get());
    pango_layout_set_text(l.get(), s.c_str(), static_cast<int>(s.size()));
    if (width > 0) {
        pango_layout_set_width(l.get(), static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_ellipsize(l.get(), PANGO_ELLIPSIZE_END);
        pango_layout_set_alignment(l.get(), align == Align::Right    ? PANGO_ALIGN_RIGHT
                                            : align == Align::Center ? PANGO_ALIGN_CENTER
                                                                     : PANGO_ALIGN_LEFT);
    }
    set(cr, colour);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, l.get());
}

void line(cairo_t* cr, double x1, double y1, double x2, double y2, Colour c, double width) {
    set(cr, c);
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
}

void draw_header(cairo_t* cr, const Report& r, const Page& p, int number, int count) {
    text(cr, r.title, margin, margin, 13, Weight::Bold);
    double y = margin + 20;
    for (const auto& h : p.header_lines) {
        text(cr, h, margin, y, 9);
        y += 12;
    }
    text(cr, "Impresso em " + r.printed_at, margin, margin + 20, 8, Weight::Regular,
         page_width - 2 * margin, Align::Right, muted);
    line(cr, margin, table_top - 8, page_width - margin, table_top - 8, rule, 0.8);
    line(cr, margin, page_height - margin - 4, page_width - margin, page_height - margin - 4, rule,
         0.5);
    text(cr, page_label(number, count), margin, page_height - margin, 8, Weight::Regular,
         page_width - 2 * margin, Align::Right, muted);
    text(cr, "VND06801", margin, page_height - margin, 8, Weight::Regular, 0, Align::Left, muted);
}

// Rows run downwards with no page break, so the builders must hand over only as many as fit. A
// daily page of 31 days and a total has 32 rows and ends at 134 + 32 * 12 = 518, above the chart's
// start at 540.
void draw_table(cairo_t* cr, const Table& t) {
    double x = margin;
    for (const auto& c : t.columns) {
        text(cr, c.title, x, table_top, 8, Weight::Bold, c.width - 4, c.align);
        x += c.width;
    }
    const double right = x;
    double y = table_top + row_height + 2;
    line(cr, margin, y - 1, right, y - 1, rule, 0.6);
    for (const auto& row : t.rows) {
        if (row.style == RowStyle::Total)
            line(cr, margin, y, right, y, ink, 0.6);
        x = margin;
        // Stops at the shorter of the two lists: surplus cells are not drawn and missing ones stay
        // blank.
        for (std::size_t i = 0; i < t.columns.size() && i < row.cells.size(); ++i) {
            const auto& c = t.columns[i];
            const Weight w = row.style == RowStyle::Total     ? Weight::Bold
                             : row.style == RowStyle::Missing ? Weight::Italic
                                                              : Weight::Regular;
            text(cr, row.cells[i], x, y + 1, 8, w, c.width - 4, c.align,
                 row.style == RowStyle::Missing ? muted : ink);
            x += c.width;
        }
        y += row_height;
    }
}

double table_width(const Table& t) {
    double w = 0;
    for (const auto& c : t.columns)
        w += c.width;
    return w;
}

// Facts beside a narrow table; a table too wide for them leaves them to the header's right side.
void draw_facts(cairo_t* cr, const std::vector<Fact>& facts, const Table& table) {
    // The weekday summary's columns add up to 475 and the store summary's to 515, both past 330 on
    // their own, so their facts go to the header.
    if (margin + table_width(table) + 10 > facts_left) {
        double y = margin + 34;
        for (const auto& f : facts) {
            if (f.heading)
                continue;
            text(cr, f.label + ": " + f.value, margin, y, 8.5, Weight::Bold,
                 page_width - 2 * margin, Align::Right);
            y += 11;
        }
        return;
    }
    double y = table_top;
    const double width = page_width - margin - facts_left;
    for (const auto& f : facts) {
        if (f.heading) {
            y += 6;
            text(cr, f.label, facts_left, y, 8.5, Weight::Bold);
        } else {
            text(cr, f.label, facts_left, y, 8.5, Weight::Regular, width * 0.55);
            // The value's box spans the full width from the same left edge, so that right
            // alignment brings it to the page's right margin; the label is cut at 55 percent to
            // leave it room.
            text(cr, f.value, facts_left, y, 8.5, Weight::Bold, width, Align::Right);
        }
        y += 13;
    }
}

void draw_chart(cairo_t* cr, const Chart& c) {
    const auto area = layout::plot_area();
    text(cr, c.title, margin, area.y - 16, 9, Weight::Bold);
    if (!c.legend.empty())
        text(cr, c.legend, margin, area.y - 15, 7, Weight::Regular, page_width - 2 * margin,
             Align::Right, muted);
    const double base = area.y + area.height;
    const layout::Axis axis = layout::chart_axis(c.scale_max);
    const double top = axis.top;
    // The value axis: round numbers without decimals at every step, zero included, each with a
    // faint guide line; the zero line itself is drawn over the bars below.
    const int steps = static_cast<int>(std::lround(axis.top / axis.step));
    for (int i = 0; i <= steps; ++i) {
        const double value = axis.step * i;
        const double y = base - area.height * value / top;
        if (i > 0)
            line(cr, area.x, y, area.x + area.width, y, {0.88, 0.88, 0.88}, 0.4);
        // Decimals follow the step and not the value, so the labels of one axis agree: a step of
        // 25 needs none, 2.5 needs one and 0.25 needs two.
        const int decimals = axis.step == std::floor(axis.step)             ? 0
                             : axis.step * 10 == std::floor(axis.step * 10) ? 1
                                                                            : 2;
        text(cr, brazilian_number(value, decimals), margin - 6, y - 4.5, 7.5, Weight::Regular, 44,
             Align::Right, muted);
    }
    const std::size_t n = c.bars.size();
    // Labels are thinned out so that they never run into each other.
    const double slot = layout::bar_span(0, n).width;
    // A label is given about 24 units: slots of 15 give ceil(1.6) = 2, so every second bar is
    // labelled. The 0.1 keeps the divisor away from zero, and the outer max keeps label_step
    // usable in the modulo below.
    const std::size_t label_step =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(24.0 / std::max(slot, 0.1))));
    for (std::size_t i = 0; i < n; ++i) {
        const auto& b = c.bars[i];
        const auto span = layout::bar_span(i, n);
        if (b.value > 0) {
            // The ratio is capped at 1, so a value above the axis stops at the plot's upper edge.
            // Bars of zero or less draw nothing but keep their slot and label.
            const double h = std::min(1.0, b.value / top) * area.height;
            set(cr, b.set_apart ? set_apart_colour : bar_colour);
            cairo_rectangle(cr, span.left + span.width * 0.15, base - h, span.width * 0.7, h);
            cairo_fill(cr);
        }
        if (i % label_step == 0)
            text(cr, b.label, span.left - 10, base + 3, 7, Weight::Regular, span.width + 20,
                 Align::Center, muted);
    }
    line(cr, area.x, base, area.x + area.width, base, ink, 0.8);
    if (c.mean) {
        const double y = base - std::min(1.0, *c.mean / top) * area.height;
        line(cr, area.x, y, area.x + area.width, y, mean_colour, 1.2);
        text(cr, "média " + brazilian_number(*c.mean), area.x + area.width - 120, y - 10, 6.5,
             Weight::Bold, 120, Align::Right, mean_colour);
    }
}

void draw_page(cairo_t* cr, const Report& r, std::size_t index) {
    const Page& p = r.pages[index];
    set(cr, {1, 1, 1});
    // Has to come first, since it covers the whole surface. A new RGB24 image starts out black,
    // and without this the dark text of a PNG would be unreadable.
    cairo_paint(cr);
    draw_header(cr, r, p, static_cast<int>(index + 1), static_cast<int>(r.pages.size()));
    draw_table(cr, p.table);
    draw_facts(cr, p.facts, p.table);
    if (p.chart)
        draw_chart(cr, *p.chart);
}

// A file written beside its final name and renamed over it once complete.
class StagedFile {
public:
    explicit StagedFile(const fs::path& final_path) : final_(final_path) {
        std::error_code ec;
        const fs::path folder = final_.has_parent_path() ? final_.parent_path() : fs::path(".");
        if (!fs::is_directory(folder, ec))
            throw RenderError("Não foi possível gravar o relatório: " + folder.string() +
                              (fs::exists(folder, ec) ? " não é uma pasta." : " não existe."));
        // The temporary name stays in the folder of the final file, so the rename does not cross
        // file systems and replaces an old report in one step. The process id keeps two processes
        // writing the same report apart.
        temp_ = final_;
        temp_ += ".tmp-" + std::to_string(::getpid());
        out_.open(temp_, std::ios::binary | std::ios::trunc);
        if (!out_)
            throw RenderError("Não foi possível gravar em " + folder.string() + ": " +
                              std::strerror(errno) + ".");
    }
    // Also runs on early exits, such as an exception while drawing or a failed rename, and takes
    // the partial file away. The error_code overload keeps it from throwing while another
    // exception is on its way.
    ~StagedFile() {
        if (!done_) {
            out_.close();
            std::error_code ec;
            fs::remove(temp_, ec);
        }
    }
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    bool write(const unsigned char* data, unsigned int length) {
        out_.write(reinterpret_cast<const char*>(data), length);
        return static_cast<bool>(out_);
    }
    // Flush and close come before the test, because buffered data may fail to reach the disk only
    // then. done_ is set last: until the rename has succeeded, the destructor still has to remove
    // the temporary file.
    void commit() {
        out_.flush();
        out_.close();
        if (!out_)
            throw failed();
        std::error_code ec;
        fs::rename(temp_, final_, ec);
        if (ec)
            throw RenderError("Não foi possível gravar " + final_.string() + ": " + ec.message() +
                              ".");
        done_ = true;
    }
    RenderError failed() const {
        return RenderError("Não foi possível gravar " + final_.string() +
                           " (disco cheio ou sem permissão).");
    }

private:
    fs::path final_, temp_;
    std::ofstream out_;
    bool done_ = false;
};

// Cairo calls this from C code, so a failure travels back as a status and not as an exception.
// closure must be the StagedFile given along with this function, and alive until the last write.
cairo_status_t write_to(void* closure, const unsigned char* data, unsigned int length) {
    return static_cast<StagedFile*>(closure)->write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                  : CAIRO_STATUS_WRITE_ERROR;
}

// A cairo surface keeps its error once it has one, and a failed creation returns a surface in
// error state and not null, so a late check still sees an earlier failure.
void check(cairo_surface_t* s, const StagedFile& file) {
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
        throw file.failed();
}

// "18/12/2026 18:40" as the PDF's date ("2026-12-18T18:40"); empty when it is not one.
std::string iso_date(const std::string& printed_at) {
    int d = 0, m = 0, y = 0, hh = 0, mm = 0;
    if (std::sscanf(printed_at.c_str(), "%d/%d/%d %d:%d", &d, &m, &y, &hh, &mm) != 5)
        return {};
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d", y, m, d, hh, mm);
    return out;
}

} // namespace

void write_pdf(const Report& report, const std::filesystem::path& file) {
    if (report.pages.empty())
        throw RenderError("O relatório não tem páginas.");
    // Declared before the surface and so destroyed after it: cairo may still write through the
    // closure while the surface is finished or destroyed. The inner block ends the surface before
    // the commit.
    StagedFile staged(file);
    {
        std::unique_ptr<cairo_surface_t, CairoDeleter> surface(
            cairo_pdf_surface_create_for_stream(&write_to, &staged, page_width, page_height));
        check(surface.get(), staged);
        // Without a date of its own, cairo writes the time of the run: a new file each time.
        const std::string date = iso_date(report.printed_at);
        const char* fixed = date.empty() ? "2000-01-01T00:00" : date.c_str();
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE, fixed);
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_MOD_DATE, fixed);
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE,
                                       report.title.c_str());
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "objvenda");
        std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(surface.get()));
        for (std::size_t i = 0; i < report.pages.size(); ++i) {
            draw_page(cr.get(), report, i);
            cairo_show_page(cr.get());
        }
        // The context lets go of the surface before it is finished. Finishing writes the rest of
        // the PDF through write_to, so only the check after it can see a late write error.
        cr.reset();
        cairo_surface_finish(surface.get());
        check(surface.get(), staged);
    }
    staged.commit();
}

void write_png(const Report& report, std::size_t page, const std::filesystem::path& file,
               double dots_per_inch) {
    if (page >= report.pages.size())
        throw RenderError("O relatório não tem a página " + std::to_string(page + 1) + ".");
    // The layout is in points, 72 to the inch: 144 dots per inch give a scale of 2, and 100 points
    // become 200 pixels.
    const double scale = dots_per_inch / 72.0;
    StagedFile staged(file);
    std::unique_ptr<cairo_surface_t, CairoDeleter> surface(cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, static_cast<int>(std::lround(page_width * scale)),
        static_cast<int>(std::lround(page_height * scale))));
    check(surface.get(), staged);
    {
        std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(surface.get()));
        cairo_scale(cr.get(), scale, scale);
        draw_page(cr.get(), report, page);
    }
    if (cairo_surface_write_to_png_stream(surface.get(), &write_to, &staged) !=
        CAIRO_STATUS_SUCCESS)
        throw staged.failed();
    staged.commit();
}

} // namespace objv::report
