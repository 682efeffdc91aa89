#!/usr/bin/env python3
"""Writes a PNG of an X server's screen (Xvfb -fbdir's XWD file, 32 bits a pixel) or of an
uncompressed 24/32-bit TGA (the game's screenshots), for looking at what a bench run showed.
Usage: bench/topng.py <in.xwd|in.tga> <out.png>"""
import struct
import sys
import zlib


def read_xwd(b):
    f = struct.unpack(">25I", b[:100])
    header, w, h, order, bpp, bpl, colours = f[0], f[4], f[5], f[7], f[11], f[12], f[19]
    if bpp != 32:
        raise ValueError("only 32 bits a pixel")
    at = header + colours * 12
    rows = []
    for y in range(h):
        row = b[at + y * bpl: at + y * bpl + w * 4]
        out = bytearray(w * 3)
        if order == 0:  # B,G,R,x
            out[0::3], out[1::3], out[2::3] = row[2::4], row[1::4], row[0::4]
        else:  # x,R,G,B
            out[0::3], out[1::3], out[2::3] = row[1::4], row[2::4], row[3::4]
        rows.append(bytes(out))
    return w, h, rows


def read_tga(b):
    idlen, cmap, kind = b[0], b[1], b[2]
    w, h, bpp, desc = struct.unpack("<HHBB", b[12:18])
    if cmap or kind != 2 or bpp not in (24, 32):
        raise ValueError("only uncompressed true-colour TGA")
    n = bpp // 8
    at = 18 + idlen
    rows = []
    for y in range(h):
        row = b[at + y * w * n: at + (y + 1) * w * n]
        out = bytearray(w * 3)
        out[0::3], out[1::3], out[2::3] = row[2::n], row[1::n], row[0::n]
        rows.append(bytes(out))
    if not desc & 0x20:  # bottom row first
        rows.reverse()
    return w, h, rows


def write_png(path, w, h, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + r for r in rows)
    with open(path, "wb") as o:
        o.write(b"\x89PNG\r\n\x1a\n")
        o.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        o.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        o.write(chunk(b"IEND", b""))


def main():
    src, dst = sys.argv[1], sys.argv[2]
    with open(src, "rb") as i:
        b = i.read()
    w, h, rows = read_tga(b) if src.lower().endswith(".tga") else read_xwd(b)
    write_png(dst, w, h, rows)


if __name__ == "__main__":
    main()
