// Test debuggee: a C++ exception thrown in one function and caught in main.
#include <cstdio>
#include <stdexcept>
#include <string>

static void thrower(const std::string& why)
{
    throw std::runtime_error(why);              // THROW_LINE
}

int main()
{
    int caught = 0;
    try {
        thrower("bad thing");
    } catch (const std::exception& e) {
        caught = 1;                            // CATCH_LINE
        std::printf("caught %s\n", e.what());
    }
    return caught ? 0 : 2;
}
