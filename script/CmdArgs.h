// The helpers every built-in of the command language uses to check and fetch
// its arguments, to fail with the language's fixed texts, to reach the data
// sets of the running context, to report arrays it changed and to hand work
// to the host of the run. Every check failure is a MathError.
#pragma once

#include <cstdint>
#include <string>

#include "script/CmdValue.h"

class Arry;

// --- Numbers ---
double CmdArgNumber(CmdValue& cell);
// Address of the number a cell holds or refers to; null when it has none.
double* CmdArgNumberAddress(CmdValue& cell);
int32_t CmdArgInt(CmdValue& cell);
// Omitted: *value unchanged and returned; otherwise the truncated number,
// also stored in *value.
int32_t CmdArgOptInt(CmdValue& cell, int32_t* value);
double CmdArgOptNumber(CmdValue& cell, double* value);
int64_t CmdArgOptInt64(CmdValue& cell, int64_t* value);
uint32_t CmdArgOptIndex(CmdValue& cell, uint32_t* value);
// Truncation toward zero to 32 bits with the engine's rule for NaN and
// out-of-range values (INT32_MIN).
int32_t CmdTruncToInt(double x);
// floor(x + 0.5) to 32 bits, with the same rule.
int32_t CmdRoundToInt(double x);
// A number the language counts from 1 (a tool button, a data set) as the
// index counted from 0, truncated or rounded: -1 for a number below 1,
// beyond the int range or no number at all, so every caller refuses it.
int32_t CmdOneBasedIndex(double x, bool round);
void CmdCheckNumeric(const CmdValue& cell);
// An argument the call gave (not left out).
inline bool CmdArgGiven(const CmdValue& cell) { return cell.Kind() != CmdValueKind::Omitted; }

// --- Strings ---
std::string CmdArgString(const CmdValue& cell);
void CmdArgStringRef(const CmdValue& cell, CmdStringRef& ref);
void CmdCheckStringTarget(const CmdValue& cell);

// --- Arrays ---
Arry* CmdArgArray(const CmdValue& cell);
Arry* CmdArgArray1D(const CmdValue& cell);
Arry* CmdArgArray2D(const CmdValue& cell);
Arry* CmdArgStaticArray(CmdValue& cell, bool mayConvert);
Arry* CmdArgStaticArrayInit(CmdValue& cell);
Arry* CmdArgArrayOf(CmdValue& cell, bool isStatic);
void CmdCheckArrayInit(const Arry* array);
void CmdCheck1D(const Arry* array);
void CmdCheckDimIndex(int32_t i, int32_t rank);

// --- Argument lists of scalars and vectors ---
int64_t CmdCountElements(const CmdValue* cells, int32_t n);
void CmdGatherElements(CmdValue* cells, int32_t n, Arry& target);
// Fills list with the entries of the cells (scalars, vectors, data sets,
// omitted places). Modes: -1 any count, data sets as index + 1 (returns the
// count, at most capacity entries written); 0 indices, omitted = INT32_MAX
// (returns the omitted count); 1 sizes, all given and non-zero (returns
// their product); 2 sizes, omitted = 0 (returns the omitted count). Other
// modes refuse more than 10 entries or more than capacity.
int32_t CmdDimensionList(CmdValue* cells, int32_t n, uint32_t* list, int32_t capacity, int mode);

// --- Failures ---
[[noreturn]] void CmdThrow(const char* text);
void CmdCheckArgCount(int32_t excess);
void CmdFailTooMany(bool condition);
void CmdFailTooFew(bool condition);
void CmdFailWrongType(bool condition);
void CmdFailIf(bool condition, const char* text);
void CmdFail(const char* text);

// --- Handles and data sets ---
int32_t CmdArgHandle(const CmdValue& cell);
int32_t CmdArgDataSetIndex(CmdValue& cell, bool acceptNumbers);
int32_t CmdArgDataSet(CmdValue& cell, bool acceptNumbers);
bool CmdHasDataSet(int32_t index);
// Throws the context's errors unless the running context holds the set.
void CmdDataSetAt(int32_t index);
// The X (0), Y (1) or Z (2) array of a data set of the running context; null
// when the set has no such array.
Arry* CmdDataSetColumn(int32_t index, int axis);
// Shape bits of a data set: X and Y one-dimensional of equal length (curve),
// Z a matrix of X by Y elements (matrix), X, Y and Z one-dimensional of equal
// length (triple); 0 when none holds, -1 when the set holds no array.
enum CmdSetShape : int32_t {
    CMD_SET_CURVE = 0x100,
    CMD_SET_MATRIX = 0x200,
    CMD_SET_TRIPLE = 0x400,
};
int32_t CmdDataSetShape(int32_t index);
// The set a handle or number names, put into result as a handle; an invalid
// handle fails as CmdDataSetAt does.
int32_t CmdNamedDataSet(CmdValue& result, CmdValue& cell);
// The set named (as CmdNamedDataSet), made by the client when it is missing
// or count is not 0 (SetPort::CreateSets); its index, -1 when the client
// refused.
int32_t CmdEnsureDataSet(CmdValue& result, CmdValue& cell, int32_t count);

// --- Change notification ---
void CmdNotifyChanged(const CmdValue& cell, bool includeSharedTemps);
void CmdNotifyArrayChanged(const Arry* array);
void CmdNotifyArgChanged(int32_t position);

