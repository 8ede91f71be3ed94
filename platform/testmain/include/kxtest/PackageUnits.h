// Loads the package under test once per test process, as the host does:
// its Initialize runs before the first test and its Finalize after the
// last.  Include it from one header of a package's tests.
#pragma once

#include <gtest/gtest.h>

extern "C" const char* Initialize();
extern "C" void Finalize();

namespace kxtest {

class PackageUnitsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* error = Initialize();
        ASSERT_EQ(error, nullptr) << error;
    }
    void TearDown() override { Finalize(); }
};

inline const bool kPackageUnitsRegistered = [] {
    ::testing::AddGlobalTestEnvironment(new PackageUnitsEnvironment);
    return true;
}();

} // namespace kxtest
