// The value cell: ownership of owned strings, the setters and queries, and
// the text form of handles and the window-kind codes.
#include "script/CmdValue.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "base/TextFuncs.h"

// Implements a tagged cell: kind_ decides which payload_ fields count and who owns what they point
// to. Only an OwnedString owns memory, the heap string in payload_.text; numbers, arrays and
// variable strings reached by pointer belong to others and are shared by copies. Setters release
// the old content first, mostly through SetEmpty, then write the fields of the new kind. Copying
// duplicates an owned string, while moving hands it over and leaves the source a Number. The
// functions at the end translate between kinds and window codes.
CmdValue::~CmdValue()
{
    FreeOwned();
}

CmdValue::CmdValue(const CmdValue& other)
{
    CopyFrom(other);
}

// The copy is complete before anything is released, so a failed allocation leaves this cell
// unchanged.
CmdValue& CmdValue::operator=(const CmdValue& other)
{
    if (this != &other) {
        // Copy first: other may be held inside the string being freed.
        CmdValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CmdValue::CmdValue(CmdValue&& other) noexcept : kind_(other.kind_), payload_(other.payload_)
{
    // The source must stop being an OwnedString, or both destructors would delete the same string.
    other.kind_ = CmdValueKind::Number;
    other.payload_ = Payload{};
}

CmdValue& CmdValue::operator=(CmdValue&& other) noexcept
{
    // Without this test a self-move would free the string and then take over the dead payload.
    if (this != &other) {
        FreeOwned();
        kind_ = other.kind_;
        payload_ = other.payload_;
        other.kind_ = CmdValueKind::Number;
        other.payload_ = Payload{};
    }
    return *this;
}

// Overwrites the payload without freeing it, so it may only run on a cell that owns nothing, as in
// the copy constructor.
void CmdValue::CopyFrom(const CmdValue& other)
{
    kind_ = other.kind_;
    payload_ = other.payload_;
    if (kind_ == CmdValueKind::OwnedString && other.payload_.text)
        payload_.text = new std::string(*other.payload_.text);
}

// Leaves kind_ as it is but clears the pointer, so a second call deletes null, which does nothing.
// Callers must run it before they change kind_, otherwise an owned string is no longer recognised
// and leaks.
void CmdValue::FreeOwned()
{
    if (kind_ == CmdValueKind::OwnedString) {
        delete payload_.text;
        payload_.text = nullptr;
    }
}

void CmdValue::SetRawKind(int16_t raw)
{
    FreeOwned();
    payload_ = Payload{};
    kind_ = static_cast<CmdValueKind>(raw);
}

CmdValueKind CmdValue::SetNumber(double x)
{
    FreeOwned();
    kind_ = CmdValueKind::Number;
    payload_ = Payload{};
    payload_.number = x;
    return kind_;
}

CmdValueKind CmdValue::SetFlag(bool b)
{
    return SetNumber(b ? 1.0 : 0.0);
}

void CmdValue::SetLiteral(int32_t position)
{
    SetEmpty(CmdValueKind::Literal);
    payload_.position = position;
}

void CmdValue::SetBorrowedString(const char* text)
{
    SetEmpty(CmdValueKind::BorrowedString);
    payload_.borrowed = text;
}

// The sign of n selects the mode. From 0 up, the whole text is copied and n is only a minimum
// capacity: "abc" with 100 gives length 3 and room for 100. Below 0, -n is a byte limit: -5 passes
// 5 to Utf8PrefixLength. A null text gives an empty string.
void CmdValue::SetOwnedString(const char* text, int32_t n)
{
    auto buffer = new std::string;
    if (n >= 0) {
        const size_t len = text ? std::strlen(text) : 0;
        buffer->reserve(len > size_t(n) ? len : size_t(n));
        if (text)
            buffer->assign(text, len);
    } else if (text) {
        // Negated in 64 bits because the negative of the smallest int32_t does not fit into 32.
        const size_t limit = static_cast<size_t>(-static_cast<int64_t>(n));
        buffer->assign(text, Utf8PrefixLength(text, limit));
    }
    // Released only now, since text may point into the string this cell owned so far.
    SetEmpty(CmdValueKind::OwnedString);
    payload_.text = buffer;
}

void CmdValue::TakeString(std::string&& text)
{
    auto buffer = new std::string(std::move(text));
    // A moved-from string has an unspecified value; clearing makes it reliably empty for the
    // caller.
    text.clear();
    SetEmpty(CmdValueKind::OwnedString);
    payload_.text = buffer;
}

void CmdValue::SetStringCopy(const std::string& text)
{
    auto buffer = new std::string(text);
    // As text may be this cell's own string, the copy has to exist before the old content goes.
    SetEmpty(CmdValueKind::OwnedString);
    payload_.text = buffer;
}

void CmdValue::Assign(const CmdValue& source)
{
    *this = source;
}

void CmdValue::SetDataSet(int32_t index)
{
    SetHandle(CmdValueKind::DataSet, index);
}

void CmdValue::Reset()
{
    SetNumber(0);
}

// For OwnedString the caller must store a buffer right afterwards, as the string setters do.
void CmdValue::SetEmpty(CmdValueKind kind)
{
    FreeOwned();
    kind_ = kind;
    payload_ = Payload{};
}

void CmdValue::SetHandle(CmdValueKind kind, int32_t number)
{
    SetEmpty(kind);
    SetHandleId(number);
}

// Depends on kind_, which must be set beforehand. A data set keeps the full signed number in
// position, so it can be negative; other handles keep 16 bits in object, so 65537 becomes 1.
// HandleNumber reads by the same split.
void CmdValue::SetHandleId(int32_t number)
{
    if (kind_ == CmdValueKind::DataSet)
        payload_.position = number;
    else
        payload_.object = static_cast<uint16_t>(number);
}

void CmdValue::CopyHandle(const CmdValue& source)
{
    // Assignment replaces the whole payload, so the target's own row is saved first and put back
    // after.
    const int16_t row = payload_.varRow;
    *this = source;
    payload_.varRow = row;
}

void CmdValue::SetHandleFields(CmdValueKind kind, int16_t row, uint16_t object, int32_t position)
{
    SetEmpty(kind);
    payload_.varRow = row;
    payload_.object = object;
    payload_.position = position;
}

// Gives 1 for numbers, number variables and handles, 2 for array variables and for owned or
// variable strings, and 0 for the remaining kinds.
int CmdValue::StoreClass() const
{
    switch (kind_) {
    case CmdValueKind::NumberRef:
    case CmdValueKind::Number:
        return 1;
    case CmdValueKind::ArrayVar:
    case CmdValueKind::OwnedString:
    case CmdValueKind::StringVar:
        return 2;
    default:
        return IsHandleKind() ? 1 : 0;
    }
}

// Borrows the UndefHandle kind: position holds the column and object the axis. HandleNumber
// therefore returns the axis for such a cell.
void CmdValue::SetColumnRef(int32_t column, uint16_t axis)
{
    SetEmpty(CmdValueKind::UndefHandle);
    payload_.position = column;
    payload_.object = axis;
}

void CmdValue::SetNumberRef(double* target)
{
    SetEmpty(CmdValueKind::NumberRef);
    payload_.numberRef = target;
}

// Keeps both pointers without owning them; the element must stay in place as long as this cell is
// used.
void CmdValue::SetElementRef(double* element, Arry* array)
{
    SetEmpty(CmdValueKind::ElementRef);
    payload_.numberRef = element;
    payload_.array = array;
}

// The array is not owned, not even for TempArray: FreeOwned ignores it, so whoever created it has
// to release it.
void CmdValue::SetArray(CmdValueKind kind, Arry* array)
{
    SetEmpty(kind);
    payload_.array = array;
}

// Uses the same field as an owned string; only the kind keeps FreeOwned from deleting the
// variable's text.
void CmdValue::SetStringVar(std::string* text)
{
    SetEmpty(CmdValueKind::StringVar);
    payload_.text = text;
}

// For a Number the address lies inside this cell and is good only while the cell lives and keeps
// its content; for the two reference kinds it is the outside variable or element.
double* CmdValue::NumberAddress()
{
    switch (kind_) {
    case CmdValueKind::Number:
        return &payload_.number;
    case CmdValueKind::NumberRef:
    case CmdValueKind::ElementRef:
        return payload_.numberRef;
    default:
        return nullptr;
    }
}

// A Literal gives null, because it holds just a position and no text.
const char* CmdValue::StringPtr() const
{
    switch (kind_) {
    case CmdValueKind::OwnedString:
    case CmdValueKind::StringVar:
        return payload_.text ? payload_.text->c_str() : nullptr;
    case CmdValueKind::BorrowedString:
        return payload_.borrowed;
    default:
        return nullptr;
    }
}

bool CmdValue::IsArrayKind() const
{
    return kind_ == CmdValueKind::TempArray || kind_ == CmdValueKind::ArrayRef ||
           kind_ == CmdValueKind::ArrayVar;
}

// Rests on the numeric order of the kinds, as IsHandleKind does; a kind inserted into the
// enumeration shifts these ranges.
bool CmdValue::IsStringKind() const
{
    return RawKind() >= 6 && RawKind() <= 9;
}

bool CmdValue::IsHandleKind() const
{
    return RawKind() >= 10 && RawKind() <= 16;
}

// A string variable counts regardless of the flag; an ElementRef does not count even with it.
bool CmdValue::IsVariable(bool numberOrArray) const
{
    if (kind_ == CmdValueKind::StringVar)
        return true;
    return numberOrArray && (kind_ == CmdValueKind::NumberRef || kind_ == CmdValueKind::ArrayVar);
}

int32_t CmdValue::HandleNumber() const
{
    return kind_ == CmdValueKind::DataSet ? payload_.position : payload_.object;
}

void CmdValue::HandleText(std::string& out) const
{
    char text[64];
    switch (kind_) {
    case CmdValueKind::UndefHandle:
        out += "Undefiniertes Handle";
        return;
    case CmdValueKind::DataSet:
        if (payload_.position < 0) {
            out += "Datensatz (ungültig)";
        } else {
            // Data sets are numbered from 0 inside and from 1 for the user, so position 0 reads
            // "Datensatz 1".
            std::snprintf(text, sizeof text, "Datensatz %ld", long(payload_.position) + 1);
            out += text;
        }
        return;
    default:
        break;
    }
    static const char* const kPrefixes[] = {
        "Datenansicht %ld (", "Plot %ld (", "Fit %ld (", "Optikauswertung %ld (",
        "Bildbearbeitung %ld (",
    };
    // Index into kPrefixes, whose order must follow the kinds from DataView on. Kinds outside the
    // five append nothing.
    const int k = RawKind() - static_cast<int>(CmdValueKind::DataView);
    if (k < 0 || k > 4)
        return;
    std::string caption;
    long number = 0;
    const bool found = CmdWindowLabel(payload_.object, number, caption);
    std::snprintf(text, sizeof text, kPrefixes[k], number);
    std::string result = text;

    // The window's caption; none for a window that has gone.
    if (found) {
        // Appended to a std::string, so a long caption is not cut by the 64-byte buffer. Number 2
        // and caption Messung give Plot 2 ("Messung").
        result += '"';
        result += caption;
        result += "\")";
    } else {
        result += "ungültig)";
    }
    out += result;
}

// Codes start at -1 for a data set, hence the shift by one: code 1 reads entry 2, Plot. Codes
// outside -1 to 5 give UndefHandle.
CmdValueKind CmdKindOfWindowCode(int32_t code)
{
    static const CmdValueKind kKinds[] = {
        CmdValueKind::DataSet, CmdValueKind::DataView, CmdValueKind::Plot, CmdValueKind::Fit,
        CmdValueKind::Optics, CmdValueKind::ImageWindow, CmdValueKind::UndefHandle,
    };
    if (code < -1 || code > 5)
        return CmdValueKind::UndefHandle;
    return kKinds[code + 1];
}

// Raw kinds 11 to 16 become 0 to 5, so 13 gives 2. Outside that range UndefHandle gives 6 and
// other kinds 7; a DataSet does not return to the -1 that CmdKindOfWindowCode accepts for it.
int32_t CmdWindowCodeOfKind(CmdValueKind kind)
{
    const int raw = static_cast<int>(kind);
    if (raw >= 11 && raw <= 16)
        return raw - 11;
    return kind == CmdValueKind::UndefHandle ? 6 : 7;
}

bool CmdIsHandlePosition(int32_t position)
{
    return position >= 0 && position <= 6;
}
