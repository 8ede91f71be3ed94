// The SOAP runtime's word lists that the code writers compare names with:
// the language's reserved words and directives, the further reserved word,
// and the names of the runtime's dynamic array types of scalars; and the
// runtime's C++ names of its scalar types.
#pragma once

#include "soap/Export.h"

#include <QStringList>

namespace soap {

// 67 reserved words of the language.
SOAP_EXPORT const QStringList& ReservedWords();
// 44 directives (words reserved in some positions only).
SOAP_EXPORT const QStringList& Directives();
// One further word the writers never use as a name.
SOAP_EXPORT const QStringList& OtherReservedWords();
// The 13 dynamic array types of scalars the runtime declares.
SOAP_EXPORT const QStringList& ScalarArrayTypes();
// The 13 dynamic array types the runtime serializes as arrays.
SOAP_EXPORT const QStringList& DynArrayTypes();
// The C++ name of a runtime type given by its Pascal name ("Integer" gives
// "int"); empty when the type keeps its name in C++.
SOAP_EXPORT QString OtherTypeName(const QString& pascalName);

} // namespace soap
