// A recent list in a settings section (see RecentProfile.h).
#include "settings/RecentProfile.h"

#include <algorithm>

#include "base/NewStr.h"
#include "base/TextEncoding.h"
#include "base/TextFuncs.h"
#include "data/xdfile.h"

namespace {

// The first "%d" stays, every other "%x" goes; "%d" is appended when none.
std::string ValueNameFormat(const char* format)
{
    std::string out;
    bool kept = false;
    for (const char* p = format ? format : ""; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        // "MRU%dFile%s%d" becomes "MRU%dFile": the index conversion is copied once, and a second
        // "%d" falls through to the skip below.
        if (!kept && p[1] == 'd') {
            out += "%d";
            kept = true;
        }
        // Steps over the letter after the "%". A "%" at the very end has none, and stepping on
        // would carry p past the terminating zero.
        if (p[1])
            ++p;
    }
    if (!kept)
        out += "%d";
    return out;
}

// Writes the settings file when a change of the list is complete, so that
// every change is kept at once (also if the program ends abruptly).
class SaveOnExit {
public:
    // Declared ahead of the first write, so the destructor runs after the last one on every return
    // path. A null section is allowed.
    explicit SaveOnExit(ProfileSection* section) : section_(section) {}
    ~SaveOnExit()
    {
        if (section_)
            (void)section_->Flush();  // a file that cannot be written keeps the store's values for later
    }
    SaveOnExit(const SaveOnExit&) = delete;
    SaveOnExit& operator=(const SaveOnExit&) = delete;

private:
    ProfileSection* section_;
};

} // namespace

void RecentProfile::Attach(std::unique_ptr<ProfileSection> section, const char* format, int maxCount, int maxLength)
{
    section_ = std::move(section);
    // Detached lists also get their limits here, so the other methods can rely on 0 to 25 items
    // and a length of at least 1.
    maxCount_ = std::clamp(maxCount, 0, kMaxCount);
    maxLength_ = std::max(maxLength, 1);
    format_ = ValueNameFormat(format);
    countName_ = ProfileSection::CountName(format_.c_str());
    // The section keeps the bare pointer, so it is handed over only once format_ has its final
    // text. Changing format_ afterwards would invalidate it.
    if (section_)
        section_->SetListFormat(format_.c_str());
}

int RecentProfile::Count() const
{
    if (!section_)
        return 0;
    // With a maximum of 9, a stored count of 40 reads as 9, -1 as 0 and a missing one as 9.
    return std::clamp(section_->ReadInt(countName_.c_str(), maxCount_), 0, maxCount_);
}

std::string RecentProfile::Read(int i) const
{
    if (!section_)
        return {};
    // One byte more than maxLength_ for the terminating zero. A stored text that does not fit
    // makes ReadStringIndexed return false, so an overlong value counts as a hole.
    std::vector<char> buffer(static_cast<size_t>(maxLength_) + 1);
    if (!section_->ReadStringIndexed(format_.c_str(), i, buffer.data(), static_cast<int>(buffer.size()), ""))
        return {};
    return buffer.data();
}

void RecentProfile::Write(int i, const std::string& name)
{
    if (section_)
        section_->WriteStringIndexed(format_.c_str(), i, name.c_str());
}

bool RecentProfile::GetItem(int i, std::string& name) const
{
    name = i >= 0 && i < Count() ? Read(i) : std::string();
    return !name.empty();
}

int RecentProfile::Find(const std::string& name) const
{
    std::string item;
    // The result is a slot number that counts holes, so it can differ from the position in
    // Names().
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i, item) && NamesEqualNoCase(item, name))
            return i;
    return -1;
}

void RecentProfile::Remove(int i)
{
    const SaveOnExit save(section_.get());
    RemoveAt(i);
}

void RecentProfile::RemoveAt(int i)
{
    const int n = Count();
    if (i < 0 || i >= n)
        return;
    // Ascending order reads each value before it is overwritten. With n = 4 and i = 1, value 2
    // goes to 1, 3 goes to 2, and 3 is emptied.
    for (int j = i; j + 1 < n; ++j)
        Write(j, Read(j + 1));
    Write(n - 1, "");
}

