// The first ValidateTemplates over 1,000 template files of both formats in
// nested folders, beside `xmllint --noout` over the same files in the same
// run.  Goal: within 3 times xmllint's time.
//
//   bench_codetemplates [files] [rounds]
//
// Each round loads the folder with a new service (the first load each
// time) and runs xmllint once over every file; the medians are compared.
#include "Median.h"
#include "snippetmanager/CodeTemp.h"
#include "snippetmanager/KPXTemplates.h"
#include "snippetmanager/MSTemplates.h"

#include "rtl/FileUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Every %1 in the point text takes the same p in one arg call, so p = 1 gives name="p1", hint
// "point 1" and text "value1". In the outer text each arg call fills the lowest marker still left,
// so the calls must stay in the order namespace, n, points. The three points p0 to p2 are the ones
// the code body uses as $p0$, $p1$ and $p2$; changing the loop count means changing that body too.
QString kpxFile(int n)
{
    QString points;
    for (int p = 0; p < 3; ++p)
        points += QStringLiteral(
                      "    <point name=\"p%1\" editable=\"true\"><hint>point %1</hint><text>value%1</text></point>\n")
                      .arg(p);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<codetemplate version=\"1.0.0\" xmlns=\"%1\">\n"
                          "  <template name=\"kpx%2\" invoke=\"manual\">\n    <description>template %2</description>\n"
                          "    <author>bench</author>\n%3    <script language=\"IDE\">Prepare</script>\n"
                          "    <code language=\"Ornith\" context=\"methodbody\"><![CDATA[for $p0$ := 0 to $p1$ do\n"
                          "begin\n  $p2$\nend;]]></code>\n  </template>\n</codetemplate>\n")
        .arg(KPXTemplates::kNamespace)
        .arg(n)
        .arg(points);
}

// The Literal "name" and the Object "type" declare the two placeholders in the code body, $name$
// and $type$. The number n keeps title and shortcut distinct: n = 7 gives "Template 7" and "vs7".
QString vsFile(int n)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CodeTemplates xmlns=\"%1\">\n"
               "  <CodeTemplate Format=\"1.0.0\">\n    <Header>\n      <Title>Template %2</Title>\n"
               "      <Shortcut>vs%2</Shortcut>\n      <Keywords><Keyword>k</Keyword></Keywords>\n"
               "      <TemplateTypes><TemplateType>Expansion</TemplateType></TemplateTypes>\n    </Header>\n"
               "    <Template>\n      <Code Language=\"CSharp\" Kind=\"MethodBody\"><![CDATA[var $name$ = new "
               "$type$();]]></Code>\n"
               "      <Declarations>\n        <Literal><ID>name</ID><Default>x</Default></Literal>\n"
               "        <Object><ID>type</ID><Type>System.Object</Type><Default>object</Default></Object>\n"
               "      </Declarations>\n      <Imports><Import><Namespace>System</Namespace></Import></Imports>\n"
               "    </Template>\n  </CodeTemplate>\n</CodeTemplates>\n")
        .arg(MSTemplates::kNamespace)
        .arg(n);
}

using kx::bench::median;

} // namespace

// Exits with 0 when the last round loaded as many templates as there are files, 1 when the counts
// differ, and 2 when the folder, a file or xmllint fails. A missed time goal is only printed and
// does not change the exit code.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, which max turns into 1, so there is at least one
    // file and one round to take a median of.
    const int files = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    QTemporaryDir dir;
    if (!dir.isValid()) return 2;
    // Both variables point into the temporary folder and have to be set before TemplateDir is
    // asked for the root below.
    qputenv("KPX_DOCUMENTS_DIR", dir.filePath(QStringLiteral("docs")).toUtf8());
    qputenv("KPX_TEMPLATE_DIR", dir.filePath(QStringLiteral("ide")).toUtf8());
    const QString root = CodeTemp::TemplateDir();
    QStringList names;
    for (int i = 0; i < files; ++i) {
        // Ten folders of ten subfolders, the files spread over them.
        const QString folder = QStringLiteral("%1/g%2/s%3").arg(root).arg(i % 10).arg((i / 10) % 10);
        // File 347 goes to g7/s4/t347.xml. mkpath also succeeds for a folder that already exists,
        // so it can run for every file.
        QDir().mkpath(folder);
        const QString name = QStringLiteral("%1/t%2.xml").arg(folder).arg(i);
        // Odd numbers get the vs format and even ones the kpx format. As the g folder is i % 10,
        // one g folder holds files of a single format.
        if (!kx::writeFileAtomically(name, (i % 2 ? vsFile(i) : kpxFile(i)).toUtf8())) return 2;
        names << name;
    }

    std::vector<double> ours, lint;
    int loaded = 0;
    for (int r = 0; r < rounds; ++r) {
        {
            // keep owns the manager for the round; m is only a typed view of it, for the methods
            // of the concrete class. The two PostCreate calls run before the clock starts, so
            // their cost is not in the figure.
            IPtr<IInternalCodeTemplateManager> keep(new TCodeTemplateManager);
            auto* m = static_cast<TCodeTemplateManager*>(keep.get());
            KPXTemplates::PostCreate();
            MSTemplates::PostCreate();
            QElapsedTimer t;
            t.start();
            m->ValidateTemplates();
            ours.push_back(t.nsecsElapsed() / 1e6);
            // Reset each round, so the count printed and judged at the end is the last round's.
            // Counting comes after the time is taken and skips null objects.
            loaded = 0;
            for (int i = 0; i < m->GetCodeObjectCount(); ++i) loaded += m->GetCodeObjects(i) ? 1 : 0;
            keep->UnRegister();
        }
        QProcess p;
        // Started before the process is, so xmllint's figure includes its start-up, while ours is
        // a call inside this process.
        QElapsedTimer t;
        t.start();
        // All the names go on one command line, so the system's limit on argument length also
        // limits the number of files; past it the start fails and the run ends with 2.
        p.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout")} + names);
        // Waits up to ten minutes. A program that never started also makes waitForFinished return
        // false, so a missing xmllint ends here too.
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            std::fprintf(stderr, "xmllint failed: %s\n", p.readAllStandardError().constData());
            return 2;
        }
        lint.push_back(t.nsecsElapsed() / 1e6);
    }
    const double a = median(ours);
    const double b = median(lint);
    std::printf("files: %d, loaded: %d\n", files, loaded);
    std::printf("first ValidateTemplates: %.1f ms (median of %d)\n", a, rounds);
    std::printf("xmllint --noout:         %.1f ms\n", b);
    std::printf("ratio: %.2f (goal: <= 3) %s\n", a / b, a <= 3 * b ? "ok" : "MISSED");
    return loaded == files ? 0 : 1;
}
