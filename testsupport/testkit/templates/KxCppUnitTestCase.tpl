// [!FileName]: test cases of [!NameOfUnitUnderTest] ([!TestFramework]).
#include <kxcppunit/framework.h>
#include "[!NameOfUnitUnderTest]"
[!for=(TestClasses)]

class [!TestCasePrefix][!Name][!TestCaseSuffix] : public [!TestCaseBaseClass] {
[!for=(Methods)]
    void Test[!Name][!Overload](); // [!Signature]
[!endfor]
};
[!endfor]

[!RegisterCode]
