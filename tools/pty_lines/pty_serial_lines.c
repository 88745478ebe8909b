/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Preloaded into programs that expect a serial port but are given a pseudo-terminal: Wine
 * behind a COM port (scripts/test-windows.sh) and the serial terminals of the peer bench
 * (scripts/bench.sh). They ask for the modem lines and the line-status counters, which a
 * pseudo-terminal refuses; the terminals then close the port and Wine ends every WaitCommEvent
 * at once. This answers those requests for pseudo-terminals only, as a serial driver with a cable
 * attached and nothing going wrong would; every other request goes to the system unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <linux/serial.h>
#include <stdarg.h>
#include <string.h>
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
    case TIOCGICOUNT:
        if (IsPtySlave(fd)) {
            memset(arg, 0, sizeof(struct serial_icounter_struct));
            return 0;
        }
        break;
    case TIOCSERGETLSR:
        if (IsPtySlave(fd)) {
            /* The transmitter is empty: a pseudo-terminal hands bytes on at once. */
            *(unsigned int*)arg = TIOCSER_TEMT;
            return 0;
        }
        break;
    default:
        break;
    }
    return real(fd, request, arg);
}
