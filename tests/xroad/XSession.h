// The program as a user runs it: its real binary started with fresh settings
// (XDG_CONFIG_HOME on an empty folder) on a virtual X server of its own with a
// window manager, driven by keys and clicks through the server's input
// (XTest, by xdotool) and read as the user reads it: the titles of the
// windows, the active one, their stacking, the files written, screenshots.
//
// Every helper process is started from an argument list (no shell) and dies
// with the test process; every wait polls with a deadline, so a test that
// does not find what it waits for fails instead of hanging.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TestEnv.h"

extern char** environ;

namespace xroad {

using Clock = std::chrono::steady_clock;

// Generous for a CI machine of two cores under load: a wait ends as soon as
// its condition holds.
inline constexpr double kWaitSeconds = 30;

struct Window {
    std::string id;     // hex, as xprop prints it
    std::string title;  // _NET_WM_NAME
};

// Child processes ---------------------------------------------------------

// Starts argv with the environment env; its output goes to log (appended).
// The child dies with this process.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& log, const std::string& cwd = {}, int keepFd = -1)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setpgid(0, 0);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
    }
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0)
        dup2(null, 0);
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepFd)
            close(fd);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0)
        _exit(126);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
}

// Ends a started process group: TERM, then KILL after a grace time.
inline void Stop(pid_t& pid, double graceSeconds = 5)
{
    if (pid <= 0)
        return;
    kill(-pid, SIGTERM);
    kill(pid, SIGTERM);
    const auto end = Clock::now() + std::chrono::duration<double>(graceSeconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > end) {
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    pid = -1;
}

inline bool Running(pid_t pid)
{
    int status = 0;
    return pid > 0 && waitpid(pid, &status, WNOHANG) == 0;
}

// Runs argv to its end (at most timeoutSeconds) and returns its standard
// output; exitCode gets its exit code (-1 when it was killed).
inline std::string Capture(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           int* exitCode = nullptr, double timeoutSeconds = 20)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(fds[1], 1);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 2);
        }
        for (int fd = 3; fd < 1024; ++fd)
            close(fd);
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    close(fds[1]);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    std::string out;
    const auto end = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    int status = 0;
    bool done = false;
    for (;;) {
        char buf[4096];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n == 0 && done)
            break;
        if (!done && waitpid(pid, &status, WNOHANG) == pid)
            done = true;
        else if (!done && Clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            status = -1;
            done = true;
        } else if (n == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    close(fds[0]);
    if (exitCode)
        *exitCode = status == -1 ? -1 : (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return out;
}

// Polls cond until it holds or the deadline passes.
inline bool WaitUntil(const std::function<bool()>& cond, double seconds = kWaitSeconds)
{
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (cond())
            return true;
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

inline std::string ProgramPath()
{
    // Another build of the program to try the roads on (an older one, to
    // see a road fail there).
    if (const char* other = std::getenv("ORV_XROAD_PROGRAM"); other && *other)
        return other;
    // build/tests/xroad_tests -> build/app/orvanex
    namespace fs = std::filesystem;
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "orvanex").string();
}

// The session ----------------------------------------------------------------

class XSession {
public:
    // Starts the X server and the window manager (the program comes with
    // Start).
    XSession()
    {
        namespace fs = std::filesystem;
        static int sessions = 0;
        dir_ = TestTempDir() + "/xsession" + std::to_string(++sessions);
        fs::create_directories(dir_ + "/config");
        fs::create_directories(dir_ + "/tmp");
        fs::create_directories(dir_ + "/shots");
        StartServer();
        if (display_.empty())
            return;
        wm_ = Spawn({"openbox", "--sm-disable"}, Env(), dir_ + "/wm.log");
        wmReady_ = WaitUntil([&] {
            int rc = 0;
            const std::string out = Capture({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, Env(), &rc);
            return rc == 0 && out.find("window id") != std::string::npos;
        });
    }
    ~XSession()
    {
        Stop(program_, 10);
        Stop(wm_);
        Stop(server_);
    }
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool Ready() const { return !display_.empty() && wmReady_; }
    const std::string& Display() const { return display_; }
    const std::string& Dir() const { return dir_; }
    // The folder the program's settings start in (empty at the start).
    std::string ConfigDir() const { return dir_ + "/config"; }

    // The environment of the tools: this process's, on the session's display.
    std::vector<std::string> Env() const
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string s = *e;
            if (s.rfind("DISPLAY=", 0) == 0 || s.rfind("QT_QPA_PLATFORM=", 0) == 0 ||
                s.rfind("ORVANEX_CONFIG_DIR=", 0) == 0 || s.rfind("XDG_CONFIG_HOME=", 0) == 0 ||
                s.rfind("TMPDIR=", 0) == 0 || s.rfind("WAYLAND_DISPLAY=", 0) == 0)
                continue;
            env.push_back(s);
        }
        env.push_back("DISPLAY=" + display_);
        env.push_back("XDG_CONFIG_HOME=" + ConfigDir());
        env.push_back("TMPDIR=" + dir_ + "/tmp");
        return env;
    }

    // Starts the program as a user does, with files named on its command
    // line; true once its main window shows.
    bool Start(const std::vector<std::string>& files = {})
    {
        std::vector<std::string> argv{ProgramPath()};
        argv.insert(argv.end(), files.begin(), files.end());
        program_ = Spawn(argv, Env(), dir_ + "/program.log", dir_);
        return WaitUntil([&] { return !MainWindow().id.empty(); }, 60);
    }
    bool ProgramRunning() const { return Running(program_); }
    // The started program's process id (-1 before Start).
    pid_t ProgramPid() const { return program_; }
    std::string ProgramLog() const
    {
        std::ifstream in(dir_ + "/program.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // What the user sees ---------------------------------------------------

    // The program's windows the window manager shows, bottom to top.
    std::vector<Window> Windows() const
    {
        std::vector<Window> windows;
        const std::string list = Capture({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}, Env());
        static const std::regex idRe("0x[0-9a-fA-F]+");
        for (auto it = std::sregex_iterator(list.begin(), list.end(), idRe); it != std::sregex_iterator(); ++it) {
            Window w{it->str(), Title(it->str())};
            windows.push_back(w);
        }
        return windows;
    }
    std::vector<std::string> Titles() const
    {
        std::vector<std::string> titles;
        for (const Window& w : Windows())
            titles.push_back(w.title);
        return titles;
    }
    // The window manager's active window.
    Window Active() const
    {
        const std::string out = Capture({"xprop", "-root", "_NET_ACTIVE_WINDOW"}, Env());
        static const std::regex idRe("0x[0-9a-fA-F]+");
        std::smatch m;
        if (!std::regex_search(out, m, idRe) || std::stoul(m.str(), nullptr, 16) == 0)
            return {};
        return {m.str(), Title(m.str())};
    }
    std::string ActiveTitle() const { return Active().title; }
    // The top window whose title matches re (empty id: none).
    Window Find(const std::string& re) const
    {
        const std::regex r(re);
        const std::vector<Window> all = Windows();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (std::regex_search(it->title, r))
                return *it;
        return {};
    }
    Window MainWindow() const { return Find("^Orvanex"); }
    bool WaitWindow(const std::string& re, double seconds = kWaitSeconds) const
    {
        return WaitUntil([&] { return !Find(re).id.empty(); }, seconds);
    }
    bool WaitGone(const std::string& re, double seconds = kWaitSeconds) const
    {
        return WaitUntil([&] { return Find(re).id.empty(); }, seconds);
    }
    bool WaitActive(const std::string& re, double seconds = kWaitSeconds) const
    {
        const std::regex r(re);
        return WaitUntil([&] { return std::regex_search(ActiveTitle(), r); }, seconds);
    }
    // The main window's title: with a document window maximized in it, Qt
    // shows the active one's title in brackets behind the program's.
    std::string MainTitle() const { return MainWindow().title; }
    bool WaitMainTitle(const std::string& re, double seconds = kWaitSeconds) const
    {
        const std::regex r(re);
        return WaitUntil([&] { return std::regex_search(MainTitle(), r); }, seconds);
    }
    // Whether the window manager shows the window minimised
    // (_NET_WM_STATE_HIDDEN).
    bool Minimised(const std::string& id) const
    {
        return Capture({"xprop", "-id", id, "_NET_WM_STATE"}, Env()).find("_NET_WM_STATE_HIDDEN") != std::string::npos;
    }
    // The stacking place of the window (0 at the bottom; -1: not shown).
    int StackPlace(const std::string& id) const
    {
        const std::vector<Window> all = Windows();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].id == id)
                return int(i);
        return -1;
    }
    // The window's position and size on the screen (x, y, w, h).
    std::vector<int> Geometry(const std::string& id) const
    {
        const std::string out = Capture({"xdotool", "getwindowgeometry", "--shell", id}, Env());
        std::vector<int> g(4, 0);
        const char* keys[] = {"X=", "Y=", "WIDTH=", "HEIGHT="};
        for (int i = 0; i < 4; ++i) {
            const size_t at = out.find(keys[i]);
            if (at != std::string::npos)
                g[i] = std::atoi(out.c_str() + at + std::strlen(keys[i]));
        }
        return g;
    }

    // What a failed step leaves for the reader: a screenshot named after
    // the test (<test>_failed.png under the road's artefacts), and on
    // standard error the windows' titles, the active one and what the
    // program wrote.
    void ReportFailure(const std::string& road, const std::string& test) const
    {
        Shot(road, test + "_failed");
        std::cerr << "windows: ";
        for (const std::string& t : Titles())
            std::cerr << "[" << t << "] ";
        std::cerr << "\nactive: [" << ActiveTitle() << "]\nprogram output:\n" << ProgramLog() << "\n";
    }

    // A screenshot of the whole screen under the session's folder and the
    // artefacts (build/tests/artefacts/xroad/<road>/<name>.png).
    std::string Shot(const std::string& road, const std::string& name) const
    {
        namespace fs = std::filesystem;
        const fs::path dir =
            fs::read_symlink("/proc/self/exe").parent_path() / "artefacts" / "xroad" / road;
        fs::create_directories(dir);
        const std::string file = (dir / (name + ".png")).string();
        Capture({"import", "-window", "root", file}, Env());
        return file;
    }

    // The window's picture as the screen shows it (RGB rows, w * h * 3).
    struct Picture {
        int w = 0, h = 0;
        std::string rgb;
        uint32_t At(int x, int y) const
        {
            const size_t i = (static_cast<size_t>(y) * w + x) * 3;
            return (uint32_t(uint8_t(rgb[i])) << 16) | (uint32_t(uint8_t(rgb[i + 1])) << 8) | uint8_t(rgb[i + 2]);
        }
        long Count(uint32_t colour) const
        {
            long n = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    n += At(x, y) == colour;
            return n;
        }
    };
    Picture Grab(const std::string& id) const
    {
        Picture p;
        const std::string ppm = Capture({"import", "-window", id, "-depth", "8", "ppm:-"}, Env());
        // "P6\n<w> <h>\n255\n" then the rows
        std::istringstream in(ppm);
        std::string magic;
        int max = 0;
        in >> magic >> p.w >> p.h >> max;
        if (magic != "P6" || p.w <= 0 || p.h <= 0 || max != 255)
            return {};
        in.get();
        const size_t at = static_cast<size_t>(in.tellg());
        const size_t size = static_cast<size_t>(p.w) * p.h * 3;
        if (ppm.size() < at + size)
            return {};
        p.rgb = ppm.substr(at, size);
        return p;
    }
    // How much of the main window's document area shows its empty
    // background: pixels of the colour the area has at its lower right
    // corner, where no document window of the tests lies.
    long EmptyDocumentArea() const
    {
        const Picture p = Grab(MainWindow().id);
        if (p.w < 100 || p.h < 100)
            return -1;
        return p.Count(p.At(p.w - 12, p.h - 48));
    }

    // What the user does ---------------------------------------------------

    // Keys as xdotool names them ("ctrl+F4", "Escape", "alt+n"), pressed on
    // the focused window through the X server.
    void Key(const std::string& keys) const
    {
        Capture({"xdotool", "key", "--clearmodifiers", "--delay", "60", keys}, Env());
        Settle();
    }
    void Type(const std::string& text) const
    {
        Capture({"xdotool", "type", "--clearmodifiers", "--delay", "30", text}, Env());
        Settle();
    }
    // A click with the left button at x, y of the window.
    void Click(const std::string& id, int x, int y) const
    {
        Capture({"xdotool", "mousemove", "--window", id, std::to_string(x), std::to_string(y), "click", "1"}, Env());
        Settle();
    }
    // The window brought to the front and given the focus through the window
    // manager, as a click on its frame or the task switcher does.
    bool Activate(const std::string& id) const
    {
        Capture({"xdotool", "windowactivate", "--sync", id}, Env(), nullptr, 10);
        return WaitUntil([&] { return Active().id == id || SameWindow(Active().id, id); }, 10);
    }

private:
    static bool SameWindow(const std::string& a, const std::string& b)
    {
        return !a.empty() && !b.empty() && std::stoul(a, nullptr, 16) == std::stoul(b, nullptr, 16);
    }
    // A short pause for the program to take the input; the checks after it
    // poll in any case.
    static void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

    std::string Title(const std::string& id) const
    {
        const std::string out = Capture({"xprop", "-id", id, "_NET_WM_NAME", "WM_NAME"}, Env());
        // _NET_WM_NAME(UTF8_STRING) = "text"
        for (const char* key : {"_NET_WM_NAME", "WM_NAME"}) {
            const size_t at = out.find(key);
            if (at == std::string::npos)
                continue;
            const size_t q = out.find('"', at);
            const size_t e = out.find('\n', at);
            if (q == std::string::npos || (e != std::string::npos && q > e))
                continue;
            std::string text;
            for (size_t i = q + 1; i < out.size() && out[i] != '\n'; ++i) {
                if (out[i] == '\\' && i + 1 < out.size()) {
                    text += out[++i];
                    continue;
                }
                if (out[i] == '"')
                    break;
                text += out[i];
            }
            return text;
        }
        return {};
    }

    void StartServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        server_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x720x24",
                         "-nolisten", "tcp", "-noreset"},
                        Env(), dir_ + "/xvfb.log", {}, fds[1]);
        close(fds[1]);
        std::string number;
        const auto end = Clock::now() + std::chrono::seconds(30);
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        while (Clock::now() < end) {
            char c;
            const ssize_t n = read(fds[0], &c, 1);
            if (n == 1) {
                if (c == '\n')
                    break;
                number += c;
            } else if (n == 0) {
                break;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        close(fds[0]);
        if (!number.empty())
            display_ = ":" + number;
    }

    std::string dir_;
    std::string display_;
    pid_t server_ = -1;
    pid_t wm_ = -1;
    pid_t program_ = -1;
    bool wmReady_ = false;
};

}  // namespace xroad
