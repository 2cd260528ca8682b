#include "objv/shell/qt/translations.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <memory>

namespace objv::shell::qt {

namespace {

// Key names as planners read them on their keyboards: the big Enter key is "Enter", not
// "Return", in menus and tool tips ("Ctrl+Enter").
class KeyNames : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        if (context && source && qstrcmp(context, "QShortcut") == 0 &&
            qstrcmp(source, "Return") == 0)
            return QStringLiteral("Enter");
        return QTranslator::translate(context, source, disambiguation, n);
    }
};

} // namespace

bool install_translations() {
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brazil);
    // One translator of each for the application, which owns them.
    static QPointer<QTranslator> installed;
    static QPointer<QTranslator> key_names;
    if (installed)
        return true;
    auto translator = std::make_unique<QTranslator>();
    // The "qt" catalogue pulls in the module catalogues (qtbase, …) of the locale.
    const bool loaded = translator->load(brazil, QStringLiteral("qt"), QStringLiteral("_"),
                                         QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded) {
        translator->setParent(QCoreApplication::instance());
        installed = translator.release();
        QCoreApplication::installTranslator(installed);
    }
    // The last translator installed is asked first: the key names go in after the catalogue.
    if (!key_names) {
        key_names = new KeyNames(QCoreApplication::instance());
        QCoreApplication::installTranslator(key_names);
    }
    return loaded;
}

} // namespace objv::shell::qt
