// The list-selection dialog: one or several rows of a keyed list chosen by the
// user, the list made by the caller's generator. Three forms: plain (caption,
// prompt, flags), with a check box (ListSelDescr), and with a radio group
// (ListSelRadioDescr) whose choice decides which controls are open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/IndexList.h"
#include "ui/HDialog.h"

class IdxListBox;
class QCheckBox;
class QLabel;
class RadioGroup;

// Control ids of the selection dialog.
enum : int {
    IDC_LISTSEL_LIST = 1305,
    IDC_LISTSEL_PROMPT = 1306,
    IDC_LISTSEL_ALL = 1307,
    IDC_LISTSEL_NONE = 1308,
    IDC_LISTSEL_CHECK = 1309,
    IDC_LISTSEL_RADIO = 1310,
    IDC_LISTSEL_FORALL = 1320,
    IDC_LISTSEL_MARK = 1321,
    IDC_LISTSEL_LEGEND = 1136,
};

// Mode flags.
enum : int {
    LSF_AUTOSINGLE = 1,    // a list of one row is chosen without asking
    LSF_SINGLE = 2,        // one row; a double-click confirms
    LSF_CHECK_OUTSIDE = 4, // check box open for choices outside the rule mask
    LSF_CHECK_INSIDE = 8,  // ... inside it
    LSF_LARGE = 0x10,
    LSF_DESCR = 0x80,
    LSF_RADIODESCR = 0x100,
};

// Bits of the result's flags.
enum : uint32_t {
    LSR_OFFER_FORALL = 1,  // set by the caller: offer "&Für alle übernehmen"
    LSR_FORALL = 2,        // the user chose it
    LSR_PENDING = 4,       // the offer stands until the user confirms
};

// Makes the list control of a selection dialog.
class ListGenerator {
public:
    virtual ~ListGenerator() = default;
    virtual IdxListBox* Create(QWidget* parent, int ctrlId) const = 0;
};

// Rows = the fields of a text (see StringList), or the given rows;
// keyToSelect preselects.
class StringListGenerator : public ListGenerator {
public:
    StringListGenerator(std::string text, char separator, int keyToSelect = -1)
        : text_(std::move(text)), separator_(separator), select_(keyToSelect)
    {
    }
    StringListGenerator(std::vector<std::string> rows, int keyToSelect)
        : rows_(std::move(rows)), byRows_(true), select_(keyToSelect)
    {
    }
    IdxListBox* Create(QWidget* parent, int ctrlId) const override;

private:
    std::string text_;
    char separator_ = 0;
    std::vector<std::string> rows_;
    bool byRows_ = false;
    int select_;
};

// count rows numbered by the format (see EnumList).
class EnumListGenerator : public ListGenerator {
public:
    EnumListGenerator(std::string format, int count, int keyToSelect = -1)
        : format_(std::move(format)), count_(count), select_(keyToSelect)
    {
    }
    IdxListBox* Create(QWidget* parent, int ctrlId) const override;

private:
    std::string format_;
    int count_;
    int select_;
};

struct ListSelDescr {
    const char* caption = nullptr;
    const char* prompt = nullptr;
    const char* checkText = nullptr;  // null = no check box
    int helpTopic = 0;                // 0 = 7725
    int flags = 0;
    int16_t check = 0;                // in and out
};

struct ListSelRadioDescr {
    int16_t flags = 0;
    int16_t check = 0;        // state of 1309, in and out
    int16_t choices = 0;      // 0 = no radio group
    int16_t chosen = 0;       // in and out
    uint32_t enabledMask = 0;
    uint32_t ruleMask = 0;
};

class ListSelDialog : public HDialog {
public:
    ListSelDialog(QWidget* parent, IndexList& result, const ListGenerator& generator,
                  const char* caption, const char* prompt, int helpTopic, int flags);
    ListSelDialog(QWidget* parent, IndexList& result, const ListGenerator& generator,
                  ListSelDescr& descr);
    ListSelDialog(QWidget* parent, const DialogDescr& dialog, IndexList& result,
                  const ListGenerator& generator, ListSelRadioDescr& descr);

    void SetupWindow() override;
    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;

    IdxListBox* List() const { return list_; }
    RadioGroup* Radio() const { return radio_; }
    // The resource the flags choose (1300 .. 1304).
    static int ResourceFor(int flags, bool checkBox);

private:
    void Build(int resource, const ListGenerator& generator, const char* caption);

    IndexList& result_;
    IdxListBox* list_ = nullptr;
    std::string prompt_;
    bool hasPrompt_ = false;
    int flags_;
    ListSelDescr* descr_ = nullptr;
    ListSelRadioDescr* radioDescr_ = nullptr;
    RadioGroup* radio_ = nullptr;
    QCheckBox* check_ = nullptr;
};
