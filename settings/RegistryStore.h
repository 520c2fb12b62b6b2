// The program's registry: keys and typed values (DWORD, string, raw bytes),
// compared without case as in the Windows registry, held in a text file in the
// format of registry exports (REGEDIT4) that is replaced atomically on saving.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Value types by their registry numbers; other numbers are kept as they come.
enum RegValueType : uint32_t {
    REGV_SZ = 1,
    REGV_BINARY = 3,
    REGV_DWORD = 4,
};

// A value as the registry holds it: its type and its bytes (a string with its
// terminating zero, a DWORD as four little-endian bytes).
struct RegValue {
    uint32_t type = REGV_SZ;
    std::string data;

    static RegValue Dword(uint32_t value);
    static RegValue String(std::string_view text);
};

class RegistryStore {
public:
    enum class Root { CurrentUser, LocalMachine };

    // A store on the file at path holding the keys of root; nothing is read
    // until Load.
    RegistryStore(std::string path, Root root);
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // The process's store of root, loaded on first use from its file in
    // ConfigFolder().
    static RegistryStore& Shared(Root root);

    // The folder of the store files: $ORVANEX_CONFIG_DIR when set, else
    // $XDG_CONFIG_HOME/Morwent, else $HOME/.config/Morwent.
    static std::string ConfigFolder();

    // File name of a root's store inside ConfigFolder().
    static const char* FileName(Root root);

    // "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
    static const char* RootName(Root root);

    // Reads the file, replacing what the store held. A missing file gives an
    // empty store; a damaged one is read as far as its lines are sound.
    // False only when the file exists but cannot be read.
    bool Load();

    // Merges what this store changed since its last load or save into the
    // file as it is now (so that values another process saved meanwhile
    // stay), writes the result to a temporary file beside the target (the
    // target of a symbolic link), flushes it to disk and renames it over the
    // target, keeping the old file's mode; the store then holds the merged
    // keys. On failure the old file is whole. A file that exists but cannot
    // be read is never replaced.
    bool Save();

    // Saves when something changed since the last load or save.
    bool Flush();

    bool Dirty() const { return dirty_; }
    const std::string& Path() const { return path_; }
    Root GetRoot() const { return root_; }

    // Key paths are names joined by "\" below the root ("Software\Morwent").
    bool KeyExists(std::string_view key) const;
    // Creates the key (and nothing above it is needed); false for a name that
    // the file cannot hold.
    bool CreateKey(std::string_view key);

    // The value, or null when the key or the value is missing.
    const RegValue* Find(std::string_view key, std::string_view name) const;
    // Stores the value, creating the key; false for a name the file cannot
    // hold (line breaks, zero bytes).
    bool Set(std::string_view key, std::string_view name, RegValue value);
    bool Delete(std::string_view key, std::string_view name);
    // Names of the key's values as written, in the order of their folded names.
    std::vector<std::string> ValueNames(std::string_view key) const;

    // Test hook: the n-th write to a store file from now (counted over all
    // stores of the process) fails with ENOSPC; n = 0 switches it off.
    static void SetWriteFault(int n);

    struct Entry {
        std::string name;
        RegValue value;
    };
    struct Key {
        std::string name;
        std::map<std::string, Entry> values;  // by folded name
    };
    // Every key by its folded path.
    const std::map<std::string, Key>& Keys() const { return keys_; }

private:
    std::string path_;
    Root root_;
    std::map<std::string, Key> keys_;
    bool dirty_ = false;
    // Changed values by folded key path and value name, and created keys.
    std::set<std::pair<std::string, std::string>> changed_;
    std::set<std::string> createdKeys_;
};
