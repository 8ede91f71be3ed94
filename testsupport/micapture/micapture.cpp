// Records the transcript of one debugging scenario:
//   micapture <scenario> <gdb|lldb> <front-end> <debuggee> <source-dir> <out-file>
// For lldb the front end is our LLDB-dialect front end (a Python program).
#include "Scenarios.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 7) {
        QTextStream(stderr)
            << "usage: micapture <scenario> <gdb|lldb> <front-end> <debuggee> <source-dir> <out-file>\n";
        return 2;
    }
    TScenarioSetup s;
    s.IsLLDB = a[2] == QLatin1String("lldb");
    s.FrontEnd = a[3];
    if (s.IsLLDB) {
        s.FrontArgs = QStringList{a[3]};
        s.FrontEnd = QStringLiteral("/usr/bin/python3");
        s.Prompt = QStringLiteral("(gdb)\r\n");
    } else {
        s.FrontArgs = QStringList{"--nw", "--nx", "--interpreter=mi2"};
        s.Prompt = QStringLiteral("(gdb) \n");
    }
    s.Debuggee = a[4];
    s.SourceDir = a[5];
    QString error;
    const QString t = RunScenario(a[1], s, &error);
    if (t.isEmpty()) {
        QTextStream(stderr) << "micapture: " << error << "\n";
        return 1;
    }
    QFile out(a[6]);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
    out.write(t.toUtf8());
    const QStringList complaints = SyntaxComplaints(t);
    for (const auto& c : complaints) QTextStream(stderr) << "rejected: " << c << "\n";
    return complaints.isEmpty() ? 0 : 3;
}
