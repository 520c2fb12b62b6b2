// Test main of the Qt layers: one offscreen QApplication for the whole process.
// Each suite starts from what a fresh process would give it (empty settings,
// an empty clipboard, the process-wide state the test program names put back,
// no windows left by the suite before), so the suites pass alike whether
// CTest runs them one process each or one program runs them all, in any
// order; a modal dialog that no test answers is closed and fails its test
// instead of holding the whole program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "settings/RegistryStore.h"
#include "support/TestEnv.h"

namespace {

// Closes every top-level window a suite left behind and lets Qt delete what
// was scheduled for deletion.
void CloseLeftWindows()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Empties the settings store on disk and in memory.
void ClearSettings()
{
    std::error_code ec;
    for (const char* var : {"ORVANEX_CONFIG_DIR", "XDG_CONFIG_HOME"})
        if (const char* folder = std::getenv(var))
            for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
                std::filesystem::remove_all(entry.path(), ec);
    RegistryStore::Shared(RegistryStore::Root::CurrentUser).Load();
    RegistryStore::Shared(RegistryStore::Root::LocalMachine).Load();
}

// Empties the clipboard: the offscreen one lives in the process, so what a
// test copied would be there for every later test (a paste item enabled, a
// paste that takes the last test's object).
void ClearClipboard()
{
    QApplication::clipboard()->clear();
}

// Releases the modifier keys a test pressed and never let go of (Qt keeps
// them as the keyboard's state for every later key).
void ReleaseModifierKeys()
{
    const Qt::KeyboardModifiers held = QApplication::keyboardModifiers();
    if (held == Qt::NoModifier)
        return;
    QWidget sink;
    const struct {
        Qt::KeyboardModifier modifier;
        Qt::Key key;
    } keys[] = {{Qt::ShiftModifier, Qt::Key_Shift},
                {Qt::ControlModifier, Qt::Key_Control},
                {Qt::AltModifier, Qt::Key_Alt},
                {Qt::MetaModifier, Qt::Key_Meta}};
    for (const auto& k : keys)
        if (held & k.modifier)
            QTest::keyRelease(&sink, k.key);
}

// Every test starts on empty settings, an empty clipboard and with the
// process-wide state the test program registered put back (EachTestReset),
// every suite without the windows of the suite before (a suite may share its
// windows among its own tests).
class TestIsolation : public testing::EmptyTestEventListener {
public:
    void OnTestSuiteStart(const testing::TestSuite&) override
    {
        if (started_)
            CloseLeftWindows();
        started_ = true;
    }
    void OnTestStart(const testing::TestInfo&) override
    {
        ClearSettings();
        ClearClipboard();
        RunEachTestResets();
        ReleaseModifierKeys();
    }

private:
    bool started_ = false;
};

// Fails the running test when the same modal dialog stays open for 60 s
// (a test's own driver gives up on a dialog after 30 s) and closes it.
class ModalWatchdog {
public:
    ModalWatchdog()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
        timer_.start(1000);
    }

private:
    void Check()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != seen_) {
            seen_ = modal;
            since_.start();
            return;
        }
        if (modal && since_.elapsed() > 60000) {
            ADD_FAILURE() << "A modal dialog stayed open with nobody answering it: "
                          << modal->windowTitle().toStdString();
            modal->close();
            seen_ = nullptr;
        }
    }

    QTimer timer_;
    QPointer<QWidget> seen_;
    QElapsedTimer since_;
};

}  // namespace

int main(int argc, char** argv)
{
    InitTestEnvironment();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new TestIsolation);
    ModalWatchdog watchdog;
    return RUN_ALL_TESTS();
}
