// Scripted prompts for tests (see ScriptedPrompts.h).
#include "support/ScriptedPrompts.h"

#include <QEventLoop>
#include <QTimer>

#include "platform/WinDefs.h"

int ScriptedPrompts::MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                                unsigned style)
{
    boxes_.push_back({owner, caption, text, style});
    if (nestedMs_ > 0) {
        QEventLoop loop;
        QTimer::singleShot(nestedMs_, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!answers_.empty()) {
        int a = answers_.front();
        answers_.pop_front();
        return a;
    }
    switch (style & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
    }
}
