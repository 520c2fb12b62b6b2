// Channel services on arrays of colours, shared by the pixel loops and the
// colour built-ins. An 8-bit colour is a number whose 32-bit integer value
// holds R, G, B and alpha in bytes 0 to 3; a 16-bit colour is the bit pattern
// of a double holding R, G, B in the words w0 to w2 and the tag 0xBF8D (or an
// alpha) in w3. All work on the visible elements of Double arrays.
#pragma once

#include <cstdint>
#include <cstring>

class Arry;

// The bit pattern of a 16-bit colour and the colour of a bit pattern, copied
// as integers so that no floating-point operation touches them.
inline uint64_t Colour16Bits(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

inline double Colour16FromBits(uint64_t bits)
{
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// The grey value of R, G and B: 0.299 R + 0.58699 G + 0.114 B.
double CmdGreyValue(double r, double g, double b);

// Every element becomes its channel (0 to 3) or grey value (-1); other
// indices leave the array unchanged.
void ExtractRgbChannel(Arry& array, int index);
void ExtractRgb16Channel(Arry& array, int index);

// The channel (0 to 3) or grey value (-1) of every element of source written
// into target in one pass, when both are Double arrays whose elements fill
// their blocks, of the same shape, and target's block is its own; false (and
// nothing written) otherwise.
bool CopyRgbChannelInto(Arry& target, const Arry& source, int index, bool sixteen);
// As CopyRgbChannelInto into an empty target that first takes the source's
// counts; false, with target unchanged, for a source of another kind.
bool InitRgbChannelCopy(Arry& target, const Arry& source, int index, bool sixteen);
// Channel index (0 to 2) of every element replaced by the matching value
// clamped to 0..255. A target of another shape takes the values' shape and
// becomes value * 1, 256 or 65536 without clamping.
void SetRgbChannelFrom(Arry& target, const Arry& values, int index);
// Word index (0 to 3) of every element replaced by the matching value
// clamped to 0..65535; a target of another shape first takes the values'
// shape filled with the black 16-bit pixel.
void SetRgb16ChannelFrom(Arry& target, const Arry& values, int index);
// Word index (0 to 3) of every element becomes value; other indices leave
// the array unchanged.
void SetRgb16ChannelConst(Arry& array, uint16_t value, int index);
// w0 to w2 of every element multiplied by factor, truncated and limited to
// 0..65535; w3 is kept.
void ScaleRgb16(Arry& array, double factor);

// One 8-bit colour: channel 0 to 3, or the grey value for -1.
double CmdRgbChannel(double colour, int index);
// One 16-bit colour: word 0 to 3, or the grey value for -1.
double CmdRgb16Channel(double colour, int index);
