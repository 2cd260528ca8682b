/*
 * Runs the export and import commands behind a menu. Each command builds a modal dialog, reads its
 * fields into a choice struct, passes that struct to a callback in actions_ through
 * run_with_progress, and hands the outcome to show_result. The callback runs on a worker thread
 * while the widgets stay on the thread that opened the dialog, so the choice is complete before
 * the work starts. A cancelled dialog or a blank path ends the command before its callback is
 * reached.
 */
#include "objv/shell/qt/target_file_dialogs.hpp"

#include "objv/host/planner_filter.hpp"
#include "objv/shell/qt/file_dialogs.hpp"

#include "objv/sheets/daily_import.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

namespace objv::shell::qt {

namespace {

// Two semicolons separate the entries in Qt's filter syntax; the export and import dialogs share
// this list.
const QString file_filter = QStringLiteral("Planilha XLSX (*.xlsx);;Texto CSV (*.csv)");

// A path field with a "…" button that opens the file dialog.
QLineEdit* path_row(QDialog& dialog, QFormLayout& form, bool saving) {
    // The row layout starts without a parent and form.addRow takes it over below; the edit and the
    // button already belong to the dialog.
    auto* row = new QHBoxLayout;
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName("path");
    edit->setMinimumWidth(360);
    auto* browse = new QPushButton(QStringLiteral("…"), &dialog);
    browse->setObjectName("browse");
    // With the dialog as the context object, the connection ends when the dialog is destroyed, so
    // the captured reference and pointer are not used after that.
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&dialog, edit, saving] {
        const QString chosen = saving
                                   ? choose_file_to_save(&dialog, QStringLiteral("Exportar para"),
                                                         edit->text(), file_filter)
                                   : choose_file_to_open(&dialog, QStringLiteral("Importar de"),
                                                         edit->text(), file_filter);
        // An empty answer means nothing was chosen, and the path already typed stays in the field.
        if (!chosen.isEmpty())
            edit->setText(chosen);
    });
    row->addWidget(edit, 1);
    row->addWidget(browse);
    form.addRow(QStringLiteral("Arquivo:"), row);
    return edit;
}

// The buttons only end exec() with Accepted or Rejected. They check no field, so the callers test
// the path after the dialog has closed.
QDialogButtonBox* ok_cancel(QDialog& dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

// QDate gives int parts while chrono's month and day take unsigned, hence the casts. 30/04/2026
// becomes year 2026, month 4, day 30. An invalid QDate has 0 in all three parts, and they pass
// through unchanged.
sheets::Date to_date(const QDate& d) {
    return sheets::Date{std::chrono::year(d.year()),
                        std::chrono::month(static_cast<unsigned>(d.month())),
                        std::chrono::day(static_cast<unsigned>(d.day()))};
}

} // namespace

// The widget serves twice: as QObject parent it deletes this object along with itself, and as
// parent_ it is the parent of the dialogs opened here.
TargetFileCommands::TargetFileCommands(QWidget* parent, TargetFileActions actions)
    : QObject(parent), parent_(parent), actions_(std::move(actions)) {}

// Puts the commands ahead of the entries the menu already has. They are all inserted before the
// same old first action, so they appear in the order of the calls: export, import, sales,
// separator, old entries. For an empty menu first is null, the actions are appended and no
// separator is added.
void TargetFileCommands::add_to(QMenu* menu) {
    QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    auto* exp = new QAction(QStringLiteral("E&xportar objetivos…"), menu);
    exp->setObjectName("exportTargets");
    connect(exp, &QAction::triggered, this, [this] { export_targets(); });
    auto* imp = new QAction(QStringLiteral("&Importar objetivos…"), menu);
    imp->setObjectName("importTargets");
    connect(imp, &QAction::triggered, this, [this] { import_targets(); });
    menu->insertAction(first, exp);
    menu->insertAction(first, imp);
    // The sales entry appears only when its callback is set. The other two entries are added
    // without a test, so whoever builds the actions has to supply their callbacks.
    if (actions_.import_sales) {
        auto* sales = new QAction(QStringLiteral("Importar &vendas realizadas…"), menu);
        sales->setObjectName("importSales");
        connect(sales, &QAction::triggered, this, [this] { import_sales(); });
        menu->insertAction(first, sales);
    }
    if (first)
        menu->insertSeparator(first);
}

