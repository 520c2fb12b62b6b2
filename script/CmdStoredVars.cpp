// Stored variables: the type-35 record with its 20-byte head and one 26-byte
// entry per variable (16 name bytes, the kind, 8 payload bytes), written and
// read field by field in little-endian order, with the array and string
// records that follow it.
#include "script/CmdStoredVars.h"

#include <cstring>
#include <memory>
#include <vector>

#include "base/Arry.h"
#include "base/LeBytes.h"
#include "base/NewStr.h"
#include "data/DataFileError.h"
#include "data/xdfile.h"
#include "script/CmdContext.h"
#include "script/CmdSymbolTable.h"

namespace {

// Writes the storable variables as one table record followed by an array or string record for
// those whose contents do not fit an entry, and reads them back. The save collects the rows, fixed
// variables first, and writes the records in the order of the entries, which the load relies on to
// match them. The load resolves all names to rows, then restores values and records, and in a
// second pass connects references to the arrays they name. Both directions work on the global
// symbol table, and the load clears its variables first. An error text is returned, while partial
// losses only set the message.
constexpr uint32_t kHeadSize = 20;
// An entry holds the name at 0, the kind at 16 and the payload at 18, so 16 + 2 + 8 = 26. PutEntry
// and the loader use these offsets directly and must change together.
constexpr uint32_t kEntrySize = 26;
constexpr int16_t kKindColumnRef = 4;    // a column of a data set (read only)
constexpr int16_t kKindEntryRef = 17;    // the array of another entry (read only)

const char kNotStored[] = "Eine oder mehrere Variable konnten nicht gespeichert werden!";
const char kIncomplete[] = "Nicht alle Daten und Referenzen konnten wiederhergestellt werden!";
const char kReferences[] = "Eine oder mehrere Referenzen konnten nicht wiederhergestellt werden!";

CmdSymbolTable& Table()
{
    return CmdSymbolTable::Global();
}

// THIS and V0 to V9: the variable rows of the fixed section.
bool IsFixedVariable(int32_t row)
{
    // The sign is tested first, so the result of a failed lookup can be passed in without reaching
    // for a row.
    return row > 0 && Table().Row(row).handler == CmdLoadVariable && row < Table().FirstColumnRow();
}

// The rows to store, V0 to V9 first; rows that cannot be stored are counted.
std::vector<int32_t> CollectRows(int32_t* fixedCount, int32_t* notStored)
{
    CmdSymbolTable& table = Table();
    const CmdSections& s = table.Sections();
    std::vector<int32_t> rows;
    *notStored = 0;
    const int32_t v0 = CmdSymbolLookup("V0", s.scs, s.sce);
    // Walks on from V0 as long as the rows are fixed variables; when V0 is not found the loop does
    // not start.
    for (int32_t i = v0; v0 > 0 && IsFixedVariable(i); ++i) {
        if (table.Row(i).value.StoreClass() > 0)
            rows.push_back(i);
        else
            ++*notStored;
    }
    *fixedCount = static_cast<int32_t>(rows.size());
    const int32_t end = s.uis + 1 + table.UsedVariableRows();
    for (int32_t i = s.uis + 1; i < end && i < s.uie; ++i) {
        const CmdSymbol& row = table.Row(i);
        // Free rows lie between the used ones and are skipped without counting as not stored.
        if (row.IsFree())
            continue;
        if (row.value.StoreClass() > 0)
            rows.push_back(i);
        else
            ++*notStored;
    }
    return rows;
}

void PutEntry(uint8_t* p, const CmdSymbol& row)
{
    std::memset(p, 0, kEntrySize);
    // The name's tail stays zero, whatever an earlier name left in the row.
    std::memcpy(p, row.name, strnlen(row.name, CmdSymbol::kNameSize - 1));
    const CmdValue& v = row.value;
    PutU16LE(p + 16, static_cast<uint16_t>(v.RawKind()));
    if (v.Kind() == CmdValueKind::NumberRef || v.Kind() == CmdValueKind::Number) {
        uint64_t bits;
        const double x = v.Number();
        // The double's bits go out low word first. 1.0 has the bits 0x3FF0000000000000, so bytes
        // 18 to 23 are 0 and bytes 24 and 25 are 0xF0 and 0x3F.
        std::memcpy(&bits, &x, sizeof bits);
        PutU32LE(p + 18, static_cast<uint32_t>(bits));
        // Kinds that are neither number nor handle keep a zero payload, as their contents follow
        // in a record of their own.
        PutU32LE(p + 22, static_cast<uint32_t>(bits >> 32));
    } else if (v.IsHandleKind()) {
        PutU16LE(p + 18, static_cast<uint16_t>(v.VarRow()));
        PutU16LE(p + 20, v.ColumnAxis());
        PutU32LE(p + 22, static_cast<uint32_t>(v.ColumnNumber()));
    }
}

// A text whose list entries are separated by zero bytes as a string chain.
NewStr ChainOf(const std::string& text)
{
    NewStr chain;
    size_t at = 0;
    // The body runs at least once, so an empty text still yields one empty entry. A text that ends
    // in a zero byte yields an empty last entry, because at then equals the length, which substr
    // accepts.
    do {
        const size_t end = text.find('\0', at);
        const std::string entry = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!chain.Text())
            chain.Assign(entry.c_str());
        else
            chain.AddEntry(entry.c_str());
        at = end == std::string::npos ? end : end + 1;
    } while (at != std::string::npos);
    return chain;
}

