/* Test debuggee of the engine's inspection tests: known globals (a byte
   pattern with high bits), registers set by inline assembly, a recursion
   deeper than 512 frames, a line inlined at two places, locals with quotes
   and non-ASCII text, and a language-exception hook called with a short
   and an over-long name.  "wait" as argument: it then sleeps (at most a
   minute) instead of ending. */
#include <string.h>
#include <unistd.h>

struct point { int x; int y; char name[8]; double weight; };

unsigned char pattern[64]; /* i * 37 mod 256 */
int counter = 5;
int watched;
struct point origin = { 7, 8, "origin", 0.25 };
static char long_name[5000];

__attribute__((noinline)) void _CPPDbgExcNotify(int kind, void *object, const char *name, void *unused,
                                                void *address)
{
    (void)kind; (void)object; (void)name; (void)unused; (void)address; /* HOOK_LINE */
}

static inline __attribute__((always_inline)) int twice(int v)
{
    return v * 2; /* INLINE_LINE */
}

__attribute__((noinline)) void regs_spot(void)
{
    watched = watched + 1; /* REGS_LINE */
}

__attribute__((noinline)) void set_regs(void)
{
    __asm__ volatile("movabs $0x1122334455667788, %%r12\n\t"
                     "movabs $0x0123456789abcdef, %%r13" ::: "r12", "r13");
    regs_spot();
}

__attribute__((noinline)) int deep_bottom(void)
{
    return counter; /* DEEP_LINE */
}

__attribute__((noinline)) int deep(int n)
{
    if (n == 0) return deep_bottom();
    return deep(n - 1) + 1;
}

__attribute__((noinline)) int evaluate_here(struct point *p, int factor)
{
    int values[5] = { 1, 2, 3, 4, 5 };
    const char *text = "a \"quoted\" text\nnext";
    const char *accent = "caf\xc3\xa9";
    int result = p->x * factor + values[2]; /* EVAL_LINE */
    return result + (int)strlen(text) + (int)strlen(accent);
}

int main(int argc, char **argv)
{
    for (int i = 0; i < 64; ++i) pattern[i] = (unsigned char)(i * 37);
    memset(long_name, 'x', sizeof long_name - 1);
    _CPPDbgExcNotify(3, &origin, "EMyError", 0, (void *)&pattern);
    _CPPDbgExcNotify(4, &origin, long_name, 0, (void *)&pattern);
    int s = twice(argc) + twice(counter);
    set_regs();
    s += deep(600);
    s += evaluate_here(&origin, 3);
    counter = s; /* AFTER_LINE */
    if (argc > 1 && strcmp(argv[1], "wait") == 0)
        for (int i = 0; i < 600; ++i) usleep(100000);
    return 0;
}
