// [!ProjectName]: a test project of the KxCppUnit framework ([!TestRunner] runner).
#include <kxcppunit/runner.h>

int main(int argc, char** argv)
{
    return kxcppunit::run("[!TestRunner]", argc, argv);
}
