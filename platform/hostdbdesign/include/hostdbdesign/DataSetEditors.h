// The host's data-set component editor, the base of the data-set editors
// of design packages, and the host's database property category.
#pragma once

#include "hostdbdesign/Export.h"

#include "hostdesign/PropertyEditors.h"

// "Database"
inline const QString sDatabaseCategoryName = QStringLiteral("Database");

// The host's editor of data sets; it offers no verbs of its own, so a
// package's verbs start at index 0.
class HOSTDBDESIGN_EXPORT TDataSetEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    static const TComponentEditorClassInfo Class;
};
