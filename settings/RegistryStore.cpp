// The registry store: keys and values in memory, loaded from and saved to the
// store file (see RegistryStore.h).
#include "settings/RegistryStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/RegExportFormat.h"
#include "base/TextEncoding.h"
#include "data/FileReplacement.h"

namespace {

// Store files are a few kilobytes; this bounds what a damaged or foreign file
// can make the program allocate.
constexpr off_t kMaxStoreFileSize = 64 * 1024 * 1024;
// Also the unit in which SetWriteFault counts: a text of 10000 bytes normally takes three writes.
constexpr size_t kWriteChunk = 4096;

// Zero means no fault is due. Shared by all stores of the process.
int g_writeFaultCountdown = 0;

// Key paths without the separators at their ends.
std::string_view TrimKey(std::string_view key)
{
    // A path of separators only becomes empty, which names the root key itself.
    while (!key.empty() && key.front() == '\\')
        key.remove_prefix(1);
    while (!key.empty() && key.back() == '\\')
        key.remove_suffix(1);
    return key;
}

// Names that a line of the store file can hold.
bool StorableName(std::string_view name)
{
    // The explicit length 3 brings the zero byte into the searched set; a plain literal would end
    // before it.
    return name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    // "a.reg" gives "." and "/a.reg" gives "/", so the result is never empty.
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return false;
    // Runs one past the last character so that the full path is made too: "/a/b" makes "/a", then
    // "/a/b". Starting at 1 keeps a leading "/" from giving an empty part.
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos < folder.size() && folder[pos] != '/')
            continue;
        std::string part = folder.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also reported for a plain file of that name, so the result is checked to be a
    // directory.
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        // A countdown of 2 lets the first chunk through and fails the second as if the disk were
        // full.
        if (g_writeFaultCountdown > 0 && --g_writeFaultCountdown == 0) {
            errno = ENOSPC;
            return false;
        }
        size_t n = std::min(kWriteChunk, text.size() - done);
        ssize_t written = ::write(fd, text.data() + done, n);
        if (written < 0 && errno == EINTR)
            continue;
        // Zero bytes written counts as failure too, since retrying could loop forever. A short
        // write just moves done forward.
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

std::string EnvFolder(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : std::string();
}

}  // namespace

RegValue RegValue::Dword(uint32_t value)
{
    RegValue v;
    v.type = REGV_DWORD;
    // Lowest byte first, the order in which AppendValue puts it together again: 0x2a is stored as
    // 2a 00 00 00.
    for (int i = 0; i < 4; ++i)
        v.data += static_cast<char>((value >> (8 * i)) & 0xFF);
    return v;
}

RegValue RegValue::String(std::string_view text)
{
    RegValue v;
    v.type = REGV_SZ;
    v.data.assign(text);
    // The terminating zero belongs to the data; without it QuotableString refuses the text and it
    // is exported as hex bytes.
    v.data += '\0';
    return v;
}

RegistryStore::RegistryStore(std::string path, Root root) : path_(std::move(path)), root_(root) {}

RegistryStore& RegistryStore::Shared(Root root)
{
    // One store per root, loaded on first use, so sections opened through it see each other's
    // values before anything is saved.
    static std::unique_ptr<RegistryStore> stores[2];
    std::unique_ptr<RegistryStore>& store = stores[root == Root::CurrentUser ? 0 : 1];
    if (!store) {
        std::string folder = ConfigFolder();
        // Without a folder the path is empty: the store then works in memory, Load succeeds with
        // no keys and Save returns false.
        store = std::make_unique<RegistryStore>(
            folder.empty() ? std::string() : folder + "/" + FileName(root), root);
        store->Load();
    }
    return *store;
}

