// Test debuggee: a member named like its base class, for the inspectors'
// children that come with one variable-object name.
struct Base {
    int inner = 7;
};

struct Derived : Base {
    int Base = 3;
};

Derived d;

int main()
{
    return d.Base + d.inner - 10; // SHADOW_LINE
}
