// The process entry of Orvanex: standard descriptors kept open, the
// floating-point environment, the Qt application named after the product,
// the C numeric locale, Qt's German texts, then the application object runs
// until the main window closes (it installs the process-wide hooks, such as
// the formulas of numeric fields read through the command language).
// Exceptions escaping an event handler end the run through the application
// object's crash handling.
#include <QApplication>
#include <clocale>
#include <string>
#include <vector>

#include "app/QuelmoApp.h"
#include "base/FloatEnv.h"
#include "base/ProcessSetup.h"
#include "platform/QtTranslation.h"

namespace {

class OrvanexApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            QuelmoApp::NoteEscapedException(std::current_exception());
            return false;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    KeepStdFdsOpen();
    SetupFloatExceptions();
    OrvanexApplication qapp(argc, argv);
    // Numbers are written with a decimal point whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    // Qt's own dialogs and buttons in German, as the program's.
    InstallQtGerman();
    std::vector<std::string> args;
    for (const QString& a : QApplication::arguments())
        args.push_back(a.toStdString());
    QuelmoApp app(std::move(args));
    return app.Run();
}
