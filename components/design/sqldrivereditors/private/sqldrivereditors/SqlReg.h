// The SQL connection's component editor: save and reload of the named
// connection's parameters, the one-line connection string among its
// parameters, and generation of client classes for a connection to a
// RezaVeza server through the installed proxy writer; MakeStorageNodeId
// gives a connection its permanent identity in the project.  Register puts
// the SQL-driver components on the palette with the editors of this
// package.
#pragma once

#include "sqldrivereditors/Export.h"

#include "hostdesign/ProjectIntf.h"
#include "hostdesign/PropertyEditors.h"

#include <QString>

class TSQLConnection;

namespace SqlReg {

inline const QString SSaveConnectionParams = QStringLiteral("Save connection parameters");
inline const QString SReloadConnectionParams = QStringLiteral("Reload connection parameters");
inline const QString SGenerateClientClasses = QStringLiteral("Generate RezaVeza client classes");
inline const QString SAddConnectionString = QStringLiteral("Add ConnectionString param");
inline const QString SRefreshConnectionString = QStringLiteral("Refresh ConnectionString param");
inline const QString SRemoveConnectionString = QStringLiteral("Remove ConnectionString param");
inline const QString srSQL = QStringLiteral("veVizeriv");

class SQLDRIVEREDITORS_EXPORT TSQLConnectionEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    static const TComponentEditorClassInfo Class;
    void Edit() override {}
    void ExecuteVerb(int index) override;
    QString GetVerb(int index) override;
    int GetVerbCount() override;

private:
    // The action of a verb index after the base verbs: 0 save, 1 reload,
    // 2 generate, 3 add or refresh, 4 remove; -1 none.
    int actionOf(int index);
};

// Units SQL connections need ("System.Classes", the driver unit, the
// multi-tier units); hides "ValidatePeerCertificate" of a single
// connection that is not a multi-tier one.
class SQLDRIVEREDITORS_EXPORT TSQLConnectionSelectionEditor : public TSelectionEditor, public ISelectionPropertyFilter {
public:
    KX_INTERFACES(ISelectionEditor, ISelectionPropertyFilter)
    using TSelectionEditor::TSelectionEditor;
    static const TSelectionEditorClassInfo Class;
    void RequiresUnits(const TGetStrProc& proc) override;
    void FilterProperties(const IPtr<IDesignerSelections>& selection, TPropertyList& properties) override;
};

// The connection's unique id, made (and the form marked modified) when it
// has none; a new id takes over the project's older entry recorded under
// the connection's parameters.
SQLDRIVEREDITORS_EXPORT void MakeStorageNodeId(const IPtr<IOTAProject>& project, TSQLConnection* connection,
                                               QString& uniqueId, const IPtr<IDesigner>& designer = {});

// The connection-string value a refresh gives: every parameter but the
// connection string itself, as comma text without double quotes.
SQLDRIVEREDITORS_EXPORT QString RefreshedConnectionString(const TSQLConnection& connection);

SQLDRIVEREDITORS_EXPORT void Register();
SQLDRIVEREDITORS_EXPORT void finalization();

} // namespace SqlReg
