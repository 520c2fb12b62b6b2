// The format and preview settings of an image window without a screen: the
// working copy of the view parameters the settings dialog edits, the rules
// that enable its controls and write its texts, the decoding choice with its
// questions, and the preview that carries each change to the document
// (display only, or the file image read again).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ImageDocument;
class ImageQuestions;
struct ImageViewParams;

// The slider scales: levels, gains, balances and gamma (position / 200)²,
// the dark weight ((position + 50) / 150)², offsets position x 16 (shown in
// 1/256), saturation as it is.
inline constexpr int kLevelSliderScale = 200;
inline constexpr int kWeightSliderScale = 150;
inline constexpr int kWeightSliderOffset = 50;
inline constexpr int kOffsetSliderScale = -16;

// What the rules need to know of the image window.
struct FormatFacts {
    bool deepFile = false;        // a deep file image is shown (IsDeepFileImage)
    bool cameraRawImage = false;  // IsCameraRawImage
    bool cameraRawFile = false;   // IsCameraRawFile (state 0x11)
    bool rawData = false;         // undecoded raw values are shown
    bool formatFree = true;       // IsFormatFree
    bool canUseRawDark = false;
    bool darkExists = false;      // an image or a pending file
    bool flatExists = false;
    bool biasExists = false;
    bool badPixelMap = false;     // a bad-pixel map whose first value is above 0
    uint32_t shownFormat = 0;     // the shown frame's image-format word (0x20000: a decodable mosaic)
};
FormatFacts FormatFactsOf(const ImageDocument& doc);

// The enable state of the controls that depend on the image and the masters.
struct FormatEnables {
    bool zeroGain = false;        // "&Zero (16 Bit):", "&Gain:", "&Monochrom"
    bool rawDarkBox = false;      // "Dark ist RAW"
    bool flatZeroBox = false;     // "RAW-Zero in Flat kompensieren"
    bool decodeCombo = false;
    bool autoSaturation = false;  // and the black-level group
    bool cameraWhiteBalance = false;
    bool negativeSums = false;    // "Negative Zwischensummen"
    bool darkControls = false;    // "&Dunkelabzug", "Nur &Hotpixel", the weight slider
    bool flatBox = false;
    bool debayer = false;         // "D&ebayer" and the Bayer radio group
    bool bayerBalanceBox = false;
    bool bayerBalance = false;    // the two balance sliders
    bool together = false;        // "gemeinsam"
    bool keepHue = false;         // "Farb&ton erhalten"
    bool gamma = false;
    bool edgeCompression = false;
    bool fringe = false;          // "Sternsaumbreite", "Intensitätsschwelle"
    uint32_t formatButtons = 0x1F; // bit i: data-format button i
};

// The data-format buttons: the mask, the button to check and the texts of
// the two buttons a camera frame relabels (null: keep).
struct FormatButtons {
    int mask = -1;
    int check = 0;
    const char* rgbText = nullptr;    // button 18547
    const char* bayerText = nullptr;  // button 18550
};

// The hot-pixel texts of box 18573 and the labels 18565, 18566.
struct HotPixelTexts {
    const char* box;
    const char* weightLabel;
    const char* noteLabel;
};
HotPixelTexts HotPixelTextsOf(uint16_t correctionFlags);
// "[x] +/- Bias" is shown.
bool BiasMarkShown(const ImageViewParams& p, const FormatFacts& f);
// The data-format button of a format word: the kind, 3 or 4 for a mosaic.
int DataFormatIndex(uint16_t format);
// The format word with button index chosen.
uint16_t WithDataFormatIndex(uint16_t format, int index);
// The decoding code of an N x N block: 0 and 1 give 0, 2 gives 1, f >= 3
// gives f + 3.
int BlockSizeToDecodeChoice(int f);
// The black-level factor of a mode (rawFlags bits 5-6): 0 for "nie
// korrigieren", for "automatisch" on undecoded raw data 0 or 1 - weight.
double BlackLevelFactor(int mode, const ImageViewParams& p, const FormatFacts& f);

// The entries of the decoding combo with the selection.
struct DecodeCombo {
    std::vector<std::string> entries;
    int selection = 0;
};

class FormatSettingsModel {
public:
    // What a preview did.
    enum PreviewResult { PreviewNone, PreviewHistogram, PreviewApplied, PreviewReread, PreviewReadFailed };

    FormatSettingsModel(ImageDocument& doc, ImageViewParams& params, ImageQuestions& questions);

    ImageViewParams& Params() { return params_; }
    ImageDocument& Doc() { return doc_; }
    FormatFacts Facts() const { return FormatFactsOf(doc_); }

    // --- Preview. ---
    bool continuous = true;  // "&Vorschau laufend aktualisieren"
    int pending = 0;         // bit 0 display, bit 1 read the image again
    // Level 1 a display setting, 2 the data interpretation changed, <= 0
    // applies what is pending; withParams false returns the window to its
    // own parameters. PreviewReread and PreviewReadFailed tell the dialog
    // to refresh its file controls or to put the focus on "&Gain:".
    PreviewResult PreviewChanged(int level, bool withParams);

    // --- Rules. ---
    FormatEnables Enables() const;
    // mode 0 keeps the checked button quiet; formatMask follows.
    FormatButtons UpdateFormatButtons(int mode);
    int formatMask = -1;
    bool Mono() const;

    // --- Handlers: each returns the preview level to ask for (0 none). ---
    // Data-format button index chosen.
    int DataFormatChosen(int index);
    int BayerMatrixChosen(int displayIndex);
    // The checked bits of the correction row and 18600 (checked).
    // Returns the level; darkChanged tells that the bias mark may change.
    int CorrectionBoxChanged(uint16_t rowBits, bool flatZeroChecked, bool* darkChanged = nullptr);
    // The raw boxes (monochrome, camera white balance, auto saturation,
    // dark is raw): true when the monochrome mode changed.
    bool RawFlagsChanged(bool mono, bool cameraWhite, bool autoSaturation, bool darkRaw);
    // Black-level mode: 2 when the factor changed, else 0.
    int BlackLevelChosen(int mode);
    int DarkChanged() const;

    // --- Decoding choice. ---
    // mode 0 keeps the entries, 1 fills them, 2 fills them after the
    // monochrome mode changed (asking again for a divisor).
    DecodeCombo FillDecodeCombo(int mode);
    // The entry chosen: asks size and divisor; true when decodeChoice
    // changed (the data format may have changed too: formatChanged).
    bool DecodeChoiceChanged(int index, bool* formatChanged = nullptr);

private:
    ImageDocument& doc_;
    ImageViewParams& params_;
    ImageQuestions& questions_;
};
