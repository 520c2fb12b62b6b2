// The opener of the file information (see FileInfoOpener.h).
#include "ui/FileInfoOpener.h"

namespace {

FileInfoOpener& Opener()
{
    static FileInfoOpener opener;
    return opener;
}

} // namespace

void SetFileInfoOpener(FileInfoOpener opener)
{
    Opener() = std::move(opener);
}

bool OpenFileInfo(const FileInfoRequest& request)
{
    if (!Opener())
        return false;
    Opener()(request);
    return true;
}