std::string TextOf(const NewStr& chain)
{
    std::string text;
    // The reverse of ChainOf: a chain of n entries gives n - 1 zero bytes, and a chain without
    // entries gives an empty text.
    const int n = MultiStrCount(chain.Text());
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            text.push_back('\0');
        text += MultiStrEntry(chain, i);
    }
    return text;
}

// An entry as read from the table. The payload stays in raw little-endian bytes, because its
// layout depends on the kind.
struct StoredEntry {
    int32_t row = 0;  // 0: no row for it
    int16_t kind = 0;
    uint8_t payload[8] = {};
};

// The row an entry's name belongs to: THIS, V0 to V9 for the first fixedCount
// entries (when so named), else a user variable, created when new.
int32_t RowOfName(const uint8_t* name, bool fixed)
{
    // A name without a closing zero within its field would be read past its end, so such an entry
    // gets no row.
    const void* end = std::memchr(name, 0, CmdSymbol::kNameSize);
    if (!end)
        return 0;
    const char* text = reinterpret_cast<const char*>(name);
    const CmdSections& s = Table().Sections();
    if (fixed) {
        const int32_t row = CmdSymbolLookup(text, s.scs, s.sce);
        if (IsFixedVariable(row))
            return row;
    }
    // Also reached when an entry in the fixed part bears a name that is no fixed variable here;
    // its value then goes to a user variable.
    const int32_t row = CmdDeclareVariable(text, CmdValueKind::NumberRef);
    return row > 0 ? row : 0;
}

bool IsRecordKind(int16_t kind)
{
    // The kinds followed by a record of their own. The loader steps one file entry on for each of
    // them, so a kind missing here would shift every later record to the wrong variable.
    return kind == kKindColumnRef || kind == kKindEntryRef || kind == 5 || kind == 7 || kind == 8;
}

// Numbers and handles from the entry, replacing (and releasing) what an
// earlier entry of the same name stored; false for kinds that hold addresses
// or that no writer stores.
bool RestoreValue(CmdValue& v, const StoredEntry& e)
{
    // The kind comes from the file, so only numbers (0 and 2) and handles (10 to 16) are accepted.
    // A refusal comes before ClearStorage and leaves the variable as it was.
    const bool number = e.kind == 0 || e.kind == 2;
    if (!number && !(e.kind >= 10 && e.kind <= 16))
        return false;
    v.ClearStorage();
    if (number) {
        const uint64_t bits = uint64_t(GetU32LE(e.payload)) | uint64_t(GetU32LE(e.payload + 4)) << 32;
        double x;
        std::memcpy(&x, &bits, sizeof x);
        v.SetEmpty(static_cast<CmdValueKind>(e.kind));
        *v.OwnNumber() = x;
        return true;
    }
    // Reads the fields at the offsets PutEntry used: the row at payload byte 0, the axis at 2, the
    // column number at 4.
    v.SetHandleFields(static_cast<CmdValueKind>(e.kind), static_cast<int16_t>(GetU16LE(e.payload)),
                      GetU16LE(e.payload + 2), static_cast<int32_t>(GetU32LE(e.payload + 4)));
    return true;
}

