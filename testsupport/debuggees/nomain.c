/* Test debuggee without main (no C start files): the run-to-main search
   goes on to WinMain. */
int counter;

__attribute__((noinline)) int WinMain(void)
{
    counter = 3; /* WINMAIN_LINE */
    return counter;
}

void _start(void)
{
    int code = WinMain();
    __asm__ volatile("syscall" : : "a"(60), "D"(code) : "rcx", "r11", "memory");
    for (;;) {
    }
}
