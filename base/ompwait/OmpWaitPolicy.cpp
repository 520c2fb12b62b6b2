// libgomp reads OMP_WAIT_POLICY and GOMP_SPINCOUNT once, in its own
// constructor; left undefined, every thread spins for about 300,000 pauses
// (20 to 30 ms here) after each parallel loop, which burns a core per thread
// whenever a step reads a file or the program idles between steps. main()
// runs too late; an ELF pre-init function runs before every library's
// constructor, but before libc has set up the environment as well (libc's
// start replaces whatever it adds), and the order of library constructors
// depends on what else is linked. So the pre-init function, when neither
// variable is set, executes the program again from /proc/self/exe with
// OMP_WAIT_POLICY=PASSIVE added to its environment: no library has run any
// code yet, so only the loader's work is done twice. When that fails the
// program simply goes on with libgomp's default. A policy or spin count in
// the user's environment is kept.
#include "base/ompwait/OmpWaitPolicy.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr char kPolicy[] = "OMP_WAIT_POLICY=PASSIVE";

bool Named(const char* entry, const char* name)
{
    const size_t n = std::strlen(name);
    return std::strncmp(entry, name, n) == 0 && entry[n] == '=';
}

bool Chosen(char** envp)
{
    for (char** e = envp; e && *e; ++e)
        if (Named(*e, "OMP_WAIT_POLICY") || Named(*e, "GOMP_SPINCOUNT"))
            return true;
    return false;
}

void StartPassive(int, char** argv, char** envp)
{
    if (!argv || !envp || Chosen(envp))
        return;
    size_t n = 0;
    while (envp[n])
        ++n;
    // The loader's heap is not set up for us yet: the new list lives on the
    // stack, and execve copies it.
    constexpr size_t kMaxEntries = 4096;
    if (n + 2 > kMaxEntries)
        return;
    char* entries[kMaxEntries];
    for (size_t k = 0; k < n; ++k)
        entries[k] = envp[k];
    entries[n] = const_cast<char*>(kPolicy);
    entries[n + 1] = nullptr;
    execve("/proc/self/exe", argv, entries);
}

} // namespace

// Runs before the constructors of every shared library, libgomp's included.
__attribute__((section(".preinit_array"), used)) void (*const orvStartPassive)(int, char**, char**) = StartPassive;

extern "C" int OrvOmpWaitChosen(void)
{
    return Chosen(environ) ? 1 : 0;
}