std::string RegistryStore::ConfigFolder()
{
    std::string folder = EnvFolder("ORVANEX_CONFIG_DIR");
    if (!folder.empty())
        return folder;
    folder = EnvFolder("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask, and HOME is tried next.
    if (!folder.empty() && folder.front() == '/')
        return folder + "/Morwent";
    folder = EnvFolder("HOME");
    if (!folder.empty())
        return folder + "/.config/Morwent";
    return std::string();
}

const char* RegistryStore::FileName(Root root)
{
    return root == Root::CurrentUser ? "Orvanex.reg" : "Orvanex.machine.reg";
}

const char* RegistryStore::RootName(Root root)
{
    return root == Root::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

bool RegistryStore::Load()
{
    // Loading starts from nothing, so changes not yet saved are dropped.
    keys_.clear();
    changed_.clear();
    createdKeys_.clear();
    dirty_ = false;
    if (path_.empty())
        return true;
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file is an empty store and no error; other failures are reported, which keeps Save
    // from replacing a file it could not read.
    if (fd < 0)
        return errno == ENOENT;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::string bytes(static_cast<size_t>(std::min(st.st_size, kMaxStoreFileSize)), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        // The file may have become shorter since fstat; the resize below drops the unread rest.
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    // Each text is decoded on its own (a file may mix Windows-1252 and UTF-8
    // values); only a byte-order mark is dropped here.
    std::string_view text = bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    RegExportFormat::Read(text, *this);
    // Read fills the store through CreateKey and Set, which record changes. Left in place, the
    // marks would make the next Save write every loaded value over newer ones in the file.
    changed_.clear();
    createdKeys_.clear();
    dirty_ = false;
    return true;
}

bool RegistryStore::Save()
{
    if (path_.empty())
        return false;
    // The file is read afresh and only this store's own changes are applied to it. If another
    // process stored B while this one changed A, both survive.
    RegistryStore merged(path_, root_);
    if (!merged.Load())
        return false;
    // Keys are replayed separately because one without values has no entry in changed_.
    for (const std::string& folded : createdKeys_) {
        auto k = keys_.find(folded);
        if (k != keys_.end())
            merged.CreateKey(k->second.name);
    }
    // changed_ holds names only, so the value written is the current one however often it was set.
    // A name no longer found here was deleted.
    for (const auto& [foldedKey, foldedName] : changed_) {
        auto k = keys_.find(foldedKey);
        const Entry* entry = nullptr;
        if (k != keys_.end()) {
            auto v = k->second.values.find(foldedName);
            if (v != k->second.values.end())
                entry = &v->second;
        }
        if (entry)
            merged.Set(k->second.name, entry->name, entry->value);
        else
            merged.Delete(foldedKey, foldedName);
    }
    const std::string text = RegExportFormat::Write(merged);
    // The folder must exist before the temporary file can be made in it.
    const std::string target = ResolveLinkTarget(path_);
    if (!MakeFolders(FolderOf(target)))
        return false;
    FileReplacement replacement;
    int fd = -1;
    struct stat st;
    // Asked before the replacement begins, so that the new file cannot be mistaken for an old one.
    const bool existed = ::stat(target.c_str(), &st) == 0;
    if (replacement.Begin(path_.c_str(), &fd) != 0)
        return false;
    // A new store file is private to its user, as its folders are.
    if (!existed)
        ::fchmod(fd, 0600);
    if (!WriteAll(fd, text)) {
        replacement.Abort(fd);
        return false;
    }
    // On this and the earlier failures the change marks and dirty_ stay, so a later Flush tries
    // again.
    if (replacement.Commit(fd) != 0)
        return false;
    // Brings in what other processes stored. The old entries are destroyed, so pointers obtained
    // from Find before a save must not be used after it.
    keys_ = std::move(merged.keys_);
    changed_.clear();
    createdKeys_.clear();
    dirty_ = false;
    return true;
}

bool RegistryStore::Flush()
{
    return !dirty_ || Save();
}

bool RegistryStore::KeyExists(std::string_view key) const
{
    return keys_.count(FoldNameCase(TrimKey(key))) != 0;
}

bool RegistryStore::CreateKey(std::string_view key)
{
    key = TrimKey(key);
    if (!StorableName(key))
        return false;
    // An existing key keeps its first spelling. Parents are not added: creating "A\B" does not
    // make KeyExists("A") true.
    auto [it, added] = keys_.try_emplace(FoldNameCase(key));
    if (added) {
        it->second.name.assign(key);
        createdKeys_.insert(it->first);
        dirty_ = true;
    }
    return true;
}

const RegValue* RegistryStore::Find(std::string_view key, std::string_view name) const
{
    auto k = keys_.find(FoldNameCase(TrimKey(key)));
    if (k == keys_.end())
        return nullptr;
    auto v = k->second.values.find(FoldNameCase(name));
    return v == k->second.values.end() ? nullptr : &v->second.value;
}

bool RegistryStore::Set(std::string_view key, std::string_view name, RegValue value)
{
    // The name is tested first, so an unusable one does not leave a new key behind.
    if (!StorableName(name) || !CreateKey(key))
        return false;
    const std::string foldedKey = FoldNameCase(TrimKey(key));
    Key& k = keys_[foldedKey];
    auto [it, added] = k.values.try_emplace(FoldNameCase(name));
    if (added)
        it->second.name.assign(name);
    else if (it->second.value.type == value.type && it->second.value.data == value.data)
        return true;
    it->second.value = std::move(value);
    changed_.emplace(foldedKey, it->first);
    dirty_ = true;
    return true;
}

bool RegistryStore::Delete(std::string_view key, std::string_view name)
{
    auto k = keys_.find(FoldNameCase(TrimKey(key)));
    const std::string foldedName = FoldNameCase(name);
    if (k == keys_.end() || k->second.values.erase(foldedName) == 0)
        return false;
    // Recorded so that Save removes the value from the file as well. The key stays, even without
    // values.
    changed_.emplace(k->first, foldedName);
    dirty_ = true;
    return true;
}

std::vector<std::string> RegistryStore::ValueNames(std::string_view key) const
{
    std::vector<std::string> names;
    auto k = keys_.find(FoldNameCase(TrimKey(key)));
    if (k != keys_.end())
        for (const auto& [folded, entry] : k->second.values)
            names.push_back(entry.name);
    return names;
}

void RegistryStore::SetWriteFault(int n)
{
    // Zero or a negative n turns the fault off.
    g_writeFaultCountdown = n > 0 ? n : 0;
}
