// Exportar… and Importar… on the desktop, the person at their dialogs: the fields filled, OK,
// the work behind the progress dialog, and the outcome with its copyable problem list.
#include "desktop_fixture.hpp"

#include "objv/shell/qt/file_dialogs.hpp"
#include "objv/shell/qt/target_file_dialogs.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace objv::shell::qt::testing {
namespace {

// Answers the next modal dialogs, each by a step that expects the dialog's object name.
class ModalSteps {
public:
    using Step = std::function<void(QDialog&)>;
    // The timer fires only while an event loop runs, which a modal dialog provides. Queue the
    // steps before the call that opens the dialog, since that call does not return until the
    // dialog is closed.
    ModalSteps() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(20);
    }
    // Steps are answered strictly in the order they were queued; one whose dialog never appears
    // holds back those behind it.
    void then(QString name, Step step) { steps_.push_back({std::move(name), std::move(step)}); }
    bool all_done() const { return steps_.empty(); }

private:
    void poll() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A dialog with another name, such as a progress dialog between two steps, is left alone
        // and the step waits for a later tick.
        if (!dialog || steps_.empty() || dialog->objectName() != steps_.front().first)
            return;
        // Taken off the queue before it runs, so the queue already shows the next step if this one
        // closes its dialog or queues more.
        Step step = std::move(steps_.front().second);
        steps_.pop_front();
        // Qt does not fire a timer again while its timeout is still being handled, so a dialog
        // opened from inside a step cannot be answered by the same object.
        step(*dialog);
    }
    QTimer timer_;
    std::deque<std::pair<QString, Step>> steps_;
};

