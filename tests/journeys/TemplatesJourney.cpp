// Journey: code templates in the running host.  Template files in the
// user's and the IDE's template folders, of both formats, answer through
// the host's services once the host has started; a file saved into the
// user's folder while the host runs becomes a template without a command.
#include "JourneyHost.h"

#include "snippetmanager/CodeTemplateAPI.h"

#include "hostdesign/ToolsAPI.h"
#include "rtl/FileUtils.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

namespace journeys {
namespace {

void save(const QString& fileName, const QString& text)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    ASSERT_TRUE(kx::writeFileAtomically(fileName, text.toUtf8()));
}

QString ourTemplate(const QString& shortcut)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<codetemplate version=\"1.0.0\" "
                          "xmlns=\"http://schemas.vantrel.example/Ornith/2006/codetemplates\">\n"
                          "  <template name=\"%1\" invoke=\"manual\"><description>journey</description>\n"
                          "    <code language=\"Ornith\" context=\"methodbody\"><![CDATA[begin $x$ end;]]></code>\n"
                          "  </template>\n</codetemplate>\n")
        .arg(shortcut);
}

TEST(Journey, CodeTemplatesFromBothFoldersAnswerThroughTheHost)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    qputenv("KPX_DOCUMENTS_DIR", work.filePath(QStringLiteral("docs")).toUtf8());
    qputenv("KPX_TEMPLATE_DIR", work.filePath(QStringLiteral("ide")).toUtf8());
    save(work.filePath(QStringLiteral("docs/code_templates/mine/forb.xml")), ourTemplate(QStringLiteral("forb")));
    save(work.filePath(QStringLiteral("ide/code_templates/prop.xml")),
         QStringLiteral("<?xml version=\"1.0\"?>\n<CodeTemplates "
                        "xmlns=\"http://schemas.codetemplates.example/VisualStudio/2005/CodeTemplate\">\n"
                        "  <CodeTemplate Format=\"1.0.0\"><Header><Title>Property</Title><Shortcut>prop</Shortcut></Header>\n"
                        "    <Template><Code Language=\"CSharp\"><![CDATA[public int $name$ { get; set; }]]></Code></Template>\n"
                        "  </CodeTemplate>\n</CodeTemplates>\n"));

    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    const auto templates = Supports<IOTACodeTemplateServices>(KestrixIDEServices());
    ASSERT_TRUE(templates) << "the code-template service is loaded";
    templates->ValidateTemplates();
    const int forb = templates->FindByID(QStringLiteral("FORB"), QStringLiteral("Kestrix.EditOptions.Pascal"));
    ASSERT_GE(forb, 0);
    EXPECT_EQ(templates->GetCodeObjects(forb)->GetCode(), QStringLiteral("begin $x$ end;"));
    EXPECT_GE(templates->FindByID(QStringLiteral("prop"), QStringLiteral("Kestrix.EditOptions.C#")), 0);
    TTemplateIndexArray found;
    templates->MatchTemplates(QStringLiteral("f"), QStringLiteral("Kestrix.EditOptions.Pascal"), found);
    EXPECT_EQ(found, TTemplateIndexArray{forb});

    save(work.filePath(QStringLiteral("docs/code_templates/mine/trye.xml")), ourTemplate(QStringLiteral("trye")));
    QDeadlineTimer deadline(20000);
    while (templates->FindByID(QStringLiteral("trye"), QStringLiteral("Kestrix.EditOptions.Pascal")) < 0 &&
           !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    EXPECT_GE(templates->FindByID(QStringLiteral("trye"), QStringLiteral("Kestrix.EditOptions.Pascal")), 0)
        << "the watched folder took the new file";
}

} // namespace
} // namespace journeys
