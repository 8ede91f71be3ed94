/* Test debuggee: x87 and XMM registers set by inline assembly before a
   marked line; the registers are put back before the program goes on. */
#include <stdio.h>

int hits;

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
    printf("%d %g\n", hits, top);
    return 0;
}
