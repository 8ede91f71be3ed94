/* Test debuggee: runs until it is interrupted (at most about a minute). */
#include <unistd.h>

volatile int ticks;

int main(void)
{
    for (int i = 0; i < 600; ++i) {
        ++ticks;
        usleep(100000);
    }
    return 0;
}
