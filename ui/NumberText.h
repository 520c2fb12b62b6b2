// Text side of the numeric edits, free of any window: the formula evaluator
// hook (the command language installs its own; until then only numbers are
// read), evaluation with the decimal-comma retry, the texts of limits and the
// composition of the input-error message.
#pragma once

#include <string>

// Evaluates a formula into result; returns null on success, else the message.
using FormulaEvaluator = const char* (*)(const char* text, double& result);

// Installs the evaluator of formulas (null restores the number-only one);
// returns the previous one.
FormulaEvaluator SetFormulaEvaluator(FormulaEvaluator eval);

// Evaluates a formula that may name the X, Y and Z arrays of a data set
// (shared, never copied) as DX, DY and DZ.
class Arry;
using ArrayFormulaEvaluator = const char* (*)(const char* text, Arry* const arrays[3], double& result);
// Installs the evaluator of formulas over arrays (null: formulas over arrays
// are read by the plain evaluator); returns the previous one.
ArrayFormulaEvaluator SetArrayFormulaEvaluator(ArrayFormulaEvaluator eval);
// The array evaluator in force on text, or the plain one when none is.
const char* EvalFormulaOver(const char* text, Arry* const arrays[3], double& result);

// The evaluator in force on text; result is untouched on failure.
const char* EvalFormula(const char* text, double& result);
// As EvalFormula; when that fails and the text has no '.' but a ',', every ','
// becomes '.' and the text is evaluated once more (the second message counts).
const char* EvalFormulaCommaRetry(const char* text, double& result);
// The number a text evaluates to with the comma retry; 0 when it cannot.
double EvalNumberText(const char* text);

// "%.*lg" with digits + 1 significant digits, or the NaN/infinity text.
std::string FormatLimit(double value, int digits);

// The text cut to at most maxBytes bytes on a UTF-8 character boundary.
std::string CutUtf8(const std::string& text, size_t maxBytes);

// The input-error message of an edit: the first 19 characters of the typed
// text between guillemets, then by kind: 1 "(Größter erlaubter Wert ist
// <text>)", 2 "(Kleinster ...", 3 "(Nicht erlaubter Bereich ist ...", 0
// nothing, another kind the text alone (with ")" for a positive kind). At
// most 199 characters.
std::string ComposeInputError(const std::string& typed, int kind, const std::string& text);