void RecentProfile::AddTop(const std::string& text)
{
    if (text.empty() || !section_)
        return;
    const SaveOnExit save(section_.get());
    // Cut before the search, so that Find compares the form that gets stored; an overlong name
    // would otherwise miss its own shortened copy.
    const std::string name =
        text.substr(0, Utf8PrefixLength(text.c_str(), std::min(text.size(), static_cast<size_t>(maxLength_))));
    int at;
    // RemoveAt rather than Remove, so the whole change is saved once. A match in slot 0 ends the
    // loop and keeps its stored spelling.
    while ((at = Find(name)) > 0)
        RemoveAt(at);
    if (at == 0)
        return;
    // Without a count value this is the last slot. A maximum of 0 gives -1, and nothing is
    // written.
    const int last = std::min(Count(), maxCount_ - 1);
    std::string carried = name;
    for (int i = 0; i <= last; ++i) {
        // Read before the slot is overwritten. Adding N to A, B, hole, C gives N, A, B, C: B fills
        // the hole and C stays put.
        std::string old = Read(i);
        Write(i, carried);
        if (old.empty())
            return; // a hole took the name
        carried = std::move(old);
    }
}

void RecentProfile::Clean(const std::function<bool(const std::string&)>& gone)
{
    const SaveOnExit save(section_.get());
    std::string name;
    // This ends although Count() does not shrink: each removal leaves one item fewer, and the
    // emptied slots fail GetItem and advance i.
    for (int i = 0; i < Count();) {
        if (GetItem(i, name) && gone(name))
            RemoveAt(i); // the next item moved up: test the same index again
        else
            ++i;
    }
}

std::vector<std::string> RecentProfile::Names() const
{
    std::vector<std::string> names;
    std::string name;
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i, name))
            names.push_back(name);
    return names;
}

void RecentProfile::Sort()
{
    std::vector<std::string> names = Names();
    // A single name is left in its slot, even with holes above it.
    if (names.size() < 2)
        return;
    // Stable, so names that differ only in case keep their order.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return FoldNameCase(a) < FoldNameCase(b);
    });
    const SaveOnExit save(section_.get());
    const int n = Count();
    for (int i = 0; i < n; ++i)
        Write(i, i < static_cast<int>(names.size()) ? names[static_cast<size_t>(i)] : std::string());
}

void RecentProfile::MergeNames(const std::vector<std::string>& projectNames)
{
    std::vector<std::string> merged;
    for (const std::string& name : projectNames)
        if (!name.empty() && static_cast<int>(merged.size()) < maxCount_)
            merged.push_back(name);
    if (merged.empty() || !section_)
        return;
    // Own names are compared with the project's part only, which stays fixed while merged grows.
    const size_t fromProject = merged.size();
    for (const std::string& own : Names()) {
        if (static_cast<int>(merged.size()) >= maxCount_)
            break;
        bool known = false;
        for (size_t i = 0; i < fromProject; ++i)
            known = known || NamesEqualNoCase(merged[i], own);
        if (!known)
            merged.push_back(own);
    }
    const SaveOnExit save(section_.get());
    // Names() has already copied the old items, so overwriting their slots here loses none of
    // those merged.
    for (size_t i = 0; i < merged.size(); ++i)
        Write(static_cast<int>(i), merged[i]);
}

const char* RecentProfile::ReadFromProject(xdfile& file, int32_t entry)
{
    NewStr text;
    if (const char* error = file.ReadString(entry, text, 31))
        return error;
    std::vector<std::string> names;
    std::string line;
    for (const char* p = text.Text() ? text.Text() : ""; *p; ++p) {
        if (*p == '\n') {
            names.push_back(line);
            line.clear();
        } else {
            line += *p;
        }
    }
    // Takes a last name without a line break. After a closing '\n' this adds an empty string,
    // which MergeNames skips.
    names.push_back(line);
    MergeNames(names);
    return nullptr;
}

const char* RecentProfile::WriteToProject(xdfile& file, uint16_t key) const
{
    std::string joined;
    std::string name;
    // Slots from Count() on are refused by GetItem, so running to the maximum adds nothing extra.
    for (int i = 0; i < maxCount_; ++i)
        if (GetItem(i, name))
            joined += name + '\n';
    NewStr chain = NewStr::InitCopy(joined.c_str());
    return file.WriteStringObject(&chain, key);
}

bool AddRecentDirectory(RecentProfile& list, const std::string& path, bool stripFile)
{
    std::string dir = path;
    if (stripFile) {
        const size_t cut = dir.find_last_of("/\\:");
        // The separator stays for the steps below: "C:\work\a.txt" gives "C:\work\" and then
        // "C:\work", while "C:a.txt" gives "C:" and then "C:\". A bare file name leaves nothing.
        dir = cut == std::string::npos ? std::string() : dir.substr(0, cut + 1);
    }
    const auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
    if (!dir.empty() && isSeparator(dir.back()) && !(dir.size() >= 2 && dir[dir.size() - 2] == ':'))
        dir.pop_back();
    if (!dir.empty() && dir.back() == ':')
        dir += '\\';
    if (dir.empty())
        return false;
    list.AddTop(dir);
    return true;
}
