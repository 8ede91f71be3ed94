// The start-up floor: a process linked with the host's own libraries that
// opens the given package files in the given order the way the host's
// loader does (resolved at once, symbols kept local) and closes them again
// in reverse.  It runs nothing of a package but what the dynamic loader runs
// (relocations, static initializers); what the host takes beyond this is
// its own work.
// Usage: bench_startup_floor PACKAGE.so...
#include <dlfcn.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<void*> handles;
    handles.reserve(argc);
    for (int i = 1; i < argc; ++i) {
        void* h = dlopen(argv[i], RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            std::fprintf(stderr, "%s\n", dlerror());
            return 1;
        }
        handles.push_back(h);
    }
    for (auto it = handles.rbegin(); it != handles.rend(); ++it) dlclose(*it);
    return 0;
}
