#include "spreadsheet/WorkbookSignature.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include "base/LeBytes.h"
#include "spreadsheet/WorkbookEncryption.h"
#include "spreadsheet/WorkbookWork.h"
#include "spreadsheet/WorkbookXml.h"
#include "spreadsheet/WorkbookZip.h"

namespace {

constexpr uint8_t kCompoundDocument[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

std::vector<std::string> ZipEntryNames(std::ifstream& in, uint64_t size)
{
    std::vector<std::string> names;
    for (ZipEntry& e : ZipEntries(in, size))
        names.push_back(std::move(e.name));
    return names;
}

bool HasEntry(const std::vector<std::string>& names, const char* name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

bool IsOpenDocumentSpreadsheet(const uint8_t* head, size_t size)
{
    static const char kName[] = "mimetype";
    static const char kType[] = "application/vnd.oasis.opendocument.spreadsheet";
    if (size < 30 || GetU32LE(&head[0]) != kZipLocalHeader || GetU16LE(&head[8]) != 0)
        return false;
    const size_t nameLength = GetU16LE(&head[26]);
    const size_t data = 30 + nameLength + GetU16LE(&head[28]);
    const size_t typeLength = sizeof kType - 1;
    // Each comparison only reaches bytes the head holds.
    return nameLength == sizeof kName - 1 && size >= 30 + nameLength &&
           std::memcmp(&head[30], kName, nameLength) == 0 && GetU32LE(&head[22]) == typeLength &&
           size >= data + typeLength && std::memcmp(&head[data], kType, typeLength) == 0;
}

namespace {

// A markup page begins, after a byte-order mark and blanks, with a tag.
bool IsMarkup(const std::vector<uint8_t>& head)
{
    size_t p = head.size() >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF ? 3 : 0;
    while (p < head.size() && (head[p] == ' ' || head[p] == '\t' || head[p] == '\r' || head[p] == '\n'))
        ++p;
    return p < head.size() && head[p] == '<';
}

}  // namespace

bool IsWorkbookOfFormat(const std::string& path, int formatCode)
{
    if (formatCode == 6 || formatCode == 20)
        return true;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end <= 0)
        return false;
    const uint64_t size = static_cast<uint64_t>(end);
    const std::vector<uint8_t> head = ReadZipBytes(in, 0, 512);
    switch (formatCode) {
    case 51: {
        if (head.size() < 4 || GetU32LE(&head[0]) != kZipLocalHeader)
            return false;
        const std::vector<std::string> names = ZipEntryNames(in, size);
        return HasEntry(names, "[Content_Types].xml") && HasEntry(names, "xl/workbook.xml");
    }
    case 60:
        return IsOpenDocumentSpreadsheet(head.data(), head.size()) && !ZipEntryNames(in, size).empty();
    case 44:
        return IsMarkup(head);
    default:
        return head.size() >= sizeof kCompoundDocument &&
               std::memcmp(head.data(), kCompoundDocument, sizeof kCompoundDocument) == 0;
    }
}

const char* const kWorkbookTooLarge =
    "Die Arbeitsmappe ist entpackt mit %" PRIu64 " Bytes zu groß; eingelesen werden höchstens %" PRIu64 " Bytes.";

uint64_t WorkbookInflatedSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 0;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < 4)
        return 0;
    const std::vector<uint8_t> head = ReadZipBytes(in, 0, 4);
    if (head.size() < 4 || GetU32LE(&head[0]) != kZipLocalHeader)
        return 0;
    uint64_t total = 0;
    for (const ZipEntry& e : ZipEntries(in, static_cast<uint64_t>(end))) {
        const size_t n = e.name.size();
        const bool xml = n >= 4 && (e.name.compare(n - 4, 4, ".xml") == 0 || e.name.compare(n - 4, 4, ".XML") == 0);
        if (xml)
            total += e.inflated;
    }
    return total;
}

std::string WorkbookTooLarge(const std::string& path)
{
    const uint64_t inflated = WorkbookInflatedSize(path);
    if (inflated > kWorkbookInflatedMax) {
        char text[200];
        std::snprintf(text, sizeof text, kWorkbookTooLarge, inflated, kWorkbookInflatedMax);
        return text;
    }
    // An import asks before it starts the office, and the office's driver
    // again before it loads: the parts of an unchanged archive (the same
    // entries with the same check sums) are read once.
    ZipArchiveFile zip(path);
    // A binary workbook's texts are read from its stream as it goes.
    if (zip.entries.empty())
        return WorkbookWorkTooLarge(path);
    std::string key = path;
    for (const ZipEntry& e : zip.entries)
        key += '\n' + e.name + ' ' + std::to_string(e.crc) + ' ' + std::to_string(e.inflated);
    static std::mutex mutex;
    static std::string lastKey;
    static std::string lastAnswer;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (key == lastKey)
            return lastAnswer;
    }
    std::string answer = WorkbookWorkTooLarge(path);
    const std::lock_guard<std::mutex> lock(mutex);
    lastKey = std::move(key);
    lastAnswer = answer;
    return answer;
}

namespace {

// Finds the structure lock of a workbook part: the first element of the
// local name element, its attribute attribute read as a boolean (blanks
// around it allowed). The parse stops at that element.
class LockScan : public XmlPartScan {
public:
    LockScan(const char* element, const char* attribute) : element_(element), attribute_(attribute) {}
    bool locked = false;

protected:
    void Start(const char* name, const char** attributes) override
    {
        if (std::strcmp(XmlLocalName(name), element_) != 0)
            return;
        const char* value = XmlAttribute(attributes, attribute_);
        std::string v = value ? value : "";
        const size_t first = v.find_first_not_of(" \t\r\n");
        v = first == std::string::npos ? std::string() : v.substr(first, v.find_last_not_of(" \t\r\n") - first + 1);
        locked = v == "1" || v == "true";
        Stop();
    }

private:
    const char* element_;
    const char* attribute_;
};

}  // namespace

bool WorkbookStructureProtected(const std::string& path)
{
    ZipArchiveFile zip(path);
    for (const ZipEntry& e : zip.entries) {
        // The protection of an Office workbook, and the spreadsheet element
        // that follows the styles of a spreadsheet's content.
        const bool workbook = e.name == "xl/workbook.xml";
        if (!workbook && e.name != "content.xml")
            continue;
        LockScan scan(workbook ? "workbookProtection" : "spreadsheet",
                      workbook ? "lockStructure" : "structure-protected");
        // The element stands near the part's start; beyond the inflation
        // bound nothing is read.
        scan.Run(zip, e, kWorkbookInflatedMax);
        return scan.locked;
    }
    return zip.entries.empty() && BinaryWorkbookStructureProtected(path);
}
