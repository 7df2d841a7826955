#!/usr/bin/env python3
"""Turns an X window dump (xwd -root) of a 24/32-bit TrueColor screen into a PNG, optionally cropped.

usage: xwd2png.py IN.xwd OUT.png [x y w h]
"""
import struct
import sys
import zlib


def main():
    data = open(sys.argv[1], 'rb').read()
    h = struct.unpack('>25I', data[:100])
    header_size, width, height = h[0], h[4], h[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = h[7], h[11], h[12], h[19]
    step = bits_per_pixel // 8
    x0, y0, w, hh = (list(map(int, sys.argv[3:7])) if len(sys.argv) >= 7 else [0, 0, width, height])
    off = header_size + ncolors * 12
    rows = []
    for y in range(y0, y0 + hh):
        line = data[off + y * bytes_per_line:off + (y + 1) * bytes_per_line]
        out = bytearray()
        for x in range(x0, x0 + w):
            p = line[x * step:x * step + step]
            b, g, r = (p[0], p[1], p[2]) if byte_order == 0 else (p[-1], p[-2], p[-3])
            out += bytes([r, g, b])
        rows.append(b'\x00' + bytes(out))

    def chunk(tag, payload):
        return (struct.pack('>I', len(payload)) + tag + payload +
                struct.pack('>I', zlib.crc32(tag + payload) & 0xffffffff))

    png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, hh, 8, 2, 0, 0, 0)) +
           chunk(b'IDAT', zlib.compress(b''.join(rows), 6)) + chunk(b'IEND', b''))
    open(sys.argv[2], 'wb').write(png)


if __name__ == '__main__':
    main()
