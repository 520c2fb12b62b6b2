// What the command language asks of any window that holds a document (plot,
// fit, image window): its modified mark, its comment, opening into it,
// saving it, pasting into it and its file name, one typed call each with the
// answer the built-ins give. Each window family's port derives from it and
// answers as its window does; a window that keeps no such thing answers 0.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

struct TextImportSettings;

// OPEN's file and number.
struct DocumentOpenForm {
    std::string path;
    int32_t number = 0;  // as the program gives it (1-based, 0 none)
};
// OPENIMG's file, frame and flags.
struct DocumentImageForm {
    std::string path;
    int32_t frame = 0;  // as the program gives it (1-based)
    uint32_t flags = 0;
};
// SAVE and SAVEAS: the new name (null: the one it has) and the mode word (its
// low byte the request index, a non-zero high byte shows the comment
// dialog).
struct DocumentSaveForm {
    const std::string* path = nullptr;
    uint32_t mode = 0;
};

class DocumentWindowPort {
public:
    virtual ~DocumentWindowPort() = default;

    // The modified mark before it becomes on; the mark.
    virtual bool SetModified(bool on) { return false; }
    virtual bool IsModified() const { return false; }
    // GETCMNT: the comment (a plot's name, an image window's description).
    virtual std::string DocumentComment() = 0;
    // SETCMNT's answer.
    virtual int32_t SetDocumentComment(const std::string& text) = 0;
    // OPEN, OPENTXT (options null: the window's own) and OPENIMG into the
    // window.
    virtual int32_t OpenDocument(const DocumentOpenForm& form) = 0;
    virtual int32_t OpenDocumentText(const std::string& path, const TextImportSettings* options) = 0;
    virtual int32_t OpenDocumentImage(const DocumentImageForm& form) = 0;
    virtual int32_t SaveDocument(const DocumentSaveForm& form) = 0;
    // PASTE into the window: 1 when it pasted.
    virtual int32_t PasteDocument() = 0;
    // GETFILENAME: the name and 1 when the document is named; 0 and an empty
    // name from a window that keeps no file.
    virtual int32_t DocumentFileName(std::string& name) = 0;
    // SETFILENAME's answer.
    virtual int32_t SetDocumentFileName(const std::string& name) = 0;

    // What an operation threw, shown as the window shows its errors (the fit
    // window shows none: its operation just answers 0).
    virtual void ReportError(std::exception_ptr error) { (void)error; }
};

// The answer of a call on a window's port, the same for every window family:
// `refused` when the window is gone (null); what the call throws the window
// reports as it shows its errors (a fit window's operations show theirs
// themselves, so it adds nothing) and the answer is `refused`.
template <class Port, class Answer, class Call>
Answer WindowAnswer(Port* port, Answer refused, Call&& call)
{
    if (!port)
        return refused;
    try {
        return static_cast<Answer>(call(*port));
    } catch (...) {
        port->ReportError(std::current_exception());
        return refused;
    }
}
