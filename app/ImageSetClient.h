// The client's data sets as the image windows see them: choosing a target
// set through the client's import layer, the sets, their change notices,
// names and display. The process hooks connect it to the image windows
// (ProcessHooks::ConnectImageDataSets).
#pragma once

#include "imagedoc/DataSetExchange.h"

class DataSetStore;
class ImportHost;

class ImageSetClient : public DataSetClient {
public:
    ImageSetClient(DataSetStore& store, ImportHost& host);
    ~ImageSetClient() override;
    ImageSetClient(const ImageSetClient&) = delete;
    ImageSetClient& operator=(const ImageSetClient&) = delete;

    int32_t ChooseTargetSet(const char* prompt, int32_t proposal, uint32_t mode) override;
    d2DSet* Set(int32_t n) override;
    void NotifySetChange(int32_t n, int phase) override;
    void ShowSet(int32_t n) override;
    void SetSetName(int32_t n, const std::string& name) override;
    std::string SetTitle(int32_t n) override;
    std::string SetComment(int32_t n) override;

private:
    DataSetStore& store_;
    ImportHost& host_;
};