void TargetFileCommands::export_targets() {
    // The dialog is on the stack and owns its widgets, so the pointers below can still be read
    // after exec() returns, until the function ends.
    QDialog dialog(parent_);
    dialog.setObjectName("exportDialog");
    dialog.setWindowTitle(QStringLiteral("Exportar objetivos"));
    auto* form = new QFormLayout;
    QLineEdit* path = path_row(dialog, *form, true);
    auto* kind = new QComboBox(&dialog);
    kind->setObjectName("kind");
    // The choice is read back by index after the dialog closes, so adding or moving an entry also
    // means changing the two currentIndex tests below.
    kind->addItems({QStringLiteral("Objetivos diários"), QStringLiteral("Objetivos por produto"),
                    QStringLiteral("Os dois (só XLSX)")});
    form->addRow(QStringLiteral("Objetivos:"), kind);
    // The period and branch start from what the sales-target screen shows, else this month and
    // the shell's branch.
    const host::PlannerFilter filter = host::planner_filter();
    QDate month = QDate::currentDate();
    // A chrono month converts only to unsigned, which is why it takes two casts where the year
    // takes one. The day is a placeholder, since just the year and month are used from here on.
    if (filter.month)
        month = QDate(static_cast<int>(filter.month->year()),
                      static_cast<int>(static_cast<unsigned>(filter.month->month())), 1);
    auto* first = new QDateEdit(QDate(month.year(), month.month(), 1), &dialog);
    first->setObjectName("first");
    // The period covers the whole month: for February 2026 the fields start at 01/02/2026 and
    // 28/02/2026, and daysInMonth gives 29 in a leap year.
    auto* last = new QDateEdit(QDate(month.year(), month.month(), month.daysInMonth()), &dialog);
    last->setObjectName("last");
    for (QDateEdit* e : {first, last}) {
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
    }
    form->addRow(QStringLiteral("De:"), first);
    form->addRow(QStringLiteral("Até:"), last);
    auto* branches = new QLineEdit(filter.branch.empty() ? actions_.current_branch
                                                         : QString::fromStdString(filter.branch),
                                   &dialog);
    branches->setObjectName("branches");
    branches->setPlaceholderText(QStringLiteral("todas; ou códigos separados por ;"));
    form->addRow(QStringLiteral("Filiais:"), branches);
    auto* stores = new QLineEdit(&dialog);
    stores->setObjectName("stores");
    stores->setPlaceholderText(
        QStringLiteral("todas; ou filial e loja juntas (000112), separadas por ;"));
    form->addRow(QStringLiteral("Lojas:"), stores);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(ok_cancel(dialog));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A path of nothing but spaces counts as missing. The dialog is already closed here, so after
    // the warning the person starts the command again.
    if (path->text().trimmed().isEmpty()) {
        QMessageBox::warning(parent_, QStringLiteral("Exportar objetivos"),
                             QStringLiteral("Informe o arquivo."));
        return;
    }

    ExportChoice choice;
    // Trimming comes first, so that spaces around a pasted path do not become part of the file
    // name.
    choice.path = in_documents(path->text().trimmed()).toStdString();
    // Index 0 gives daily alone, index 1 gives products alone, and index 2 passes both tests and
    // gives the two together.
    choice.daily = kind->currentIndex() != 1;
    choice.products = kind->currentIndex() != 0;
    choice.first = to_date(first->date());
    choice.last = to_date(last->date());
    // A placeholder is not part of text(), so an untouched stores field, or a branches field that
    // was cleared, passes an empty string, which the hint announces as all of them.
    choice.branches = branches->text().trimmed().toStdString();
    choice.stores = stores->text().trimmed().toStdString();
    // The lambda may hold choice by reference because run_with_progress joins its worker before it
    // returns.
    const FileActionResult result =
        run_with_progress(QStringLiteral("Exportando objetivos…"),
                          [&](const Progress& p) { return actions_.export_file(choice, p); });
    show_result(QStringLiteral("Exportar objetivos"), result);
}

void TargetFileCommands::import_targets() {
    QDialog dialog(parent_);
    dialog.setObjectName("importDialog");
    dialog.setWindowTitle(QStringLiteral("Importar objetivos diários"));
    auto* form = new QFormLayout;
    QLineEdit* path = path_row(dialog, *form, false);
    auto* replace =
        new QCheckBox(QStringLiteral("Substituir os objetivos já cadastrados"), &dialog);
    replace->setObjectName("replace");
    auto* dry_run = new QCheckBox(QStringLiteral("Só conferir o arquivo (não gravar)"), &dialog);
    dry_run->setObjectName("dryRun");
    form->addRow(replace);
    form->addRow(dry_run);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(ok_cancel(dialog));
    // exec() has to stay on the left: the path is read only after the person has accepted the
    // dialog.
    if (dialog.exec() != QDialog::Accepted || path->text().trimmed().isEmpty())
        return;

    ImportChoice choice;
    choice.path = in_documents(path->text().trimmed()).toStdString();
    // The two boxes do not affect each other here; with both ticked, the callback receives replace
    // and dry_run both true.
    choice.replace = replace->isChecked();
    choice.dry_run = dry_run->isChecked();
    const FileActionResult result =
        run_with_progress(QStringLiteral("Conferindo e gravando objetivos…"),
                          [&](const Progress& p) { return actions_.import_file(choice, p); });
    show_result(QStringLiteral("Importar objetivos diários"), result);
}