void press_ok(QDialog& d) {
    d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

// The report and the clipboard text stay empty when the outcome dialog has no report field.
struct Outcome {
    QString summary, report, clipboard;
};

// Reads the outcome dialog, copies its report when it has one, and closes it.
ModalSteps::Step read_outcome(Outcome& out) {
    // The step keeps a reference, so the caller's Outcome must live until the dialog has been
    // answered. The texts are read before OK closes the dialog.
    return [&out](QDialog& d) {
        out.summary = d.findChild<QLabel*>("summary")->text();
        if (auto* report = d.findChild<QPlainTextEdit*>("report")) {
            out.report = report->toPlainText();
            d.findChild<QPushButton*>("copy")->click();
            out.clipboard = QApplication::clipboard()->text();
        }
        press_ok(d);
    };
}

TEST(TargetFileDialogs, TheFileDialogStartsInTheDocumentsFolderInPortuguese) {
    Desktop desk;
    TargetFileCommands files(&desk.window(), {});
    // The file dialog opens inside the export dialog's step: a second timer answers it.
    ModalSteps steps, inner;
    QString folder, accept_text, look_in;
    // Starts as true so that the check below fails if the inner step never runs.
    bool native = true;
    steps.then("exportDialog", [&](QDialog& d) {
        // Any other file dialog is closed unread, so that the test fails instead of waiting.
        QTimer::singleShot(3000, &d, [&d] {
            if (QWidget* m = QApplication::activeModalWidget(); m && m != &d)
                m->close();
        });
        d.findChild<QPushButton*>("browse")->click(); // returns once the file dialog closed
        // Rejecting ends the command without an export, which is why the empty functions given to
        // TargetFileCommands are enough here.
        d.reject();
    });
    inner.then("file_dialog", [&](QDialog& d) {
        auto& fd = static_cast<QFileDialog&>(d);
        folder = fd.directory().absolutePath();
        native = fd.testOption(QFileDialog::DontUseNativeDialog) == false;
        if (auto* box = fd.findChild<QDialogButtonBox*>())
            if (QAbstractButton* b = box->buttons().value(0))
                accept_text = b->text();
        if (auto* label = fd.findChild<QLabel*>("lookInLabel"))
            look_in = label->text();
        fd.reject();
    });
    files.export_targets();
    EXPECT_TRUE(steps.all_done());
    EXPECT_TRUE(inner.all_done());
    // Both sides go through absolutePath, so a difference in spelling such as a trailing slash
    // does not matter.
    EXPECT_EQ(folder, QDir(documents_folder()).absolutePath());
    EXPECT_FALSE(native) << "the platform's dialog speaks the desktop's language";
    // Qt's own texts, in Portuguese.
    EXPECT_EQ(accept_text.remove(u'&'), "Salvar");
    EXPECT_FALSE(look_in.isEmpty());
    EXPECT_FALSE(look_in.contains("Look in")) << look_in.toStdString();
    // A file name typed without a folder goes to the documents folder.
    EXPECT_EQ(in_documents("metas.xlsx"), QDir(documents_folder()).filePath("metas.xlsx"));
    // A path that already names its folder comes back unchanged.
    EXPECT_EQ(in_documents("/tmp/metas.xlsx"), "/tmp/metas.xlsx");
}

TEST(TargetFileDialogs, TheExportStartsFromTheSalesTargetFilter) {
    Desktop desk;
    desk.open();
    // Branch, store and month of the filter, each confirmed by Tab. The dialog then shows branch 3
    // as "0003" and 042026 as 1 to 30 April 2026.
    for (const char* typed : {"3", "7", "042026"}) {
        Desktop::type(typed);
        Desktop::key(Qt::Key_Tab);
    }
    ASSERT_EQ(desk.dialogs().messages(), std::vector<std::string>{});
    // The default branch 0001 differs from the typed one, so finding 0003 in the dialog proves
    // that the filter wins over the default.
    TargetFileCommands files(&desk.window(), {{}, {}, QStringLiteral("0001")});
    ModalSteps steps;
    QDate first, last;
    QString branches;
    steps.then("exportDialog", [&](QDialog& d) {
        first = d.findChild<QDateEdit*>("first")->date();
        last = d.findChild<QDateEdit*>("last")->date();
        branches = d.findChild<QLineEdit*>("branches")->text();
        d.reject();
    });
    files.export_targets();
    EXPECT_TRUE(steps.all_done());
    EXPECT_EQ(first, QDate(2026, 4, 1));
    EXPECT_EQ(last, QDate(2026, 4, 30));
    EXPECT_EQ(branches, "0003");
}

TEST(TargetFileDialogs, ExportThenImportShowTheirOutcome) {
    Desktop desk;
    QTemporaryDir dir;
    TargetFileCommands files(&desk.window(), {[&](const ExportChoice& c, const Progress& p) {
                                                  return export_target_file(desk.session(), c, p);
                                              },
                                              [&](const ImportChoice& c, const Progress& p) {
                                                  return import_target_file(desk.session(), c, p);
                                              },
                                              QStringLiteral("0001")});
    files.add_to(desk.window().file_menu());
    ASSERT_NE(desk.window().file_menu()->findChild<QAction*>("exportTargets"), nullptr);
    ASSERT_NE(desk.window().file_menu()->findChild<QAction*>("importTargets"), nullptr);
    const QString path = dir.filePath("marco.csv");

    ModalSteps steps;
    Outcome exported;
    steps.then("exportDialog", [&](QDialog& d) {
        d.findChild<QLineEdit*>("path")->setText(path);
        d.findChild<QComboBox*>("kind")->setCurrentIndex(0);
        d.findChild<QDateEdit*>("first")->setDate(QDate(2026, 3, 1));
        d.findChild<QDateEdit*>("last")->setDate(QDate(2026, 3, 31));
        // No sales-target screen is open in this test, so the field starts with the default branch
        // given above.
        EXPECT_EQ(d.findChild<QLineEdit*>("branches")->text(), "0001");
        press_ok(d);
    });
    steps.then("fileResult", read_outcome(exported));
    files.export_targets();
    EXPECT_EQ(exported.summary, "Exportados 20 objetivos diários.");
    QFile csv(path);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The file begins with the UTF-8 byte order mark. The literal is split because the F of
    // "Filial" is a hexadecimal digit and would otherwise be read as part of the \xBF escape.
    EXPECT_TRUE(csv.readLine().startsWith("\xEF\xBB\xBF"
                                          "Filial;Loja;Data;Objetivo"));

    // The same targets back: no conflict, nothing to write.
    auto import = [&](bool replace) {
        // Local, though the step refers to it: import_targets returns only after the outcome
        // dialog was read and closed.
        Outcome out;
        steps.then("importDialog", [&path, replace](QDialog& d) {
            d.findChild<QLineEdit*>("path")->setText(path);
            d.findChild<QCheckBox*>("replace")->setChecked(replace);
            press_ok(d);
        });
        steps.then("fileResult", read_outcome(out));
        files.import_targets();
        return out;
    };
    EXPECT_EQ(import(false).summary, "Nada a gravar: os 20 objetivo(s) diário(s) do arquivo já "
                                     "estão gravados com os mesmos valores.");

    // One value changed in the file: the only conflict, the list copied as shown; replacing
    // writes that one.
    csv.seek(0);
    // Reads the whole file again, byte order mark and header included, because the seek went back
    // over the line already read.
    QByteArray text = csv.readAll();
    csv.close();
    const qsizetype line = text.indexOf("0001;1;01/03/2026;");
    ASSERT_GE(line, 0);
    // The length runs from the start of the row to its line break, so the row gets the value
    // 4321,5 while its "\r\n" and the other 19 rows stay as exported.
    text.replace(line, text.indexOf("\r\n", line) - line, "0001;1;01/03/2026;4321,5");
    // Truncating drops the old content, so no tail of it remains if the new text is shorter.
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly | QIODevice::Truncate));
    csv.write(text);
    csv.close();
    const Outcome refused = import(false);
    EXPECT_EQ(refused.summary, "Arquivo recusado: 1 problema(s) em 20 linha(s). Nada foi gravado.");
    EXPECT_EQ(refused.report,
              "linha 2: Já existe objetivo gravado para a loja 1 da filial 0001 em 01/03/2026 "
              "(escolha substituir para gravar por cima).\n");
    EXPECT_EQ(refused.clipboard, refused.report);

    const Outcome replaced = import(true);
    // The counts add up to the file: 0 new, 1 changed and 19 unchanged make its 20 rows.
    EXPECT_EQ(replaced.summary, "Importados 1 objetivo(s) diário(s) (0 novo(s), 1 alterado(s)); 19 "
                                "sem alteração, não regravado(s).");
    EXPECT_EQ(replaced.report, "");
    EXPECT_TRUE(steps.all_done());
}

