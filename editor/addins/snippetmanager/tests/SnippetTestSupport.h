// What the code-template tests share: a fresh service per case with both
// file formats registered, template files written from the formats' tables,
// file times set explicitly, xmllint, and waiting for the event loop.
#pragma once

#include "snippetmanager/CodeTemp.h"
#include "snippetmanager/KPXTemplates.h"
#include "snippetmanager/MSTemplates.h"

#include "rtl/FileUtils.h"
#include "rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace snippettest {

inline const QString kPascal = QStringLiteral("Kestrix.EditOptions.Pascal");

// Records every change notification with the current group at the call.
class TRecordingNotifier : public TInterfacedObject, public IOTATemplateChangeNotifier {
public:
    KX_INTERFACES(IOTATemplateChangeNotifier)
    struct Call {
        TOTATemplateNotificationType kind;
        IPtr<IOTACodeTemplate> codeTemplate;
        int group;
    };
    void ChangeNotification(TOTATemplateNotificationType kind, const IPtr<IOTACodeTemplate>& t) override
    {
        calls.append({kind, t, CodeTemp::CurrentGroupID()});
        if (raise) throw Exception(QStringLiteral("notifier failed"));
    }
    QList<Call> calls;
    bool raise = false;
};

// A service of its own, added to the host's services, with both formats.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        manager = new TCodeTemplateManager;
        service = IPtr<IOTACodeTemplateServices>(manager);
    }
    void TearDown() override
    {
        manager->UnRegister();
        service = nullptr;
    }
    void addFormats()
    {
        KPXTemplates::PostCreate();
        MSTemplates::PostCreate();
    }
    IPtr<IOTACodeTemplate> newTemplate(const QString& shortcut,
                                       const QString& edOpts = QStringLiteral("Kestrix.EditOptions.Pascal"))
    {
        auto t = Supports<IOTACodeTemplate>(service->CreateClass(IOTACodeTemplate::IID));
        t->SetShortcut(shortcut);
        t->SetEditorOpts(edOpts);
        return t;
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    TCodeTemplateManager* manager = nullptr;
    IPtr<IOTACodeTemplateServices> service;
};

// The service over folders of its own: the user's below "docs", the
// IDE's below "ide", both formats, and a notifier that records.
class FolderServiceTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        qputenv("KPX_DOCUMENTS_DIR", path(QStringLiteral("docs")).toUtf8());
        qputenv("KPX_TEMPLATE_DIR", path(QStringLiteral("ide/")).toUtf8());
        addFormats();
        notifier = IPtr<TRecordingNotifier>(new TRecordingNotifier);
        service->AddNotifier(IPtr<IOTATemplateChangeNotifier>(notifier.get()));
    }
    QString user(const QString& name) const { return path(QStringLiteral("docs/code_templates/") + name); }
    QString ide(const QString& name) const { return path(QStringLiteral("ide/code_templates/") + name); }
    int find(const QString& shortcut, const QString& opts = kPascal) { return service->FindByID(shortcut, opts); }
    IPtr<TRecordingNotifier> notifier;
};

inline QString xmlEscape(const QString& s) { return s.toHtmlEscaped(); }

// A "KPXTemplate1.0" file of one template.
inline QString kpxText(const QString& shortcut, const QString& language = QStringLiteral("Ornith"),
                       const QString& code = QStringLiteral("begin end;"), const QString& description = QString())
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<codetemplate version=\"1.0.0\" xmlns=\"%1\">\n"
                          "  <template name=\"%2\">\n    <description>%3</description>\n"
                          "    <code language=\"%4\"><![CDATA[%5]]></code>\n  </template>\n</codetemplate>\n")
        .arg(KPXTemplates::kNamespace, xmlEscape(shortcut), xmlEscape(description), xmlEscape(language), code);
}

// A "VSTemplate1.0" file of one template.
inline QString vsText(const QString& shortcut, const QString& language = QStringLiteral("CSharp"),
                      const QString& code = QStringLiteral("x = 1;"))
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<CodeTemplates xmlns=\"%1\">\n  <CodeTemplate Format=\"1.0.0\">\n"
                          "    <Header><Title>t</Title><Shortcut>%2</Shortcut></Header>\n"
                          "    <Template><Code Language=\"%3\"><![CDATA[%4]]></Code></Template>\n"
                          "  </CodeTemplate>\n</CodeTemplates>\n")
        .arg(MSTemplates::kNamespace, xmlEscape(shortcut), xmlEscape(language), code);
}

// Writes a file (making its folder) and, when `age` is given, sets its time.
inline void writeFile(const QString& fileName, const QString& text, TDateTime age = 0)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << fileName.toStdString();
    f.write(text.toUtf8());
    f.close();
    if (age != 0) {
        ASSERT_EQ(FileSetDate(fileName, age), 0);
    }
}

// A sample file of the fuzz seeds.
inline QString corpus(const QString& name)
{
    return qEnvironmentVariable("KX_SNIPPET_CORPUS") + QLatin1Char('/') + name;
}

inline QString readText(const QString& fileName)
{
    QByteArray bytes;
    return kx::readFileBytes(fileName, &bytes) ? QString::fromUtf8(bytes) : QString();
}

// xmllint's verdict on a file: empty when well-formed.
inline QString xmllintErrors(const QString& fileName)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), fileName});
    if (!p.waitForFinished(30000)) return QStringLiteral("xmllint did not finish");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromUtf8(p.readAllStandardError()) + QStringLiteral(" (exit %1)").arg(p.exitCode());
    return QString();
}

// Runs the event loop until `done` holds or many seconds passed.
inline bool waitUntil(const std::function<bool()>& done, int seconds = 20)
{
    QDeadlineTimer deadline(seconds * 1000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return true;
}

} // namespace snippettest
