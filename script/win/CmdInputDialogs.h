// The input dialogs of the programs run in the command-line window: numbers
// in numbered rows, a text, the table input of an array or a data set, and
// the list of one choice (the pipe chooser).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
// The list-selection dialog with that caption and prompt for one row; the
// chosen row's index, -1 when cancelled.
int32_t ChooseOneRow(QWidget* parent, const std::string& caption, const std::string& prompt,
                     const std::vector<std::string>& rows);
