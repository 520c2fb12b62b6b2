// The client's data sets for the image windows (see ImageSetClient.h).
#include "app/ImageSetClient.h"

#include "data/DataImporter.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"

// Only references are kept, so the store and the import host must outlive this object.
ImageSetClient::ImageSetClient(DataSetStore& store, ImportHost& host) : store_(store), host_(host) {}

ImageSetClient::~ImageSetClient() = default;

int32_t ImageSetClient::ChooseTargetSet(const char* prompt, int32_t proposal, uint32_t mode)
{
    // The importer lives for this one call, so nothing is carried from one choice to the next.
    DataImporter importer(store_, host_);
    return importer.ChooseTargetSet(prompt, proposal, mode, nullptr);
}

d2DSet* ImageSetClient::Set(int32_t n)
{
    // Null for a negative n and for n at or past the set count. The other methods use this as
    // their test before they touch the store.
    return n >= 0 && static_cast<uint32_t>(n) < store_.SetCount() ? store_.GetSet(static_cast<uint32_t>(n)) : nullptr;
}

void ImageSetClient::NotifySetChange(int32_t n, int phase)
{
    // The windows learn of the change once it is done.
    if (phase == 1 && Set(n))
        store_.MarkChangedAndNotify(n, true);
}

void ImageSetClient::ShowSet(int32_t n)
{
    if (!Set(n))
        return;
    store_.SelectActiveSet(static_cast<unsigned>(n));
    store_.ShowSet(n, true);
}

void ImageSetClient::SetSetName(int32_t n, const std::string& name)
{
    // Windows are told only when the store reports the name as set. A bad index or a refused name
    // stays silent.
    if (Set(n) && store_.SetSetName(n, name.c_str()))
        store_.MarkChangedAndNotify(n, false);
}

std::string ImageSetClient::SetTitle(int32_t n)
{
    return Set(n) ? store_.GetSet(static_cast<uint32_t>(n))->Title() : std::string();
}

std::string ImageSetClient::SetComment(int32_t n)
{
    // Comment() may yield null, and building a std::string from null is undefined, so null becomes
    // the empty string.
    const char* comment = Set(n) ? store_.GetSet(static_cast<uint32_t>(n))->Comment() : nullptr;
    return comment ? comment : std::string();
}
