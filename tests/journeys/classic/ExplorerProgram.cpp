/*
 * Writes the engine's alias file and then works the running explorer through its own menus and
 * editors. Each action looks up the form afresh through app_ and returns false, rather than
 * failing, when the form or the widget it needs is absent. Text goes into the live editor and is
 * committed by a Return key event sent straight to it.
 */
#include "ExplorerProgram.h"

#include "classicdbbrowser/PropExpl.h"
#include "loom/Menus.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

namespace journeys {

void writeExplorerAliases(const QString& file, const QList<ExplorerAlias>& aliases)
{
    QByteArray text;
    for (const ExplorerAlias& a : aliases) {
        // Alias X with driver D gives [DATABASES\X\DB INFO], TYPE=D, [DATABASES\X\DB OPEN], then
        // its params one per line.
        text += "[DATABASES\\" + a.name.toUtf8() + "\\DB INFO]\nTYPE=" + a.driver.toUtf8() + '\n';
        text += "[DATABASES\\" + a.name.toUtf8() + "\\DB OPEN]\n";
        for (const QString& p : a.params) text += p.toUtf8() + '\n';
    }
    QFile f(file);
    // WriteOnly truncates, so aliases from an earlier call do not survive.
    if (f.open(QIODevice::WriteOnly)) f.write(text);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    qputenv("KPX_VQE_CONFIG", QFile::encodeName(file));
}

// Assigned in the body because error_ is declared last and must exist before start() gets its
// address.
ExplorerProgram::ExplorerProgram(const QStringList& arguments) { started_ = app_.start(arguments, &error_); }

// After an explicit stop() this calls app_.stop() a second time.
ExplorerProgram::~ExplorerProgram() { stop(); }

bool ExplorerProgram::click(const QString& itemName) const
{
    TMenuItem* item = form() ? form()->MenuItem(itemName) : nullptr;
    if (!item) return false;
    // The menus above it update their items as they open.
    QList<TMenuItem*> menus;
    // Prepending puts the outermost menu first, the order in which a person opens them.
    for (TMenuItem* up = item->Parent(); up; up = up->Parent()) menus.prepend(up);
    for (TMenuItem* menu : menus)
        if (menu->OnPopup) menu->OnPopup(menu);
    // Tested only now, since the OnPopup handlers may change both.
    if (!item->Visible() || !item->Enabled()) return false;
    item->Click();
    return true;
}

bool ExplorerProgram::typeLabel(const QString& text) const
{
    QTreeWidget* tree = form() ? form()->CurrentTree() : nullptr;
    if (!tree) return false;
    for (QLineEdit* editor : tree->viewport()->findChildren<QLineEdit*>()) {
        if (!editor->isVisible()) continue;
        editor->setText(text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &press);
        // The view takes the text when the editor's delegate has posted it.
        QCoreApplication::processEvents();
        return true;
    }
    return false;
}

bool ExplorerProgram::typeProperty(const QString& name, const QString& text) const
{
    if (!form()) return false;
    form()->ShowPage(QStringLiteral("Definition"));
    PropExpl::TPropExplBox* grid = form()->PropertyList();
    // A missing grid and an unknown name both end as a negative row.
    const int row = grid ? grid->FindItem(name) : -1;
    if (row < 0) return false;
    grid->SelectItem(row);
    QLineEdit* editor = grid->Editor();
    if (!editor || !editor->isVisible() || editor->isReadOnly()) return false;
    // Typed over what the row showed.
    editor->selectAll();
    editor->insert(text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &press);
    return true;
}

void ExplorerProgram::stop() { app_.stop(); }

} // namespace journeys
