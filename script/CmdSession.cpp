// The running session of the command language and the dispatch of host
// requests from built-ins to the host of that session.
#include "script/CmdSession.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "base/Arry.h"
#include "base/Errors.h"
#include "base/TextFuncs.h"
#include "script/CmdContext.h"
#include "script/CmdNode.h"
#include "script/CmdHost.h"
#include "script/CmdSymbolTable.h"

namespace {

// Not owned: SetCurrent only swaps the pointer, and whoever sets a session must put the previous
// one back.
CmdSession* g_current = nullptr;

// Variable storage freed while a program runs (see CmdSession::Retire).
std::vector<std::unique_ptr<Arry>>& RetiredArrays()
{
    static std::vector<std::unique_ptr<Arry>> arrays;
    return arrays;
}

std::vector<std::unique_ptr<std::string>>& RetiredTexts()
{
    static std::vector<std::unique_ptr<std::string>> texts;
    return texts;
}

// Element blocks that element references of the running programs point into.
std::unordered_set<const uint8_t*>& ReferencedBlocks()
{
    static std::unordered_set<const uint8_t*> blocks;
    return blocks;
}

}  // namespace

// The column rows are global, so their names and values are saved before CmdColumnNames overwrites
// them. Nested sessions must end in reverse order, or the rows go back to the wrong binding.
CmdSession::CmdSession(CmdContext* context, const char* text) : context_(context), text_(text)
{
    temps_.reserve(20);
    CmdSymbolTable& table = CmdSymbolTable::Global();
    for (int c = 0; c < CmdSymbolTable::kColumnRows; ++c) {
        const CmdSymbol& row = table.Row(table.FirstColumnRow() + c);
        savedColumns_.push_back(SavedColumn{row.name, row.value});
    }
    CmdColumnNames(context_);
}

CmdSession::~CmdSession()
{
    nodeBlocks_.clear();
    CmdSymbolTable& table = CmdSymbolTable::Global();
    for (int c = 0; c < CmdSymbolTable::kColumnRows; ++c) {
        CmdSymbol& row = table.Row(table.FirstColumnRow() + c);
        StrCopyBounded(row.name, savedColumns_[size_t(c)].name.c_str(), CmdSymbol::kNameSize);
        row.value = savedColumns_[size_t(c)].value;
    }
    for (Arry* array : temps_)
        delete array;
    // A session destroyed while still current would otherwise leave a dangling pointer.
    if (g_current == this)
        g_current = nullptr;
    // The retired lists are shared by all sessions, so a nested session that ends while an outer
    // one is current leaves them alone.
    if (!g_current) {
        RetiredArrays().clear();
        RetiredTexts().clear();
        ReferencedBlocks().clear();
    }
}

// The local owner deletes the array on return unless it was moved into the list.
void CmdSession::Retire(Arry* array)
{
    std::unique_ptr<Arry> owned(array);
    if (g_current && owned)
        RetiredArrays().push_back(std::move(owned));
}

void CmdSession::Retire(std::string* text)
{
    std::unique_ptr<std::string> owned(text);
    if (g_current && owned)
        RetiredTexts().push_back(std::move(owned));
}

// Notes the block's address, not the array, so arrays sharing one block count as noted together.
void CmdSession::NoteReferenced(const Arry& array)
{
    if (g_current && array.Data())
        ReferencedBlocks().insert(array.Data());
}

bool CmdSession::IsNoted(const Arry& array)
{
    return g_current && array.Data() && ReferencedBlocks().count(array.Data()) != 0;
}

void CmdSession::RetireStorage(Arry& array)
{
    if (g_current && array.RecordCount() > 0 && ReferencedBlocks().count(array.Data())) {
        // The kept array holds a reference to the block, so releasing the
        // array's own reference leaves the block alive until the run ends.
        auto kept = std::make_unique<Arry>();
        kept->Assign(array, ArryCopyMode::Share);
        // The kept array now holds the block, so its note is done with: another array sharing the
        // block can simply free its own reference.
        ReferencedBlocks().erase(array.Data());
        RetiredArrays().push_back(std::move(kept));
    }
    array.Free();
}

int32_t CmdSession::RetiredCount()
{
    return static_cast<int32_t>(RetiredArrays().size() + RetiredTexts().size());
}

