/* Test debuggee of the engine's language tests: C code that calls a
   function of a second source file written in C++ (twofile_part.cpp), so
   that a step leaves one file and language for the other and comes back. */
int part_total(int n);

int main(void)
{
    int a = 1; /* MAIN_LINE */
    int b = a + 1;
    int c = part_total(b); /* CALL_LINE */
    return c > 100; /* BACK_LINE */
}
