/*
 * Drives the host through its menus and answers the dialogs that follow, so that a journey gets
 * the project, profile, module, form root or inspector it needs. The steps click menu items
 * through JourneyHost, which runs the idle updates first, and those that return an object look it
 * up in the host afterwards. New Items and Open dialogs are answered on their widgets by a
 * DialogAnswerer, the options dialog and the profile wizard by a runner and a script. Each answer
 * has to be in place before the click that shows its dialog. Failures are recorded in gtest and
 * throw nothing, so callers must test what comes back.
 */
#include "JourneySteps.h"

#include "JourneyDialogs.h"
#include "JourneyHost.h"
#include "JourneyUI.h"

#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DesktopForms.h"
#include "hostdesign/FileDoors.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/NewItemsDialog.h"
#include "hostdesign/ObjectInspector.h"
#include "hostdesign/OptionsDialog.h"
#include "hostdesign/PlatformsComboBox.h"
#include "hostdesign/SimpleWizard.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace journeys {

bool newItemWithFileMenu(JourneyHost& host, const QString& category, const QString& item,
                         const std::function<void()>& itsDialogs)
{
    // Made before the click because its timer finds the dialog while the click is still running.
    // Its destructor puts KPX_REAL_DIALOGS back and reports an expected dialog that never showed.
    DialogAnswerer dialogs;
    bool chosen = false;
    dialogs.expect(QStringLiteral("New Items (") + item + u')', [&](QWidget* dialog) {
        auto* d = dynamic_cast<TNewItemsDialog*>(dialog);
        // A failed ASSERT leaves only this lambda: chosen stays false, the answerer closes the
        // dialog still open, and the step returns false.
        ASSERT_TRUE(d) << "File > New shows no New Items dialog: " << qPrintable(dialog->windowTitle());
        ASSERT_TRUE(d->SelectCategory(category))
            << qPrintable(category) << " among " << qPrintable(d->CategoryIds().join(u", "));
        ASSERT_TRUE(d->Browser->SelectItem(item))
            << qPrintable(item) << " among " << qPrintable(d->Browser->ItemIds().join(u", "));
        ASSERT_TRUE(pressButton(d, QStringLiteral("OK")));
        chosen = true;
        if (itsDialogs) itsDialogs();
    });
    if (!host.click(QStringLiteral("FileNewItem"))) {
        ADD_FAILURE() << "File > New is not offered";
        return false;
    }
    // There is no wait here, so the dialog must have run to its end inside the click.
    if (!chosen) ADD_FAILURE() << "the New Items dialog did not run " << qPrintable(item);
    return chosen;
}

IPtr<IOTAProject> newPascalConsoleProject(JourneyHost& host)
{
    if (!newItemWithFileMenu(host, QStringLiteral("Kestrix.Ornith.New"), QStringLiteral("NewOrnithConsoleApp")))
        return {};
    // The click hands back no project, so the active one is taken; absent module services and no
    // active project both end as null.
    const auto modules = Supports<IOTAModuleServices>(KestrixIDEServices());
    const IPtr<IOTAProject> project = modules ? modules->GetActiveProject() : IPtr<IOTAProject>();
    if (!project) ADD_FAILURE() << "the gallery's console application made no project";
    return project;
}

IPtr<IOTAProject> newPascalConsoleProjectFor(JourneyHost& host, const QString& platform)
{
    const IPtr<IOTAProject> project = newPascalConsoleProject(host);
    if (!project) return {};
    // View > Projects: the platform under the project's Target Platforms,
    // chosen and activated with Enter.
    if (!host.click(QStringLiteral("ViewPrjMgrItem"))) {
        ADD_FAILURE() << "View > Projects did not open";
        return {};
    }
    host.idle();
    QTreeWidget* tree = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* t = qobject_cast<QTreeWidget*>(w);
            t && t->objectName() == QStringLiteral("ProjectManagerTree") && t->isVisible())
            tree = t;
    QTreeWidgetItem* row = nullptr;
    for (QTreeWidgetItemIterator it(tree); tree && *it; ++it)
        if ((*it)->data(0, Qt::UserRole + 1).toString() == platform) row = *it;
    if (!row) {
        ADD_FAILURE() << "the Projects window lists no target platform " << qPrintable(platform);
        return {};
    }
    // The row is scrolled into view first because visualItemRect gives viewport coordinates, and
    // for the same reason the click goes to the viewport. The key goes to the tree itself, which
    // handles Enter for its current row.
    tree->scrollToItem(row);
    const QPoint at = tree->visualItemRect(row).center();
    click(tree->viewport(), at);
    pressKey(tree, Qt::Key_Return);
    host.idle();
    if (project->GetCurrentPlatform() != platform)
        ADD_FAILURE() << "activating " << qPrintable(platform) << " left the platform "
                      << qPrintable(project->GetCurrentPlatform());
    return project;
}

