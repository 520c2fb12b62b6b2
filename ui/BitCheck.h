// A row of check boxes bound to the bits of an int or a short: one box per set
// bit of a mask, with consecutive control ids from the first id in ascending
// bit order. Storing keeps the bits outside the mask. The boxes are the
// dialog's own (found by id); missing ones are made as children of it.
#pragma once

#include <QObject>
#include <cstdint>

class QAbstractButton;
class QWidget;

class BitCheck : public QObject {
public:
    BitCheck(QWidget* parent, int firstId, uint32_t mask);
    BitCheck(QWidget* parent, int firstId, uint32_t mask, int16_t* value);
    BitCheck(QWidget* parent, int firstId, uint32_t mask, int32_t* value);

    // Flag bits: 1 the bound value is an int (else a short), 2 EnableBits
    // also shows the boxes it enables.
    uint32_t Flags() const { return flags_; }
    void SetFlags(uint32_t flags) { flags_ = flags; }

    // Binds a short and shows it.
    void Bind(int16_t* value);
    // Shows the bound value again.
    void Refresh();
    void SetBits(uint32_t value);
    // The mask bits whose boxes are checked.
    uint32_t GetBits() const;
    // Stores the checked bits into the bound value, other bits kept.
    void TransferOut();

    bool IsBitChecked(int bit) const;
    // Whether the box of the lowest mask bit of v is checked.
    bool IsChecked(uint32_t v) const;
    void EnableBit(int bit, bool enable);
    // Enables the box of each mask bit set in value, disables the others;
    // with flag 2 enabled boxes are also shown (disabling hides none).
    void EnableBits(uint32_t value);

    // The box of bit n; null for a bit outside the mask.
    QAbstractButton* BitBox(int bit) const;
    uint32_t Mask() const { return mask_; }
    int FirstId() const { return firstId_; }

private:
    void MakeBoxes();
    // The id of bit n's box; 0 for a bit outside the mask.
    int BitId(int bit) const;
    QAbstractButton* BoxById(int id) const;

    QWidget* dialog_;
    void* bound_ = nullptr;
    uint32_t flags_;
    uint32_t mask_;
    int firstId_;
};
