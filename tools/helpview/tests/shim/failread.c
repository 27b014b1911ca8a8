/* A damaged disk under a whole process, loaded before everything else
 * (LD_PRELOAD) by the help viewer's tests: reads of the file named by
 * HELPVIEW_TEST_FAILREAD fail with EIO once HELPVIEW_TEST_FAILAFTER bytes of it
 * (0 unless set) have been read; every other read goes to the system. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static ssize_t (*sysread)(int, void*, size_t);

ssize_t read(int fd, void* buf, size_t n) {
    if (!sysread) sysread = (ssize_t (*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
    const char* path = getenv("HELPVIEW_TEST_FAILREAD");
    struct stat want, have;
    if (path && stat(path, &want) == 0 && fstat(fd, &have) == 0 && want.st_dev == have.st_dev &&
        want.st_ino == have.st_ino) {
        const char* after = getenv("HELPVIEW_TEST_FAILAFTER");
        const off_t limit = after ? (off_t)atoll(after) : 0;
        const off_t at = lseek(fd, 0, SEEK_CUR);
        if (at >= limit) {
            errno = EIO;
            return -1;
        }
        if (at + (off_t)n > limit) n = (size_t)(limit - at);
    }
    return sysread(fd, buf, n);
}
