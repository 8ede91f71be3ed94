// The design paths a person takes through the host window: a new
// multi-device application from File > New, a button dropped on its form
// from the palette and its text set in the Object Inspector's rows, Save
// All, Close All, and the form opened again through File > Open with the
// button and its text read back; a new web page from File > New, an
// element of the tool palette put into it on its Design tab, saved,
// closed and opened again with the element in it.
#include "JourneyDefaults.h"
#include "JourneyHost.h"
#include "JourneyUI.h"

#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/FileDoors.h"
#include "hostdesign/ObjectInspector.h"
#include "hostdesign/PaletteWindow.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ToolPalette.h"
#include "zuv/Registration.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>

namespace journeys {
// Named: the journeys' sources are compiled together.
namespace design_paths {

IPtr<IRoot> designedRoot(const QString& Suffix)
{
    for (const IPtr<IRoot>& r : kx::designedForms())
        if (QFileInfo(r->GetFileName()).suffix() == Suffix && r->GetRootComponent()) return r;
    return {};
}

} // namespace design_paths

TEST(Journey, AMultiDeviceFormIsDesignedSavedAndOpenedAgainThroughTheWindow)
{
    using namespace design_paths;
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    qputenv("KPX_STARTUP_DIR", work.path().toUtf8());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    DefaultsAnswerer dialogs(QStringLiteral("Kestrix.Ornith.MultiDevice"), QStringLiteral("NewOrnithFmiApp"));

    // File > New > Multi-Device Application: the form opens in the designer
    // of ".zuv" forms.
    ASSERT_TRUE(host.click(QStringLiteral("FileNewItem")));
    ASSERT_TRUE(dialogs.chose);
    // Its root is of the unit's own class (TForm1 = class(TForm)).
    const IPtr<IRoot> root = designedRoot(QStringLiteral("zuv"));
    ASSERT_TRUE(root) << "the new form is in no designer";
    const QString formFile = root->GetFileName();
    const QString formName = root->GetRootComponent()->Name();
    const QString formClass = Supports<IForm>(root)->GetFormClassName();
    EXPECT_EQ(formClass, QStringLiteral("T") + formName);
    const IPtr<IOTAProject> project = kx::hostModuleServices()->GetActiveProject();
    ASSERT_TRUE(project);
    const QString projectFile = project->GetFileName();

    // View > Tool Palette lists the button; the palette's drop puts one on
    // the form in front.
    ASSERT_TRUE(host.click(QStringLiteral("ViewToolPaletteItem")));
    TComponentPaletteWindow* palette = kx::ShowComponentPalette();
    ASSERT_TRUE(palette);
    ASSERT_TRUE(!palette->Tree()->findItems(QStringLiteral("TButton"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty())
        << "the palette lists no button";
    TComponent* button = root->CreateComponentPos(Zuv::FindZuvClass(QStringLiteral("TButton")), 24, 24);
    ASSERT_TRUE(button);
    const QString buttonName = button->Name();

    // The Object Inspector's rows of the button: its text set.
    TInspectorRows rows;
    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    selection->Add(button);
    rows.SetSelection(IPtr<IPropListBoxSelection>(
        new TComponentPropInspSelection(Supports<IInternalRoot>(root)->GetRootDesigner(), selection)));
    const int text = rows.Find(QStringLiteral("Text"));
    ASSERT_GE(text, 0) << rowNames(rows).join(u", ").toStdString();
    rows.SetValue(text, QStringLiteral("Press me"));
    EXPECT_EQ(rows.Value(text), QStringLiteral("Press me"));

    // Save All, Close All, then File > Open of the project and the form.
    ASSERT_TRUE(host.click(QStringLiteral("FileSaveAllItem")));
    ASSERT_TRUE(host.click(QStringLiteral("FileCloseAllItem")));
    EXPECT_TRUE(kx::designedForms().isEmpty());
    QFile saved(formFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readLine().trimmed() == QStringLiteral("object %1: %2").arg(formName, formClass).toUtf8())
        << "the form is written with its own class";
    for (const QString& f : {projectFile, formFile}) {
        ASSERT_TRUE(QFileInfo(f).size() > 0) << f.toStdString();
        dialogs.openNext = true;
        dialogs.openFile = f;
        ASSERT_TRUE(host.click(QStringLiteral("FileOpenItem")));
    }
    const IPtr<IRoot> again = designedRoot(QStringLiteral("zuv"));
    ASSERT_TRUE(again) << "the form opens again in its designer";
    EXPECT_EQ(again->GetRootComponent()->Name(), formName);
    EXPECT_EQ(Supports<IForm>(again)->GetFormClassName(), formClass);
    TComponent* read = again->GetRootComponent()->FindComponent(buttonName);
    ASSERT_TRUE(read) << "the button reads back";
    rows.SetSelection({});
    IPtr<IDesignerSelections> second(new TDesignerSelections);
    second->Add(read);
    rows.SetSelection(IPtr<IPropListBoxSelection>(
        new TComponentPropInspSelection(Supports<IInternalRoot>(again)->GetRootDesigner(), second)));
    ASSERT_GE(rows.Find(QStringLiteral("Text")), 0);
    EXPECT_EQ(rows.Value(rows.Find(QStringLiteral("Text"))), QStringLiteral("Press me"));
    rows.SetSelection({});
    ASSERT_TRUE(host.click(QStringLiteral("FileCloseAllItem")));
    qunsetenv("KPX_STARTUP_DIR");
}

TEST(Journey, AWebPageIsDesignedSavedAndOpenedAgainThroughTheWindow)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    qputenv("KPX_STARTUP_DIR", work.path().toUtf8());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    DefaultsAnswerer dialogs(QStringLiteral("Kestrix.Markup.New"), QStringLiteral("NewHTMLPage"));
    ASSERT_TRUE(host.click(QStringLiteral("FileNewItem")));
    ASSERT_TRUE(dialogs.chose);
    const IPtr<TDocumentModule> page = kx::currentModule();
    ASSERT_TRUE(page);
    const QString file = page->FileName();

    // The page's Design tab, a place in its text, then the palette's button.
    kx::TEditorViewTabs* tabs = frontTabs();
    ASSERT_TRUE(tabs);
    tabs->setCurrentIndex(tabs->TabOf(QStringLiteral("Kestrix.HTMLDesignerView")));
    auto* design = tabs->currentWidget()->findChild<QTextBrowser*>();
    ASSERT_TRUE(design) << "the page has no Design tab";
    host.idle();
    const IPtr<IOTAPaletteGroup> group =
        kx::PaletteServices()->GetBaseGroup()->FindItemGroupByIDString(QStringLiteral("HtmlSnippletsGroup"));
    ASSERT_TRUE(group);
    IPtr<IOTABasePaletteItem> button;
    for (int i = 0; i < group->GetCount(); ++i)
        if (group->GetItem(i)->GetName() == QStringLiteral("Button")) button = group->GetItem(i);
    ASSERT_TRUE(button && button->GetVisible()) << "the palette's HTML elements serve the Design tab";
    click(design->viewport(), design->viewport()->rect().center());
    button->Execute();
    tabs->setCurrentIndex(0);
    ASSERT_TRUE(page->Buffer()->Text().contains(QStringLiteral("type=\"button\""), Qt::CaseInsensitive))
        << page->Buffer()->Text().toStdString();

    ASSERT_TRUE(host.click(QStringLiteral("FileSaveAllItem")));
    ASSERT_TRUE(host.click(QStringLiteral("FileCloseAllItem")));
    EXPECT_FALSE(kx::findModule(file));
    dialogs.openNext = true;
    dialogs.openFile = file;
    ASSERT_TRUE(host.click(QStringLiteral("FileOpenItem")));
    const IPtr<TDocumentModule> again = kx::findModule(file);
    ASSERT_TRUE(again) << "the page opens again";
    EXPECT_TRUE(again->Buffer()->Text().contains(QStringLiteral("type=\"button\""), Qt::CaseInsensitive));
    ASSERT_TRUE(host.click(QStringLiteral("FileCloseAllItem")));
    qunsetenv("KPX_STARTUP_DIR");
}

} // namespace journeys
