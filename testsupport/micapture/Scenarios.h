// Debugging scenarios over the test debuggees, driven with lines that the
// engine's request builder makes: they feed real gdb (and our LLDB front
// end) every kind of request, and their transcripts become the parser's
// fixtures.
#pragma once

#include <QString>
#include <QStringList>

struct TScenarioSetup {
    QString FrontEnd;      // program of the front end
    QStringList FrontArgs; // its arguments
    QString Prompt;        // its prompt line
    bool IsLLDB = false;
    QString Debuggee;  // the program to debug
    QString SourceDir; // where the debuggee's sources are
};

// Names of the scenarios: "threads", "throwcatch", "pascal", "loop", "crash".
QStringList ScenarioNames();
// Runs one scenario; answers its transcript (empty with Error set when the
// front end could not be started).
QString RunScenario(const QString& Name, const TScenarioSetup& Setup, QString* Error);
// The line of the source file that holds Marker (1-based), or 0.
int MarkerLine(const QString& SourceFile, const QString& Marker);
// Lines of a transcript in which the front end rejected a request's syntax.
QStringList SyntaxComplaints(const QString& Transcript);
