// The options of an image window that its settings keep: the JPEG quality of
// exported images, the shifted pixel information and the reading of odd-sized
// LibRaw frames. It adds its rows to the window's commands.
#pragma once

#include <exception>

#include "shell/CommandTable.h"

class BitmapView;
class QObject;

class OptionsController {
public:
    explicit OptionsController(BitmapView& view) : view_(view) {}

    static const CommandTable<OptionsController> kTable;

    // A handler that threw: the window's box.
    void ReportCommandFailure(int id, std::exception_ptr error);

private:
    // Asks for the quality until it is a number of 0 to 100.
    void CmJpegQuality(int id, int code, QObject* sender);
    void CmPixelInfoShift(int id, int code, QObject* sender);
    void CePixelInfoShift(CommandEnabler& ce);
    // Switches the odd-size reading and reads a LibRaw image again.
    void CmLibRawOdd(int id, int code, QObject* sender);
    void CeLibRawOdd(CommandEnabler& ce);

    static const CommandRow<OptionsController> kRows[];

    BitmapView& view_;
};
