#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the program's Windows icon from its PNG pictures: an .ico whose images are the PNG files
# as they are (Windows Vista and later read PNG images in an icon).
#   make_ico.py OUT.ico IN.png...
import struct
import sys

out, pictures = sys.argv[1], sys.argv[2:]
images = []
for path in pictures:
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        sys.exit(f'{path}: not a PNG file')
    width, height = struct.unpack('>II', data[16:24])
    images.append((width, height, data))
images.sort()
header = struct.pack('<HHH', 0, 1, len(images))
offset = len(header) + 16 * len(images)
entries, blobs = b'', b''
for width, height, data in images:
    entries += struct.pack('<BBBBHHII', width % 256, height % 256, 0, 0, 1, 32, len(data),
                           offset + len(blobs))
    blobs += data
open(out, 'wb').write(header + entries + blobs)
