// The web-service design packages in the running IDE: the New gallery's
// WSDL Importer runs page by page on a local WSDL document and the unit it
// writes joins the project as an editor page; Component > Import WSDL...
// imports the document again and overwrites the open unit on Yes; and on a
// real service's document the unit joins the project as the page in front.
#include "JourneyHost.h"
#include "JourneySteps.h"

#include "hostdesign/EditorAPI.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/SimpleWizard.h"
#include "loom/Dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace journeys {
namespace {

// A small rpc/encoded service of our own.
const char* const kEchoWsdl =
    "<definitions name='Echo' targetNamespace='urn:echo' xmlns='http://schemas.xmlsoap.org/wsdl/'"
    " xmlns:soap='http://schemas.xmlsoap.org/wsdl/soap/' xmlns:xsd='http://www.w3.org/2001/XMLSchema'"
    " xmlns:tns='urn:echo'>"
    "<message name='EchoIn'><part name='text' type='xsd:string'/></message>"
    "<message name='EchoOut'><part name='return' type='xsd:string'/></message>"
    "<portType name='IEcho'><operation name='Echo'><input message='tns:EchoIn'/><output message='tns:EchoOut'/>"
    "</operation></portType>"
    "<binding name='EchoBinding' type='tns:IEcho'><soap:binding style='rpc' "
    "transport='http://schemas.xmlsoap.org/soap/http'/>"
    "<operation name='Echo'><soap:operation soapAction='urn:echo#Echo'/>"
    "<input><soap:body use='encoded' namespace='urn:echo' "
    "encodingStyle='http://schemas.xmlsoap.org/soap/encoding/'/></input>"
    "<output><soap:body use='encoded' namespace='urn:echo' "
    "encodingStyle='http://schemas.xmlsoap.org/soap/encoding/'/></output>"
    "</operation></binding>"
    "<service name='EchoService'><port name='EchoPort' binding='tns:EchoBinding'>"
    "<soap:address location='http://echo.example.invalid/soap'/></port></service>"
    "</definitions>";

// A generated unit without the line of its header that carries the time it
// was written.
QString withoutStamp(QString unit)
{
    return unit.remove(
        QRegularExpression(QStringLiteral("^// \\([^\r\n]*\\)\r?\n"), QRegularExpression::MultilineOption));
}

IPtr<IOTARepositoryWizard> galleryItem(const QString& id)
{
    for (const IPtr<IOTARepositoryWizard>& w : kx::galleryWizards())
        if (w->GetIDString() == id) return w;
    return {};
}

// The wizard's pages as a person answers them: the one language, the
// location typed, the SOAP version and the options as offered.
void answerImportWizard(const QString& location)
{
    kx::DialogAnswer pages;
    pages.onForm = [location](QWidget* w) {
        auto* form = dynamic_cast<TSimpleWizardForm*>(w);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Import WSDL"));
        QStringList languages;
        for (QRadioButton* b : form->CurrentPage()->findChildren<QRadioButton*>()) languages << b->text();
        EXPECT_EQ(languages, QStringList{QStringLiteral("&Ornith")}) << "the project's language";
        form->NextClick();
        auto* combo = form->CurrentPage()->findChild<QComboBox*>(QStringLiteral("WSDLLocation"));
        ASSERT_TRUE(combo);
        combo->setCurrentText(location);
        form->NextClick();
        EXPECT_EQ(form->TitleLabel->text(), QStringLiteral("SOAP Version"));
        form->NextClick();
        EXPECT_EQ(form->TitleLabel->text(), QStringLiteral("WSDL Import Options"));
        form->FinishClick();
    };
    kx::DialogScript::push(pages);
}

TEST(Journey, AWsdlImportedFromTheGalleryBecomesAnEditorPageOfTheProject)
{
    QTemporaryDir work, bin;
    ASSERT_TRUE(work.isValid() && bin.isValid());
    qputenv("KPX_STARTUP_DIR", work.path().toUtf8());
    const QString wsdl = QDir(work.path()).filePath(QStringLiteral("Echo.wsdl"));
    {
        QFile f(wsdl);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kEchoWsdl);
    }
    JourneyHost host;
    ASSERT_TRUE(host.errors().isEmpty()) << host.errors().join('\n').toStdString();
    host.app().showMainWindow();
    // The wizard keeps "WSDLImp.ini" in the host's folder: a private one.
    qputenv("KPX_BIN_DIR", bin.path().toUtf8());

    const IPtr<IOTAProject> project = newPascalConsoleProject(host);
    ASSERT_TRUE(project);
    const IPtr<IOTARepositoryWizard> importer = galleryItem(QStringLiteral("Ornith.Personality.Kestrix.WSDLWizard"));
    ASSERT_TRUE(importer);
    EXPECT_EQ(importer->GetName(), QStringLiteral("WSDL Importer"));
    EXPECT_EQ(importer->GetPage(), QStringLiteral("Kestrix.Ornith.Web"));
    EXPECT_TRUE(galleryItem(QStringLiteral("Corvane.Personality.Kestrix.WSDLWizard")));

