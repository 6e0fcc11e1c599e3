"""Writes an .ico file holding only the image of one size taken from a larger .ico file.

Usage: pick_icon_image.py SOURCE.ico SIZE BITS OUT.ico
"""
import struct
import sys


def main() -> int:
    source, size, bits, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    data = open(source, "rb").read()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1:
        sys.exit(f"{source}: not an icon file")
    for i in range(count):
        w, h, colours, res, planes, bitcount, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        if (w or 256) == size and (h or 256) == size and bitcount == bits:
            image = data[offset : offset + length]
            if len(image) != length:
                sys.exit(f"{source}: image {i} is cut short")
            header = struct.pack("<HHH", 0, 1, 1)
            entry = struct.pack("<BBBBHHII", w, h, colours, res, planes, bitcount, length, 6 + 16)
            with open(out, "wb") as f:
                f.write(header + entry + image)
            return 0
    sys.exit(f"{source}: no {size}x{size} image with {bits} bits per pixel")


if __name__ == "__main__":
    sys.exit(main())
