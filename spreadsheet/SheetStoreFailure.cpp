#include "spreadsheet/SheetStoreFailure.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "data/DataFileError.h"
#include "data/FileIo.h"

const char* const kSheetReadOnlyFileSystem = "Dateisystem schreibgeschützt";

const char* SheetFileErrorText(int32_t code)
{
    return code == EROFS ? kSheetReadOnlyFileSystem : DataFileErrorText(code);
}

const char* StoreFailureCause(const std::string& folder)
{
    const std::string at = folder.empty() ? std::string(".") : folder;
    struct statvfs fs {};
    if (::statvfs(at.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY))
        return kSheetReadOnlyFileSystem;
    // The room is tried, not read from the counts (which a quota or the
    // room reserved for the system do not show): a megabyte is taken and
    // given back at once.
    const std::string name = at + "/.orvanex-room-XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = ::mkstemp(buffer.data());
    if (fd < 0) {
        if (errno == EROFS)
            return kSheetReadOnlyFileSystem;
        return errno == ENOSPC || errno == EDQUOT ? DataFileErrorText(DFE_DiskFull) : nullptr;
    }
    ::unlink(buffer.data());
    const int taken = ::posix_fallocate(fd, 0, 1 << 20);
    ::close(fd);
    if (taken == ENOSPC || taken == EDQUOT || taken == EFBIG)
        return DataFileErrorText(FileErrorCode(taken));
    return nullptr;
}