OTAProfile addConnectionProfile(JourneyHost& host, const QString& name, const QString& platformDisplayName, int port)
{
    kx::DialogAnswer wizard;
    wizard.result = mrOk;
    // Captures the parameters by reference, so the script may only run while this function does.
    wizard.onForm = [&](QWidget* form) {
        auto* f = dynamic_cast<TSimpleWizardForm*>(form);
        ASSERT_TRUE(f);
        auto* nameField = qobject_cast<QLineEdit*>(buddyOf(f, QStringLiteral("&Profile name:")));
        ASSERT_TRUE(nameField);
        nameField->setText(name);
        auto* platform = dynamic_cast<TPlatformsComboBox*>(buddyOf(f, QStringLiteral("Pl&atform:")));
        ASSERT_TRUE(platform);
        // choose also emits activated, which setCurrentIndex alone does not, so handlers of a
        // user's choice run too.
        ASSERT_TRUE(choose(platform, platformDisplayName));
        f->NextClick();
        // Looked up only after NextClick, since these fields show that the host page was reached.
        // buddyOf compares the whole label text, "&" included.
        auto* hostName =
            qobject_cast<QComboBox*>(buddyOf(f, QStringLiteral("&Remote machine (IP address or Machine name):")));
        auto* portField = qobject_cast<QComboBox*>(buddyOf(f, QStringLiteral("&Port number:")));
        ASSERT_TRUE(hostName && portField) << "Next did not lead to the host page";
        hostName->setEditText(QStringLiteral("127.0.0.1"));
        portField->setEditText(QString::number(port));
        f->FinishClick();
    };
    kx::DialogScript::push(wizard);
    bool added = false;
    kx::setOptionsDialogRunner([&](kx::OptionsDialogState& state) -> TModalResult {
        if (!state.ShowPage(QStringLiteral("Deployment.Connection Profile Manager"))) return mrCancel;
        // True says only that an enabled Add... command was triggered; whether the wizard finished
        // is settled by the GetProfile lookup below.
        added = trigger(windowTitled(QStringLiteral("Connection Profile Manager")), QStringLiteral("&Add..."));
        return mrOk;
    });
    // An EXPECT lets the function go on after a failure, so the runner is still cleared.
    EXPECT_TRUE(host.click(QStringLiteral("ToolsOptionsItem")));
    // The runner holds a reference to the local variable added and must not outlive this call.
    kx::setOptionsDialogRunner({});
    EXPECT_TRUE(added) << "the page offers Add...";
    const auto profiles = Supports<IOTARemoteProfileServices>(KestrixIDEServices());
    const OTAProfile profile = profiles ? profiles->GetProfile(name) : OTAProfile();
    if (!profile) ADD_FAILURE() << "the wizard made no profile " << qPrintable(name);
    return profile;
}

bool openWithFileMenu(JourneyHost& host, const QString& file, DialogAnswerer& dialogs)
{
    // The file name is captured by value because the answerer can belong to the caller and outlive
    // this call.
    dialogs.expect(QStringLiteral("Open ") + file, [file](QWidget* d) { chooseFile(d, file); });
    if (!host.click(QStringLiteral("FileOpenItem"))) {
        ADD_FAILURE() << "File > Open is not offered";
        return false;
    }
    // Counts the whole queue, not just this answer: with one earlier answer still waiting,
    // pending() starts at 2 and both dialogs must show. The count drops when an answer is taken,
    // before it runs.
    if (!waitUntil([&] { return dialogs.pending() == 0; })) {
        ADD_FAILURE() << "no open dialog showed for " << qPrintable(file);
        return false;
    }
    return true;
}

bool openWithFileMenu(JourneyHost& host, const QString& file)
{
    DialogAnswerer dialogs;
    return openWithFileMenu(host, file, dialogs);
}

IPtr<TDocumentModule> openModuleWithFileMenu(JourneyHost& host, const QString& file)
{
    if (!openWithFileMenu(host, file)) return {};
    // chooseFile types the absolute path, so the module is looked up under the same form of the
    // name.
    const IPtr<TDocumentModule> module = kx::findModule(QFileInfo(file).absoluteFilePath());
    if (!module) ADD_FAILURE() << qPrintable(file) << " opened as no module";
    return module;
}

IPtr<IRoot> openFormWithFileMenu(JourneyHost& host, const QString& formFile)
{
    if (!openWithFileMenu(host, formFile)) return {};
    const QString wanted = QFileInfo(formFile).absoluteFilePath();
    // Both names are made absolute before comparing, so a relative formFile still matches. A root
    // without a root component is passed over.
    for (const IPtr<IRoot>& root : kx::designedForms())
        if (QFileInfo(root->GetFileName()).absoluteFilePath() == wanted && root->GetRootComponent()) return root;
    ADD_FAILURE() << qPrintable(formFile) << " opened in no designer";
    return {};
}

IPtr<IRoot> openFormTextWithFileMenu(JourneyHost& host, const QString& formFile, const QByteArray& text)
{
    QFile f(formFile);
    // WriteOnly empties an existing file; a short write or -1 differs from the text's size and
    // counts as failure.
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
        ADD_FAILURE() << "cannot write " << qPrintable(formFile);
        return {};
    }
    // Flushes the buffered text to disk before the host reads the file.
    f.close();
    return openFormWithFileMenu(host, formFile);
}

TObjectInspector* showObjectInspector(JourneyHost& host)
{
    if (!host.click(QStringLiteral("ViewObjInspItem"))) {
        ADD_FAILURE() << "View > Object Inspector is not offered";
        return nullptr;
    }
    QMainWindow* main = kx::hostMainWindow();
    auto* inspector = main ? main->findChild<TObjectInspector*>(QStringLiteral("ObjectInspector")) : nullptr;
    if (!inspector) {
        ADD_FAILURE() << "View > Object Inspector shows no inspector in the main window";
        return nullptr;
    }
    QDockWidget* dock = nullptr;
    // Climbs the parents until the first dock widget, or to the top, where dock stays null.
    for (QWidget* w = inspector; w && !dock; w = w->parentWidget()) dock = qobject_cast<QDockWidget*>(w);
    // isVisibleTo ignores whether the main window itself is shown. A failure here is only
    // recorded, and the inspector is still returned.
    if (!dock || !dock->isVisibleTo(main)) ADD_FAILURE() << "the Object Inspector is no docked window shown";
    return inspector;
}

} // namespace journeys
