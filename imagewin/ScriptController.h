// The image window's side of the command language: the window's
// ImageWindowPort, one short operation per request over the image document's
// operations, adding what only the window has (its modified mark, zoom,
// mouse tools, clipboard, dialogs).
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "script/ImageWindowPort.h"

// Ties the general script port to one image window, so that command code can work through
// ImageWindowPort and leave the view to this class. Requests come in through the overridden
// methods and are answered from the BitmapView given at construction and the document behind it.
// For most requests with a bool answer, false means refused or failed; SetModified and IsModified
// report the mark instead.
class BitmapView;

class ScriptController final : public ImageWindowPort {
public:
    explicit ScriptController(BitmapView& view) : view_(view) {}

    bool SetModified(bool modified) override;
    bool IsModified() const override;
    std::string Description() const override;
    void SetDescription(const std::string& text) override;
    ScriptInfoAnswer Information(int32_t item, int32_t index) override;
    void RegionInfo(Arry& out) override;

    bool OpenProcessing(const std::string& name, int32_t index) override;
    // The user is asked for files when the name is empty or holds * or ?. A frame above 0 replaces
    // the master's frame index.
    bool OpenImage(const std::string& name, int32_t frame, uint32_t flags) override;
    bool SaveProcessing(const std::string& newName) override;
    int32_t SaveImage(const std::string& name, const ImageSaveForm& options) override;
    ProcessingFileName ProcessingFile() const override;
    void SetProcessingFile(const std::string& name) override;

    bool CopyToClipboard(uint32_t option) override;
    bool TakeStateFrom(ImageWindowPort& source) override;
    bool Paste() override;
    const ImageDocument& Document() const override;

    // False comes from the data set step alone, which runs before the other fields are applied.
    bool SetView(const ImageViewChange& change) override;
    bool ShowDataSet(int32_t index) override;
    void TakeDataSetImage(const QuelmoData& set) override;
    int32_t SetData(const ImageDataChange& change) override;
    bool GetData(Arry& result, uint32_t flags, int32_t index) override;
    void NewImage(const NewImageForm& form) override;
    void SetGradation(const Arry* x, const Arry* y) override;

    bool FindStars(Arry& table, const StarSearch& search) override;
    void AddStars(const Arry& table, const StarPainting& painting) override;
    bool MatchStars(const CmdMatchStarsBlock& block) override;
    bool MapImage(const CmdMapImageBlock& block) override;
    void SetRange(const CmdSetRangeRecord& record, const CmdSetRangeValues* values, const Arry* regions) override;

    void ReportError(std::exception_ptr error) override;

private:
    // Held by reference, so the view must outlive the controller.
    BitmapView& view_;
};
