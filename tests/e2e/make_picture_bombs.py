# SPDX-License-Identifier: MIT
# Writes the picture bombs of the end-to-end tests into the folder given: small files whose
# headers claim pictures far larger than any screen, or than the picture memory budget.
#   bomb.png  16384 x 16384 true colour, every pixel red: about 1 MB, 805 MB decoded whole
#   bomb.bmp  a header claiming 2 000 000 000 x 2 000 000 000 at 24 bits, and no rows
#   bomb.gif  a 65535 x 65535 frame whose data ends after a few codes
#   bomb.jpg  progressive, 16 x 16 of red, its header patched to claim 20000 x 20000
# and three that only other readers than the programs' own would take in, where they would
# allocate gigabytes:
#   text.png  a 16 x 16 picture whose text chunk before its data claims 2 GB, cut short there
#   stray.jpg bomb.jpg with a stray 0x00 after its start marker, which libjpeg passes over
#   bomb.svgz a 1 MB gzipped SVG that inflates to 1 GiB
import gzip
import struct
import subprocess
import sys
import zlib

folder = sys.argv[1]


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


side = 16384
row = b"\0" + b"\xff\0\0" * side
packer = zlib.compressobj(9)
idat = b"".join(packer.compress(row) for _ in range(side)) + packer.flush()
with open(f"{folder}/bomb.png", "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n")
    out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)))
    out.write(chunk(b"IDAT", idat))
    out.write(chunk(b"IEND", b""))

huge = 2_000_000_000
with open(f"{folder}/bomb.bmp", "wb") as out:
    out.write(b"BM" + struct.pack("<IHHI", 54, 0, 0, 54))
    out.write(struct.pack("<IiiHHIIiiII", 40, huge, huge, 1, 24, 0, 0, 2835, 2835, 0, 0))
    out.write(b"\0" * 16)

with open(f"{folder}/bomb.gif", "wb") as out:
    out.write(b"GIF89a" + struct.pack("<HH", 65535, 65535) + b"\x80\0\0")
    out.write(b"\xff\0\0\0\0\0")  # red and black
    out.write(b"," + struct.pack("<HHHH", 0, 0, 65535, 65535) + b"\0")
    out.write(b"\x02\x02\x4c\x01\0;")  # code size 2: Clear, index 0, then nothing

jpeg = f"{folder}/bomb.jpg"
subprocess.run(["convert", "-size", "16x16", "xc:red", "-interlace", "JPEG", jpeg], check=True)
with open(jpeg, "r+b") as file:
    data = bytearray(file.read())
    frame = data.index(b"\xff\xc2")
    data[frame + 5 : frame + 9] = struct.pack(">HH", 20000, 20000)
    file.seek(0)
    file.write(data)

with open(f"{folder}/text.png", "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n")
    out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 2, 0, 0, 0)))
    out.write(struct.pack(">I", 0x7FFFFFFF) + b"tEXtComment\0")

with open(f"{folder}/stray.jpg", "wb") as out:
    out.write(data[:2] + b"\0" + data[2:])

with gzip.open(f"{folder}/bomb.svgz", "wb", compresslevel=9) as out:
    out.write(b"<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><!--")
    spaces = b" " * (1 << 20)
    for _ in range(1024):
        out.write(spaces)
    out.write(b"--><rect width='100' height='100' fill='red'/></svg>")
