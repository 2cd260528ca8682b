#include "objv/shell/qt/translations.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <memory>

namespace objv::shell::qt {

bool install_translations() {
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brazil);
    // One translator for the application, which owns it.
    static QPointer<QTranslator> installed;
    if (installed)
        return true;
    auto translator = std::make_unique<QTranslator>();
    // The "qt" catalogue pulls in the module catalogues (qtbase, …) of the locale.
    if (!translator->load(brazil, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    translator->setParent(QCoreApplication::instance());
    installed = translator.release();
    QCoreApplication::installTranslator(installed);
    return true;
}

} // namespace objv::shell::qt
