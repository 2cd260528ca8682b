// The shell's file dialogs: Qt's own dialog (its texts in Portuguese with the shell's
// translations, where the platform's dialog would speak the desktop's language), starting in the
// person's documents folder unless a path is given.
#pragma once

#include <QString>

class QWidget;

namespace objv::shell::qt {

// The person's documents folder, else the home folder when there is none.
QString documents_folder();

// A path typed or proposed so far, made absolute in the documents folder when it names a file
// only (or nothing).
QString in_documents(const QString& path);

// The chosen path, or empty when the person cancelled.
QString choose_file_to_save(QWidget* parent, const QString& title, const QString& proposed,
                            const QString& filter);
QString choose_file_to_open(QWidget* parent, const QString& title, const QString& proposed,
                            const QString& filter);

} // namespace objv::shell::qt
