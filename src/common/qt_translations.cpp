#include "common/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace ros {

QString QtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

namespace {
std::unique_ptr<QTranslator>& catalogue()
{
    static std::unique_ptr<QTranslator> t;
    return t;
}
}  // namespace

bool InstallQtTranslations(const QString& folder)
{
    std::unique_ptr<QTranslator>& installed = catalogue();
    if (installed) return true;
    if (!QCoreApplication::instance()) return false;
    const QString from = folder.isEmpty() ? QtTranslationsFolder() : folder;
    auto t = std::make_unique<QTranslator>();
    // qtbase holds the texts of the widgets and dialogs the program uses
    if (!t->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"), from))
        return false;
    if (!QCoreApplication::installTranslator(t.get())) return false;
    installed = std::move(t);
    return true;
}

void RemoveQtTranslations()
{
    std::unique_ptr<QTranslator>& installed = catalogue();
    if (!installed) return;
    QCoreApplication::removeTranslator(installed.get());
    installed.reset();
}

}  // namespace ros
