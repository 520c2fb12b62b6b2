// The program's list of file names: files dropped on a window, chosen in a
// multiple-selection open dialog or handed over as a buffer of names, with
// folders expanded (symbolic links resolved, cycles not followed, names in
// sorted order). Each entry can carry a fixed-size binary prefix in front of
// its name for a derived class, and the list is stored as one xdf record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class xdfile;

// Recursion modes of folder expansion.
enum DropFolderMode : int32_t {
    DropIgnoreFolders = -1,  // any negative value: folders add nothing
    DropFolderFiles = 0,     // the files directly in a folder
    DropFolderTree = 1,      // any positive value: folders and all their subfolders
};

class DroppedFiles {
public:
    // Size of the record head; also the object type stored in its first word.
    static constexpr uint32_t kHeaderSize = 172;
    // Returned by Read when the stored prefix is longer than the list's.
    static const char* const kNewerVersionText;

    explicit DroppedFiles(int32_t prefixSize = 0);
    DroppedFiles(const DroppedFiles& other) = default;
    // Clears and copies every entry's whole block (prefix and name); the
    // prefix size is not taken.
    DroppedFiles& operator=(const DroppedFiles& other);
    virtual ~DroppedFiles();

    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    int32_t PrefixSize() const { return prefixSize_; }
    // The name behind the prefix (empty for an index beyond the list).
    std::string Name(int32_t index) const;
    // The prefix bytes of an entry (PrefixSize() of them), null beyond the list.
    uint8_t* Prefix(int32_t index);
    const uint8_t* Prefix(int32_t index) const;
    // The whole block of an entry: the prefix bytes and the name.
    const std::string& EntryText(int32_t index) const { return entries_[static_cast<size_t>(index)]; }

    void Clear();
    // Appends n empty entries (zero prefix, empty name); the old count.
    int32_t Grow(int32_t n);
    // Appends one empty entry; its index.
    int32_t Append();
    // Grows the list to include index and stores the name behind the entry's
    // prefix bytes, which are kept; the name's length + 1.
    int32_t SetEntry(int32_t index, const std::string& name);
    // Removes the entry, moving the later ones up; the new count.
    int32_t RemoveAt(int32_t index);
    // Replaces the directory part of an entry's name (up to its last '/' or
    // '\'); with 0 < n < the old directory's length only the first n
    // characters of the old name. An empty directory leaves the file name.
    // The directory's length.
    int32_t ChangeDirectory(int32_t index, const std::string& directory, int32_t n);

    // Building from names; each returns the number of entries added,
    // counting those the derived class inserted through OnEntryAdded.
    // n consecutive zero-terminated strings.
    int32_t AddStrings(const char* strings, int32_t n);
    int32_t SetFromBuffer(const char* strings, int32_t n);
    // Zero-terminated strings up to the first empty one.
    int32_t SetFromMultiString(const char* strings);
    // The buffer of a multiple-selection open dialog: the directory, a zero,
    // the names each ended by a zero, an empty name; offset is where the
    // first name starts. Each name is stored as directory/name (the single
    // selection form, where the buffer already holds the full path, works
    // the same way).
    int32_t SetFromOpenDialog(const std::string& buffer, size_t offset);
    int32_t AddFromOpenDialog(const std::string& buffer, size_t offset);
    // Dropped paths in drop order: files are added, folders expanded under
    // the mode, files whose extension is excluded (without the dot, compared
    // without case) are left out.
    int32_t AddPaths(const std::vector<std::string>& paths, int32_t mode,
                     const std::vector<std::string>& excluded = {});
    int32_t SetFromPaths(const std::vector<std::string>& paths, int32_t mode,
                         const std::vector<std::string>& excluded = {});

    // Storage as one record of the caller's type (37 file lists, 38 image
    // lists). FillHeader writes the head for this list into kHeaderSize bytes.
    void FillHeader(uint8_t* header) const;
    // The header (filled by the caller) and every entry; the error text or null.
    [[nodiscard]] const char* Write(xdfile& file, const uint8_t* header, uint16_t type, uint16_t key);
    // Reads the head of record n of the type into header (kHeaderSize bytes),
    // the entry's key when asked, and appends the stored entries. The first
    // error ends the reading; entries read completely before it stay.
    [[nodiscard]] const char* Read(xdfile& file, uint8_t* header, int32_t n, uint16_t type, uint16_t* key);

protected:
    // Called after each name an adding operation stores; the number of
    // further entries the derived class inserted behind this one.
    virtual int32_t OnEntryAdded(int32_t index);
    // Called for an entry stored with a shorter prefix: entry holds the
    // stored prefix bytes at its start and room for the full prefix; true
    // when the new bytes were filled (else they are set to 0).
    virtual bool UpgradePrefix(uint8_t* entry, int32_t missingBytes);
    // Inserts count entries before index, each a copy of the block.
    void InsertCopies(int32_t index, int32_t count, const std::string& block);
    // The entries as blocks, for derived classes that reorder them.
    std::vector<std::string>& Blocks() { return entries_; }

private:
    int32_t AddPath(const std::string& path, int32_t mode, const std::vector<std::string>& excluded);
    int32_t AddOne(const std::string& name);

    std::vector<std::string> entries_;
    int32_t prefixSize_ = 0;
};

// The files a path stands for under the recursion mode, in the order they are
// added (symbolic links resolved, names beginning with '.' skipped inside
// folders, names of a folder sorted, a folder already open higher up the
// walk not entered again). A path that does not exist gives nothing. When
// excludedCount is given it is increased for each file whose extension is in
// the list; those files are not returned.
std::vector<std::string> CollectFiles(const std::string& path, int32_t mode,
                                      const std::vector<std::string>& excluded = {},
                                      int32_t* excludedCount = nullptr);
// How many files CollectFiles gives (the excluded ones counted as well).
int32_t CountFiles(const std::string& path, int32_t mode, int32_t* excludedCount = nullptr,
                   const std::vector<std::string>& excluded = {});
