// A formula of a grid cell over one data set: the command language evaluates
// it with the program's data sets and one argument that shares the set's X, Y
// and Z arrays under the names DX, DY and DZ.
#pragma once

class Arry;

// Null on success, else the evaluator's message (valid until the next call).
const char* EvalSetFormula(const char* text, Arry* const arrays[3], double& result);
