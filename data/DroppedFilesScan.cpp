// Expansion of dropped paths into files: symbolic links are resolved to
// their targets, folders are listed in sorted name order (the listing order
// of the file system is not defined), names beginning with '.' are skipped
// inside folders, and a folder that is already open higher up the walk (a
// link cycle) is not entered again.
#include "data/DroppedFiles.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <utility>

#include "base/TextEncoding.h"

namespace fs = std::filesystem;

namespace {

struct Walk {
    const std::vector<std::string>& excluded;
    int32_t* excludedCount;
    std::vector<std::string> files;
    // Device and inode of the folders open on the current path.
    std::set<std::pair<dev_t, ino_t>> open;
};

bool IsExcluded(const std::string& path, const std::vector<std::string>& excluded)
{
    if (excluded.empty())
        return false;
    size_t slash = path.find_last_of("/\\");
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string extension = path.substr(dot + 1);
    return std::any_of(excluded.begin(), excluded.end(),
                       [&](const std::string& e) { return NamesEqualNoCase(e, extension); });
}

// The target of a symbolic link (through every link in the chain); the path
// itself when it is no link or cannot be resolved.
std::string Resolve(const std::string& path)
{
    std::error_code ec;
    if (!fs::is_symlink(fs::path(path), ec))
        return path;
    fs::path target = fs::canonical(fs::path(path), ec);
    return ec ? path : target.string();
}

void Add(Walk& walk, const std::string& given, int32_t mode)
{
    const std::string path = Resolve(given);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        if (mode < 0)
            return;
        auto id = std::make_pair(st.st_dev, st.st_ino);
        if (!walk.open.insert(id).second)
            return;
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(fs::path(path), ec), end; !ec && it != end; it.increment(ec)) {
            std::string name = it->path().filename().string();
            if (!name.empty() && name[0] != '.')
                names.push_back(std::move(name));
        }
        std::sort(names.begin(), names.end());
        std::string folder = path;
        if (folder.back() != '/')
            folder += '/';
        for (const std::string& name : names)
            Add(walk, folder + name, mode != 0 ? 1 : -1);
        walk.open.erase(id);
        return;
    }
    if (IsExcluded(path, walk.excluded)) {
        if (walk.excludedCount)
            ++*walk.excludedCount;
        return;
    }
    walk.files.push_back(path);
}

}  // namespace

std::vector<std::string> CollectFiles(const std::string& path, int32_t mode, const std::vector<std::string>& excluded,
                                      int32_t* excludedCount)
{
    Walk walk{excluded, excludedCount, {}, {}};
    Add(walk, path, mode);
    return std::move(walk.files);
}

int32_t CountFiles(const std::string& path, int32_t mode, int32_t* excludedCount,
                   const std::vector<std::string>& excluded)
{
    int32_t skipped = 0;
    auto files = CollectFiles(path, mode, excluded, &skipped);
    if (excludedCount)
        *excludedCount += skipped;
    return static_cast<int32_t>(files.size()) + skipped;
}
