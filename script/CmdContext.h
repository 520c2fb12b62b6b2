// What a run of the command language sees of the application: the list of
// data sets it can reach, the argument data a calling window passes in
// (offered to formulas as AX1, AY1, ...), and the record of what it changed.
// The context belongs to its caller and outlives the run.
#pragma once

#include <cstdint>
#include <vector>

class Arry;

// The data sets a run can reach, numbered from 0. The client implements it
// over its list of data sets; the language never owns the sets.
class CmdDataSetList {
public:
    virtual ~CmdDataSetList() = default;
    virtual int32_t Count() const = 0;
    // Column axis (0 X, 1 Y, 2 Z) of set i, or null when the set has none.
    virtual Arry* Column(int32_t set, int axis) const = 0;
    // Sets or clears the changed-by-command mark of set i.
    virtual void SetChangedMark(int32_t set, bool on) = 0;
};

// One argument record: the X, Y and Z arrays a window passes in (owned by it).
struct CmdArgSet {
    Arry* column[3] = {};
};

class CmdContext {
public:
    // The program's context, whose data sets are the client's.
    static CmdContext& Global();

    void Init();
    // Sets the data-set list (or none) and removes the arguments.
    void SetDataSets(CmdDataSetList* list);
    // count records, each offering `columns` of X, Y, Z; names holds one text
    // (or null) per argument and column, row-major, or is null.
    void SetArgs(int32_t count, CmdArgSet* const* records, int32_t columns, const char* const* names);

    int32_t ArgCount() const { return argCount_; }
    int32_t ColumnsPerArg() const { return columns_; }
    bool HasArg(int32_t i) const { return i >= 0 && i < argCount_; }
    CmdArgSet* ArgArray(int32_t i) const;
    const char* ArgName(int32_t i, int32_t column) const;

    CmdDataSetList* DataSets() const { return list_; }
    bool HasDataSet(int32_t i) const;

    bool Changed() const { return changed_; }
    void ResetChanged();
    // Marks every data set and argument whose columns are this array or share
    // its storage.
    void MarkArrayChanged(const Arry* array);
    void MarkArgChanged(int32_t i);
    bool IsArgChanged(int32_t i) const;

private:
    CmdDataSetList* list_ = nullptr;
    bool changed_ = false;
    CmdArgSet* const* args_ = nullptr;
    int32_t argCount_ = 0;
    const char* const* names_ = nullptr;
    int32_t columns_ = 0;
    std::vector<uint8_t> argChanged_;
};
