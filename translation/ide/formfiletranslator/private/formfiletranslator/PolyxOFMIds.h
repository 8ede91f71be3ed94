// Form item ids taken apart: "O:Form1.O:Button1.Caption" names the object
// path up to the dot after its last colon, then the property path.  Also
// the root base classes that a form's design class is named by.
#pragma once

#include "formfiletranslator/Export.h"
#include "formfiletranslator/PolyxOFMCommon.h"

#include <QString>

// The component's name: between the last colon and the next ".".
FORMFILETRANSLATOR_EXPORT QString GetObjectName(const QString& id);
// The object path with its dot: the id up to the first "." after the last colon.
FORMFILETRANSLATOR_EXPORT QString GetFullObjectName(const QString& id);
// The first property segment, cut at "[" and trimmed (Items.Strings[3]
// gives Items, Columns[0].Caption gives Columns).
FORMFILETRANSLATOR_EXPORT QString GetPropName(const QString& id);
// The class text up to "[" (trimmed) without a leading "C:"; with
// useDesignClass the design class of info for a root base class.
FORMFILETRANSLATOR_EXPORT QString GetClassName(const QString& classText, bool useDesignClass, const TFormInfo* info);
// With info: whether the class is info's form class; without: whether it is
// one of the class library's root base classes (TForm, TDataModule, ...).
FORMFILETRANSLATOR_EXPORT bool PolyxIsRootBaseClass(const QString& className, const TFormInfo* info);