TEST(TargetFileDialogs, ImportSalesRefusesABadFileNamingItsLinesThenLoadsTheGoodOne) {
    Desktop desk;
    QTemporaryDir dir;
    // Only the last function, the sales import, is given; the empty ones belong to the export and
    // the target import, which this test does not start.
    TargetFileCommands files(
        &desk.window(),
        {{}, {}, QStringLiteral("0001"), [&](const SalesImportChoice& c, const Progress& p) {
             return import_sales_file(desk.session(), c, p);
         }});
    files.add_to(desk.window().file_menu());
    QAction* entry = desk.window().file_menu()->findChild<QAction*>("importSales");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text().remove(u'&'), "Importar vendas realizadas…");
    const QString path = dir.filePath("vendas.csv");
    auto import = [&](const QByteArray& text) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        // Closed before the command starts, so that the buffered text is on disk when the import
        // reads it.
        f.close();
        Outcome out;
        // Declared after the Outcome and so destroyed before it, which means no queued step
        // outlives what it refers to. Each import also gets a fresh queue.
        ModalSteps steps;
        steps.then("importSalesDialog", [&path](QDialog& d) {
            d.findChild<QLineEdit*>("path")->setText(path);
            press_ok(d);
        });
        steps.then("fileResult", read_outcome(out));
        entry->trigger();
        EXPECT_TRUE(steps.all_done());
        return out;
    };
    const Outcome refused = import("Filial;Loja;Data;Realizado\n0001;1;01/02/2026;10\n"
                                   "0001;1;01/02/2026;x\n");
    EXPECT_EQ(refused.summary, "Arquivo recusado: 2 problema(s) em 2 linha(s). Nada foi gravado.");
    EXPECT_EQ(refused.report.toStdString(),
              "linha 3: Realizado não numérico: \"x\".\n"
              "linha 3: Loja 1 da filial 0001 e data 01/02/2026 repetidas (já na linha 2).\n");
    const Outcome loaded = import("Filial;Loja;Data;Realizado\n0001;1;01/02/2026;10\n");
    // The good row alone: one store on one day, and no product rows in the file.
    EXPECT_EQ(loaded.summary, "Importadas as vendas de 1 dia(s) de loja e 0 produto(s) do mês.");
    EXPECT_TRUE(loaded.report.isEmpty());
}

} // namespace
} // namespace objv::shell::qt::testing
