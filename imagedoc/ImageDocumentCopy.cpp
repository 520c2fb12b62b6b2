// One document's whole state copied into another, for a copy window and
// the command language's COPY of a window: view state, local image,
// masters (embedded ones copied, those kept in readable files of their own
// loaded from the file), list, parameters, sections, regions and template.
#include "imagedoc/ImageDocument.h"
#include "imagedoc/MasterFiles.h"
#include "imagedoc/ImageDocumentObserver.h"

#include "base/Errors.h"
#include "data/FileNames.h"
#include "image/ImageDataFormat.h"
#include "stack/ImageList.h"

#include <new>
#include <utility>

namespace {

constexpr uint32_t kStorageBits = MasterFrame::kFileBacked | MasterFrame::kStoreInSession;

// Master kind of masters takes s: its settings, and its image copied unless
// it is kept in a readable file of its own (read from there afterwards; a
// bias is then marked pending).
void CopyMaster(MasterSet& masters, int kind, const MasterFrame& s)
{
    MasterFrame& t = masters.GetMaster(kind);
    t.Release();
    t.flags = s.flags;
    t.weight = s.weight;
    if (s.HasImage()) {
        const bool inOwnFile = (s.flags & kStorageBits) == MasterFrame::kFileBacked;
        if (inOwnFile && CanOpenFile(s.path.c_str())) {
            if (kind == MasterKind::Bias)
                t.flags |= MasterFrame::kPending;
        } else {
            t.flags &= ~MasterFrame::kFileBacked;
            t.image.Assign(s.image, 0);
            masters.InvalidateDerived(kind);
        }
    }
    t.description = s.description;
    t.path = s.path;
}

} // namespace

bool ImageDocument::CopyStateFrom(const ImageDocument& source)
{
    try {
        source_.CopyDataSetFrom(source.source_);
        view_.CopyWindowStateFrom(source.view_);
        description_ = source.description_;

        if (!source.localImage_.IsEmpty()) {
            localImage_.Assign(source.localImage_, 0);
            file_ = source.file_;
            source_.listImageShown = false;
        } else {
            localImage_.Free();
            file_ = FileImageState{};
        }

        const MasterSet& from = source.masters_;
        const MasterFrame* frames[4] = {&from.dark, &from.flat, &from.bias, &from.badPixels};
        for (int kind : {MasterKind::Dark, MasterKind::Flat, MasterKind::Bias, MasterKind::BadPixel})
            CopyMaster(masters_, kind, *frames[kind]);
        masters_.dark.DropScaled();

        List().Assign(source.List());
        view_.ownParams.Assign(source.View().ownParams);
        sections_.CopyFrom(source.sections_);

        // Masters kept in files of their own are read from there.
        for (int kind : {MasterKind::Dark, MasterKind::Flat}) {
            MasterFrame& t = masters_.GetMaster(kind);
            if (!t.HasImage() && (t.flags & kStorageBits) == MasterFrame::kFileBacked && !t.path.empty())
                MasterFiles(*this).Reload(kind, std::string());
        }

        distortion_.CopyFrom(source.distortion_);
        if (source.localImage_.IsEmpty() && List().Is_Active && List().HasMaster()) {
            ShowMasterImage(true);
        } else {
            UpdateImageState();
            Redraw(true);
        }
        sections_.SetActive(source.sections_.Active());
        source_.processingFileNamed = false;
        UpdateImageState();
        Redraw(true);
        MarkModified();
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const ArryError&) {
    }
    ReportError(nullptr);
    return false;
}

ImageDocument* ImageDocument::OpenCopyDocument()
{
    ImageDocument* target = observer_ ? observer_->CreateResultDocument() : nullptr;
    if (!target || !target->CopyStateFrom(*this))
        return nullptr;
    target->Redraw(true);
    return target;
}