// Follows the same steps as import_targets, but offers no replace option and fills its own choice
// type.
void TargetFileCommands::import_sales() {
    QDialog dialog(parent_);
    dialog.setObjectName("importSalesDialog");
    dialog.setWindowTitle(QStringLiteral("Importar vendas realizadas"));
    auto* form = new QFormLayout;
    QLineEdit* path = path_row(dialog, *form, false);
    auto* dry_run = new QCheckBox(QStringLiteral("Só conferir o arquivo (não gravar)"), &dialog);
    dry_run->setObjectName("dryRun");
    form->addRow(dry_run);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(ok_cancel(dialog));
    if (dialog.exec() != QDialog::Accepted || path->text().trimmed().isEmpty())
        return;
    SalesImportChoice choice;
    choice.path = in_documents(path->text().trimmed()).toStdString();
    choice.dry_run = dry_run->isChecked();
    const FileActionResult result =
        run_with_progress(QStringLiteral("Conferindo e gravando vendas…"),
                          [&](const Progress& p) { return actions_.import_sales(choice, p); });
    show_result(QStringLiteral("Importar vendas realizadas"), result);
}

// The work runs on its own thread with its own database session; this thread only paints the
// progress. There is no cancel: an import is all or nothing and an export renames its file
// only when complete, so the person waits for the end either way.
FileActionResult TargetFileCommands::run_with_progress(
    const QString& label, const std::function<FileActionResult(const Progress&)>& work) {
    // A range of 0 to 0 makes Qt show a busy bar without a percentage, as the total number of rows
    // is not known here.
    QProgressDialog progress(label, QString(), 0, 0, parent_);
    progress.setObjectName("fileProgress");
    progress.setWindowModality(Qt::WindowModal);
    // Quick work should not flash a window, so 300 ms have to pass before the dialog may appear.
    progress.setMinimumDuration(300);
    progress.setCancelButton(nullptr);
    // The worker writes these two while this thread reads them, so they are atomic. result needs
    // no lock: the worker fills it before setting done, and this thread reads it only after the
    // join.
    std::atomic<std::uint64_t> rows{0};
    std::atomic<bool> done{false};
    FileActionResult result;
    // The worker refers to locals of this function, so there must be no return before the join.
    // Failures have to come back inside the result: an exception leaving a std::thread function
    // terminates the program.
    std::thread worker([&] {
        result = work([&](std::uint64_t n) { rows = n; });
        done = true;
    });
    QEventLoop loop;
    QTimer tick;
    // Qt widgets may be touched only from the GUI thread, so the worker just stores a number and
    // this timer paints it. %L1 groups digits by the default locale: 12345 reads 12.345 once
    // install_translations has set Brazilian Portuguese. arg() applies to the second part alone,
    // so a percent sign in label does no harm.
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        progress.setLabelText(label + QStringLiteral("\n%L1 linhas").arg(rows.load()));
        if (done)
            loop.quit();
    });
    tick.start(50);
    // done is a stored flag and not a signal, so work that finishes before the first tick is still
    // noticed, about 50 ms after the start.
    loop.exec();
    // A std::thread must be joined before its destructor runs, or the program terminates; the join
    // also makes the worker's write to result visible here.
    worker.join();
    return result;
}

void TargetFileCommands::show_result(const QString& title, const FileActionResult& result) {
    QDialog dialog(parent_);
    dialog.setObjectName("fileResult");
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* summary = new QLabel(QString::fromStdString(result.summary), &dialog);
    summary->setObjectName("summary");
    summary->setWordWrap(true);
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(summary);
    // Created before the report so that the copy button can join it, but added to the layout last
    // so that it stays at the bottom.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    if (!result.report.empty()) {
        auto* report = new QPlainTextEdit(QString::fromStdString(result.report), &dialog);
        report->setObjectName("report");
        report->setReadOnly(true);
        // Each line of the report stays on one line and long ones scroll sideways, which keeps
        // rows readable.
        report->setLineWrapMode(QPlainTextEdit::NoWrap);
        report->setMinimumSize(640, 240);
        layout->addWidget(report);
        // A button with ActionRole emits neither accepted nor rejected, so copying leaves the
        // dialog open.
        QPushButton* copy =
            buttons->addButton(QStringLiteral("&Copiar"), QDialogButtonBox::ActionRole);
        copy->setObjectName("copy");
        QObject::connect(copy, &QPushButton::clicked, &dialog,
                         [report] { QApplication::clipboard()->setText(report->toPlainText()); });
    }
    layout->addWidget(buttons);
    dialog.exec();
}

} // namespace objv::shell::qt
