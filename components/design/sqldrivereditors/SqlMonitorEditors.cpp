// The SQL monitor's editors (SqlMonitorEditors.h).
#include "sqldrivereditors/SqlMonitorEditors.h"

#include "sqldrivereditors/SqlPropertyEditors.h"

#include "loom/Dialogs.h"
#include "vevizeriv/SqlMonitor.h"

#include <QDir>
#include <QFileInfo>

const TPropertyEditorClassInfo TSQLMonitorFileNameProperty::Class{
    QStringLiteral("TSQLMonitorFileNameProperty"),
    [](const IPtr<IDesigner>& d, int n) -> TBasePropertyEditor* { return new TSQLMonitorFileNameProperty(d, n); }};

TPropertyAttributes TSQLMonitorFileNameProperty::GetAttributes() { return {paDialog, paRevertable}; }

void TSQLMonitorFileNameProperty::Edit()
{
    TOpenDialog dialog(Application());
    dialog.FileName = GetValue();
    dialog.Title = SDlgOpenCaption;
    dialog.Filter = SDlgFilterTxt;
    // Cancelling leaves the stored name as it was.
    if (!dialog.Execute()) return;
    // The dialog takes only a file whose folder exists.
    const QFileInfo chosen(dialog.FileName);
    if (!chosen.absoluteDir().exists()) return;
    // What is stored is absolute and has its dot parts resolved: logs/../a.txt under /work becomes
    // /work/a.txt.
    SetValue(QDir::cleanPath(chosen.absoluteFilePath()));
}

const TSelectionEditorClassInfo TSQLMonitorSelectionEditor::Class{
    QStringLiteral("TSQLMonitorSelectionEditor"),
    [](const IPtr<IDesigner>& d) -> TBaseSelectionEditor* { return new TSQLMonitorSelectionEditor(d); }};

// The unit is needed only for a monitor with a trace handler assigned, so the root's components
// are searched for one.
void TSQLMonitorSelectionEditor::RequiresUnits(const TGetStrProc& proc)
{
    TComponent* root = Designer() ? Designer()->GetRoot() : nullptr;
    // Without a designer or a root there is nothing to search, and no unit is named.
    if (!root) return;
    for (int i = 0; i < root->ComponentCount(); ++i) {
        auto* m = dynamic_cast<TSQLMonitor*>(root->Components(i));
        if (m && (!m->OnLogTraceHandler.isEmpty() || !m->OnTraceHandler.isEmpty())) {
            proc(QStringLiteral("Data.RUDCommon"));
            // One such monitor settles it; leaving here keeps the unit from being named again for
            // the next.
            return;
        }
    }
}
