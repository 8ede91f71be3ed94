/* Test debuggee: runs until it is interrupted (at most about a minute).
   With the argument "spin" it passes one line without pause instead, so
   that a breakpoint set there while it runs is hit at once. */
#include <string.h>
#include <time.h>
#include <unistd.h>

volatile int ticks;
volatile int spins;

static int spin(void)
{
    const time_t end = time(NULL) + 60;
    while (time(NULL) < end) {
        spins++; /* SPIN_LINE */
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc > 1 && strcmp(argv[1], "spin") == 0) return spin();
    for (int i = 0; i < 600; ++i) {
        ++ticks;
        usleep(100000);
    }
    return 0;
}
