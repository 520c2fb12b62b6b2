// The descriptor the generic input dialogs share, free of any window: the
// caption, prompt, help code or text (or the extra button's label), the
// option check box and its state, and the choice of dialog resource by layout
// variant (0 one number, 1 one text, 2 two texts) and kind of help.
#pragma once

#include <cstdint>

// Flags of an InputDescr.
enum : int {
    IDF_OPTION = 1,   // the option's state
    IDF_SCROLL = 2,   // the number dialogs use the edit with scroll bar
    IDF_HELPCODE = 4, // the help field is a help code
    IDF_HELPTEXT = 8, // the help field is a help text
};

// Dialog resources of the generic dialogs.
enum : int {
    DLG_INPUT_NUMBER = 1270,
    DLG_INPUT_NUMBER_HELP = 1271,
    DLG_INPUT_TEXT = 1272,
    DLG_INPUT_TEXT_HELP = 1273,
    DLG_INPUT_NUMBER_EXTRA = 1280,
    DLG_BUTTONS = 1285,
    DLG_INPUT_TWO = 1294,
    DLG_INPUT_TWO_HELP = 1295,
    DLG_INPUT_TWO_EXTRA = 1296,
    DLG_INPUT_TEXT_EXTRA = 1297,
    DLG_NEDIT_BASE = 1200,  // 1201 .. 1210: one row per item
};

// Controls of the generic dialogs.
enum : int {
    IDC_INPUT_PROMPT = 1275,
    IDC_INPUT_EDIT = 1276,
    IDC_INPUT_EDIT2 = 1277,  // the edit with scroll bar, or the second text
    IDC_INPUT_SCROLL = 1278,
    IDC_INPUT_OPTION = 1279,
    IDC_INPUT_EXTRA = 1281,  // the extra button, or the second text's label
    IDC_BUTTON_FIRST = 1286, // 1286 .. 1288
    IDC_NEDIT_LABEL = 1211,  // + k
    IDC_NEDIT_EDIT = 1221,   // + k
    IDC_NEDIT_CHECK = 1231,  // + k
};

struct InputDescr {
    const char* caption = nullptr;
    const char* prompt = nullptr;
    // With IDF_HELPCODE the help code; otherwise helpText is the help text
    // (IDF_HELPTEXT) or the extra button's label.
    int64_t helpCode = 0;
    const char* helpText = nullptr;
    const char* option = nullptr;      // label of the option check box 1279
    int flags = 0;
    const char* secondLabel = nullptr; // label 1281 of the second text line

    // With a help code (adds IDF_HELPCODE).
    void Set(const char* cap, const char* prm, int64_t code, const char* opt = nullptr, int fl = 0);
    // With a help text or extra-button label.
    void SetText(const char* cap, const char* prm, const char* text, const char* opt = nullptr, int fl = 0);
    void SetFlag(int mask, bool on);
};

// The resource, help topic and help text of a generic dialog.
struct InputResource {
    int32_t topic = 0;
    int resource = 0;
    const char* helpText = nullptr;
};

// By the descriptor: a help code chooses the Help dialog (positive), a
// resource of its own (negative, kept as topic) or the plain one (0);
// without a code a help field chooses the extra-button dialog, or with
// IDF_HELPTEXT the Help dialog showing that text.
InputResource InputDialogDescr(const InputDescr& d, int variant);
// The variant's Help dialog when a help text is given, else its plain one.
InputResource InputResourceForText(const char* helpText, int variant);
// A help code as in InputDialogDescr.
InputResource InputResourceForCode(int32_t helpCode, int variant);

// The buttons dialog: text, up to three answers, an option; the chosen answer
// (1 to 3) and the option's state come back in it.
struct ButtonDescr {
    const char* caption = nullptr;
    const char* text = nullptr;
    const char* labels[3] = {nullptr, nullptr, nullptr};
    const char* option = nullptr;
    int16_t result = 0;
    int16_t optionState = 0;
    int disableMask = 0;  // bits 0-2 the buttons, bit 7 the option
};
