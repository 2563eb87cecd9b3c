/*
 * Makes Qt's own dialogs and formats Russian: it sets the default locale, then loads and installs
 * Qt's Russian base translation into the running application.
 */
#include "ui/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace stanset {

bool UseRussian() {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    auto* app = QCoreApplication::instance();
    if (!app) return false;
    auto* qt = new QTranslator(app);
    if (!qt->load(russian, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    return QCoreApplication::installTranslator(qt);
}

}  // namespace stanset
