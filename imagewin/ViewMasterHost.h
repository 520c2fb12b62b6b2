// What an image window's masters ask of the window: the open dialog for a
// master file, saving a master and decoding a raw dark through the window's
// commands, reading a pending master and adapting to new crop margins. The
// window's crop controller hands it to the document.
#pragma once

#include <functional>
#include <string>

#include "calib/MasterHost.h"

class BitmapView;
class QWidget;

// The open dialog for a master file (title as caption, preset as proposed
// name, starting in folder; filter, when given, instead of the image files');
// empty when none was chosen.
std::string AskMasterFile(QWidget* owner, const std::string& title, const std::string& preset,
                          const std::string& folder, const char* filter = nullptr);

class ViewMasterHost : public MasterHost {
public:
    using CropAdapter = std::function<bool(int left, int right, int top, int bottom)>;
    ViewMasterHost(BitmapView& view, CropAdapter cropAdapter) : view_(view), cropAdapter_(std::move(cropAdapter)) {}

    void MarkModified() override;
    void RefreshImage(bool reload) override;
    bool ScaleImage(const Arry& source, double factor, Arry& out) override;
    bool DecodeBayerDark(int method) override;
    bool SaveMaster(int kind) override;
    bool LoadMasterFile(int kind) override;
    bool AdaptToCropChange(int left, int right, int top, int bottom) override;
    // Starts in the folder of the preset, else in the window's folder of
    // correction frames.
    std::string ChooseMasterFile(const std::string& title, const std::string& preset) override;

private:
    BitmapView& view_;
    CropAdapter cropAdapter_;
};
