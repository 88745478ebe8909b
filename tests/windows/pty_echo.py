#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# A peer for the Windows serial tests: a pseudo-terminal whose every byte is sent back, its
# terminal linked at the path given (a Wine COM port). Serves until killed.
import os
import pty
import select
import sys
import tty

link = sys.argv[1]
master, slave = pty.openpty()
tty.setraw(slave)
name = os.ttyname(slave)
if os.path.lexists(link):
    os.unlink(link)
os.symlink(name, link)
print(name, flush=True)
try:
    while True:
        select.select([master], [], [])
        try:
            data = os.read(master, 65536)
        except OSError:
            continue  # the other side closed for now
        view = memoryview(data)
        while view:
            n = os.write(master, view)
            view = view[n:]
finally:
    os.unlink(link)
