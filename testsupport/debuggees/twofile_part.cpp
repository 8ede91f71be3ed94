// The C++ half of the two-file debuggee (twofile.c calls part_total).
namespace {
int scaled(int v) { return v * 3; }
} // namespace

extern "C" int part_total(int n)
{
    int sum = n; // PART_LINE
    sum += scaled(n);
    return sum;
}
