// The program's message boxes: errors ("Fehler:"), warnings ("Achtung:"),
// questions with answer codes, and the standard wording of errors about a
// file. Short texts are widened with blanks so that every box has a standard
// width. All of them end in MsgBoxHelp and so in the application's prompts.
#pragma once

#include <string>

class QWidget;

// The text as shown: texts shorter than 40 characters get (pad - 12) blanks
// before and min(pad + 12, 42) after, with pad = (76 - length) / 2.
std::string PadMessageText(const char* text);

// A box with the padded text (not padded when the caption has 40 characters
// or more) and the given caption and style; returns the answer code.
int MessageBoxPadded(QWidget* window, const char* text, const char* caption, unsigned style);

// Nothing is shown for a null or empty text in all of the following.
void ErrorBox(QWidget* window, const char* text);
void WarningBox(QWidget* window, const char* text);
// 1 for an empty text, else the answer of the padded error box.
int ErrorBoxCaption(QWidget* window, const char* text, const char* caption);
void ErrorBoxHelp(QWidget* window, const char* text, int helpTopic);
int ErrorBoxCaptionHelp(QWidget* window, const char* text, const char* caption, int helpTopic);

// "<file> :\n\n<text>"; without a file name "Kein Dateiname angegeben!" is
// shown instead (the warning shows that first and the text in a second box).
void FileErrorBox(QWidget* window, const char* fileName, const char* text, const char* caption,
                  int helpTopic);
void FileWarningBox(QWidget* window, const char* fileName, const char* text, const char* caption,
                    int helpTopic);
// FileWarningBox when warning is set, else FileErrorBox, with the default caption.
void FileMessageBox(QWidget* window, const char* fileName, const char* text, bool warning,
                    int helpTopic);
