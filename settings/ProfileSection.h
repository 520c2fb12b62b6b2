// One open section of the program's settings ("Software\Morwent\Orvanex\<name>"
// in the registry store) with the typed readers and writers the windows use:
// DWORDs, texts, number lists, file names and values named by an index.
#pragma once

#include <cstdint>
#include <string>

#include "settings/RegistryStore.h"

class ProfileSection {
public:
    // A list text holds at most 198 characters; a longer one reads as missing.
    static constexpr int kListTextSize = 199;
    // Value names made from a pattern and an index hold at most 199 characters.
    static constexpr int kIndexedNameSize = 200;
    // File names read from the settings hold at most 259 characters.
    static constexpr int kFileNameSize = 260;

    // The section below programKey (an empty or null section: the program key
    // itself) in the process's store of the current user (currentUser) or of
    // the local machine. The key is created when missing; a key the store
    // cannot hold throws AnyError "TRegKey::TRegKey: Init failed".
    ProfileSection(const char* programKey, const char* section, bool currentUser = true);
    // The same on the given store.
    ProfileSection(RegistryStore& store, const char* programKey, const char* section);
    ProfileSection(const ProfileSection&) = delete;
    ProfileSection& operator=(const ProfileSection&) = delete;
    // Closing the section saves what was written.
    ~ProfileSection();

    // Saves the store now; false when the store file could not be replaced.
    bool Flush();

    const std::string& KeyPath() const { return key_; }
    RegistryStore& Store() { return store_; }

    // The name pattern that recent-list code attaches (not copied).
    void SetListFormat(const char* pattern) { listFormat_ = pattern; }
    const char* ListFormat() const { return listFormat_; }

    // The 32-bit integer held in the value's bytes, whatever its type; the
    // default when the value is missing or longer than four bytes.
    int32_t ReadInt(const char* name, int32_t def) const;
    // True and the stored text when the value exists and fits size bytes with
    // its terminating zero; else the default, cut to fit, and false.
    bool ReadString(const char* name, char* buffer, int size, const char* def) const;
    // Up to n numbers of a list text into values; entries behind the count
    // returned keep their contents. 0 when the value is missing or its text is
    // longer than 198 characters.
    int ReadDoubleList(const char* name, double* values, int n) const;
    int ReadLongList(const char* name, int32_t* values, int n) const;
    double ReadDouble(const char* name, double def) const;
    // A file name of at most 259 characters; false when missing or empty.
    bool ReadFileName(const char* name, std::string& fileName) const;
    // "WorkDir", falling back to "RcntDir" when empty or missing; "-" in
    // "WorkDir" means none.
    bool ReadWorkDir(std::string& fileName) const;

    int32_t ReadIntIndexed(const char* pattern, int index, int32_t def) const;
    bool ReadStringIndexed(const char* pattern, int index, char* buffer, int size,
                           const char* def) const;
    int ReadDoubleListIndexed(const char* pattern, int index, double* values, int n) const;
    int ReadLongListIndexed(const char* pattern, int index, int32_t* values, int n) const;

    bool WriteInt(const char* name, int32_t value);
    // Stored enclosed in double quotes when it begins or ends with white
    // space or is itself enclosed in double quotes; ReadString takes one pair
    // of enclosing quotes off again.
    bool WriteString(const char* name, const char* text);
    // Numbers joined by "," without blanks, doubles with "%lg".
    bool WriteDoubleList(const char* name, const double* values, int n);
    bool WriteLongList(const char* name, const int32_t* values, int n);
    bool WriteDouble(const char* name, double value);
    // "RcntDir" = dir; null or empty stands for the current directory.
    bool WriteRecentDir(const char* dir);

    bool WriteIntIndexed(const char* pattern, int index, int32_t value);
    bool WriteStringIndexed(const char* pattern, int index, const char* text);
    bool WriteDoubleListIndexed(const char* pattern, int index, const double* values, int n);
    bool WriteLongListIndexed(const char* pattern, int index, const int32_t* values, int n);

    // The value name made of pattern and index ("MRU%dFile", 3 -> "MRU3File"):
    // each integer conversion takes the index, "%%" gives "%", anything else
    // stays as written; at most 199 bytes.
    static std::string IndexedName(const char* pattern, int index);
    // The name of a list's count value: the pattern without its "%" sequences,
    // followed by "Count" ("MRU%dFile" -> "MRUFileCount").
    static std::string CountName(const char* pattern);

private:
    // The stored text of a value (up to its first zero byte, one pair of
    // enclosing quotes taken off); false when missing.
    bool StoredText(const char* name, std::string& text) const;
    // The text of a list value, or false when missing or too long.
    bool ListText(const char* name, std::string& text) const;

    RegistryStore& store_;
    std::string key_;
    const char* listFormat_ = nullptr;
};
