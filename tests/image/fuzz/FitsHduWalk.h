// The header scan's road into CFITSIO, walked as far as CFITSIO goes: a file
// the scan passes is opened as the reader opens it (a gzip-compressed one
// from the bytes the scan inflated) and every HDU CFITSIO finds is visited:
// its type, every header card, the image parameters with as many axes as
// CFITSIO keeps, its addresses and whether it is a compressed image. Shared
// by the FITS fuzz target and its seeded test; it must return for any file
// without a crash, a hang or an unbounded allocation. Each input is read
// gzip-wrapped as well, as the program inflates such a file itself.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include <fitsio.h>

#include "image/FitsFile.h"
#include "image/FitsMemoryFile.h"

// The number of HDUs walked (0 when the scan refused the file or CFITSIO
// could not open it).
inline int FitsScanAndWalk(const std::string& path)
{
    FitsMemoryFile inflated;
    std::string refusal;
    fitsfile* fptr = nullptr;
    if (OpenScannedFits(path.c_str(), inflated, refusal, fptr) != 0)
        return 0;
    int hdus = 0;
    for (int status = 0; hdus < 256; ++hdus) {
        if (hdus > 0 && fits_movrel_hdu(fptr, 1, nullptr, &status))
            break;
        int type = 0;
        fits_get_hdu_type(fptr, &type, &status);
        int cards = 0;
        fits_get_hdrspace(fptr, &cards, nullptr, &status);
        char record[FLEN_CARD];
        for (int i = 1; i <= cards && status == 0; ++i)
            fits_read_record(fptr, i, record, &status);
        status = 0;
        int compressed = fits_is_compressed_image(fptr, &status);
        status = 0;
        if (type == IMAGE_HDU || compressed) {
            int bitpix = 0, naxis = 0;
            LONGLONG axes[99] = {};
            fits_get_img_paramll(fptr, 99, &bitpix, &naxis, axes, &status);
            status = 0;
        }
        LONGLONG head = 0, data = 0, end = 0;
        fits_get_hduaddrll(fptr, &head, &data, &end, &status);
        status = 0;
        (void)compressed;
    }
    int closeStatus = 0;
    fits_close_file(fptr, &closeStatus);
    return hdus;
}

// The bytes wrapped in a gzip stream, as a FITS file compressed with gzip
// holds them.
inline std::vector<uint8_t> FitsGzipWrapped(const uint8_t* data, size_t size)
{
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(size)) + 64);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, Z_FINISH);
    out.resize(status == Z_STREAM_END ? z.total_out : 0);
    deflateEnd(&z);
    return out;
}
