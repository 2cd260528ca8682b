/*
 * Previews a finished PDF report in a window of its own, one page at a time, with paging, zoom,
 * printing and saving. The constructor loads the file and wires the toolbar; a file that cannot be
 * loaded counts as zero pages, which disables the page, print and save actions and turns the page
 * label into an error text. Printing draws each page as an image, while saving copies the report
 * file byte for byte. install_report_preview makes this window the shell's way of showing reports.
 */
#include "objv/shell/qt/report_preview.hpp"

#include "objv/shell/qt/file_dialogs.hpp"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QToolBar>
#include <QVBoxLayout>

namespace objv::shell::qt {

namespace {
// Zooming multiplies or divides by this step between the two limits: from 1.0, six steps in give
// about 3.81, and the seventh would give 4.77 but stops at 4.0.
constexpr qreal zoom_step = 1.25;
constexpr qreal min_zoom = 0.25;
constexpr qreal max_zoom = 4.0;
constexpr qreal max_print_dpi = 300;
} // namespace

// Qt::Window makes this a separate top-level window even with a parent, which still owns it and
// destroys it along with itself.
ReportPreview::ReportPreview(const host::ReportFile& report, QWidget* parent)
    : QWidget(parent, Qt::Window), report_(report), document_(new QPdfDocument(this)),
      view_(new QPdfView(this)), page_label_(new QLabel(this)) {
    setWindowTitle(QString::fromStdString(report.title.empty() ? report.path : report.title));
    setObjectName(QStringLiteral("frmVisualizaRelatorio"));
    auto* bar = new QToolBar(this);
    previous_ = bar->addAction(QStringLiteral("◀ Anterior"), this, [this] { previous_page(); });
    next_ = bar->addAction(QStringLiteral("Próxima ▶"), this, [this] { next_page(); });
    bar->addWidget(page_label_);
    bar->addSeparator();
    bar->addAction(QStringLiteral("−"), this, [this] { zoom_out(); })
        ->setToolTip(QStringLiteral("Diminuir"));
    bar->addAction(QStringLiteral("+"), this, [this] { zoom_in(); })
        ->setToolTip(QStringLiteral("Aumentar"));
    bar->addAction(QStringLiteral("Largura da página"), this, [this] { fit_width(); });
    bar->addSeparator();
    print_ = bar->addAction(QStringLiteral("Imprimir"), this, [this] { print_with_dialog(); });
    print_->setShortcut(QKeySequence::Print);
    save_ = bar->addAction(QStringLiteral("Salvar PDF…"), this, [this] { save_with_dialog(); });
    save_->setShortcut(QKeySequence::Save);
    bar->addSeparator();
    bar->addAction(QStringLiteral("Fechar"), this, [this] { close(); })
        ->setToolTip(QStringLiteral("Fechar (Esc)"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(view_, 1);

    // Loading a file by path finishes before the call returns, so page_count can be relied on
    // below. A failure is not reported here but shows up as zero pages.
    document_->load(QString::fromStdString(report.path));
    view_->setDocument(document_);
    view_->setPageMode(QPdfView::PageMode::SinglePage);
    view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    connect(view_->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
            [this](int) { update_page_label(); });
    print_->setEnabled(page_count() > 0);
    save_->setEnabled(page_count() > 0);
    // Needed once by hand, since currentPageChanged need not fire for the page the view starts on.
    update_page_label();
    resize(780, 960);
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::keyPressEvent(QKeyEvent* event) {
    // Only a bare Esc closes the window; with a modifier the key goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The window deletes itself when it is closed, so the returned pointer must not be used after
// that.
ReportPreview* ReportPreview::open(const host::ReportFile& report, QWidget* parent) {
    auto* preview = new ReportPreview(report, parent);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->show();
    preview->raise();
    return preview;
}

int ReportPreview::page_count() const {
    return document_->status() == QPdfDocument::Status::Ready ? document_->pageCount() : 0;
}

int ReportPreview::current_page() const {
    return view_->pageNavigator()->currentPage();
}

// Pages count from 0 here and from 1 in the label. A page outside the document is ignored, so
// next_page on the last page and previous_page on the first do nothing.
void ReportPreview::go_to_page(int page) {
    if (page < 0 || page >= page_count())
        return;
    view_->pageNavigator()->jump(page, {}, view_->pageNavigator()->currentZoom());
    update_page_label();
}

void ReportPreview::next_page() {
    go_to_page(current_page() + 1);
}

void ReportPreview::previous_page() {
    go_to_page(current_page() - 1);
}

qreal ReportPreview::zoom() const {
    return view_->zoomFactor();
}

void ReportPreview::zoom_in() {
    // The zoom factor takes effect only in Custom mode, so fitting to the width has to be switched
    // off first.
    view_->setZoomMode(QPdfView::ZoomMode::Custom);
    view_->setZoomFactor(std::min(max_zoom, view_->zoomFactor() * zoom_step));
}

void ReportPreview::zoom_out() {
    view_->setZoomMode(QPdfView::ZoomMode::Custom);
    view_->setZoomFactor(std::max(min_zoom, view_->zoomFactor() / zoom_step));
}

void ReportPreview::fit_width() {
    view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
}

QString ReportPreview::page_text() const {
    if (page_count() == 0)
        return QStringLiteral("Não foi possível abrir %1")
            .arg(QString::fromStdString(report_.path));
    return QStringLiteral("Página %1 de %2").arg(current_page() + 1).arg(page_count());
}

void ReportPreview::update_page_label() {
    page_label_->setText(QStringLiteral("  %1  ").arg(page_text()));
    previous_->setEnabled(current_page() > 0);
    // With 3 pages and page index 2 current, 2 + 1 < 3 is false and Next goes grey. With no pages
    // both buttons are off.
    next_->setEnabled(current_page() + 1 < page_count());
}

// Prints the printer's page range, or the whole document if none is set. Returns false when there
// are no pages, or when the printer cannot start, begin a new page or finish.
bool ReportPreview::print_to(QPrinter& printer) {
    QPainter painter;
    if (page_count() == 0 || !painter.begin(&printer))
        return false;
    // The printer counts pages from 1 and uses 0 for no range. A range of 2 to 9 in a document of
    // 5 pages gives from = 1 and to = 4, so the last four pages are printed.
    const int from = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int to =
        printer.toPage() > 0 ? std::min(printer.toPage(), page_count()) - 1 : page_count() - 1;
    for (int page = from; page <= to; ++page) {
        // Starting the painter already opened the first sheet; a new page before it would put out
        // a blank one.
        if (page > from && !printer.newPage())
            return false;
        const QRect area = painter.viewport();
        // Page sizes are in points, 72 to the inch, so scale is printer dots per point. The
        // smaller ratio keeps the whole page on the paper in its own proportions.
        const QSizeF points = document_->pagePointSize(page);
        const qreal scale =
            std::min(area.width() / points.width(), area.height() / points.height());
        const QRect target(QPoint(0, 0), (points * scale).toSize());
        // 300 dots per inch are plenty for text and bars; a 1200-dpi page image would take
        // seconds and hundreds of megabytes per page.
        const QSize pixels = (points * std::min(scale, max_print_dpi / 72.0)).toSize();
        // The rendered page is transparent: paper white goes under it.
        QImage image = document_->render(page, pixels);
        QImage paper(pixels, QImage::Format_RGB32);
        paper.fill(Qt::white);
        // The temporary painter ends with this statement, so paper is complete before it is drawn
        // to the printer.
        QPainter(&paper).drawImage(0, 0, image);
        painter.drawImage(target, paper);
    }
    return painter.end();
}

void ReportPreview::print_with_dialog() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFromTo(1, page_count());
    QPrintDialog dialog(&printer, this);
    // The range is preset to all pages, and the limits below keep the person's choice within the
    // document.
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    dialog.setMinMax(1, page_count());
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!print_to(printer))
        QMessageBox::warning(this, QStringLiteral("Imprimir"),
                             QStringLiteral("Não foi possível imprimir o relatório."));
}

// Returns an empty string on success and otherwise the message to show to the person.
QString ReportPreview::save_to(const QString& path) {
    QFile source(QString::fromStdString(report_.path));
    if (!source.open(QIODevice::ReadOnly))
        return QStringLiteral("Não foi possível ler %1: %2")
            .arg(source.fileName(), source.errorString());
    // QSaveFile writes a temporary file and renames it over the target on commit.
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly))
        return QStringLiteral("Não foi possível gravar %1: %2").arg(path, target.errorString());
    const QByteArray bytes = source.readAll();
    // A short write counts as a failure, for instance on a full disk. Without a commit the target
    // file keeps its former content.
    if (target.write(bytes) != bytes.size() || !target.commit())
        return QStringLiteral("Não foi possível gravar %1: %2").arg(path, target.errorString());
    return {};
}

void ReportPreview::save_with_dialog() {
    const QString suggested = QFileInfo(QString::fromStdString(report_.path)).fileName();
    const QString path = choose_file_to_save(this, QStringLiteral("Salvar PDF"), suggested,
                                             QStringLiteral("PDF (*.pdf)"));
    // An empty path means that no file was chosen, so there is nothing to report.
    if (path.isEmpty())
        return;
    if (const QString why = save_to(path); !why.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Salvar PDF"), why);
}

// The stored function keeps the bare parent pointer, so parent must outlive every report shown
// through it. Installing again replaces the earlier function.
void install_report_preview(QWidget* parent) {
    host::shell_services().show_report = [parent](const host::ReportFile& report) {
        ReportPreview::open(report, parent);
    };
}

} // namespace objv::shell::qt
