// The text control of the editor windows: plain or rich text in one control,
// files read and written as text (UTF-8 or Windows-1252 in, UTF-8 out), RTF
// documents and command files, the formats of the selection, the font steps
// and the custom title that names the window.
#pragma once

#include <QTextEdit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "script/EditPageSetup.h"
#include "script/TextBlock.h"

// Commands of the editor control.
enum FileEditCommand : int {
    CM_EDITOPEN = 24332,
    CM_EDITSAVEAS = 24334,
    CM_EDITOPENFORMAT = 16210,
    CM_EDITSAVEFORMAT = 16211,
    CM_EDITSELECTALL = 16218,
    CM_EDITTITLE = 16219,
    CM_EDITBOLD = 16220,
    CM_EDITITALIC = 16221,
    CM_EDITUNDERLINE = 16222,
    CM_EDITSTRIKE = 16223,
    CM_EDITHIGHLIGHT = 16231,
    CM_EDITCOLOR = 16232,
    CM_EDITFONT = 16233,
    CM_EDITFONTLARGER = 16234,
    CM_EDITFONTSMALLER = 16235,
    CM_EDITLEFT = 16236,
    CM_EDITCENTER = 16237,
    CM_EDITRIGHT = 16238,
    CM_EDITBULLET = 16239,
    CM_EDITPLAIN = 16241,
    CM_EDITRICH = 16242,
};

// The caption of an editor window: the custom title, the detached text's
// origin, the document's file name or the window's own title.
std::string EditorCaption(const std::string& custom, bool detached, const std::string& docName,
                          const std::string& dialogName, const std::string& ownTitle);

class FileEdit : public QTextEdit {
public:
    static constexpr int32_t kPlain = 1;
    static constexpr int32_t kRich = 2;
    static const char* const kFilter;

    FileEdit(QWidget* parent, bool description);

    // The control belongs to the project description: rich text, and saved
    // files are exports.
    void MarkDescription();
    bool IsDescription() const { return description_; }
    // The stored text block (the text as RTF, the format, selection and
    // margins), and back; false when the block's text is no RTF.
    TextBlock ToBlock() const;
    bool FromBlock(const TextBlock& block);

    int32_t TextFormat() const { return format_; }
    bool IsRich() const { return format_ == kRich; }
    // Switches the format of reads and writes (the text stays).
    void SetTextFormat(int32_t format);
    const std::string& FileName() const { return fileName_; }
    const std::string& DialogName() const { return dialogName_; }
    void SetDialogName(const std::string& name) { dialogName_ = name; }
    EditPageSetup& PageSetup() { return pageSetup_; }
    std::string& CustomTitle() { return customTitle_; }
    bool Detached() const { return detached_; }
    void SetDetached(bool on) { detached_ = on; }
    // Dropped files go to handler.
    void SetDropHandler(std::function<void(const std::vector<std::string>&)> handler) { drop_ = std::move(handler); }
    // Called when the caption may have changed.
    void SetCaptionHook(std::function<void()> hook) { captionHook_ = std::move(hook); }

    // The file into the control in the current format; false when it cannot
    // be read in it.
    bool ReadStream(const std::string& name);
    // As ReadStream, falling back to plain text for a file that holds no RTF
    // (with the warning); the boxes on failure.
    bool ReadFile(const std::string& name);
    // The open dialog (ask) or the dialog name; by extension .rtf reads rich
    // text and anything else plain text.
    bool OpenFile(bool ask, bool byExtension);
    // The save dialog; by extension as OpenFile. False when cancelled or
    // when writing failed (with the box).
    bool SaveFileAs(bool byExtension);
    // The project description's "Text aus Datei einfügen": the chosen file
    // at the caret (replacing the selection); a rich-text control takes a
    // file that holds no RTF as plain text. False when cancelled or
    // unreadable (with the box).
    bool InsertFile();
    // An empty text that belongs to no file.
    void NewText();
    // The text into its file, or Save As without one; false on failure.
    bool Save();
    // Writes the text in the current format, replacing the file whole.
    bool WriteFile(const std::string& name);
    // The text in the current format (RTF or plain), and back.
    std::string Contents() const;
    bool SetContents(const std::string& bytes);

    void ToRichText();
    void ToPlainText();
    // step 0: the font dialog; else the height grows (step > 0) or shrinks
    // by the fraction, at least one unit.
    void ChooseFont(double step);
    void ToggleEffect(int command);
    void SetAlign(int command);
    void ToggleBullet();
    void ChooseTextColor(bool highlight);
    // The comment dialog on the custom title; "&Automatischer Titel" empties it.
    void EditTitle();
    // Find (asks for the text), find next (the last text again; asks when
    // there is none) and replace (asks for both texts, replaces every
    // occurrence).
    void FindCommand(int id);
    // The control's command; false for others.
    bool HandleEditCommand(int id);
    // Enabled, checked (-1 none, 0, 1, 2 partly) for a command of the control.
    bool CommandState(int id, bool& enabled, int& checked) const;
    // The caption by the custom title and names.
    std::string Caption(const std::string& ownTitle) const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void AddToRecent(const std::string& name);
    void SetFormatFilter(int& index, std::string& ext) const;
    void Refill(const QString& text, bool rich);

    int32_t format_ = kPlain;
    bool description_;
    bool detached_ = false;
    std::string fileName_;
    std::string dialogName_;
    std::string customTitle_;
    std::string findText_;
    EditPageSetup pageSetup_;
    std::function<void()> captionHook_;
    std::function<void(const std::vector<std::string>&)> drop_;
};