    ASSERT_TRUE(newItemWithFileMenu(host, QStringLiteral("Kestrix.Ornith.Web"),
                                    QStringLiteral("wizard:Ornith.Personality.Kestrix.WSDLWizard"),
                                    [&] { answerImportWizard(wsdl); }));
    EXPECT_EQ(kx::DialogScript::pending(), 0);

    // The unit joined the project and shows as the current editor page.
    const QString unit = QDir(QFileInfo(project->GetFileName()).absolutePath()).filePath(QStringLiteral("Echo.pas"));
    const QList<kx::CreatedModule> made = kx::createdModules();
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(made.last().implFileName, unit);
    EXPECT_EQ(made.last().ownerFile, project->GetFileName());
    EXPECT_TRUE(made.last().implSource.contains(QStringLiteral("unit Echo;")));
    EXPECT_TRUE(made.last().implSource.contains(QStringLiteral("IEcho = interface(IInvokable)")));
    QTabWidget* pages = kx::editorArea();
    ASSERT_TRUE(pages && pages->currentWidget());
    EXPECT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("Echo.pas"));
    auto* editor = qobject_cast<QPlainTextEdit*>(pages->currentWidget());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->toPlainText().remove(QLatin1Char('\r')),
              QString(made.last().implSource).remove(QLatin1Char('\r')));

    // Component > Import WSDL...: the same unit again, overwritten on Yes
    // although the user made it read-only.
    IPtr<TEditBuffer> buffer;
    for (const IPtr<TEditBuffer>& b : kx::openEditors())
        if (b->GetFileName() == unit) buffer = b;
    ASSERT_TRUE(buffer);
    buffer->SetText(QStringLiteral("unit Echo; { changed by hand }"));
    buffer->SetIsReadOnly(true);
    const int modules = int(kx::createdModules().size());
    answerImportWizard(wsdl);
    kx::DialogScript::push(mrYes);
    ASSERT_TRUE(host.click(QStringLiteral("ImportWSDLMenuItem")));
    EXPECT_EQ(kx::DialogScript::pending(), 0);
    EXPECT_EQ(kx::createdModules().size(), modules);
    EXPECT_FALSE(buffer->GetIsReadOnly());
    EXPECT_NE(withoutStamp(made.last().implSource), made.last().implSource) << "the header's time line is there";
    EXPECT_EQ(withoutStamp(buffer->Text()), withoutStamp(made.last().implSource));
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.last().text.startsWith(QStringLiteral("A file with the same unit name, 'Echo.pas', exists")));
    EXPECT_TRUE(QFile::exists(QDir(bin.path()).filePath(QStringLiteral("WSDLImp.ini"))));
    qunsetenv("KPX_BIN_DIR");
    qunsetenv("KPX_STARTUP_DIR");
}

TEST(Journey, ARealServiceImportedFromTheComponentMenuJoinsTheProject)
{
    const QString document = QStringLiteral("/usr/share/doc/libsoap-wsdl-perl/examples/wsdl/genericbarcode.xml");
    if (!QFileInfo::exists(document))
        GTEST_SKIP() << "libsoap-wsdl-perl is not installed (scripts/install-deps.sh installs it)";
    QTemporaryDir work, bin;
    ASSERT_TRUE(work.isValid() && bin.isValid());
    qputenv("KPX_STARTUP_DIR", work.path().toUtf8());
    JourneyHost host;
    ASSERT_TRUE(host.errors().isEmpty()) << host.errors().join('\n').toStdString();
    host.app().showMainWindow();
    qputenv("KPX_BIN_DIR", bin.path().toUtf8());
    const IPtr<IOTAProject> project = newPascalConsoleProject(host);
    ASSERT_TRUE(project);

    // Component > Import WSDL... on the service's document.
    answerImportWizard(document);
    ASSERT_TRUE(host.click(QStringLiteral("ImportWSDLMenuItem")));
    EXPECT_EQ(kx::DialogScript::pending(), 0);
    const QList<kx::CreatedModule> made = kx::createdModules();
    ASSERT_FALSE(made.isEmpty());
    const kx::CreatedModule unit = made.last();
    const QString file =
        QDir(QFileInfo(project->GetFileName()).absolutePath()).filePath(QStringLiteral("genericbarcode.pas"));
    EXPECT_EQ(unit.implFileName, file);
    EXPECT_EQ(unit.ownerFile, project->GetFileName());
    // The service's operations and classes, the runtime's types by their
    // Pascal names.
    EXPECT_TRUE(unit.implSource.contains(QStringLiteral("= interface(IInvokable)")));
    EXPECT_TRUE(unit.implSource.contains(QStringLiteral("Boolean"))) << unit.implSource.left(4000).toStdString();

    // The unit is the editor page in front, as written.
    QTabWidget* pages = kx::editorArea();
    ASSERT_TRUE(pages && pages->currentWidget());
    EXPECT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("genericbarcode.pas"));
    auto* editor = qobject_cast<QPlainTextEdit*>(pages->currentWidget());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->toPlainText().remove(QLatin1Char('\r')), QString(unit.implSource).remove(QLatin1Char('\r')));
    qunsetenv("KPX_BIN_DIR");
    qunsetenv("KPX_STARTUP_DIR");
}

} // namespace
} // namespace journeys
