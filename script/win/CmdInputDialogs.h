// The input dialogs of the programs run in the command-line window: numbers
// in numbered rows, a text, and the table input of an array or a data set.
#pragma once

#include <cstdint>
#include <string>

#include "script/CmdWindowRequests.h"

class Arry;
class d2DSet;
class QWidget;

// Each true when the dialog was closed with OK (the values then hold the
// answers).
bool AskNumbers(QWidget* parent, const CmdNumberInput& input);
bool AskText(QWidget* parent, const CmdInputTexts& texts, std::string& value);
bool AskArray(QWidget* parent, const CmdInputTexts& texts, Arry& array);
bool AskSet(QWidget* parent, const CmdInputTexts& texts, d2DSet& set);
