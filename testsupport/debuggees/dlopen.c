/* Test debuggee: stops before and after loading, with dlopen, the library
   "lib plüg.so" that lies beside its executable. */
#include <dlfcn.h>
#include <libgen.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(void)
{
    char self[PATH_MAX] = {0};
    char lib[PATH_MAX + 32];
    if (readlink("/proc/self/exe", self, sizeof self - 1) < 0) return 2;
    snprintf(lib, sizeof lib, "%s/lib pl\xc3\xbcg.so", dirname(self));
    int before = 0; /* BEFORE_LINE */
    void* handle = dlopen(lib, RTLD_NOW);
    int after = handle != NULL; /* AFTER_LINE */
    return before + (after ? 0 : 1);
}
