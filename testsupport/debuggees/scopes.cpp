// Test debuggee: a namespace with a class (methods, a static member, a
// nested type), a free function, a typedef and a nested namespace, for the
// debugger's scope tree.
namespace geo {
struct Point {
    int x, y;
    int len() const { return x + y; } // LEN_LINE
    void move(int dx) { x += dx; }
    static int count;
    enum Axis { XAxis, YAxis };
};
int Point::count = 0;
typedef int Meters;
int area(int w, int h) { return w * h; }
namespace inner {
int depth = 3;
}
} // namespace geo

int main()
{
    geo::Point p{1, 2};
    p.move(1);
    geo::Meters m = 2;
    geo::Point::Axis a = geo::Point::YAxis;
    return p.len() + geo::area(p.y, m) + geo::inner::depth + geo::Point::count + a - 11; // SCOPES_LINE
}
