// Removing, renumbering and sorting entries of the image list, and filling
// it: each new entry is reset and numbered, and multi-frame files (videos,
// stacks of frames in one file) become one entry per frame.
#include "stack/ImageList.h"

#include <algorithm>
#include <numeric>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

#include "base/LeBytes.h"
#include "base/TextEncoding.h"
#include "data/FileNames.h"
#include "data/RecycleBin.h"
#include "stack/ImageListFrames.h"

namespace {

constexpr int kEditNumberAt = 204;
constexpr int kFrameAt = 208;

bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The extension behind the last '.' of the name's last component.
std::string Extension(const std::string& name)
{
    size_t slash = name.find_last_of("/\\");
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return FoldNameCase(name.substr(dot + 1));
}

bool OneOf(const std::string& extension, std::initializer_list<const char*> list)
{
    for (const char* e : list)
        if (extension == e)
            return true;
    return false;
}

}  // namespace

void ImageList::EraseEntry(int32_t p)
{
    const int32_t number = NumberAt(p);
    const int32_t master = Master_Index < 0 ? ~Master_Index : Master_Index;
    if (master == p) {
        // The following entry becomes the master; the last one leaves none.
        if (p == Count() - 1)
            Master_Index = -1;
    } else if (master > p) {
        Master_Index = Master_Index < 0 ? ~(master - 1) : master - 1;
    }
    RemoveAt(p);
    for (int32_t q = 0; q < Count(); ++q) {
        int32_t n = NumberAt(q);
        if (n > number)
            PutI32LE(Prefix(q) + kEditNumberAt, n - 1);
    }
}

int32_t ImageList::RemoveEntry(int32_t p)
{
    if (p < 0 || p >= Count() || p == Master_Index)
        return Count();
    if (Master_Index < 0 && ~Master_Index == p)
        Master_Index = -1;
    EraseEntry(p);
    return Count();
}

void ImageList::RemoveNumbers(int32_t a, int32_t b)
{
    if (b < a || b >= Count() || a < 0)
        return;
    // From the top down: a removal lowers only the numbers above it.
    for (int32_t n = b; n >= a; --n) {
        int32_t p = FindByNumber(n);
        if (p >= 0 && !IsMasterAt(p))
            RemoveEntry(p);
    }
}

int32_t ImageList::RemoveEntries(uint32_t flags, double limit, RecycleBin* bin)
{
    // For the duplicate test: how often each (name without case, frame)
    // occurs at the positions before the one being looked at.
    auto key = [this](int32_t p) {
        return FoldNameCase(Name(p)) + '\0' + std::to_string(GetU32LE(Prefix(p) + kFrameAt));
    };
    std::unordered_map<std::string, int32_t> earlier;
    if (flags & RemoveDuplicates)
        for (int32_t p = 0; p < Count(); ++p)
            ++earlier[key(p)];
    int32_t failures = 0;
    for (int32_t p = Count() - 1; p >= 0;) {
        const int32_t m = Master_Index < 0 ? ~Master_Index : Master_Index;
        const ImageListEntry e = GetEntry(p);
        const std::string name = Name(p);
        bool remove = (flags & RemoveAllEntries) != 0;
        remove = remove || ((flags & RemoveUnmarked) && p != m && !e.IsMarked());
        remove = remove || ((flags & RemoveByMismatch) && e.Mismatch / 256.0 > limit);
        remove = remove || ((flags & RemoveUnaligned) && !e.IsAligned() && p != m);
        remove = remove || ((flags & RemoveMissingFiles) && !CanOpenFile(name.c_str()));
        if (flags & RemoveDuplicates) {
            const std::string k = key(p);
            const bool twin = --earlier[k] > 0;
            if (!remove && twin && p == m) {
                // The master stays: its first earlier twin goes, and the
                // master, now one place up, is looked at again.
                int32_t q = 0;
                while (key(q) != k)
                    ++q;
                EraseEntry(q);
                --p;
                continue;
            }
            remove = remove || twin;
        }
        if (remove && (flags & RemoveToRecycleBin)) {
            bool moved = bin && bin->MoveToTrash(name);
            if (!moved && FileExists(name)) {
                ++failures;
                remove = false;
            }
        }
        if (remove)
            EraseEntry(p);
        --p;
    }
    AlignPosition = -1;
    return failures;
}

