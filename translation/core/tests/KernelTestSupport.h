// Loads the package's units once per test process, as the host does.
#pragma once

#include <gtest/gtest.h>

extern "C" const char* Initialize();
extern "C" void Finalize();

namespace tktest {

class KernelEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* error = Initialize();
        ASSERT_EQ(error, nullptr) << error;
    }
    void TearDown() override { Finalize(); }
};

inline const bool kRegistered = [] {
    ::testing::AddGlobalTestEnvironment(new KernelEnvironment);
    return true;
}();

} // namespace tktest
