// Uses every part of a stored format and preview record (ImageViewParams,
// 252 bytes; shorter inputs are padded with zeros): decoded, upgraded, every
// derived value computed, encoded and decoded again. Shared by the fuzz target and the seeded-mutation test; it
// must return for any input without a crash, undefined behaviour or an
// unbounded allocation.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "image/ImageViewParams.h"
#include "image/RawDecodeParams.h"

// A double folded into the checksum without an out-of-range conversion.
inline int64_t ViewParamsFold(double v)
{
    return std::isfinite(v) ? static_cast<int64_t>(std::clamp(v, -1e15, 1e15)) : 1;
}

// A checksum of everything derived keeps the calls from being dropped.
inline int64_t ViewParamsReadAll(const uint8_t* data, size_t size)
{
    uint8_t block[ImageViewParams::kRecordSize] = {};
    std::memcpy(block, data, std::min(size, sizeof block));
    ImageViewParams p;
    p.DecodeRecord(block);
    int64_t sum = 0;
    for (int pass = 0; pass < 2; ++pass) {
        int32_t out = 0;
        sum += static_cast<int64_t>(p.SaturationParams(&out)) + out;
        for (int c = 0; c < 3; ++c) {
            sum += ViewParamsFold(p.ChannelGain(c) * 16.0) + p.ChannelOffset(c);
            sum += static_cast<int64_t>(p.ChannelOffsetScaled(c, 256.0)) + p.ChannelOffsetScaled(c, 0.0);
            sum += ViewParamsFold(p.ChannelGainScaled(c, 2.0));
        }
        sum += p.IsLinear() + p.NeedsLevelStretch() + p.UsesGammaValue();
        std::string text;
        sum += p.DescribeGradation(text) + static_cast<int64_t>(text.size());
        sum += static_cast<int64_t>(GetImageDataFormat(p, 0)) + GetImageDataFormat(p, block[0]);
        RawDecodeParams raw;
        raw.InitFrom(&p);
        sum += raw.rawFlags;
        uint8_t again[ImageViewParams::kRecordSize];
        p.EncodeRecord(again);
        ImageViewParams q;
        q.DecodeRecord(again);
        uint8_t third[ImageViewParams::kRecordSize];
        q.EncodeRecord(third);
        if (std::memcmp(again, third, sizeof again) != 0)
            std::abort(); // a record does not survive being stored again
        p.Upgrade();
    }
    return sum;
}
