// Classes registered for as long as anyone uses them.
#include "loom/SharedClasses.h"

#include "loom/Component.h"

#include <gtest/gtest.h>

namespace sharedclassestest {

// Checks that a group of classes stays registered exactly while somebody uses it. The callback
// that lists the classes runs on the first Acquire, GetClass then finds both by name, and the last
// matching Release takes them away again. TSharedThing adds nothing to TComponent and only
// supplies a type to register under two names.
class TSharedThing : public TComponent {
public:
    using TComponent::TComponent;
};

TEST(SharedClassRegistration, TheFirstUserRegistersAndTheLastTakesAway)
{
    // GetClass is compared with the addresses of these two, so they are declared before the
    // registration and outlive it.
    TPersistentClassInfo first, second;
    first.ClassName = "TSharedFirst";
    second.ClassName = "TSharedSecond";
    int asked = 0;
    TSharedClassRegistration shared([&] {
        ++asked;
        return std::vector{TSharedClassRegistration::Of<TSharedThing>(&first),
                           TSharedClassRegistration::Of<TSharedThing>(&second)};
    });
    shared.Release(); // no user yet: nothing happens
    EXPECT_EQ(shared.Users(), 0);
    EXPECT_EQ(GetClass(QStringLiteral("TSharedFirst")), nullptr);

    shared.Acquire();
    shared.Acquire();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(GetClass(QStringLiteral("TSharedFirst")), &first);
    EXPECT_EQ(GetClass(QStringLiteral("TSharedSecond")), &second);
    shared.Release();
    EXPECT_EQ(GetClass(QStringLiteral("TSharedSecond")), &second); // one user left
    shared.Release();
    EXPECT_EQ(GetClass(QStringLiteral("TSharedFirst")), nullptr);
    EXPECT_EQ(GetClass(QStringLiteral("TSharedSecond")), nullptr);
    EXPECT_EQ(shared.Users(), 0);

    // A new first user registers them again.
    shared.Acquire();
    EXPECT_EQ(GetClass(QStringLiteral("TSharedFirst")), &first);
    shared.Release();
}

} // namespace sharedclassestest
