// Starting programs through QProcess (see QtProcessPort.h).
#include "platform/QtProcessPort.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <string>

#include "platform/ProcessStat.h"

namespace {

// The state letter and the CPU ticks (user and system) of a process from
// /proc; false when the process is gone.
bool ReadProcessState(qint64 pid, char& state, unsigned long long& ticks)
{
    ProcessStat s;
    if (!ReadProcessStat(pid, s))
        return false;
    state = s.state;
    ticks = s.ticks;
    return true;
}

// Waits until a started program is ready for input: it sleeps (waits for
// input, events or a timer) and used no processor time for 100 ms, or it
// has ended. keepWaiting runs the event loop between the looks and ends the
// wait with false (Stop).
void WaitUntilIdle(qint64 pid, const std::function<bool()>& keepWaiting)
{
    constexpr int kLookMs = 20;
    constexpr int kQuietLooks = 5;
    unsigned long long lastTicks = ~0ull;
    int quiet = 0;
    for (;;) {
        char state = 'R';
        unsigned long long ticks = 0;
        if (!ReadProcessState(pid, state, ticks) || state == 'Z' || state == 'X')
            return;
        const bool sleeping = state == 'S' || state == 'T' || state == 't' || state == 'I';
        quiet = sleeping && ticks == lastTicks ? quiet + 1 : 0;
        lastTicks = ticks;
        if (quiet >= kQuietLooks)
            return;
        QThread::msleep(kLookMs);
        if (!keepWaiting())
            return;
    }
}

QString DirectoryOf(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return cut < 0 ? QString() : path.left(cut + 1);
}

}  // namespace

int32_t QtProcessPort::Start(const CmdProgramStart& start, const std::function<bool()>& keepWaiting)
{
    QString program = QString::fromStdString(start.program);
    const bool search = start.mode == 4;
    if (search && !program.contains('/') && !program.contains('\\')) {
        const QString found = QStandardPaths::findExecutable(program);
        if (!found.isEmpty())
            program = found;
    }
    const QFileInfo info(program);
    if (!info.exists())
        return CMD_PROGRAM_MISSING;
    if (info.isDir() || !info.isExecutable()) {
        // Mode 4 opens a document with the desktop's application.
        if (search && !info.isDir())
            return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? CMD_PROGRAM_OK
                                                                                          : CMD_PROGRAM_NOT_ALLOWED;
        return CMD_PROGRAM_NOT_ALLOWED;
    }
    const QStringList arguments = QProcess::splitCommand(QString::fromStdString(start.parameters));
    const QString directory = (start.flags & 0x02) ? DirectoryOf(QString::fromStdString(start.program)) : QString();
    if (!(start.flags & 0x08)) {
        qint64 pid = 0;
        if (!QProcess::startDetached(program, arguments, directory, &pid))
            return CMD_PROGRAM_NOT_ALLOWED;
        if ((start.flags & 0x04) && pid > 0)
            WaitUntilIdle(pid, keepWaiting);
        return CMD_PROGRAM_OK;
    }
    // Waited for with the event loop running; a stopped wait leaves the
    // program running and the object deletes itself when it ends.
    auto* process = new QProcess;
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    if (!directory.isEmpty())
        process->setWorkingDirectory(directory);
    process->start(program, arguments);
    if (!process->waitForStarted()) {
        delete process;
        return CMD_PROGRAM_NOT_ALLOWED;
    }
    while (!process->waitForFinished(20)) {
        if (process->state() == QProcess::NotRunning || !keepWaiting())
            break;
    }
    if (process->state() == QProcess::NotRunning)
        delete process;
    return CMD_PROGRAM_OK;
}
