// Preloaded by the tests (LD_PRELOAD): iconv_open fails for the GBK code page, as on a
// system whose glibc lacks the CP936 converter module; every other conversion is glibc's.
#include <dlfcn.h>
#include <iconv.h>
#include <strings.h>

#include <cerrno>

extern "C" iconv_t iconv_open(const char* to, const char* from) {
    if (strcasecmp(to, "CP936") == 0 || strcasecmp(from, "CP936") == 0) {
        errno = EINVAL;
        return reinterpret_cast<iconv_t>(-1);
    }
    using Open = iconv_t (*)(const char*, const char*);
    static const auto glibcOpen = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "iconv_open"));
    return glibcOpen(to, from);
}
