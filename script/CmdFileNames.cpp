// File-selection and file-name built-ins: the list of selected files kept by
// the host, taking paths apart ('/' and '\' both separate) and the facts
// about a file.
#include <cstdint>
#include <cstring>
#include <string>

#include "base/NewStr.h"
#include "data/FileNames.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdFileArgs.h"
#include "script/CmdFileInfo.h"
#include "script/CmdHost.h"
#include "script/CmdSession.h"
#include "script/CmdValue.h"

namespace {

// FILENAME's bits.
enum : int32_t { kExtension = 1, kBaseName = 2, kDirectory = 4 };

// Builds one block of names, each closed by a zero byte, with one more zero at the end: two names
// give "a\0b\0\0". Omitted arguments are skipped, while a given argument that is no string stops
// the call before the host's list is touched. Without names the block is a single zero byte.
void SelectFiles(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    std::string list;
    list.reserve(1000);
    for (int32_t i = 0; i < count; ++i) {
        if (!CmdArgGiven(args, count, i))
            continue;
        CmdFailIf(!args[i].IsStringKind(), "String erwartet!");
        const std::string name = CmdArgString(args[i]);
        // An empty name would end the list early.
        if (name.empty())
            continue;
        list += name;
        list += '\0';
    }
    list += '\0';
    result.SetNumber(CmdOnHost([&](CmdHost& host) { return host.SelectFiles(list); }));
}

// Scripts count from 1, the host from 0, so n = 1 asks for index 0 and n = 0 for -1. The host's
// status is not looked at: name starts empty and stays so unless the host fills it.
void SelectedFile(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    const int32_t n = CmdArgInt(CmdArgAt(args, count, 0));
    std::string name;
    // n - 1 without wrapping: n = INT32_MIN stays out of range (-1).
    const int32_t index = n > INT32_MIN ? n - 1 : -1;
    CmdOnHost([&](CmdHost& host) { return host.SelectedFile(index, name); });
    result.SetStringCopy(name);
}

void SelectedCount(CmdValue& result, int32_t, CmdValue*, int32_t)
{
    result.SetNumber(CmdOnHost([](CmdHost& host) { return host.SelectedCount(); }));
}

// Without the second argument the parts are 1 + 2 = 3, the file name with its extension.
void FileName(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    const std::string path = CmdArgString(CmdArgAt(args, count, 0));
    int32_t parts = kExtension | kBaseName;
    CmdArgOptInt(CmdArgAt(args, count, 1), &parts);
    result.SetStringCopy(CmdPathParts(path, parts));
}

void GetFileInfo(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    const std::string name = CmdArgString(CmdArgAt(args, count, 0));
    int32_t code = 0;
    CmdArgOptInt(CmdArgAt(args, count, 1), &code);
    // Code 0, also the default when the argument is omitted, is answered here and never reaches
    // the host.
    if (code == 0) {
        result.SetNumber(CanOpenFile(name.c_str()) ? 1 : 0);
        return;
    }
    CmdFailIf(code < CMD_INFO_FULLPATH || code > CMD_INFO_TYPE, "Ungültiger Parameterwert angegeben!");
    // The host gets a copy because it overwrites the buffer with its answer, either a path or the
    // bytes of a double.
    NewStr text = NewStr::InitCopy(name.c_str());
    const char* namePart = nullptr;
    const int32_t status = CmdOnHost([&](CmdHost& host) { return host.FileInfo(text, code, &namePart); });
    if (status == 0) {
        // A failed attribute request has its own answer, -2147483648; the other codes give -1.
        result.SetNumber(code == CMD_INFO_ATTRIBUTES ? -2147483648.0 : -1.0);
        return;
    }
    if (code == CMD_INFO_FULLPATH || code == CMD_INFO_NAMEPART) {
        // namePart points into text, so text must stay unchanged until the result has been copied.
        const char* shown = code == CMD_INFO_FULLPATH ? text.Text() : namePart;
        result.SetStringCopy(shown ? shown : "");
        return;
    }
    double value = 0;
    // The bytes are read back just as StoreValue wrote them; a buffer too small for a double
    // leaves the answer at 0.
    if (text.Text() && text.Capacity() >= sizeof value)
        std::memcpy(&value, text.Text(), sizeof value);
    result.SetNumber(value);
}

}  // namespace

std::string CmdPathParts(const std::string& path, int32_t parts)
{
    const size_t slash = path.find_last_of("/\\");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // The first search asks whether the name itself has a dot, so the one in "/a.b/c" does not
    // count. If it has, the last dot of the path lies in the name: "lauf.tar.gz" splits into
    // "lauf.tar" and "gz", and ".profile" into an empty base name and "profile".
    const size_t dot = path.find('.', nameStart) == std::string::npos ? std::string::npos : path.rfind('.');
    const size_t baseEnd = dot == std::string::npos ? path.size() : dot;
    std::string out;
    if (parts & kDirectory)
        out += path.substr(0, nameStart);
    if (parts & kBaseName)
        out += path.substr(nameStart, baseEnd - nameStart);
    // The dot belongs to neither part and returns only when both are wanted. Parts 5 of
    // "/tmp/a.txt" therefore give "/tmp/txt", while parts 3 of "lauf." keep the dot and give
    // "lauf.".
    if ((parts & kBaseName) && (parts & kExtension) && dot != std::string::npos)
        out += '.';
    if ((parts & kExtension) && dot != std::string::npos)
        out += path.substr(dot + 1);
    return out;
}

namespace {

// The four texts of a row are the arguments, the description, an example program and what that
// example prints; change them together with the function.
constexpr CmdRowSpec kFileNameRows[] = {
    {"SELECTFILES", -2, 1, SelectFiles,
     {"[name], ...",
      "makes the names the list of selected files (none: empties it); the number selected",
      "PRINT(SELECTFILES(\"/tmp/a.fit\", \"/tmp/b.fit\"))",
      "2"}},
    {"SELECTEDFILE", 1, 1, SelectedFile,
     {"n",
      "the n-th selected file (from 1), empty past the end",
      "SELECTFILES(\"/tmp/a.fit\"); PRINT(SELECTEDFILE(1))",
      "/tmp/a.fit"}},
    {"SELECTEDCOUNT", 0, 1, SelectedCount,
     {"",
      "the number of selected files",
      "SELECTFILES(\"/tmp/a.fit\"); PRINT(SELECTEDCOUNT() > 0)",
      "1"}},
    {"FILENAME", 2, 1, FileName,
     {"path, parts",
      "parts of the path: 1 extension, 2 name, 3 name and extension, 4 folder, ...",
      "PRINT(FILENAME(\"/daten/m31/lauf.txt\", 2))",
      "lauf"}},
    {"GETFILEINFO", 2, 1, GetFileInfo,
     {"name, code",
      "about the file by code: 0 readable (1 or 0), 1 full path, 2 name, 3 size in bytes, 4 to 6 created, read, written (day numbers), 7 attributes, 8 type; -1 when it does not exist",
      "PRINT(GETFILEINFO(\"/gibt/es/nicht\", 3))",
      "-1"}},
};

}  // namespace

CmdRowList CmdFileNameRows()
{
    return kFileNameRows;
}
