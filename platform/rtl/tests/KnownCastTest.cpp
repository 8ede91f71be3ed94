// The remembering downcast answers as dynamic_cast does, for every place a
// base can hold in an object (a second base, a base held twice), for casts
// that fail, and again once the answers are kept.
#include "rtl/KnownCast.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct Base {
    virtual ~Base() = default;
    int b = 1;
};
struct Other {
    virtual ~Other() = default;
    int o = 2;
};
struct Left : Base {
    int l = 3;
};
struct Right : Base {
    int r = 4;
};
// Other first, so that Base is not at the start of the object.
struct Mixed : Other, Left {
    int m = 5;
};
// Base twice: once through Left, once through Right.
struct Twice : Left, Right {
    int t = 6;
};
struct Unrelated : Base {
    int u = 7;
};

template <class To>
void expectSameAsDynamicCast(const std::vector<Base*>& from, const char* to)
{
    // The first round finds and keeps the answers, the second uses them.
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < from.size(); ++i)
            EXPECT_EQ(kx::KnownCast<To>(from[i]), dynamic_cast<To*>(from[i]))
                << to << ", object " << i << ", round " << round;
}

} // namespace

TEST(KnownCast, AnswersAsDynamicCastForEveryPlaceOfTheBase)
{
    Left left;
    Mixed mixed, mixed2;
    Twice twice, twice2;
    Unrelated unrelated;
    const std::vector<Base*> from{&left,
                                  static_cast<Left*>(&mixed),
                                  static_cast<Left*>(&mixed2),
                                  static_cast<Left*>(&twice),
                                  static_cast<Right*>(&twice),
                                  static_cast<Left*>(&twice2),
                                  static_cast<Right*>(&twice2),
                                  &unrelated,
                                  nullptr};
    expectSameAsDynamicCast<Left>(from, "Left");
    expectSameAsDynamicCast<Right>(from, "Right");
    expectSameAsDynamicCast<Mixed>(from, "Mixed");
    expectSameAsDynamicCast<Other>(from, "Other");
    expectSameAsDynamicCast<Twice>(from, "Twice");
    expectSameAsDynamicCast<Unrelated>(from, "Unrelated");
    // The parts found are the objects' own, with their own values.
    EXPECT_EQ(kx::KnownCast<Mixed>(static_cast<Left*>(&mixed2))->m, 5);
    EXPECT_EQ(kx::KnownCast<Other>(static_cast<Left*>(&mixed))->o, 2);
    EXPECT_EQ(kx::KnownCast<Right>(static_cast<Left*>(&twice2))->r, 4);
}

// Threads that meet new classes at once all get dynamic_cast's answers.
TEST(KnownCast, ThreadsCastingAtOnceGetTheSameAnswers)
{
    struct A : Base {};
    struct B : Base {};
    struct C : Left {};
    A a;
    B b;
    C c;
    Mixed m;
    const std::vector<Base*> from{&a, &b, &c, static_cast<Left*>(&m)};
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round)
                for (Base* p : from)
                    if (kx::KnownCast<Left>(p) != dynamic_cast<Left*>(p)) ++wrong[size_t(t)];
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}
