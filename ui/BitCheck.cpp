// Rows of check boxes bound to bits (see BitCheck.h).
#include "ui/BitCheck.h"

#include <QCheckBox>

#include "platform/Controls.h"
#include "ui/Check16.h"

// Keeps a row of check boxes in step with the bits of one number. The loops over the mask advance
// the control id only on a mask bit: mask 0b1010 with first id 100 gives bit 1 the id 100 and bit
// 3 the id 101. Boxes are looked up by id at each use. Refresh and SetBits carry the value to the
// boxes, GetBits and TransferOut bring it back, and flag 1 tells how wide the bound value is.
BitCheck::BitCheck(QWidget* parent, int firstId, uint32_t mask)
    : QObject(parent), dialog_(parent), flags_(1), mask_(mask), firstId_(firstId)
{
    MakeBoxes();
}

BitCheck::BitCheck(QWidget* parent, int firstId, uint32_t mask, int16_t* value)
    : BitCheck(parent, firstId, mask)
{
    // Must come before Refresh: the delegated constructor set flag 1, with which the short would
    // be read as an int.
    flags_ = 0;
    bound_ = value;
    Refresh();
}

BitCheck::BitCheck(QWidget* parent, int firstId, uint32_t mask, int32_t* value)
    : BitCheck(parent, firstId, mask)
{
    bound_ = value;
    Refresh();
}

void BitCheck::MakeBoxes()
{
    int id = firstId_;
    for (int bit = 0; bit < 32; ++bit) {
        if (!(mask_ & (1u << bit)))
            continue;
        if (!BoxById(id)) {
            auto* box = new QCheckBox(dialog_);
            SetCtrlId(box, id);
        }
        ++id;
    }
}

int BitCheck::BitId(int bit) const
{
    // The range is tested first because a shift by a negative count or by 32 and more is
    // undefined.
    if (bit < 0 || bit > 31 || !(mask_ & (1u << bit)))
        return 0;
    int id = firstId_;
    for (int b = 0; b < bit; ++b)
        if (mask_ & (1u << b))
            ++id;
    return id;
}

QAbstractButton* BitCheck::BoxById(int id) const { return FindCtrlAs<QAbstractButton>(dialog_, id); }

QAbstractButton* BitCheck::BitBox(int bit) const
{
    int id = BitId(bit);
    return id ? BoxById(id) : nullptr;
}

void BitCheck::Bind(int16_t* value)
{
    // Clears just the width flag; flag 2 stays as it was set.
    flags_ &= ~1u;
    bound_ = value;
    Refresh();
}

void BitCheck::Refresh()
{
    if (!bound_)
        return;
    if (flags_ & 1)
        SetBits(static_cast<uint32_t>(*static_cast<int32_t*>(bound_)));
    else
        SetBits(static_cast<uint32_t>(static_cast<int32_t>(*static_cast<int16_t*>(bound_))));
}

void BitCheck::SetBits(uint32_t value)
{
    int id = firstId_;
    for (int bit = 0; bit < 32; ++bit) {
        if (!(mask_ & (1u << bit)))
            continue;
        // The id advances even when the box is missing, so the later boxes keep their bits.
        Check16::SetCheck(BoxById(id++), (value >> bit) & 1 ? 1 : 0);
    }
}

uint32_t BitCheck::GetBits() const
{
    uint32_t bits = 0;
    int id = firstId_;
    for (int bit = 0; bit < 32; ++bit) {
        if (!(mask_ & (1u << bit)))
            continue;
        if (CheckBoxChecked(BoxById(id++)))
            bits |= 1u << bit;
    }
    return bits;
}

void BitCheck::TransferOut()
{
    if (!bound_)
        return;
    uint32_t bits = GetBits();
    if (flags_ & 1) {
        auto* v = static_cast<int32_t*>(bound_);
        *v = static_cast<int32_t>(bits | (static_cast<uint32_t>(*v) & ~mask_));
    } else {
        auto* v = static_cast<int16_t*>(bound_);
        // Going through uint16_t keeps a negative short from being sign-extended. With mask
        // 0x0003, old value 0x0014 and only bit 1 checked, 0x0014 | 0x0002 stores 0x0016.
        uint32_t old = static_cast<uint16_t>(*v);
        *v = static_cast<int16_t>(static_cast<uint16_t>((old & ~mask_) | bits));
    }
}

bool BitCheck::IsBitChecked(int bit) const { return CheckBoxChecked(BitBox(bit)); }

bool BitCheck::IsChecked(uint32_t v) const
{
    uint32_t hit = v & mask_;
    // Without a common bit the search below would find no end.
    if (!hit)
        return false;
    int bit = 0;
    while (!(hit & (1u << bit)))
        ++bit;
    return IsBitChecked(bit);
}

void BitCheck::EnableBit(int bit, bool enable)
{
    if (QAbstractButton* box = BitBox(bit))
        box->setEnabled(enable);
}

void BitCheck::EnableBits(uint32_t value)
{
    int id = firstId_;
    for (int bit = 0; bit < 32; ++bit) {
        if (!(mask_ & (1u << bit)))
            continue;
        QAbstractButton* box = BoxById(id++);
        if (!box)
            continue;
        bool on = (value >> bit) & 1;
        box->setEnabled(on);
        if (on && (flags_ & 2))
            box->setVisible(true);
    }
}
