/* Bench debuggee: a loop of cheap lines to step through. */
int main(void)
{
    volatile int a = 0, b = 1;
    for (int i = 0; i < 1000000; ++i) {
        a += i;
        b ^= a;
        a -= b & 7;
    }
    return a & 1;
}
