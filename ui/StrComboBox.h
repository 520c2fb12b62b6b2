// Combo boxes over a fixed list of strings: StrComboBox selects one of them,
// VComboBox is editable and bound to a text buffer of the caller.
#pragma once

#include <QComboBox>

class StrComboBox : public QComboBox {
public:
    // strings: a null-terminated array that outlives the box (may be null).
    StrComboBox(QWidget* parent, int ctrlId, const char* const* strings);
    // Clears the rows, adds the strings in order and selects row 0.
    void SetStrings(const char* const* strings);

private:
    const char* const* strings_ = nullptr;
};

class VComboBox : public StrComboBox {
public:
    VComboBox(QWidget* parent, int ctrlId, const char* const* strings);
    // Bound to buffer of size bytes: the edit shows its text and takes at most
    // size - 1 bytes back.
    VComboBox(QWidget* parent, int ctrlId, const char* const* strings, char* buffer, int size);

    void SetBuffer(char* buffer, int size);
    // Copies the edit text into the buffer (cut on a character boundary).
    void TransferOut();
    // Shows text (when given) in an error box captioned caption or
    // "Eingabefehler", then focuses the box.
    void ShowInputError(const char* text, const char* caption = nullptr);

private:
    char* buffer_ = nullptr;
    int size_ = 0;
};
