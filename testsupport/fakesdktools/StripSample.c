/* A small program with debug information and local symbols, for the
   strip tool to remove. */
#include <stdio.h>

static int Twice(int v) { return v * 2; }

int main(void)
{
    printf("stripsample %d\n", Twice(21));
    return 0;
}
