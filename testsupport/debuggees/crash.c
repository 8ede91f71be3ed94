/* Test debuggee: writes through a null pointer. */
#include <stdio.h>

static int poke(int *where)
{
    *where = 42;                               /* CRASH_LINE */
    return 0;
}

int main(void)
{
    int *nothing = NULL;
    puts("about to crash");
    return poke(nothing);
}