void ImageList::MoveNumber(int32_t a, int32_t b)
{
    int32_t moved = FindByNumber(a);
    if (moved < 0)
        return;
    for (int32_t q = 0; q < Count(); ++q) {
        if (q == moved)
            continue;
        int32_t c = NumberAt(q);
        // In unsigned arithmetic: numbers read from a damaged file may sit at
        // the ends of the range.
        uint32_t u = static_cast<uint32_t>(c);
        if (c > a)
            --u;
        if (static_cast<int32_t>(u) >= b)
            ++u;
        PutI32LE(Prefix(q) + kEditNumberAt, static_cast<int32_t>(u));
    }
    PutI32LE(Prefix(moved) + kEditNumberAt, b);
}

void ImageList::SortByNumber()
{
    if (Count() < 2)
        return;
    std::vector<std::string>& blocks = Blocks();
    std::vector<int32_t> order(blocks.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int32_t l, int32_t r) { return NumberAt(l) < NumberAt(r); });
    std::vector<std::string> sorted;
    sorted.reserve(blocks.size());
    const int32_t master = Master_Index < 0 ? ~Master_Index : Master_Index;
    int32_t newMaster = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == master)
            newMaster = static_cast<int32_t>(i);
        sorted.push_back(std::move(blocks[static_cast<size_t>(order[i])]));
    }
    blocks = std::move(sorted);
    for (int32_t p = 0; p < Count(); ++p)
        PutI32LE(Prefix(p) + kEditNumberAt, p);
    if (newMaster >= 0)
        Master_Index = Master_Index < 0 ? ~newMaster : newMaster;
}

int32_t ImageList::OnEntryAdded(int32_t p)
{
    ImageListEntry e = GetDefaultEntry();
    e.Number = p;
    PutEntry(p, e);
    const std::string ext = Extension(Name(p));
    if (!OneOf(ext, {"avi", "mov", "mp4", "divx", "mpg", "mpeg", "mpe"})) {
        // Long series of single-frame files are not probed one by one.
        if (SingleFrameRun > 100)
            return 0;
        if (OneOf(ext, {"bmp", "png", "tif", "tiff", "jpg", "jpeg", "cr2"})) {
            ++SingleFrameRun;
            return 0;
        }
    }
    if (!View)
        return 0;
    std::vector<uint32_t> usable;
    const int32_t r = View->FrameCount(Name(p), usable);
    std::vector<uint32_t> frames;
    if (r == 0)
        return 0;
    if (r < 0) {
        if (r == -1) {
            ++SingleFrameRun;
            return 0;
        }
        // Consecutive frames from 0, limited to what an entry count can hold.
        const int64_t n = std::min<int64_t>(-static_cast<int64_t>(r), 1 << 24);
        frames.resize(static_cast<size_t>(n));
        std::iota(frames.begin(), frames.end(), 0u);
    } else if (static_cast<size_t>(r) == usable.size()) {
        frames = usable;
    } else if (usable.empty()) {
        // A video that lists no key frames: every frame, without asking.
        frames.resize(static_cast<size_t>(std::min(r, 1 << 24)));
        std::iota(frames.begin(), frames.end(), 0u);
    } else {
        // A video with key frames: all frames from the first key frame to
        // the last frame, the key frames, or the key frames without the
        // first.
        int32_t choice = View->AskVideoFrames(usable.size() > 1);
        if (choice == 1)
            frames = usable;
        else if (choice == 2 && usable.size() > 1)
            frames.assign(usable.begin() + 1, usable.end());
        else
            for (uint32_t f = usable[0]; f < static_cast<uint32_t>(std::min(r, 1 << 24)); ++f)
                frames.push_back(f);
    }
    SingleFrameRun = 0;
    if (frames.empty())
        return 0;
    PutU32LE(Prefix(p) + kFrameAt, frames[0]);
    if (frames.size() < 2)
        return 0;
    const int32_t more = static_cast<int32_t>(frames.size()) - 1;
    InsertCopies(p + 1, more, EntryText(p));
    for (int32_t i = 1; i <= more; ++i) {
        PutI32LE(Prefix(p + i) + kEditNumberAt, p + i);
        PutU32LE(Prefix(p + i) + kFrameAt, frames[static_cast<size_t>(i)]);
    }
    return more;
}

bool ImageList::UpgradePrefix(uint8_t* entry, int32_t missingBytes)
{
    return ImageListEntry::UpgradeLayout(entry, missingBytes);
}
