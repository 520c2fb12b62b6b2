// The question when a chosen file already exists: number the name or
// overwrite (dialog 15450), or append or overwrite (dialog 15451). It writes
// the chosen action into the caller's mode word: the first button 5 or 2,
// "&Überschreiben" 1, cancel leaves 0.
#pragma once

#include <QDialog>
#include <cstdint>

class SaveAppDialog : public QDialog {
public:
    // Variants and button ids.
    static constexpr int kNumberOrOverwrite = 15450;
    static constexpr int kAppendOrOverwrite = 15451;
    static constexpr int kFirstButton = 15452;
    static constexpr int kOverwriteButton = 15453;

    // Variant 15450 when the mode word's action is 6, else 15451; the mode
    // word is set to 0 until a button sets it. caption (null keeps
    // "Speichern") names the file.
    SaveAppDialog(QWidget* owner, uint32_t& mode, const char* caption);

    int Variant() const { return variant_; }

private:
    void Choose(uint32_t action);

    uint32_t& mode_;
    int variant_;
    uint32_t first_;
};
