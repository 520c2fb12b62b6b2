#!/usr/bin/python3
# Writes the small BMP fixtures of the image tests with an encoder that is not
# the program's own (Pillow, Debian's python3-pil; the 4- and 16-bit files,
# which Pillow does not write, byte by byte here), and beside each the colours
# Pillow decodes from it: one line per pixel "r g b", top row first.
# Run once from the repository root: tests/data/gen/make_bmp_fixtures.py
import os
import random
import struct

from PIL import Image

OUT = os.path.join(os.path.dirname(__file__), "..", "image")
W, H = 11, 3  # odd width: rows need padding, 1-bit rows cross a byte

rng = random.Random(1234)
colours = [(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(W * H)]
palette16 = [(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(16)]
indices16 = [rng.randrange(16) for _ in range(W * H)]
words555 = [rng.randrange(32768) for _ in range(W * H)]


def bmp_bytes(bits, rows, palette=()):
    """A bottom-up BMP with a 40-byte info header; rows top row first."""
    stride = ((W * bits + 31) // 32) * 4
    body = b"".join(r.ljust(stride, b"\0") for r in reversed(rows))
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    offset = 14 + 40 + len(pal)
    head = b"BM" + struct.pack("<IHHI", offset + len(body), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, bits, 0, len(body), 2835, 2835,
                       len(palette), len(palette))
    return head + info + pal + body


def save_expected(name):
    im = Image.open(os.path.join(OUT, name + ".bmp")).convert("RGB")
    assert im.size == (W, H)
    with open(os.path.join(OUT, name + ".txt"), "w") as f:
        for y in range(H):
            for x in range(W):
                f.write("%d %d %d\n" % im.getpixel((x, y)))


def main():
    os.makedirs(OUT, exist_ok=True)

    mono = Image.new("1", (W, H))
    mono.putdata([255 if (x * 7 + y * 3) % 5 < 2 else 0 for y in range(H) for x in range(W)])
    mono.save(os.path.join(OUT, "bmp1.bmp"))

    rows4 = []
    for y in range(H):
        ix = indices16[y * W:(y + 1) * W] + [0]
        rows4.append(bytes((ix[2 * k] << 4) | ix[2 * k + 1] for k in range((W + 1) // 2)))
    with open(os.path.join(OUT, "bmp4.bmp"), "wb") as f:
        f.write(bmp_bytes(4, rows4, palette16))

    pal = Image.new("P", (W, H))
    flat = [c for rgb in colours[:16] for c in rgb]
    pal.putpalette(flat + [0] * (768 - len(flat)))
    pal.putdata([rng.randrange(16) for _ in range(W * H)])
    pal.save(os.path.join(OUT, "bmp8.bmp"))

    rows16 = [b"".join(struct.pack("<H", v) for v in words555[y * W:(y + 1) * W]) for y in range(H)]
    with open(os.path.join(OUT, "bmp16.bmp"), "wb") as f:
        f.write(bmp_bytes(16, rows16))

    rgb = Image.new("RGB", (W, H))
    rgb.putdata(colours)
    rgb.save(os.path.join(OUT, "bmp24.bmp"))

    rgba = Image.new("RGBA", (W, H))
    rgba.putdata([c + (rng.randrange(256),) for c in colours])
    rgba.save(os.path.join(OUT, "bmp32.bmp"))

    for bits in (1, 4, 8, 16, 24, 32):
        save_expected("bmp%d" % bits)
    # Pillow widens 5-bit values to 8 bits; the high five bits are the value.
    im = Image.open(os.path.join(OUT, "bmp16.bmp")).convert("RGB")
    for i, v in enumerate(words555):
        r, g, b = im.getpixel((i % W, i // W))
        assert (r >> 3, g >> 3, b >> 3) == ((v >> 10) & 31, (v >> 5) & 31, v & 31)


if __name__ == "__main__":
    main()
