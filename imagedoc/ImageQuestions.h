// The questions an image document puts to the user: those of its masters,
// the choice after a reader's warning and the offset of raw images. The
// image window answers them with its message boxes; tests script them.
#pragma once

#include "calib/MasterQuestions.h"

#include <cstdint>
#include <string>

// The check boxes of the Bayer-pattern dialog.
struct BayerEncodeOptions {
    bool applyPreview = true; // "Vorschaueinstellungen anwenden"
    bool newWindow = true;    // "Bayer-Bild in einem neuen Fenster erzeugen"
};

class ImageQuestions : public MasterQuestions {
public:
    // The answer to the question after a reader clipped negative values:
    // "&Ignorieren", "I&mmer ignorieren", "&Offset bestimmen", or the
    // question closed.
    enum WarningChoice { KeepImage, AcceptOverflow, ReadSigned, WarningClosed };
    // The question after negative values were clipped.
    static constexpr const char* kNegativeValuesText =
        "Das Bild enthält negative Helligkeitswerte, die abgeschnitten wurden!\nWie soll verfahren werden?  (Das "
        "gewählte Verhalten kann durch Angabe eines neuen Raw-Offsets zurückgesetzt werden.)";

    // title: the file's name; text: the question.
    virtual WarningChoice AskReaderWarning(const std::string& title, const std::string& text) = 0;
    // An integer prompt preset with value that accepts only minimum ..
    // maximum; false when cancelled.
    virtual bool AskInteger(const std::string& caption, const std::string& text, int32_t& value, int32_t minimum,
                            int32_t maximum) = 0;
    // The Bayer-pattern dialog: a pattern 0..3 named from the top row,
    // preset with pattern; oddHeight shows the odd-row notice; options, when
    // given, offers the two check boxes. -1 when cancelled (the default
    // where no dialog exists).
    virtual int AskBayerPattern(int pattern, bool oddHeight, BayerEncodeOptions* options)
    {
        (void)pattern;
        (void)oddHeight;
        (void)options;
        return -1;
    }
};
