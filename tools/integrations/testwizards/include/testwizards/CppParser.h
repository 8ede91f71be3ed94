// C++ units as testable code objects: the unit, its classes and their
// methods, built lazily from the declaration tree of the structure parser
// (testwizards/CppParserImporter.h) and answered through the engine's
// type-library interfaces (testwizards/TestkitTLB.h), so the test-case
// wizard lists C++ classes as it lists the engine's Pascal and C# ones.
//
// Classes are the class-like declarations (0x4 or 0x10, without 0x400 and
// 0x1) of the global scope and of the namespace-like scopes (0x200) inside
// it, depth first; classes inside classes are not visited.  A class starts
// checked when it has a testable method (0x28000000).  Methods are the
// testable declarations of the class scope in order; overloads of one name
// (compared case-sensitively) are numbered 1, 2, ... in declaration order,
// a method without overloads keeps 0.  A method's signature is its return
// type, a blank, its name and the parameter part the library reports.
// Every operation answers a status: an error inside becomes E_UNEXPECTED;
// an item index outside a collection answers E_INVALIDARG.
#pragma once

#include "testwizards/CppParserImporter.h"
#include "testwizards/Export.h"
#include "testwizards/TestkitTLB.h"

#include <QString>

inline constexpr HResult E_INVALIDARG = static_cast<HResult>(0x80070057u);

// A C++ method as the wizards see it: the engine's four method operations,
// then the overload index and the name.
struct ICppMethodDecl : IMethodDecl {
    KX_INTERFACE(ICppMethodDecl, IMethodDecl, "{22EA7FF6-CB89-4EDF-B8AC-F03B269F1AD5}");
    virtual HResult SetOverloadIndex(int Index) = 0;
    virtual HResult GetName(QString& Value) = 0;
};

struct ICppUnitParser : IInterface {
    KX_INTERFACE(ICppUnitParser, IInterface, "{6C6318A0-5621-40D6-8048-7865C20CE8FD}");
    // The unit of that C++ file; null when the factory gives no parser.
    // Raises ECStructScanError when the library cannot be bound.
    virtual IPtr<IUnitTestUnit> ParseUnit(const QString& FileName) = 0;
};

namespace CppParser {
// A new unit parser.
TESTWIZARDS_EXPORT IPtr<ICppUnitParser> GetCppUnitParser();
// The unit over a symbol manager the caller made (tests).
TESTWIZARDS_EXPORT IPtr<IUnitTestUnit> UnitOf(const IPtr<ISymbolManager>& SymbolManager);
} // namespace CppParser
