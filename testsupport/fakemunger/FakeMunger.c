/* A stand-in for the NDK header translation library "munger": the four
 * exports the SDK manager calls, with behaviour tests can steer through
 * the environment.
 *
 *   FAKEMUNGER_VERSION  the version text (default "1.2.3"; may be empty)
 *   FAKEMUNGER_FAIL     a header whose path ends with this text fails
 *                       (answer 1, a partial output file is left behind)
 *   FAKEMUNGER_LOG      a file each call is appended to, one line a call
 *
 * A translated header is the original with the first line
 * "/" "* translated by fake munger <version> *" "/" in front of it.  Built
 * twice: complete, and without _Translate and _SetSystemRoot. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

static char g_lib[4096];

static const char* version_text(void)
{
    const char* v = getenv("FAKEMUNGER_VERSION");
    return v ? v : "1.2.3";
}

static void log_call(const char* what, const char* a, const char* b)
{
    const char* path = getenv("FAKEMUNGER_LOG");
    if (!path || !*path) return;
    FILE* f = fopen(path, "a");
    if (!f) return;
    fprintf(f, "%s%s%s%s%s\n", what, a ? " " : "", a ? a : "", b ? " " : "", b ? b : "");
    fclose(f);
}

EXPORT int _Initialize(const char* lib)
{
    snprintf(g_lib, sizeof g_lib, "%s", lib ? lib : "");
    log_call("Initialize", g_lib, NULL);
    return 0;
}

EXPORT const char* _Version(void)
{
    log_call("Version", NULL, NULL);
    return version_text();
}

#ifndef FAKEMUNGER_NO_TRANSLATE
static int ends_with(const char* s, const char* tail)
{
    size_t n = strlen(s), m = strlen(tail);
    return m > 0 && n >= m && strcmp(s + n - m, tail) == 0;
}

EXPORT int _SetSystemRoot(const char* root)
{
    log_call("SetSystemRoot", root, NULL);
    return 0;
}

EXPORT int _Translate(const char* in, const char* out)
{
    log_call("Translate", in, out);
    const char* fail = getenv("FAKEMUNGER_FAIL");
    FILE* src = fopen(in, "rb");
    if (!src) return 2;
    FILE* dst = fopen(out, "wb");
    if (!dst) {
        fclose(src);
        return 3;
    }
    int failed = fail && ends_with(in, fail);
    fprintf(dst, "/* translated by fake munger %s */\n", version_text());
    if (!failed) {
        char buf[8192];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, src)) > 0) fwrite(buf, 1, n, dst);
    }
    fclose(src);
    fclose(dst);
    return failed ? 1 : 0;
}
#endif
