/* Test debuggee: writes through a null pointer, or through the address
   given as its argument (for example "0x1234"). */
#include <stdio.h>
#include <stdlib.h>

static int poke(int *where)
{
    *where = 42;                               /* CRASH_LINE */
    return 0;
}

int main(int argc, char **argv)
{
    int *nothing = argc > 1 ? (int *)strtoul(argv[1], NULL, 0) : NULL;
    puts("about to crash");
    return poke(nothing);
}
