// First-run import of the initialisation file (see IniImport.h).
#include "settings/IniImport.h"

#include <climits>
#include <vector>

#include "settings/Edition.h"
#include "settings/IniFile.h"
#include "settings/ProfileSection.h"
#include "settings/RegistryStore.h"
#include "base/TextEncoding.h"

namespace {

// "X" of section "Frame" reads this when it is missing: the first run.
constexpr int32_t kNoFrameX = -123456;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Both sides are folded to one case first; an empty part is found in any text.
bool ContainsNoCase(const std::string& text, const std::string& part)
{
    return FoldNameCase(text).find(FoldNameCase(part)) != std::string::npos;
}

// A null list keeps nothing as text. "*.Pos" is searched for as ".Pos" anywhere in the name, so it
// also takes "A.Position".
bool KeepsText(const std::string& name, const char* const* keepText)
{
    for (; keepText && *keepText; ++keepText) {
        const std::string listed = *keepText;
        if (!listed.empty() && listed.front() == '*') {
            if (ContainsNoCase(name, listed.substr(1)))
                return true;
        } else if (NamesEqualNoCase(name, listed)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool IsIniInteger(const char* text, int32_t& value)
{
    const char* p = text ? text : "";
    while (IsBlank(*p))
        ++p;
    if (!*p)
        return false;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    // Tried after "-", so "-+5" is read as -5, while "+-5" fails at the second sign.
    if (*p == '+')
        ++p;
    int64_t magnitude = 0;
    while (*p >= '0' && *p <= '9') {
        // Once the number exceeds 2^32, further digits are passed over without being added. It
        // thus stays below 2^36, far from overflowing 64 bits, and still ends at the 32-bit limit:
        // "3000000000" gives 2147483647.
        if (magnitude <= INT64_C(0x100000000))
            magnitude = magnitude * 10 + (*p - '0');
        ++p;
    }
    while (IsBlank(*p))
        ++p;
    // Anything left over makes the value a text, as in "12 px"; value is then unchanged.
    if (*p)
        return false;
    int64_t v = negative ? -magnitude : magnitude;
    value = static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
    return true;
}

bool ImportIniSection(const IniFile& ini, RegistryStore& store, const char* section,
                      const char* const* keepText)
{
    std::vector<std::string> names;
    if (!ini.SectionNames(section, names))
        return false;
    // Constructed after the section was found, because the constructor creates the key; a section
    // missing from the file leaves no empty key behind.
    ProfileSection target(store, GetProductKey(), section);
    for (const std::string& name : names) {
        std::string text;
        if (!ini.ReadValue(section, name, text))
            continue;
        int32_t number = 0;
        // The list matters for values that look like integers: "10" under a listed name is written
        // as a string, under another name as a DWORD.
        if (!IsIniInteger(text.c_str(), number) || KeepsText(name, keepText))
            target.WriteString(name.c_str(), text.c_str());
        else
            target.WriteInt(name.c_str(), number);
    }
    return true;
}

bool ImportIniOnFirstRun(RegistryStore& store, const std::string& iniFolder)
{
    // The sentinel stands for a missing "X". Any other number means an earlier run has already
    // passed here, and the import is skipped.
    ProfileSection frame(store, GetProductKey(), "Frame");
    if (frame.ReadInt("X", kNoFrameX) != kNoFrameX)
        return false;

    static const char* const kDiagramTexts[] = {"Position", "Size", "Angle", "*.Pos", "*.Grid",
                                                nullptr};
    static const char* const kPlotTexts[] = {"PaperWidth", "PaperHeight", "FontHeight", nullptr};
    struct SectionImport {
        const char* name;
        const char* const* keepText;
    };
    static const SectionImport kOrder[] = {
        {"Links", nullptr},        {"Client", nullptr}, {"PlotWin", nullptr},
        {"Cmd", nullptr},          {"Diag2D", kDiagramTexts}, {"Diag3D", kDiagramTexts},
        {"Frame", nullptr},        {"BmpView", nullptr}, {"Edit", nullptr},
        {"Fit", nullptr},          {"Trn", nullptr},    {"Plot", kPlotTexts},
    };

    IniFile ini;
    std::string path = WindowsDirPath(GetIniName(), iniFolder);
    // A missing or unreadable file skips the import but still counts as the first run.
    if (!path.empty() && ini.Load(path))
        for (const SectionImport& s : kOrder)
            ImportIniSection(ini, store, s.name, s.keepText);

    // Read again because the import of "Frame" may have supplied "X", which must not be
    // overwritten with 0.
    if (frame.ReadInt("X", kNoFrameX) == kNoFrameX)
        frame.WriteInt("X", 0);
    frame.Flush();
    return true;
}
