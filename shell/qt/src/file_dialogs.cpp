/*
 * Asks the person for a file to open or save, starting from the documents folder unless the
 * proposed path is absolute. Both public choosers go through choose, which resolves the proposal
 * with in_documents and returns an empty string when the dialog is cancelled.
 */
#include "objv/shell/qt/file_dialogs.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace objv::shell::qt {

namespace {

QString choose(QWidget* parent, const QString& title, const QString& proposed,
               const QString& filter, bool saving) {
    QFileDialog dialog(parent, title);
    dialog.setObjectName(QStringLiteral("file_dialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile accepts a name that does not exist yet, which saving needs; opening insists on an
    // existing file.
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    const QFileInfo at(in_documents(proposed));
    // An empty proposal resolves to a folder and so preselects no name; otherwise the parent
    // folder is opened with the file name filled in.
    if (at.isDir()) {
        dialog.setDirectory(at.absoluteFilePath());
    } else {
        dialog.setDirectory(at.absolutePath());
        dialog.selectFile(at.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString documents_folder() {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The reported location may be empty or not exist on disk, hence the fallback to home.
    return !docs.isEmpty() && QFileInfo(docs).isDir() ? docs : QDir::homePath();
}

QString in_documents(const QString& path) {
    if (path.isEmpty())
        return documents_folder();
    const QFileInfo info(path);
    return info.isAbsolute() ? path : QDir(documents_folder()).filePath(path);
}

QString choose_file_to_save(QWidget* parent, const QString& title, const QString& proposed,
                            const QString& filter) {
    return choose(parent, title, proposed, filter, true);
}

QString choose_file_to_open(QWidget* parent, const QString& title, const QString& proposed,
                            const QString& filter) {
    return choose(parent, title, proposed, filter, false);
}

} // namespace objv::shell::qt
