// The stand-alone workspace's command line: the batch switches -I and -E,
// the project file, the log and output files, and the log of a batch run
// whose error count becomes the process exit code.
#pragma once

#include "translationkernel/Export.h"

#include <QString>
#include <QStringList>

enum TQDKCommandMode { ecmNone, ecmIntegration, ecmEggInteg };

class TRANSLATIONKERNEL_EXPORT TQDKCommandLine {
public:
    TQDKCommandLine() = default;
    // Parses the parameters (without the program name).  Switches compare
    // without regard to case; values are kept as given.  A value switch
    // given last leaves its value empty.  With a file name, it is made
    // absolute and empty log and output names default to "log.txt" and
    // "out.txt" beside it.  A parameter that begins with "-" and is no
    // switch raises EQDKException "Invalid command line" once the whole
    // line is read, so that the batch mode and the log name it gives are
    // known.
    void ParseCmdLine(const QStringList& args);
    // Only in batch mode: saves the log (through a temporary file); a
    // failure sets the error count to 1.  False when it failed.
    bool WriteLog();
    // True when -I or -E stands anywhere on the line.
    static bool HasBatchSwitch(const QStringList& args);

    TQDKCommandMode Mode() const { return FMode; }
    bool BatchMode() const { return FBatchMode; }
    void SetBatchMode(bool value) { FBatchMode = value; }
    QString FileName() const { return FFileName; }
    QString LogFileName() const { return FLogFileName; }
    QString OutputFileName() const { return FOutputFileName; }
    QStringList& LogStrings() { return FLogStrings; }
    int ErrorCount() const { return FErrorCount; }
    void SetErrorCount(int value) { FErrorCount = value; }

private:
    TQDKCommandMode FMode = ecmNone;
    bool FBatchMode = false;
    QString FFileName;
    QString FLogFileName;
    QString FOutputFileName;
    QStringList FLogStrings;
    int FErrorCount = 0;
};
