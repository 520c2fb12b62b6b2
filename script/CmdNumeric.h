// Shared steps of the numeric built-ins: Double copies handed to the result
// as temporaries, operands of any real element type read as Double, and the
// two-operand rule (array with array, array with number, two numbers) of the
// array-expression engine.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/ArryCodes.h"
#include "base/ArryElem.h"

class Arry;
class CmdValue;

// A new compact Double copy of the array's visible elements.
std::unique_ptr<Arry> CmdDoubleCopy(const Arry& source);
// The array itself when its elements are doubles, else a Double copy made in
// holder; Complex elements raise the engine's ArryError.
const Arry& CmdAsDouble(const Arry& source, Arry& holder);
// The visible elements of the array as doubles, in storage order.
std::vector<double> CmdDoubleValues(const Arry& source);
// Registers the array with the running session and makes it the result.
void CmdSetTempResult(CmdValue& result, std::unique_ptr<Arry> array);
// Object notation: the object's array takes the replacement's contents (the
// old block stays valid for element references until the run ends), the
// change is reported and the object is the result.
void CmdReplaceObjectArray(CmdValue& result, CmdValue& object, Arry& replacement);
// Releases every TempArray among the first n cells.
void CmdReleaseTemps(CmdValue* args, int32_t n);

// An operand checked as numeric: an initialised array, or a number.
struct CmdOperand {
    const Arry* array = nullptr;  // null for a number
    double number = 0;
};
CmdOperand CmdNumericOperand(CmdValue& cell);

// Two operands a, b combined by the expression engine into a new Double
// array of the higher-rank operand's shape, or a number through fn. op is
// a op b; other is the code that computes the same with the operands on the
// engine's other side: element op b for arithmetic, a op element (that is,
// element swapped-op a) for comparisons. Comparisons go through an Int
// array copied to Double.
void CmdPairExpr(CmdValue& result, CmdValue* args, ArryExprOp op, ArryExprOp reversed,
                 double (*fn)(double, double));

// Element-wise in place on a Double array: fn(element, arg).
void CmdApplyWithArg(Arry& array, void (*fn)(void*, void*), void* arg);