// Nodes come in blocks of 20, and lastBlockUsed_ starts at 20, so the first call allocates.
// Growing the vector moves only the block pointers, so nodes handed out keep their addresses.
CmdNode* CmdSession::NewNode()
{
    if (lastBlockUsed_ == kNodeBlockSize) {
        nodeBlocks_.push_back(std::make_unique<CmdNode[]>(kNodeBlockSize));
        lastBlockUsed_ = 0;
    }
    return &nodeBlocks_.back()[lastBlockUsed_++];
}

int32_t CmdSession::NodeCount() const
{
    if (nodeBlocks_.empty())
        return 0;
    // Blocks before the last are full: three blocks with 5 used in the last give 2 * 20 + 5 = 45.
    return static_cast<int32_t>(nodeBlocks_.size() - 1) * kNodeBlockSize + lastBlockUsed_;
}

// Leaves savedColumns_ as the constructor filled it, so the destructor still brings back the
// binding from before the session. The cached length is dropped with the old text.
void CmdSession::Rebind(CmdContext* context, const char* text)
{
    context_ = context;
    text_ = text;
    textLength_ = -1;
    CmdColumnNames(context_);
}

void CmdColumnNames(const CmdContext* context)
{
    CmdSymbolTable& table = CmdSymbolTable::Global();
    const int32_t columns = context ? context->ColumnsPerArg() : 0;
    for (int k = 0; k < CmdSymbolTable::kColumnRows; ++k) {
        CmdSymbol& row = table.Row(table.FirstColumnRow() + k);
        // With three columns per argument, k = 4 is argument 1, column 1, which gets the name AY2
        // unless the context names it.
        const int32_t arg = columns > 0 ? k / columns : 0;
        const int32_t column = columns > 0 ? k % columns : 0;
        CmdArgSet* record = columns > 0 ? context->ArgArray(arg) : nullptr;
        if (!record) {
            row.name[0] = '\0';
            row.value.SetEmpty(CmdValueKind::ArrayRef);
            continue;
        }
        row.value.SetArray(CmdValueKind::ArrayRef, record->column[column]);
        const char* given = context->ArgName(arg, column);
        if (given) {
            StrCopyBounded(row.name, given, CmdSymbol::kNameSize);
        } else {
            const char* letter = column == 0 ? "X" : column == 1 ? "Y" : "Z";
            std::snprintf(row.name, CmdSymbol::kNameSize, "A%s%d", letter, int(arg + 1));
        }
    }
}

void CmdSession::AddTemp(Arry* array)
{
    if (array && std::find(temps_.begin(), temps_.end(), array) == temps_.end())
        temps_.push_back(array);
}

void CmdSession::FreeTemp(Arry* array)
{
    auto it = std::find(temps_.begin(), temps_.end(), array);
    if (it == temps_.end())
        return;
    // The last entry fills the gap, so the order of the list changes.
    delete array;
    *it = temps_.back();
    temps_.pop_back();
}

CmdSession* CmdSession::Current()
{
    return g_current;
}

CmdSession* CmdSession::SetCurrent(CmdSession* session)
{
    CmdSession* previous = g_current;
    g_current = session;
    return previous;
}

const char* CmdSession::CurrentText()
{
    return g_current ? g_current->text_ : nullptr;
}

int32_t CmdSession::CurrentTextLength()
{
    if (!g_current || !g_current->text_)
        return 0;
    // SetText and Rebind reset this to -1; a new text put in without that would keep the old
    // length.
    if (g_current->textLength_ < 0)
        g_current->textLength_ = static_cast<int32_t>(std::strlen(g_current->text_));
    return g_current->textLength_;
}

// Only the pointer is kept, so the text has to stay alive while it is set.
const char* CmdSession::SetText(const char* text)
{
    const char* previous = text_;
    text_ = text;
    textLength_ = -1;
    return previous;
}

void CmdRequireHost()
{
    if (!g_current || !g_current->Host())
        throw AnyError("Diese Funktion ist hier nicht erlaubt!");
}

CmdHost& CmdSessionHost()
{
    // Throws without a host, so the dereference below never meets null.
    CmdRequireHost();
    return *g_current->Host();
}

void CmdNotServed()
{
    throw AnyError(kCmdNotAvailable);
}

CmdPorts CmdSessionPorts()
{
    CmdRequireHost();
    return g_current->Host()->Ports();
}
