/* Test debuggee: a program that defines a routine named __cxa_throw of its
   own (outside the system's run-time library) and calls it twice; it exits
   with the number of calls. */
volatile int thrown;

void __cxa_throw(void* object, void* type, void (*destroy)(void*))
{
    (void)object;
    (void)type;
    (void)destroy;
    thrown++; /* THROW_LINE */
}

int main(void)
{
    __cxa_throw(0, 0, 0);
    __cxa_throw(0, 0, 0);
    return thrown;
}
