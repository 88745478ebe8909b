/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Preloaded into the serial terminals the peer bench runs beside the window: a pseudo-terminal
 * has no modem lines, and those terminals close a port whose lines cannot be read or set. This
 * answers for the lines of a pseudo-terminal as a serial driver with a cable attached would. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

static int IsPtySlave(int fd) {
    struct stat s;
    /* Unix 98 pty slaves have majors 136 to 143. */
    return fstat(fd, &s) == 0 && S_ISCHR(s.st_mode) && major(s.st_rdev) >= 136 &&
           major(s.st_rdev) <= 143;
}

int ioctl(int fd, unsigned long request, ...) {
    static int (*real)(int, unsigned long, ...);
    va_list ap;
    va_start(ap, request);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    if (!real)
        real = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
    switch (request) {
    case TIOCMGET:
        if (IsPtySlave(fd)) {
            *(int*)arg = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR | TIOCM_CAR;
            return 0;
        }
        break;
    case TIOCMSET:
    case TIOCMBIS:
    case TIOCMBIC:
        if (IsPtySlave(fd))
            return 0;
        break;
    default:
        break;
    }
    return real(fd, request, arg);
}
