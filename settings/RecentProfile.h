// One list of recently used names (files, directories or projects) kept in a
// settings section as the values format(0) .. format(n - 1). A missing or
// empty value is a hole and shows no item; the count value is read (its
// default is the maximum) but never written. Every change is written to the
// settings file at once.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "settings/ProfileSection.h"

class xdfile;

class RecentProfile {
public:
    static constexpr int kMaxCount = 25;

    RecentProfile() = default;
    RecentProfile(const RecentProfile&) = delete;
    RecentProfile& operator=(const RecentProfile&) = delete;

    // Takes the section (null leaves the list detached); the value-name
    // format keeps its first "%d" (appended when there is none) and drops
    // every other "%" with the character after it.
    void Attach(std::unique_ptr<ProfileSection> section, const char* format, int maxCount, int maxLength);
    bool Attached() const { return section_ != nullptr; }
    const std::string& Format() const { return format_; }
    const std::string& CountName() const { return countName_; }
    int MaxCount() const { return maxCount_; }

    // The count value, or the maximum without one; 0 when detached.
    int Count() const;
    // True and the name when value i exists and is not empty.
    bool GetItem(int i, std::string& name) const;
    // The first item equal to the name ignoring case; -1 when none.
    int Find(const std::string& name) const;
    // Values i + 1 .. n - 1 move up one (holes too); value n - 1 is emptied.
    void Remove(int i);
    // The name to the top, without a duplicate; the old names move down
    // until the first hole is filled or the last slot is written.
    void AddTop(const std::string& name);
    // Removes every item the test says is gone.
    void Clean(const std::function<bool(const std::string&)>& gone);
    // The existing items sorted ignoring case, the rest emptied.
    void Sort();
    // The names of the list in order, holes left out.
    std::vector<std::string> Names() const;

    // A project's names first, then the list's own others up to the maximum;
    // values from there on keep their contents. Without a name: unchanged.
    void MergeNames(const std::vector<std::string>& projectNames);
    // The names of a project's string record (type 31, '\n' between names)
    // merged in (entry counts the string records from 0); null or the error.
    const char* ReadFromProject(xdfile& file, int32_t entry);
    // The list's names as one string record under key; null or the error.
    const char* WriteToProject(xdfile& file, uint16_t key) const;

private:
    void RemoveAt(int i);
    void Write(int i, const std::string& name);
    std::string Read(int i) const;

    std::unique_ptr<ProfileSection> section_;
    std::string format_;
    std::string countName_;
    int maxCount_ = 0;
    int maxLength_ = 0;
};

// The directory of path (its file name cut off with stripFile) to the top of
// the list: a trailing '\\' or '/' goes unless it follows a colon, a path
// ending in a colon gets a '\\'; a path of only a separator adds nothing.
bool AddRecentDirectory(RecentProfile& list, const std::string& path, bool stripFile);
