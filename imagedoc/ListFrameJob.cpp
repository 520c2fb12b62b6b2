// The walk over a list's frames (see ListFrameJob.h).
#include "imagedoc/ListFrameJob.h"

#include "image/ImageViewParams.h"
#include "stack/StackOptions.h"

// Walks a list's range by order number and can gather the chosen frames into the job's own list.
// Rewind puts the cursor one before the range, NextFrame moves it to the next frame that
// SelectForStack accepts, and CountFrames and BuildFrameList both run that loop from the start.
// BuildFrameList then points list at frames, so later walks read the copy.
ListFrameJob::ListFrameJob(ImageList& source, const ImageViewParams& view) : list(&source)
{
    reader.raw.InitFrom(&view);
}

ListFrameJob::ListFrameJob(const ImageList& source, const ImageViewParams& view, OwnCopy)
    : list(&frames), frames(source)
{
    reader.raw.InitFrom(&view);
}

void ListFrameJob::SetReference(const ImageListEntry& entry, bool localImage)
{
    reference = entry;
    masterIndex = localImage ? -1 : list->Master_Index;
}

void ListFrameJob::Rewind()
{
    int32_t first = 0;
    list->GetRange(first, end);
    cursor = first - 1;
    index = -1;
}

bool ListFrameJob::NextFrame(bool excludeMaster)
{
    for (;;) {
        if (++cursor >= end) {
            // Stepping back keeps the cursor at its last value, so a further call fails the same
            // way instead of running on past the end.
            --cursor;
            index = -1;
            return false;
        }
        index = list->SelectForStack(cursor, backgroundLimit, excludeMaster);
        if (index >= 0)
            return true;
    }
}

int32_t ListFrameJob::CountFrames()
{
    // Counting uses up the shared cursor: a caller that wants to visit the frames afterwards has
    // to call Rewind again.
    Rewind();
    int32_t n = 0;
    while (NextFrame(false))
        ++n;
    return n;
}

int32_t ListFrameJob::BuildFrameList()
{
    const bool templateOnly = (Options() & StackOptMasterTemplate) != 0;
    frames.CopySettings(*list);
    frames.Clear();
    frames.Master_Index = -1;
    Rewind();
    bool masterMet = false;
    while (NextFrame(templateOnly)) {
        const int32_t p = frames.Count();
        ImageListEntry e = list->GetEntry(index);
        e.Select &= static_cast<uint16_t>(~ImageListEntry::kStacked);
        // Number equals the position here, so order and position agree in the new list even when
        // the source was reordered.
        e.Number = p;
        frames.SetEntry(p, list->Name(index));
        frames.PutEntry(p, e);
        if (index == list->Master_Index) {
            frames.Master_Index = masterIndex = p;
            masterMet = true;
        }
    }
    if (templateOnly) {
        masterIndex = -1;
    } else if (!masterMet && list->HasMaster()) {
        // A block without the master still stacks onto it: it goes last.
        const int32_t p = frames.Count();
        ImageListEntry e = list->GetEntry(list->Master_Index);
        e.Select &= static_cast<uint16_t>(~ImageListEntry::kStacked);
        e.Number = p;
        frames.SetEntry(p, list->Name(list->Master_Index));
        frames.PutEntry(p, e);
        frames.Master_Index = masterIndex = p;
    }
    if (list->IsBlockActive())
        frames.SetBlock(0, 0);
    else
        frames.RangeLast = 0;
    // cursor and end still come from the source's range; call Rewind before walking the copy.
    list = &frames;
    return frames.Count();
}

void ListFrameJob::OnFinish(int)
{
    reader.CloseSource();
}
