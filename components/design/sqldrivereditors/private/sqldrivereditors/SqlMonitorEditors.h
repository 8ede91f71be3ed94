// The SQL monitor's design-time editors: the trace file chosen through an
// open dialog, and the units a form needs while one of its monitors has
// a trace handler.
#pragma once

#include "sqldrivereditors/Export.h"

#include "hostdesign/PropertyEditors.h"

#include <QString>

// The class library's filter of the trace-file dialog.
inline const QString SDlgFilterTxt =
    QStringLiteral("Text files (*.txt)|*.txt|Log files (*.log)|*.log|All files (*.*)|*");

// FileName of a TSQLMonitor: a dialog row; Edit asks for an existing
// folder's file and stores its full path.
class SQLDRIVEREDITORS_EXPORT TSQLMonitorFileNameProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    void Edit() override;
};

// "Data.RUDCommon" once the root holds a monitor with an OnTrace or
// OnLogTrace handler; nothing otherwise.
class SQLDRIVEREDITORS_EXPORT TSQLMonitorSelectionEditor : public TSelectionEditor {
public:
    using TSelectionEditor::TSelectionEditor;
    static const TSelectionEditorClassInfo Class;
    void RequiresUnits(const TGetStrProc& proc) override;
};
