// Leak checking of the GL tests under AddressSanitizer. The GL driver and the
// desktop bus library keep allocations until the process ends; the driver is
// also unloaded before the leak report, which would hide whose they are. So
// libraries are never unloaded here, and leaks found wholly inside those
// libraries are not reported. Leaks of our own code still are.

#include <dlfcn.h>

extern "C" {

int dlclose(void*) {
    return 0;
}

const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:_dri.so\n";
}
}
