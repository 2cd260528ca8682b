// "Exportar…", "Importar…" and "Importar vendas realizadas…" on the desktop: a dialog for what to
// move and where, the work on a thread of its own behind a progress dialog (the window keeps
// painting), and the outcome in a dialog whose problem list the person can select and copy.
#pragma once

#include "objv/shell/sales_file_actions.hpp"
#include "objv/shell/target_file_actions.hpp"

#include <QObject>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

namespace objv::shell::qt {

struct TargetFileActions {
    std::function<FileActionResult(const ExportChoice&, const Progress&)> export_file;
    std::function<FileActionResult(const ImportChoice&, const Progress&)> import_file;
    // The branch the export dialog proposes ("" for every branch).
    QString current_branch;
    // "Importar vendas realizadas…"; the menu has no such entry when unset.
    std::function<FileActionResult(const SalesImportChoice&, const Progress&)> import_sales = {};
};

class TargetFileCommands : public QObject {
public:
    TargetFileCommands(QWidget* parent, TargetFileActions actions);

    // Puts "Exportar objetivos…", "Importar objetivos…" and "Importar vendas realizadas…" at
    // the top of `menu`.
    void add_to(QMenu* menu);

    // Each runs the whole command: its dialog, the work, the outcome (modal, returns at the end).
    void export_targets();
    void import_targets();
    void import_sales();

private:
    FileActionResult
    run_with_progress(const QString& label,
                      const std::function<FileActionResult(const Progress&)>& work);
    void show_result(const QString& title, const FileActionResult& result);

    QWidget* parent_;
    TargetFileActions actions_;
};

} // namespace objv::shell::qt
