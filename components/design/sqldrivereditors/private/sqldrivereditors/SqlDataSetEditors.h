// The SQL data sets' component editors (the host's data-set editor plus an
// Execute verb while there is something to execute), the units SQL data
// sets need, and the database category of the SQL components' properties.
#pragma once

#include "sqldrivereditors/Export.h"

#include "hostcore/Registrations.h"
#include "hostdbdesign/DataSetEditors.h"

#include <QList>

inline const QString SCommandExecute = QStringLiteral("Execute");

class SQLDRIVEREDITORS_EXPORT TSqlDataSetEditor : public TDataSetEditor {
public:
    using TDataSetEditor::TDataSetEditor;
    static const TComponentEditorClassInfo Class;
    void ExecuteVerb(int index) override;
    QString GetVerb(int index) override;
    int GetVerbCount() override;

protected:
    // Whether there is a command to execute.
    virtual bool CanExecute();
};

class SQLDRIVEREDITORS_EXPORT TSqlStoredProcEditor : public TSqlDataSetEditor {
public:
    using TSqlDataSetEditor::TSqlDataSetEditor;
    static const TComponentEditorClassInfo Class;

protected:
    bool CanExecute() override;
};

class SQLDRIVEREDITORS_EXPORT TSqlQueryEditor : public TSqlDataSetEditor {
public:
    using TSqlDataSetEditor::TSqlDataSetEditor;
    static const TComponentEditorClassInfo Class;

protected:
    bool CanExecute() override;
};

class SQLDRIVEREDITORS_EXPORT TCustomSQLDataSetSelectionEditor : public TSelectionEditor {
public:
    using TSelectionEditor::TSelectionEditor;
    static const TSelectionEditorClassInfo Class;
    void RequiresUnits(const TGetStrProc& proc) override;
};

// Puts every published property of the class whose name matches one of the
// patterns ("Name" or "Prefix*", ignoring case) in the database category,
// held by the handle answered (empty when nothing matches).
[[nodiscard]] SQLDRIVEREDITORS_EXPORT kx::RegistrationHandle addDatabaseCategory(TPersistentClass cls,
                                                                                 const QStringList& patterns);
