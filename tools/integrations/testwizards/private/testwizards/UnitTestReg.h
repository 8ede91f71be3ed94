// The unit-test wizards in the host: once the main form exists, the
// gallery category "Unit Test" (id "UnitTest.Test") under "Other"
// ("Kestrix.Sextant.Other") with its two items, "Test Case" and "Test
// Project", and the per-project settings handler in the module-handler
// gauntlet; when the main form goes, the handler leaves the gauntlet.
#pragma once

#include "testwizards/Export.h"

#include "hostdesign/NewTemplates.h"

#include <QString>

class TESTWIZARDS_EXPORT TNewTestCase : public TNewTemplate {
public:
    void Selected() override;
};

class TESTWIZARDS_EXPORT TNewTestProject : public TNewTemplate {
public:
    void Selected() override;
};

namespace UnitTestReg {
inline const QString sOtherCategory = QStringLiteral("Kestrix.Sextant.Other");
inline const QString sOther = QStringLiteral("Other");
inline const QString sUnitTestCategory = QStringLiteral("UnitTest.Test");
inline const QString sGalleryCategoryUnitTest = QStringLiteral("Unit Test");
inline const QString sNewTestCase = QStringLiteral("Test Case");
inline const QString sNewTestProject = QStringLiteral("Test Project");
inline const QString sNewTestCaseIcon = QStringLiteral("TESTCASE");
inline const QString sNewTestProjectIcon = QStringLiteral("TESTPROJECT");

// The registration procedure: adds the two main-form handlers.
// The package's pictures (the wizards' left picture, the items' icons)
// come with the unit and go with it.
TESTWIZARDS_EXPORT void initialization();
TESTWIZARDS_EXPORT void IDERegister();
// The handlers (the host sends them; tests may call them).
TESTWIZARDS_EXPORT void MainFormCreated();
TESTWIZARDS_EXPORT void MainFormDestroyed();
TESTWIZARDS_EXPORT void finalization();
} // namespace UnitTestReg