// The array a reference entry names, or null.
const Arry* ReferencedArray(const StoredEntry& e, const std::vector<StoredEntry>& entries, CmdContext* context)
{
    // For a column reference this is the number of a data set, for an entry reference the position
    // in the stored table, not a row of the symbol table.
    const int32_t index = static_cast<int32_t>(GetU32LE(e.payload));
    if (e.kind == kKindColumnRef) {
        const int16_t axis = static_cast<int16_t>(GetU16LE(e.payload + 4));
        CmdDataSetList* list = context ? context->DataSets() : nullptr;
        if (!list || index < 0 || index >= list->Count() || axis < 0 || axis > 2)
            return nullptr;
        return list->Column(index, axis);
    }
    if (index < 0 || index >= static_cast<int32_t>(entries.size()) || entries[size_t(index)].row == 0)
        return nullptr;
    const CmdValue& target = Table().Row(entries[size_t(index)].row).value;
    // The target may have been restored as something else, or not at all, so its present kind
    // decides whether there is an array to share.
    return target.Kind() == CmdValueKind::ArrayVar ? target.ArrayPtr() : nullptr;
}

}  // namespace

const char* CmdSaveVariables(xdfile& file, uint16_t entry, std::string* message)
{
    int32_t fixedCount = 0, notStored = 0;
    const std::vector<int32_t> rows = CollectRows(&fixedCount, &notStored);
    int32_t withRecords = 0;
    for (int32_t row : rows)
        withRecords += Table().Row(row).value.StoreClass() == 2 ? 1 : 0;
    std::vector<uint8_t> bytes(kHeadSize + kEntrySize * rows.size());
    PutU16LE(bytes.data(), 0);
    PutU16LE(bytes.data() + 2, kHeadSize);
    // The number of variables with records is for information: the loader does not read it and
    // tells from each entry's kind whether a record follows.
    PutU32LE(bytes.data() + 4, static_cast<uint32_t>(withRecords));
    PutU32LE(bytes.data() + 8, static_cast<uint32_t>(notStored));
    PutU32LE(bytes.data() + 12, static_cast<uint32_t>(rows.size()));
    PutU32LE(bytes.data() + 16, static_cast<uint32_t>(fixedCount));
    for (size_t i = 0; i < rows.size(); ++i)
        PutEntry(bytes.data() + kHeadSize + kEntrySize * i, Table().Row(rows[i]));
    // Not an error: the variables that can be stored are still written, and their number of
    // missing companions goes into the head.
    if (notStored > 0 && message)
        *message = kNotStored;
    uint32_t index = 0;
    if (const char* error = file.AddEntry(&index, entry))
        return error;
    file.RawWrite(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (file.WriteError() != 0)
        return DataFileErrorText(file.WriteError());
    file.SetEntryType(index, XdfCmdVariable);
    if (const char* error = file.AdvanceEnd(static_cast<uint32_t>(bytes.size())))
        return error;
    for (int32_t row : rows) {
        const CmdValue& v = Table().Row(row).value;
        const char* error = nullptr;
        if (v.Kind() == CmdValueKind::ArrayVar) {
            // A variable without an array still gets a record, an empty one, so that the records
            // keep step with the entries.
            static const Arry kEmpty;
            error = file.WriteArray(v.ArrayPtr() ? *v.ArrayPtr() : kEmpty, 0, 0);
        } else if (v.StoreClass() == 2) {
            const std::string* text = v.StringBuffer();
            NewStr chain = ChainOf(text ? *text : std::string());
            error = file.WriteStringObject(&chain, 0);
        }
        if (error)
            return error;
    }
    return nullptr;
}

const char* CmdLoadVariables(int32_t entry, xdfile& file, std::string* message, CmdContext* context)
{
    // Looked up before anything is cleared, so a missing entry leaves the present variables as
    // they are. Errors after this point find them already cleared.
    if (const char* error = file.SeekEntry(entry, XdfCmdVariable))
        return error;
    CmdClearVariables(3);
    CmdResetFixedVariables();
    uint8_t head[kHeadSize];
    if (const char* error = file.ReadChecked(head, kHeadSize))
        return error;
    const uint32_t headSize = GetU16LE(head + 2);
    const int32_t notStored = static_cast<int32_t>(GetU32LE(head + 8));
    const int32_t count = static_cast<int32_t>(GetU32LE(head + 12));
    // Compared only with the entry's position, so a count that is too large merely lets more
    // entries try the fixed names first.
    const int32_t fixedCount = static_cast<int32_t>(GetU32LE(head + 16));
    // The head's and the entries' sizes are checked against the bytes left
    // before anything is allocated.
    if (headSize < kHeadSize || count < 0 || uint64_t(headSize - kHeadSize) + uint64_t(count) * kEntrySize > file.Remaining())
        return DataFileErrorText(DFE_BadObjectSize);
    // A head longer than the 20 bytes known here is accepted and its rest skipped: with a head
    // size of 24 the entries start 4 bytes further on.
    if (headSize > kHeadSize && file.SeekBy(static_cast<int32_t>(headSize - kHeadSize)) < 0)
        return DataFileErrorText(DFE_UnexpectedEof);
    std::vector<uint8_t> bytes(size_t(count) * kEntrySize);
    if (count > 0) {
        if (const char* error = file.ReadChecked(bytes.data(), static_cast<uint32_t>(bytes.size())))
            return error;
    }
    // An entry without a row keeps its place in the list, because entry references count positions
    // in it.
    std::vector<StoredEntry> entries(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes.data() + size_t(i) * kEntrySize;
        StoredEntry& e = entries[size_t(i)];
        // All rows are declared before values are restored, so no declaration takes place while a
        // reference to a row's value is held.
        e.row = RowOfName(p, i < fixedCount);
        e.kind = static_cast<int16_t>(GetU16LE(p + 16));
        std::memcpy(e.payload, p + 18, sizeof e.payload);
    }
    bool incomplete = false;
    // Variables that were already missing when the file was saved count as lost, so they too lead
    // to a message.
    int32_t lost = notStored > 0 ? notStored : 0;
    const char* error = nullptr;
    for (const StoredEntry& e : entries) {
        // Comes before the test for a missing row: the record of a skipped variable must be passed
        // over as well, or the next one would read it.
        if (IsRecordKind(e.kind))
            file.NextEntry();
        if (e.row == 0) {
            incomplete = true;
            continue;
        }
        CmdValue& v = Table().Row(e.row).value;
        if (e.kind == 5 || e.kind == kKindColumnRef || e.kind == kKindEntryRef) {
            // Read into a new array first, so a failed read leaves the variable's value alone. The
            // release below hands the finished array over to the variable.
            auto array = std::make_unique<Arry>();
            if ((error = file.ReadArrayInto(-1, *array, e.kind != 5 ? 1 : 0)) != nullptr)
                break;
            v.ClearStorage();
            v.SetArray(CmdValueKind::ArrayVar, array.release());
        } else if (e.kind == 7 || e.kind == 8) {
            // Both string kinds are restored as a string variable that owns its text.
            NewStr chain;
            if ((error = file.ReadStrings(-1, chain)) != nullptr)
                break;
            v.ClearStorage();
            v.SetStringVar(new std::string(TextOf(chain)));
        } else if (!RestoreValue(v, e)) {
            incomplete = true;
        }
    }
    // Needs a pass of its own, since a reference may name an entry that stands later in the table.
    // After a read error no reference is connected.
    for (const StoredEntry& e : entries) {
        if (error || e.row == 0 || (e.kind != kKindColumnRef && e.kind != kKindEntryRef))
            continue;
        CmdValue& v = Table().Row(e.row).value;
        // A later entry of the same name may have replaced the array by a number or a text.
        if (v.Kind() != CmdValueKind::ArrayVar)
            continue;
        Arry& own = *v.ArrayPtr();
        const Arry* found = ReferencedArray(e, entries, context);
        // The storage is shared only when it holds all of the variable's
        // elements in the variable's own element type.
        const bool fits = found && found != &own && found->Data() && found->ElemType() == own.ElemType() &&
                          own.RecordCount() > 0 && found->GetBlockElemCount() >= own.GetBlockElemCount();
        if (fits) {
            own.ShareBufferOf(*found);
        } else {
            // An array that finds no fitting storage is cleared rather than kept with its records
            // alone. For example, a variable of 100 elements is not joined to an array of 60.
            v.ClearStorage();
            ++lost;
        }
    }
    if (message) {
        // Entries that could not be restored take precedence over lost references, as there is
        // room for one message only.
        if (incomplete)
            *message = kIncomplete;
        else if (lost > 0)
            *message = kReferences;
    }
    return error;
}
