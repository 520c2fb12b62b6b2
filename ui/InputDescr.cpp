// Descriptors and resource choice of the generic dialogs (see InputDescr.h).
#include "ui/InputDescr.h"

namespace {

// Resources by kind and variant (0 number, 1 text, 2 two texts).
const int kHelpDialog[3] = {DLG_INPUT_NUMBER_HELP, DLG_INPUT_TEXT_HELP, DLG_INPUT_TWO_HELP};
const int kExtraDialog[3] = {DLG_INPUT_NUMBER_EXTRA, DLG_INPUT_TEXT_EXTRA, DLG_INPUT_TWO_EXTRA};
const int kPlainDialog[3] = {DLG_INPUT_NUMBER, DLG_INPUT_TEXT, DLG_INPUT_TWO};

// Any variant outside 0 to 2 counts as 0, which keeps the table indices in range.
int Variant(int v) { return v >= 0 && v < 3 ? v : 0; }

} // namespace

void InputDescr::Set(const char* cap, const char* prm, int64_t code, const char* opt, int fl)
{
    // Only the pointers are kept, so the strings must outlive the descriptor.
    caption = cap;
    prompt = prm;
    helpCode = code;
    helpText = nullptr;
    option = opt;
    flags = fl | IDF_HELPCODE;
}

void InputDescr::SetText(const char* cap, const char* prm, const char* text, const char* opt, int fl)
{
    caption = cap;
    prompt = prm;
    helpCode = 0;
    helpText = text;
    option = opt;
    // The help code flag is removed even if passed in. IDF_HELPTEXT in fl decides whether text is
    // a help text or the label of the extra button.
    flags = fl & ~IDF_HELPCODE;
}

void InputDescr::SetFlag(int mask, bool on) { flags = on ? (flags | mask) : (flags & ~mask); }

InputResource InputResourceForCode(int32_t helpCode, int variant)
{
    int v = Variant(variant);
    InputResource r;
    r.topic = helpCode;
    // A code of -1500 opens resource 1500 whatever the variant; the tables serve only codes of 0
    // and above.
    if (helpCode > 0)
        r.resource = kHelpDialog[v];
    else if (helpCode < 0)
        r.resource = -helpCode;
    else
        r.resource = kPlainDialog[v];
    return r;
}

InputResource InputResourceForText(const char* helpText, int variant)
{
    int v = Variant(variant);
    InputResource r;
    r.helpText = helpText;
    r.resource = helpText ? kHelpDialog[v] : kPlainDialog[v];
    return r;
}

InputResource InputDialogDescr(const InputDescr& d, int variant)
{
    int v = Variant(variant);
    if (d.flags & IDF_HELPCODE)
        return InputResourceForCode(static_cast<int32_t>(d.helpCode), v);
    InputResource r;
    // For variant 1 a text with IDF_HELPTEXT gives resource 1273, without the flag 1297. In the
    // second case r.helpText stays null, because the text is a button label that
    // InputDialogBase::SetupWindow reads from the descriptor.
    if (d.helpText && (d.flags & IDF_HELPTEXT)) {
        r.helpText = d.helpText;
        r.resource = kHelpDialog[v];
    } else {
        r.resource = d.helpText ? kExtraDialog[v] : kPlainDialog[v];
    }
    return r;
}
