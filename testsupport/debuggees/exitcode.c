/* Test debuggee: exits with the code given as its argument when the
   debugger set VNQ_DBK_PRESENT=1 in its environment (99 otherwise); with
   the argument "wait" it sleeps until it is ended (at most a minute). */
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc > 1 && strcmp(argv[1], "wait") == 0) {
        for (int i = 0; i < 600; ++i) usleep(100000);
        return 0;
    }
    const char* present = getenv("VNQ_DBK_PRESENT");
    if (!present || strcmp(present, "1") != 0) return 99;
    return argc > 1 ? atoi(argv[1]) : 0;
}
