/*
 * Gathers a live window's state into a record and moves records to and from bytes. DescribeChild
 * fills a record from the window, Write lays it out, and Read rebuilds it from the same offsets,
 * so a field moved in one must move in the other. Both work on a buffer of at least kBytes that
 * the caller owns.
 */
#include "shell/ProjectWindowRecord.h"

#include <cstring>

#include "base/LeBytes.h"
#include "shell/DMDIChild.h"

void ProjectWindowRecord::Write(uint8_t* out) const
{
    // Bytes 2 to 3 and 28 to 31 belong to no field; clearing first keeps them zero instead of
    // leaving what the buffer held.
    std::memset(out, 0, kBytes);
    PutU16LE(out + 0, tag);
    PutU16LE(out + 4, kind);
    PutU16LE(out + 6, idOffset);
    PutI32LE(out + 8, placement.x);
    PutI32LE(out + 12, placement.y);
    PutI32LE(out + 16, placement.w);
    PutI32LE(out + 20, placement.h);
    PutU32LE(out + 24, placement.style);
    PutU16LE(out + 32, contentFlag);
    PutU16LE(out + 34, windowWord);
    PutU16LE(out + 36, windowWords[0]);
    PutU16LE(out + 38, windowWords[1]);
    for (int i = 0; i < 11; ++i)
        PutI32LE(out + 40 + 4 * i, descriptor[i]);
    PutU32LE(out + 84, layerWord);
}

ProjectWindowRecord ProjectWindowRecord::Read(const uint8_t* in)
{
    ProjectWindowRecord r;
    r.tag = GetU16LE(in + 0);
    r.kind = GetU16LE(in + 4);
    r.idOffset = GetU16LE(in + 6);
    r.placement = {GetI32LE(in + 8), GetI32LE(in + 12), GetI32LE(in + 16), GetI32LE(in + 20), GetU32LE(in + 24)};
    r.contentFlag = GetU16LE(in + 32);
    r.windowWord = GetU16LE(in + 34);
    r.windowWords[0] = GetU16LE(in + 36);
    r.windowWords[1] = GetU16LE(in + 38);
    for (int i = 0; i < 11; ++i)
        r.descriptor[i] = GetI32LE(in + 40 + 4 * i);
    r.layerWord = GetU32LE(in + 84);
    return r;
}

ProjectWindowRecord DescribeChild(DMDIChild& child)
{
    ProjectWindowRecord r;
    const WindowKind kind = child.Kind();
    r.kind = static_cast<uint16_t>(kind);
    // A plot window with id 15305 has base 15302, so it stores 3.
    r.idOffset = static_cast<uint16_t>(child.WindowId() - KindBaseId(child.WindowId()));
    const QRect g = child.geometry();
    uint32_t style = kStyleVisible;
    if (child.isMinimized())
        style |= kStyleMinimized;
    else if (child.isMaximized())
        style |= kStyleMaximized;
    r.placement = {g.x(), g.y(), g.width(), g.height(), style};
    r.layerWord = child.LayerWord();
    // Called last, so the window receives a record whose frame fields are already filled.
    child.DescribeForProject(r);
    return r;
}
