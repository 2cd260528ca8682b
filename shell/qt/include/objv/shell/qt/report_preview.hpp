// The preview of a report the module wrote: its PDF in a window of its own, with page navigation,
// zoom, "Imprimir" (the system's print dialog) and "Salvar PDF…" (a copy where the person says).
#pragma once

#include "objv/host/shell_state.hpp"

#include <QString>
#include <QWidget>

class QAction;
class QLabel;
class QPdfDocument;
class QPdfView;
class QPrinter;

class QKeyEvent;

namespace objv::shell::qt {

class ReportPreview : public QWidget {
public:
    // Opens the file; a PDF that cannot be read gives a window saying so in its page label.
    explicit ReportPreview(const host::ReportFile& report, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // Shows a new preview window for the report (deleted when closed).
    static ReportPreview* open(const host::ReportFile& report, QWidget* parent);

    int page_count() const;
    int current_page() const; // 0-based
    void go_to_page(int page);
    void next_page();
    void previous_page();
    qreal zoom() const;
    void zoom_in();
    void zoom_out();
    void fit_width();
    // Every page onto the printer, each scaled to its printable area; false when it failed.
    bool print_to(QPrinter& printer);
    // A copy of the PDF at `path`, written beside it first and renamed: an existing file is
    // replaced only by a complete copy. Returns the reason when it failed ("" when it did not).
    QString save_to(const QString& path);
    QAction* print_action() const { return print_; }
    QAction* save_action() const { return save_; }
    QPdfView* view() const { return view_; }
    QString page_text() const;

protected:
    // Esc closes the preview, as it closes a dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void update_page_label();
    void print_with_dialog();
    void save_with_dialog();

    host::ReportFile report_;
    QPdfDocument* document_;
    QPdfView* view_;
    QLabel* page_label_;
    QAction* previous_;
    QAction* next_;
    QAction* print_;
    QAction* save_;
};

// Has the shell show every report a screen writes in a preview window over `parent`
// (host::shell_services().show_report).
void install_report_preview(QWidget* parent);

} // namespace objv::shell::qt
