// Qt's German translation (see QtTranslation.h).
#include "platform/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

// The translation is loaded before it is installed, so a failed load only deletes the translator
// and changes nothing in the application, whose object must already exist as its parent.
QTranslator* InstallQtGerman()
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    auto* translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}
