// Starting programs through QProcess (see QtProcessPort.h).
#include "platform/QtProcessPort.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Every descriptor above 2 closes when the started program is executed: the
// program's own files (the command file being run among them) stay its own.
// Runs between fork and exec, so it makes system calls only.
void CloseDescriptorsOnExec()
{
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    rlimit limit{};
    rlim_t top = 65536;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < top)
        top = limit.rlim_cur;
    for (int fd = 3; static_cast<rlim_t>(fd) < top; ++fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            (void)::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

// What the children of a detached start tell through their pipe: the
// started program's id, or that it could not be executed.
struct StartReport {
    int kind;  // 0: the program's id, 1: not executed
    int value;
};

[[noreturn]] void ReportAndLeave(int fd, int kind, int value)
{
    const StartReport report{kind, value};
    (void)!::write(fd, &report, sizeof report);
    ::_exit(127);
}

// Starts the program on its own as QProcess::startDetached does (in a
// session of its own, as the grandchild of this process, so that nothing
// here waits for it) but hands it no descriptor above 2. path is the file
// executed, program its name as the program is told it. False when it could
// not be executed; its id in pid.
bool StartDetachedAlone(const QString& path, const QString& program, const QStringList& arguments,
                        const QString& directory, qint64& pid)
{
    const QByteArray file = QFile::encodeName(path);
    std::vector<QByteArray> words;
    words.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const QByteArray where = QFile::encodeName(directory);
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return false;
    }
    if (child == 0) {
        ::close(channel[0]);
        ::setsid();
        const pid_t started = ::fork();
        if (started == 0) {
            if (!where.isEmpty() && ::chdir(where.constData()) != 0)
                ReportAndLeave(channel[1], 1, errno);
            CloseDescriptorsOnExec();
            ::execv(file.constData(), argv.data());
            ReportAndLeave(channel[1], 1, errno);
        }
        ReportAndLeave(channel[1], started < 0 ? 1 : 0, started);
    }
    ::close(channel[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe ends when the program is executed (or its child has left).
    bool executed = true;
    bool known = false;
    StartReport report{};
    for (;;) {
        const ssize_t got = ::read(channel[0], &report, sizeof report);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != static_cast<ssize_t>(sizeof report))
            break;
        if (report.kind != 0) {
            executed = false;
        } else {
            pid = report.value;
            known = true;
        }
    }
    ::close(channel[0]);
    return executed && known;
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
        if (!StartDetachedAlone(info.absoluteFilePath(), program, arguments, directory, pid))
            return CMD_PROGRAM_NOT_ALLOWED;
        if ((start.flags & 0x04) && pid > 0)
            WaitUntilIdle(pid, keepWaiting);
        return CMD_PROGRAM_OK;
    }
    // Waited for with the event loop running; a stopped wait leaves the
    // program running and the object deletes itself when it ends.
    auto* process = new QProcess;
    process->setChildProcessModifier(CloseDescriptorsOnExec);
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
