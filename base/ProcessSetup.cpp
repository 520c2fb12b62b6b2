// Keeps the three standard descriptors taken (see ProcessSetup.h).
#include "base/ProcessSetup.h"

#include <fcntl.h>
#include <unistd.h>

void KeepStdFdsOpen()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1)
            continue;
        int nul = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (nul >= 0 && nul != fd) {
            dup2(nul, fd);
            close(nul);
        }
    }
}

