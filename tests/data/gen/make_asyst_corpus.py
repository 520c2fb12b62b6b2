#!/usr/bin/python3
# Writes the ASYST samples of the reader's fuzz test byte by byte from the
# file layout (header, descriptors, 64-byte comments, 128-byte data blocks),
# independently of the program's writer.
# Run once from the repository root: tests/data/gen/make_asyst_corpus.py
import os
import struct

OUT = os.path.join(os.path.dirname(__file__), "..", "corpus", "asyst")

# Stored type codes and their struct formats.
FORMATS = {4: "h", 518: "i", 1030: "f", 1546: "d", 1290: "ff", 1810: "dd"}


def asyst(comments, sets):
    """sets: list of (code, dims last first, [values per set...])."""
    first_data = 8 + (len(comments) + 1) // 2
    header = bytearray(1024)
    descriptors = bytearray()
    data = bytearray()
    block = first_data
    blocks_used = 0
    count = 0
    for code, dims, values_of_sets in sets:
        fmt = FORMATS[code]
        chunks = []
        for values in values_of_sets:
            raw = b"".join(struct.pack("<" + fmt, *(v if isinstance(v, tuple) else (v,))) for v in values)
            chunks.append(raw + bytes((-len(raw)) % 128))
        per_set = len(chunks[0]) // 128
        descriptors += struct.pack("<5H", len(values_of_sets), 12 + 2 * len(dims), per_set, code, len(dims))
        descriptors += struct.pack("<%dH" % len(dims), *dims)
        descriptors += struct.pack("<H", block - 8)
        for c in chunks:
            data += c
        block += per_set * len(values_of_sets)
        blocks_used += per_set * len(values_of_sets)
        count += len(values_of_sets)
    struct.pack_into("<4H", header, 0, count, 1024, blocks_used, len(comments))
    header[8:12] = b"\xa6\xa6\xa6\xa6"
    struct.pack_into("<H", header, 12, 24 + len(descriptors))
    header[24:24 + len(descriptors)] = descriptors
    text = b"".join(c.encode("cp1252")[:64].ljust(64, b" ") for c in comments)
    text += bytes((first_data - 8) * 128 - len(text))
    return bytes(header) + text + bytes(data)


def write(name, content):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(content)


os.makedirs(OUT, exist_ok=True)
write("doubles.asy", asyst(["Messung 1", "Kanal A", "Spannung"], [(1546, [20], [[i * 0.5 for i in range(20)]])]))
write("mixed.asy", asyst(["Temperatur"], [
    (4, [4, 3], [list(range(-6, 6))]),
    (1030, [5], [[1.5, 2.5, 3.5, 4.5, 5.5], [-1, -2, -3, -4, -5]]),
    (518, [2], [[100000, -100000]]),
]))
write("complex.asy", asyst([], [
    (1290, [3], [[(1, 2), (3, 4), (5, 6)]]),
    (1810, [2, 2], [[(1, -1), (2, -2), (3, -3), (4, -4)]]),
]))
write("empty.asy", asyst(["leer"], []))
