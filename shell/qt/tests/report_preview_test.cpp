// The report preview on the desktop: from the sales-target screen's print button through the
// report screen to the preview window, its pages, zoom, printing, saving and Esc.
#include "desktop_fixture.hpp"

#include "objv/host/shell_state.hpp"
#include "objv/shell/qt/report_preview.hpp"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QPrinter>
#include <QTest>

#include <gtest/gtest.h>

namespace objv::shell::qt::testing {
namespace {

ReportPreview* open_preview() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<ReportPreview*>(w); p && p->isVisible())
            return p;
    return nullptr;
}

void fill(Desktop& d, std::string_view control, const QString& text) {
    QLineEdit* line = d.line("TfrmRelObjtVenda", control);
    ASSERT_NE(line, nullptr) << control;
    Desktop::click(line);
    ASSERT_EQ(Desktop::focus(), line) << control;
    Desktop::type(text);
}

TEST(ReportPreviewWindow, FromThePrintButtonToPagesZoomPrintingAndSaving) {
    QTemporaryDir reports;
    Desktop desktop([&](SessionOptions& o) {
        o.config.branch_code = "0001";
        o.config.branch_name = "Filial São Paulo";
        o.config.report_folder = reports.path().toStdString();
    });
    desktop.open();
    install_report_preview(&desktop.window());

    Desktop::click(desktop.widget("TfrmObjtVenda", "sbtImprimir"));
    ASSERT_NE(desktop.form("TfrmRelObjtVenda"), nullptr);
    fill(desktop, "medLoja", "12");
    fill(desktop, "depMesInicial", "032026");
    fill(desktop, "depMesFinal", "052026");
    Desktop::click(desktop.widget("TfrmRelObjtVenda", "sbtConfirma"));
    Desktop::settle();
    ASSERT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});

    ReportPreview* preview = open_preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->page_count(), 3);
    EXPECT_EQ(preview->page_text(), QStringLiteral("Página 1 de 3"));
    preview->next_page();
    preview->next_page();
    preview->next_page(); // past the end: stays on the last page
    EXPECT_EQ(preview->page_text(), QStringLiteral("Página 3 de 3"));
    preview->previous_page();
    EXPECT_EQ(preview->current_page(), 1);
    preview->fit_width();
    Desktop::settle();
    const qreal fitted = preview->zoom();
    preview->zoom_in();
    EXPECT_GT(preview->zoom(), fitted);
    preview->zoom_out();
    preview->zoom_out();
    EXPECT_LT(preview->zoom(), fitted);
    EXPECT_TRUE(preview->print_action()->isEnabled());
    EXPECT_EQ(preview->print_action()->text(), QStringLiteral("Imprimir"));
    EXPECT_EQ(preview->save_action()->text(), QStringLiteral("Salvar PDF…"));

    // Printing every page onto a printer that writes a PDF file.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(reports.filePath(QStringLiteral("impresso.pdf")));
    ASSERT_TRUE(preview->print_to(printer));
    QPdfDocument printed;
    printed.load(reports.filePath(QStringLiteral("impresso.pdf")));
    EXPECT_EQ(printed.pageCount(), 3);

    // Saving a copy; a folder that does not exist is refused with its reason.
    const QString copy = reports.filePath(QStringLiteral("copia.pdf"));
    EXPECT_EQ(preview->save_to(copy), QString());
    QFile a(copy), b(QDir(reports.path())
                         .filePath(QStringLiteral("VND06801-diario-0001-12-202603-202605.pdf")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    EXPECT_FALSE(
        preview->save_to(reports.filePath(QStringLiteral("no/such/folder/x.pdf"))).isEmpty());

    // A picture of the preview for the README, once the view has drawn the page (it renders in
    // the background).
    preview->go_to_page(0);
    preview->fit_width();
    preview->resize(780, 960);
    QImage shot;
    for (int i = 0; i < 100; ++i) {
        Desktop::settle();
        QTest::qWait(20);
        shot = preview->grab().toImage();
        // Some dark ink in the upper half of the page: the title and the table are drawn.
        int dark = 0;
        for (int y = shot.height() / 8; y < shot.height() / 2; y += 3)
            for (int x = 40; x < shot.width() - 40; x += 3)
                dark += qGray(shot.pixel(x, y)) < 100;
        if (dark > 50)
            break;
    }
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(OBJV_SCREENSHOT_DIR)));
    EXPECT_TRUE(shot.save(QStringLiteral(OBJV_SCREENSHOT_DIR "/report-preview.png")));
    // Esc closes it, from the page view that has the focus.
    QPointer<ReportPreview> shown = preview;
    QTest::keyClick(preview->findChild<QPdfView*>(), Qt::Key_Escape);
    Desktop::settle();
    EXPECT_TRUE(!shown || !shown->isVisible()) << "Esc left the preview open";
    host::shell_services().show_report = nullptr;
}

} // namespace
} // namespace objv::shell::qt::testing
