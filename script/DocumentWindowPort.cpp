// The document operations of the fit and image windows, each answered
// as the window answers it (see DocumentWindowPort.h).
#include "data/DocumentWindowPort.h"

#include "script/FitPort.h"
#include "script/ImageWindowPort.h"

// The fit window answers the operations that set nothing else with 1 when it
// has a model.

std::string FitPort::DocumentComment()
{
    return Comment();
}

int32_t FitPort::SetDocumentComment(const std::string& text)
{
    // The text is passed on before the model is asked for, so an answer of 0 does not mean that
    // the call was skipped.
    SetComment(text);
    return HasModel() ? 1 : 0;
}

int32_t FitPort::OpenDocument(const DocumentOpenForm& form)
{
    // The number goes on as the program counts it; the image window's version takes 1 off.
    return OpenFit(form.path, form.number);
}

int32_t FitPort::OpenDocumentText(const std::string& path, const TextImportSettings* options)
{
    return OpenText(path, options);
}

int32_t FitPort::OpenDocumentImage(const DocumentImageForm&)
{
    // A fit window opens no images, so the form is ignored and the answer is 0.
    return 0;
}

int32_t FitPort::SaveDocument(const DocumentSaveForm& form)
{
    return Save(form.path, form.mode) ? 1 : 0;
}

int32_t FitPort::PasteDocument()
{
    return Paste() ? 1 : 0;
}

int32_t FitPort::DocumentFileName(std::string& name)
{
    bool named = false;
    // The name is written even when the answer is 0; named alone tells whether the fit has a file
    // name.
    name = FileName(named);
    return named ? 1 : 0;
}

int32_t FitPort::SetDocumentFileName(const std::string& name)
{
    SetFileName(name);
    return HasModel() ? 1 : 0;
}

// An image window's document is its image-processing file.

std::string ImageWindowPort::DocumentComment()
{
    return Description();
}

int32_t ImageWindowPort::SetDocumentComment(const std::string& text)
{
    SetDescription(text);
    // The answer is 0 although the description was handed on, so SETCMNT on an image window
    // answers 0.
    return 0;
}

int32_t ImageWindowPort::OpenDocument(const DocumentOpenForm& form)
{
    // The form counts from 1 and the port from 0: number 1 opens entry 0.
    return OpenProcessing(form.path, form.number - 1) ? 1 : 0;
}

int32_t ImageWindowPort::OpenDocumentText(const std::string&, const TextImportSettings*)
{
    return 0;
}

int32_t ImageWindowPort::OpenDocumentImage(const DocumentImageForm& form)
{
    // Frames are shifted the same way, so frame 3 is passed as 2; the flags go on unchanged.
    return OpenImage(form.path, form.frame - 1, form.flags) ? 1 : 0;
}

int32_t ImageWindowPort::SaveDocument(const DocumentSaveForm& form)
{
    // A null path becomes an empty string, and the form's mode is not used here.
    return SaveProcessing(form.path ? *form.path : std::string()) ? 1 : 0;
}

int32_t ImageWindowPort::PasteDocument()
{
    return Paste() ? 1 : 0;
}

int32_t ImageWindowPort::DocumentFileName(std::string& name)
{
    ProcessingFileName file = ProcessingFile();
    name = std::move(file.name);
    // Moving the name out leaves named untouched, so it can still be read.
    return file.named ? 1 : 0;
}

int32_t ImageWindowPort::SetDocumentFileName(const std::string& name)
{
    SetProcessingFile(name);
    return 1;
}
