// The host's design-time pieces for the internet components (NetDesign.h).
#include "hostnetdesign/NetDesign.h"

#include "duvevidar/Producers.h"
#include "loom/Dialogs.h"

#include <QFileInfo>

// The list is built on the first call and shared by all later ones, so the reference stays valid
// after the call.
const QStringList& HTMLColors()
{
    static const QStringList colors{
        QStringLiteral("Black"),  QStringLiteral("Silver"), QStringLiteral("Gray"),   QStringLiteral("White"),
        QStringLiteral("Maroon"), QStringLiteral("Red"),    QStringLiteral("Purple"), QStringLiteral("Fuchsia"),
        QStringLiteral("Green"),  QStringLiteral("Lime"),   QStringLiteral("Olive"),  QStringLiteral("Yellow"),
        QStringLiteral("Navy"),   QStringLiteral("Blue"),   QStringLiteral("Teal"),   QStringLiteral("Aqua")};
    return colors;
}

const QString sDeleteColumnsQuestion = QStringLiteral("The columns have been changed.  Delete them and add every field "
                                                      "anew?  (No keeps them and adds every field after them.)");

// The record SprigClass answers with: it names the sprig, points to the base sprig's record and
// holds the function that makes a node for an item.
const TDesignRecordClassInfo TPageProducerSprig::Class{QStringLiteral("TPageProducerSprig"), &TComponentSprig::Class,
                                                       [](TPersistent* item) { return new TPageProducerSprig(item); }};

QString TPageProducerSprig::UniqueName() const { return Component() ? Component()->Name() : QString(); }

// A component that is no page producer, or one that names no file, has no problem here. A
// directory fails the isFile test; a relative name is looked up from the current directory.
bool TPageProducerSprig::PageProducerProblems() const
{
    auto* producer = dynamic_cast<TPageProducer*>(Component());
    if (!producer || producer->HTMLFile.isEmpty()) return false;
    const QFileInfo file(producer->HTMLFile);
    return !file.isFile() || !file.isReadable();
}

// HTML lines alone are enough, but a named file is checked even when there are lines too: lines
// plus a missing file still mark the node.
bool TPageProducerSprig::ItemProblem() const
{
    auto* producer = dynamic_cast<TPageProducer*>(Component());
    if (!producer) return false;
    if (producer->HTMLDoc.isEmpty() && producer->HTMLFile.isEmpty()) return true;
    return PageProducerProblems();
}

const TPropertyEditorClassInfo THTMLFilePropertyEditor::Class{
    QStringLiteral("THTMLFilePropertyEditor"),
    [](const IPtr<IDesigner>& d, int n) -> TBasePropertyEditor* { return new THTMLFilePropertyEditor(d, n); }};

TPropertyAttributes THTMLFilePropertyEditor::GetAttributes() { return {paDialog, paRevertable}; }

// The value changes only when the dialog is confirmed; cancelling leaves it alone.
void THTMLFilePropertyEditor::Edit()
{
    TOpenDialog dialog;
    dialog.Title = QStringLiteral("Select HTML File");
    dialog.Filter = QStringLiteral("HTML files (*.htm;*.html)|*.htm;*.html|All files|*");
    dialog.DefaultExt = QStringLiteral("html");
    dialog.FileName = GetValue();
    // Opens in the folder of the present file, "/site/pages" for "/site/pages/index.html"; with an
    // empty value InitialDir is not set.
    if (!dialog.FileName.isEmpty()) dialog.InitialDir = QFileInfo(dialog.FileName).absolutePath();
    if (dialog.Execute()) SetValue(dialog.FileName);
}
