// The two dialogs of combining by paste: "Farbton und Intensität
// kombinieren" (19030: which colours give the intensity, their weighting,
// the offset added to the hue values) and "Farbebenen mischen und
// einfügen:" (the target plane and the contributions of the clipboard's
// channels).
#pragma once

#include "imagedoc/PasteCombine.h"
#include "ui/HDialog.h"

class DblEdit;

inline constexpr int kColourCombineHelp = 7664;
inline constexpr int kChannelMixHelp = 7675;

class ColourCombineDialog : public HDialog {
public:
    static constexpr int kResource = 19030;
    static constexpr int kOffsetEdit = 19031;
    static constexpr int kFirstBox = 19034;   // bit 0; the boxes follow bit by bit up to 19041

    ColourCombineDialog(QWidget* parent, ColourCombineOptions& options);
    // False when cancelled.
    static bool Ask(QWidget* parent, ColourCombineOptions& options);

    void SetupWindow() override;
    void HandleCommand(int id, int code, QObject* sender) override;

private:
    ColourCombineOptions& options_;
    double offset_;
    DblEdit* offsetEdit_ = nullptr;
    bool ok_ = false;
};

// The channel-mix dialog; false when cancelled.
bool AskChannelMix(QWidget* parent, ChannelMixSettings& settings);
