/*
 * Turns controls, record sets, data sources and matrices into plain text, one string per
 * transcript line. dump_control is the widest path: it starts a line with the control's name and
 * kind, appends key and value pairs according to the control's actual type, and hands a matrix on
 * to dump_matrix. control_text returns bare content for comparing, while the control dumps put
 * captions and typed texts through quote_text, so that blanks inside them stay readable. No state
 * is kept between calls; beyond its arguments, the code consults the application for the active
 * form. The order in which words are appended is the order of the output, so moving a step changes
 * the transcript.
 */
#include "objv/shell/script/describe.hpp"

#include "objv/host/connection.hpp"
#include "objv/shell/script/targets.hpp"
#include "objv/shell/script/words.hpp"
#include "objv/toolkit/application.hpp"
#include "objv/toolkit/matrix.hpp"
#include "objv/toolkit/value_text.hpp"
#include "objv/wire/cents.hpp"
#include "objv/wire/number_text.hpp"

#include <algorithm>

namespace objv::shell::script {

namespace {

// The switch has no default, so a compiler that checks enumerations can point out a style added
// later. The return after it covers a value that matches no enumerator.
std::string_view button_style_name(tk::ButtonStyle s) {
    switch (s) {
    case tk::ButtonStyle::Auto:
        return "auto";
    case tk::ButtonStyle::Ellipsis:
        return "ellipsis";
    case tk::ButtonStyle::None:
        return "none";
    }
    return "auto";
}

std::string_view window_state_name(tk::WindowState s) {
    switch (s) {
    case tk::WindowState::Normal:
        return "normal";
    case tk::WindowState::Minimized:
        return "minimized";
    case tk::WindowState::Maximized:
        return "maximized";
    }
    return "normal";
}

// A missing source and a source without a name give different words, so the dumped line never has
// a gap where the source belongs.
std::string source_text(const tk::DataSource* source) {
    if (!source)
        return "none";
    return source->name().empty() ? std::string("(unnamed)") : source->name();
}

} // namespace

std::string value_text(const wire::Value& v) {
    return tk::format_value(v);
}

std::string yes_no(bool v) {
    return v ? "yes" : "no";
}

// These words are part of the dump lines, so changing one changes transcripts. Other and any value
// outside the enumeration both come out as "component".
std::string_view kind_name(tk::ControlKind kind) {
    switch (kind) {
    case tk::ControlKind::Form:
        return "form";
    case tk::ControlKind::Panel:
        return "panel";
    case tk::ControlKind::GroupBox:
        return "group-box";
    case tk::ControlKind::ScrollBox:
        return "scroll-box";
    case tk::ControlKind::Label:
        return "label";
    case tk::ControlKind::Edit:
        return "edit";
    case tk::ControlKind::MaskedEdit:
        return "masked-edit";
    case tk::ControlKind::DateEdit:
        return "date-edit";
    case tk::ControlKind::Button:
        return "button";
    case tk::ControlKind::RadioButton:
        return "radio-button";
    case tk::ControlKind::CheckBox:
        return "check-box";
    case tk::ControlKind::PageControl:
        return "page-control";
    case tk::ControlKind::TabSheet:
        return "tab-sheet";
    case tk::ControlKind::Grid:
        return "grid";
    case tk::ControlKind::Navigator:
        return "navigator";
    case tk::ControlKind::DBText:
        return "db-text";
    case tk::ControlKind::Matrix:
        return "matrix";
    case tk::ControlKind::Menu:
        return "menu";
    case tk::ControlKind::MenuItem:
        return "menu-item";
    case tk::ControlKind::Other:
        return "component";
    }
    return "component";
}

// Tries the types that have a content of their own first and falls back to the caption. A grid
// never reaches the caption: without a record set, a selected field or a matching field in the set
// it gives the empty text.
std::string control_text(const tk::Control& control) {
    if (auto* edit = dynamic_cast<const tk::Edit*>(&control))
        return edit->text();
    if (auto* text = dynamic_cast<const tk::DBText*>(&control))
        return text->text();
    if (auto* grid = dynamic_cast<const tk::Grid*>(&control)) {
        // The test is whether an editor is there, not whether it holds text: a cell the person has
        // just emptied gives "", not the field's old value.
        if (grid->cell_editor())
            return *grid->cell_editor();
        auto* set = grid->record_set();
        auto field = grid->selected_field();
        if (!set || field.empty())
            return {};
        // The cast is there for the find_field call alone; the field is then just read as text.
        auto* f = const_cast<tk::RecordSet*>(set)->find_field(field);
        return f ? f->as_string() : std::string();
    }
    return control.caption();
}

std::vector<std::string> dump_rows(const std::string& name, const tk::RecordSet& set) {
    std::vector<std::string> lines;
    // The heading is written before the check for an active set, so a set that is not active still
    // reports its state and counts, and gets no row lines.
    lines.push_back(name + " " + std::string(tk::state_name(set.state())) + " " +
                    std::to_string(set.record_count()) + " row(s), change log " +
                    std::to_string(set.change_count()));
    if (!set.active())
        return lines;
    // Read from a copy of the rows: moving the set row by row would run its scroll events.
    const auto packet = set.to_packet();
    for (const auto& row : packet.rows) {
        // One blank here and one before each field make the two-blank indent of a row line.
        std::string line = " ";
        // The second bound keeps a row with fewer values than there are fields from being read
        // past its end; the fields left over are not printed.
        for (std::size_t i = 0; i < packet.fields.size() && i < row.size(); ++i)
            line += " " + packet.fields[i].name + "=" + value_text(row[i]);
        lines.push_back(line);
    }
    return lines;
}

// The state at the end is asked of the source, not of its set, so there is one to print even when
// the source stands on nothing.
std::string dump_source(const tk::DataSource& source) {
    auto* set = source.record_set();
    return source.name() + " data-source on " + (set ? set->name() : std::string("nothing")) + " " +
           std::string(tk::state_name(source.state()));
}

namespace {

std::string cents_text(long long cents) {
    return wire::brazilian_number(wire::from_cents(cents), 2);
}

// A line of the matrix's settings, then its column titles, a line per row and the totals row:
// cells joined by " | ", "." for an empty cell, "*" after a changed one, "#" after the title of
// a closed day, a week's subtotal in brackets after its last day, the row's total after "=".
void dump_matrix(const tk::Matrix& m, std::string line, std::vector<std::string>& lines) {
    const auto& mm = m.model();
    const auto b = mm.selection();
    // The model counts rows and columns from 0 and the transcript from 1: row 0, column 2 is
    // written "1,3".
    const auto pos = [](int r, int c) {
        return std::to_string(r + 1) + "," + std::to_string(c + 1);
    };
    line += " rows " + std::to_string(mm.rows()) + " cols " + std::to_string(mm.cols()) +
            " cursor " + pos(mm.cursor().row, mm.cursor().col) + " block " + pos(b.top, b.left) +
            "-" + pos(b.bottom, b.right) + " changed " + std::to_string(mm.changes().size()) +
            " undo " + yes_no(mm.can_undo()) + " redo " + yes_no(mm.can_redo());
    lines.push_back(line);
    const auto& after = m.subtotal_after();
    // The list holds zero-based columns that are each followed by a subtotal. When it is not empty
    // the last column closes a week too: with 10 columns and a list of just 6, weeks end at
    // columns 6 and 9. An empty list means no subtotals at all. A last column that is also listed
    // still gets a single subtotal.
    const auto week_ends = [&](int c) {
        return std::find(after.begin(), after.end(), c) != after.end() ||
               (!after.empty() && c == mm.cols() - 1);
    };
    std::string titles = "  dias:";
    for (int c = 0; c < mm.cols(); ++c) {
        // A column beyond the titles given is named by its number counted from 1; the rows below
        // do the same.
        const auto t = static_cast<std::size_t>(c) < m.col_titles().size()
                           ? m.col_titles()[static_cast<std::size_t>(c)]
                           : std::to_string(c + 1);
        titles += (c ? " | " : " ") + t + (mm.column_closed(c) ? "#" : "");
        if (week_ends(c))
            titles += " | [semana]";
    }
    for (const auto& t : m.side_titles())
        titles += " || " + t;
    lines.push_back(titles);
    // The loop runs one step past the last row to write the totals. On that step r is no row of
    // the model, so each use of a cell, a row title or a side cell has to be kept behind a test of
    // total or of the size.
    for (int r = 0; r <= mm.rows(); ++r) {
        const bool total = r == mm.rows();
        std::string row = "  " +
                          (total ? std::string("Total")
                           : static_cast<std::size_t>(r) < m.row_titles().size()
                               ? m.row_titles()[static_cast<std::size_t>(r)]
                               : std::to_string(r + 1)) +
                          ":";
        int week_start = 0;
        long long sum = 0;
        for (int c = 0; c < mm.cols(); ++c) {
            std::string cell;
            if (total) {
                cell = cents_text(mm.col_total(c));
            } else {
                const auto v = mm.value({r, c});
                // An empty cell and a zero differ: the first is ".", the second an amount. A
                // changed cell that is now empty reads ".*".
                cell = (v ? cents_text(*v) : ".") + (mm.changed({r, c}) ? "*" : "");
            }
            row += (c ? " | " : " ") + cell;
            if (week_ends(c)) {
                long long week = 0;
                // Adds up the columns since the last subtotal, one at a time. With weeks ending at
                // columns 6 and 9 the first pass covers 0 to 6, then week_start becomes 7 and the
                // second covers 7 to 9.
                for (int k = week_start; k <= c; ++k)
                    week += total ? mm.col_total(k) : mm.row_span_total(r, k, k);
                row += " | [" + cents_text(week) + "]";
                week_start = c + 1;
            }
            // Sums whole cents, with an empty cell counting as 0. Week subtotals are not added in,
            // so no column counts twice.
            sum += total ? mm.col_total(c) : mm.value({r, c}).value_or(0);
        }
        row += " = " + cents_text(sum);
        // Side cells belong to the model's rows: the totals line has none, and a row beyond the
        // list ends after its total.
        if (!total && static_cast<std::size_t>(r) < m.side_cells().size())
            for (const auto& side : m.side_cells()[static_cast<std::size_t>(r)])
                row += " || " + (side.empty() ? std::string(".") : side);
        lines.push_back(row);
    }
}

} // namespace

std::vector<std::string> dump_control(const tk::Control& c) {
    std::vector<std::string> lines;
    std::string line = c.name() + " " + std::string(kind_name(c.kind()));
    // Captures the line by reference, so every call extends the same text. Storing the line in the
    // result copies it, so all calls to add must come before that.
    auto add = [&line](std::string_view key, const std::string& value) {
        line += " " + std::string(key) + " " + value;
    };

    if (auto* form = dynamic_cast<const tk::Form*>(&c)) {
        add("class", form->class_name());
        if (auto code = screen_code(*form); !code.empty())
            add("code", code);
        add("caption", quote_text(form->caption()));
        add("active", yes_no(tk::app().active_form() == form));
        add("state", std::string(window_state_name(form->window_state())));
        add("focus", form->active_control() ? form->active_control()->name() : "none");
        lines.push_back(line);
        return lines;
    }

    // These three kinds show their caption even when it is empty, as caption ""; other kinds leave
    // the word out.
    if (!c.caption().empty() || c.kind() == tk::ControlKind::Label ||
        c.kind() == tk::ControlKind::Button || c.kind() == tk::ControlKind::MenuItem)
        add("caption", quote_text(c.caption()));
    if (auto* edit = dynamic_cast<const tk::Edit*>(&c)) {
        add("text", quote_text(edit->text()));
        add("readonly", yes_no(edit->read_only()));
        if (!edit->mask().empty())
            add("mask", quote_text(edit->mask().spec()));
        if (edit->max_length() > 0)
            add("maxlength", std::to_string(edit->max_length()));
    }
    if (auto* text = dynamic_cast<const tk::DBText*>(&c))
        add("text", quote_text(text->text()));
    // Components of kind Other get neither word.
    if (c.kind() != tk::ControlKind::Other) {
        add("enabled", yes_no(c.enabled()));
        add("visible", yes_no(c.visible()));
    }
    // Other colours are not reported, so a line without "colour" means neither red nor blue.
    if (c.color() == tk::Color::Red || c.color() == tk::Color::Blue)
        add("colour", c.color() == tk::Color::Red ? "red" : "blue");
    if (auto* radio = dynamic_cast<const tk::RadioButton*>(&c))
        add("checked", yes_no(radio->checked()));
    if (auto* box = dynamic_cast<const tk::CheckBox*>(&c))
        add("checked", yes_no(box->checked()));
    // A shortcut code of 0 counts as none. Otherwise the code is printed as a decimal number, such
    // as 16468 for ctrl+t.
    if (auto* item = dynamic_cast<const tk::MenuItem*>(&c); item && item->shortcut())
        add("shortcut", std::to_string(item->shortcut()));
    if (auto* pages = dynamic_cast<const tk::PageControl*>(&c))
        add("page", pages->active_page() ? pages->active_page()->name() : "none");
    if (auto* sheet = dynamic_cast<const tk::TabSheet*>(&c))
        add("active", yes_no(sheet->is_showing()));
    if (auto* net = dynamic_cast<const host::TNetConnection*>(&c)) {
        // The connection's life is what the screens' open and close rules are about.
        add("server", net->ServerName);
        add("connected", yes_no(net->Connected()));
        add("opened", std::to_string(net->OpenCount()));
    }
    if (auto* nav = dynamic_cast<const tk::Navigator*>(&c)) {
        add("source", source_text(nav->data_source()));
        // The buttons the person can click now.
        std::string usable;
        // Walks the buttons by number, which relies on their values running from 0 without gaps
        // and on Refresh being the last. A button added after Refresh would be missing from the
        // list.
        for (int i = 0; i <= static_cast<int>(tk::NavButton::Refresh); ++i) {
            const auto b = static_cast<tk::NavButton>(i);
            if (nav->button_enabled(b))
                usable += (usable.empty() ? "" : ",") + std::string(tk::nav_button_name(b));
        }
        add("buttons", usable.empty() ? "none" : usable);
    }
    if (auto* matrix = dynamic_cast<const tk::Matrix*>(&c)) {
        // The line so far goes along by value; dump_matrix completes its copy and stores it. The
        // return right after keeps the unfinished line from being added as well.
        dump_matrix(*matrix, line, lines);
        return lines;
    }
    if (auto* grid = dynamic_cast<const tk::Grid*>(&c)) {
        add("source", source_text(grid->data_source()));
        add("column", grid->selected_field().empty() ? "none" : grid->selected_field());
        if (grid->cell_editor())
            add("typing", quote_text(*grid->cell_editor()));
        // Stored before the columns, so that the grid's own line heads their lines.
        lines.push_back(line);
        for (const auto& col : grid->columns())
            lines.push_back("  column " + col.field_name + " " + quote_text(col.title) +
                            " readonly " + yes_no(col.read_only) + " button " +
                            std::string(button_style_name(col.button_style)) +
                            (col.visible ? "" : " hidden"));
        return lines;
    }
    lines.push_back(line);
    return lines;
}

} // namespace objv::shell::script
