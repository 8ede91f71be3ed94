// The designer's automation base: what its dispatch operations answer and
// how a safe call's exception becomes a result code.
#include "webpagedesigner/HTMLDispatchStub.h"

#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace webpagedesigner;

namespace {

// Reaches one stub object by two routes: as IDispatch and ISupportErrorInfo, both obtained through
// Supports, and directly for SafeCall. The dispatch operations must answer E_NOTIMPL, the error
// info query 0, and SafeCall turns an exception leaving the callable into a result code. The
// stub's own IPtr keeps the object alive throughout.
TEST(DispatchStub, DispatchIsNotImplementedErrorInfoIsSupportedAndExceptionsBecomeCodes)
{
    const IPtr<webpagedesigner::TStubIDispatch> stub(new webpagedesigner::TStubIDispatch);
    const IPtr<IDispatch> dispatch = Supports<IDispatch>(IPtr<IInterface>(static_cast<IDispatch*>(stub.get())));
    ASSERT_TRUE(dispatch);
    int count = -1;
    EXPECT_EQ(dispatch->GetTypeInfoCount(count), E_NOTIMPL);
    // Starts out non-null, so the null check below proves that GetTypeInfo itself clears the out
    // pointer.
    void* info = &count;
    EXPECT_EQ(dispatch->GetTypeInfo(0, 0, info), E_NOTIMPL);
    EXPECT_EQ(info, nullptr);
    QList<int> ids;
    EXPECT_EQ(dispatch->GetIDsOfNames(TGUID(), {QStringLiteral("Name")}, 0, ids), E_NOTIMPL);
    EXPECT_EQ(dispatch->Invoke(1, TGUID(), 0, 0, nullptr, nullptr), E_NOTIMPL);
    const IPtr<ISupportErrorInfo> errors =
        Supports<ISupportErrorInfo>(IPtr<IInterface>(static_cast<IDispatch*>(stub.get())));
    ASSERT_TRUE(errors);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(TGUID()), 0);

    EXPECT_EQ(stub->SafeCall([] {}), 0);
    EXPECT_EQ(stub->SafeCall([] { throw Exception(QStringLiteral("failed")); }), E_UNEXPECTED_CALL);
    EXPECT_EQ(stub->SafeCall([] { throw std::runtime_error("failed"); }), E_UNEXPECTED_CALL);
}

} // namespace
