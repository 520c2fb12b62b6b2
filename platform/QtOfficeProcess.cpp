#include "platform/QtOfficeProcess.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThread>

#include "platform/ProcessStat.h"

QtOfficeProcess::QtOfficeProcess() : process_(std::make_unique<QProcess>()) {}

QtOfficeProcess::~QtOfficeProcess()
{
    if (IsRunning() || GroupAlive())
        Kill();
}

bool QtOfficeProcess::Start(const std::string& program, const std::vector<std::string>& arguments)
{
    if (IsRunning())
        return true;
    QStringList args;
    for (const auto& a : arguments)
        args << QString::fromStdString(a);
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->setStandardInputFile(QProcess::nullDevice());
    // What the office's start script sets before it starts the office.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SAL_ENABLE_FILE_LOCKING"), QStringLiteral("1"));
    process_->setProcessEnvironment(env);
    // The office leads a group of its own and is killed when the thread
    // that started it, the program's UI thread, ends, however it ends; a
    // program that ended before the signal was asked for is not outlived.
    const pid_t parent = ::getpid();
    process_->setChildProcessModifier([parent] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });
    process_->start(QString::fromStdString(program), args);
    if (!process_->waitForStarted(10000))
        return false;
    group_ = process_->processId();
    return true;
}

bool QtOfficeProcess::GroupAlive() const
{
    const long long group = group_.load();
    return group > 0 && ::kill(static_cast<pid_t>(-group), 0) == 0;
}

bool QtOfficeProcess::IsRunning()
{
    if (process_->state() == QProcess::NotRunning)
        return false;
    return !process_->waitForFinished(0);
}

bool QtOfficeProcess::WaitForExit(int milliseconds)
{
    // The start script may end before the office it started: wait for the
    // whole group.
    QElapsedTimer timer;
    timer.start();
    if (process_->state() != QProcess::NotRunning && !process_->waitForFinished(milliseconds))
        return false;
    while (GroupAlive()) {
        if (timer.elapsed() >= milliseconds)
            return false;
        QThread::msleep(20);
    }
    return true;
}

long long QtOfficeProcess::Pid() const
{
    return process_->state() == QProcess::NotRunning ? 0 : process_->processId();
}

long long QtOfficeProcess::ProcessorTicks()
{
    const long long group = group_.load();
    return group > 0 ? MeasureProcessGroup(group).ticks : -1;
}

void QtOfficeProcess::Kill()
{
    if (const long long group = group_.exchange(0); group > 0)
        ::kill(static_cast<pid_t>(-group), SIGKILL);  // the group the process leads
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(5000);
    }
}
