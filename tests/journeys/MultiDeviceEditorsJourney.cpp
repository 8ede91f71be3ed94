// The multi-device control editors in the running IDE: the host loads them
// after the form designer and reports every palette page, class, editor,
// category and action they register; the structure view shows a ZUV form
// with the designer's nodes; and when the package goes, nothing of it is
// left behind: no registration, proxy, hook or service, until it comes back.
#include "JourneyHost.h"

#include "hostcore/PackageLoader.h"
#include "hostcore/Registrations.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/PropertyCategories.h"
#include "hostdesign/Sprigs.h"
#include "zuv/DesignHooks.h"
#include "zuv/Registration.h"

#include <QDir>

#include <gtest/gtest.h>

namespace journeys {
namespace {

using namespace Zuv;

QString sprigName(const TSprig* s) { return s ? s->SprigClass()->ClassName : QString(); }

void expectPackageInstalled(bool installed, const char* when)
{
    SCOPED_TRACE(when);
    TPresentationProxyFactory& proxies = TPresentationProxyFactory::Current();
    EXPECT_EQ(proxies.Find(QStringLiteral("TEdit"), TControlType::Platform) != nullptr, installed);
    EXPECT_EQ(proxies.Find(QStringLiteral("default-native")) != nullptr, installed);
    EXPECT_EQ(TBehaviorServices::Current().SupportsBehaviorService(IPresentedControlBehavior::IID, nullptr), installed);
    EXPECT_EQ(static_cast<bool>(TGestureManager::FDesignerHook), installed);
    EXPECT_EQ(ApplicationHWND() != 0, installed && ::Application() != nullptr);
    EXPECT_EQ(FindPaletteEntry(QStringLiteral("TMultiView")).Class != nullptr, installed);
    EXPECT_EQ(IsPropertyInCategory(sVisualCategoryName, QStringLiteral("TButton"), QStringLiteral("OnShow")), installed);
    EXPECT_EQ(kx::registrationsOf(QStringLiteral("mdcontroleditors")).isEmpty(), !installed);
}

TEST(Journey, MultiDeviceEditorsRegisterTheirTableAndLeaveNothingBehindWhenTheyGo)
{
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    const QString report = host.app().report(false);
    const qsizetype designer = report.indexOf(QStringLiteral("\nmdformdesigner: registered\n"));
    const qsizetype editors = report.indexOf(QStringLiteral("\nmdcontroleditors: registered\n"));
    ASSERT_GE(designer, 0);
    ASSERT_GT(editors, designer);
    for (const char* line : {"  component: Standard.TButton", "  component: Common Controls.TMultiView",
                             "  component: Effects.TRasterEffect", "  component: WinX.TWindowsStore",
                             "  component editor: TMultiView: TMultiViewEditor", "  selection editor: TLight: TLightSelectionEditor",
                             "  property category: Visual: type TAlphaColor", "  action class: File.TFileExit"})
        EXPECT_TRUE(report.mid(editors).contains(QString::fromLatin1(line))) << line;
    expectPackageInstalled(true, "at start-up");

    // The structure view of a ZUV form: the designer's node classes.
    {
        TZuvClassGroupScope group;
        std::unique_ptr<TComponent> form(FindZuvClass(QStringLiteral("TForm"))->Create(nullptr));
        form->SetName(QStringLiteral("Form1"));
        TComponent* panel = FindZuvClass(QStringLiteral("TPanel"))->Create(form.get());
        panel->SetName(QStringLiteral("Panel1"));
        dynamic_cast<TZuvObject*>(panel)->SetParent(dynamic_cast<TZuvObject*>(form.get()));
        TComponent* button = FindZuvClass(QStringLiteral("TButton"))->Create(form.get());
        button->SetName(QStringLiteral("Button1"));
        dynamic_cast<TZuvObject*>(button)->SetParent(dynamic_cast<TZuvObject*>(panel));
        std::unique_ptr<TRootSprig> tree = CreateRootSprig(form.get());
        EXPECT_EQ(sprigName(tree.get()), QStringLiteral("TCommonCustomFormRootSprig"));
        EXPECT_EQ(tree->ImageIndex, 9);
        TSprig* panelNode = tree->Find(panel);
        TSprig* buttonNode = tree->Find(button);
        ASSERT_TRUE(panelNode && buttonNode);
        EXPECT_EQ(sprigName(panelNode), QStringLiteral("TControlSprig"));
        EXPECT_EQ(buttonNode->Parent(), panelNode);
        EXPECT_EQ(buttonNode->Caption(), QStringLiteral("Button1: TButton"));
        EXPECT_FALSE(buttonNode->DragOver(panelNode)) << "a node onto its own child";
        EXPECT_TRUE(tree->DragDrop(buttonNode));
        EXPECT_EQ(dynamic_cast<TZuvObject*>(button)->Parent(), dynamic_cast<TZuvObject*>(form.get()));
    }

    // The package goes and comes back through the real loader.
    kx::PackageLoader* loader = kx::PackageLoader::host();
    ASSERT_TRUE(loader);
    for (int round = 0; round < 2; ++round) {
        QString error;
        ASSERT_TRUE(kx::UnloadPackage(loader->handleOf(QStringLiteral("mdcontroleditors")), &error)) << qPrintable(error);
        expectPackageInstalled(false, "without the package");
        const QString file = QDir(JourneyHost::packageFolder()).filePath(QStringLiteral("mdcontroleditors.so"));
        ASSERT_NE(kx::LoadPackage(file, &error), kx::PackageHandle(0)) << qPrintable(error);
        expectPackageInstalled(true, "loaded again");
    }
    EXPECT_EQ(host.errors(), QStringList());
}

} // namespace
} // namespace journeys
