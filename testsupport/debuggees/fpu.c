/* Test debuggee: x87 and XMM registers set by inline assembly before a
   marked line; the registers are put back before the program goes on.
   Then a full x87 stack of eight known 80-bit values (several that a double
   cannot hold) and a known XMM1: at the first marked line of
   stack_of_eight a debugger reads and writes them, and the program stores
   them as they are then (ST(0) first) for the second, where the debugger
   reads what the program saw. */
#include <stdio.h>

int hits;

/* 80-bit values: 64-bit significand, then sign and exponent. */
struct x87 {
    unsigned long long significand;
    unsigned short sign_exponent;
    unsigned short pad[3];
};

/* Loaded in this order: the last is ST(0), the first ST(7). */
static const struct x87 eight[8] = {
    {0xc000000000000000ull, 0x3fff}, /* 1.5 */
    {0x9000000000000000ull, 0xc000}, /* -2.25 */
    {0xc90fdaa22168c235ull, 0x4000}, /* pi, all 64 bits */
    {0x8000000000000001ull, 0x3fff}, /* 1 + 2^-63 */
    {0x0000000000000000ull, 0x8000}, /* -0 */
    {0x8000000000000000ull, 0x7fff}, /* +infinity */
    {0x0000000000000001ull, 0x0000}, /* the smallest denormal */
    {0xc000000012345678ull, 0x7fff}, /* a quiet NaN with a payload */
};
static const unsigned int x1[4] = {0x89abcdefu, 0x01234567u, 0xfedcba98u, 0x76543210u};

struct x87 back[8];
unsigned int xmm_back[4];

static void stack_of_eight(void)
{
    __asm__ volatile("finit\n\t"
                     "fldt %0\n\tfldt %1\n\tfldt %2\n\tfldt %3\n\t"
                     "fldt %4\n\tfldt %5\n\tfldt %6\n\tfldt %7\n\t"
                     "movdqu %8, %%xmm1" ::"m"(eight[0]),
                     "m"(eight[1]), "m"(eight[2]), "m"(eight[3]), "m"(eight[4]), "m"(eight[5]), "m"(eight[6]),
                     "m"(eight[7]), "m"(x1)
                     : "xmm1");
    hits = hits + 2; /* EIGHT_LINE */
    __asm__ volatile("fstpt %0\n\tfstpt %1\n\tfstpt %2\n\tfstpt %3\n\t"
                     "fstpt %4\n\tfstpt %5\n\tfstpt %6\n\tfstpt %7\n\t"
                     "movdqu %%xmm1, %8"
                     : "=m"(back[0]), "=m"(back[1]), "=m"(back[2]), "=m"(back[3]), "=m"(back[4]), "=m"(back[5]),
                       "=m"(back[6]), "=m"(back[7]), "=m"(xmm_back));
    hits = hits + 3; /* BACK_LINE */
}

int main(void)
{
    static const double a = 1.5, b = -2.25;
    static const unsigned int x[4] = {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u};
    double top = 0;
    __asm__ volatile("finit\n\t"
                     "fldl %0\n\t"
                     "fldl %1\n\t"
                     "movdqu %2, %%xmm0" ::"m"(a), "m"(b), "m"(x) : "xmm0");
    hits = hits + 1; /* FPU_LINE */
    __asm__ volatile("fstpl %0\n\t"
                     "fstp %%st(0)" : "=m"(top));
    stack_of_eight();
    printf("%d %g\n", hits, top);
    return 0;
}
