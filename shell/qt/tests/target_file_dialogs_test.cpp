// Exportar… and Importar… on the desktop, the person at their dialogs: the fields filled, OK,
// the work behind the progress dialog, and the outcome with its copyable problem list.
#include "desktop_fixture.hpp"

#include "objv/shell/qt/target_file_dialogs.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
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
    ModalSteps() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(20);
    }
    void then(QString name, Step step) { steps_.push_back({std::move(name), std::move(step)}); }
    bool all_done() const { return steps_.empty(); }

private:
    void poll() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || steps_.empty() || dialog->objectName() != steps_.front().first)
            return;
        Step step = std::move(steps_.front().second);
        steps_.pop_front();
        step(*dialog);
    }
    QTimer timer_;
    std::deque<std::pair<QString, Step>> steps_;
};

void press_ok(QDialog& d) {
    d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

struct Outcome {
    QString summary, report, clipboard;
};

// Reads the outcome dialog, copies its report when it has one, and closes it.
ModalSteps::Step read_outcome(Outcome& out) {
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
        EXPECT_EQ(d.findChild<QLineEdit*>("branches")->text(), "0001");
        press_ok(d);
    });
    steps.then("fileResult", read_outcome(exported));
    files.export_targets();
    EXPECT_EQ(exported.summary, "Exportados 20 objetivos diários.");
    QFile csv(path);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(csv.readLine().startsWith("\xEF\xBB\xBF"
                                          "Filial;Loja;Data;Objetivo"));

    // The same targets back: no conflict, nothing to write.
    auto import = [&](bool replace) {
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
    QByteArray text = csv.readAll();
    csv.close();
    const qsizetype line = text.indexOf("0001;1;01/03/2026;");
    ASSERT_GE(line, 0);
    text.replace(line, text.indexOf("\r\n", line) - line, "0001;1;01/03/2026;4321,5");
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
    EXPECT_EQ(replaced.summary, "Importados 1 objetivo(s) diário(s) (0 novo(s), 1 alterado(s)); 19 "
                                "sem alteração, não regravado(s).");
    EXPECT_EQ(replaced.report, "");
    EXPECT_TRUE(steps.all_done());
}

} // namespace
} // namespace objv::shell::qt::testing
