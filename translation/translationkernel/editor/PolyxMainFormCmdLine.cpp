// The workspace's batch runs: the command line given at start, the
// integration (updaters) and the egg integration (egg build first), the log
// and the exit code.
#include "translationkernel/PolyxCmdLine.h"
#include "translationkernel/PolyxMainForm.h"
#include "translationkernel/PolyxProjectPage.h"
#include "translationkernel/PolyxStrs.h"
#include "translationkernel/PolyxWorkspace.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextStream>
#include <QTreeWidget>

// Carries out what the command line asks for and turns the result into a log and an exit code.
// ExecuteCmdLine parses the arguments, opens the named project and, when a mode was given, hands
// over to processIntegration and then closes the window; without a mode the window stays open for
// the user. The stages share FCmdLine, which gathers log lines and the error count. FinishCmdLine
// comes last, writes the log and makes the exit code from that count. While FCmdLine does not
// exist, BatchMode is false.
bool TPolyxfrmMain::BatchMode() const { return FCmdLine && FCmdLine->BatchMode(); }

void TPolyxfrmMain::ExecuteCmdLine(const QStringList& args)
{
    // Errors logged since the window was made (translators) stay.
    const QStringList early = FCmdLine ? FCmdLine->LogStrings() : QStringList();
    FCmdLine = std::make_unique<TQDKCommandLine>();
    FCmdLine->LogStrings() = early;
    // With -I or -E anywhere on the line nobody is there to answer: a bad
    // line or a project that fails to open is logged and ends the run.
    const bool unattended = TQDKCommandLine::HasBatchSwitch(args);
    auto startFailed = [&](const QString& message) {
        if (!unattended) {
            ShowQDKError(message);
            return;
        }
        // Parsing may have thrown before batch mode was set, and FinishCmdLine sets ExitCode only
        // in batch mode, so it is switched on here before the error is reported.
        FCmdLine->SetBatchMode(true);
        ShowQDKError(message);
        close();
    };
    try {
        FCmdLine->ParseCmdLine(args);
        if (!FCmdLine->FileName().isEmpty()) OpenFile(FCmdLine->FileName());
    } catch (const Exception& e) {
        startFailed(e.Message());
        return;
    } catch (const std::exception& e) {
        startFailed(QString::fromLocal8Bit(e.what()));
        return;
    }
    if (FCmdLine->Mode() == ecmNone) {
        if (IsTranslatorMode()) {
            TranslatorsMenu->menuAction()->setVisible(true);
            OptionsMakeDictionary->setVisible(true);
            for (QAction* a : {Workspace->MakeDictionary, Workspace->EggBuild, Workspace->RecreateXlat})
                a->setVisible(true);
        }
        return;
    }
    // An exception ends the run but not this method: it is reported, and the close below still
    // follows, so the window does not stay open after a failed run.
    try {
        processIntegration(FCmdLine->Mode() == ecmEggInteg);
    } catch (const Exception& e) {
        ShowQDKError(QStringLiteral("Exception:%1").arg(e.Message()));
    } catch (const std::exception& e) {
        ShowQDKError(QStringLiteral("Exception:%1").arg(QString::fromLocal8Bit(e.what())));
    }
    close();
}

void TPolyxfrmMain::ProcessIntegration() { processIntegration(false); }
void TPolyxfrmMain::ProcessEggIntegration() { processIntegration(true); }

// Needs FCmdLine. The log is put together in a fixed order: the lines of an existing log file, an
// empty line, the header with the time, then the lines logged before the run.
void TPolyxfrmMain::processIntegration(bool egg)
{
    TQDKCommandLine& cmd = *FCmdLine;
    // What was logged before the run (translator loading) follows the header.
    const QStringList early = cmd.LogStrings();
    cmd.LogStrings().clear();
    // Without a project file name the checks and the old log are skipped, and the run works on
    // what the workspace holds.
    if (!cmd.FileName().isEmpty()) {
        if (!QFileInfo::exists(cmd.FileName()))
            throw EQDKException(QStringLiteral("File not found: \"%1\"").arg(cmd.FileName()));
        if (cmd.LogFileName().isEmpty())
            throw EQDKException(QStringLiteral("Invalid command line. Log file name is missing."));
        if (cmd.OutputFileName().isEmpty())
            throw EQDKException(QStringLiteral("Invalid command line. Output file name is missing."));
        QFile log(cmd.LogFileName());
        if (log.exists()) {
            if (log.open(QIODevice::ReadOnly | QIODevice::Text)) {
                QTextStream in(&log);
                while (!in.atEnd()) cmd.LogStrings() << in.readLine();
            }
            cmd.LogStrings() << QString();
        } else if (!QDir().mkpath(QFileInfo(cmd.LogFileName()).absolutePath())) {
            // With no directory for the log the run stops before any updater starts. The early
            // lines go back and the failure is counted, which FinishCmdLine passes on as the exit
            // code in batch mode.
            cmd.LogStrings() = early;
            cmd.SetErrorCount(cmd.ErrorCount() + 1);
            return;
        }
        const QString outDir = QFileInfo(cmd.OutputFileName()).absolutePath();
        if (!QDir().mkpath(outDir)) throw EQDKException(QStringLiteral("Cannot create %1 directory.").arg(outDir));
    }
    const QString now = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    cmd.LogStrings() << (egg ? QStringLiteral("** %1 **").arg(now) : QStringLiteral("[%1]").arg(now));
    cmd.LogStrings() << early;
    pcExternalTM->setCurrentWidget(tsEnv);
    QApplication::processEvents();
    if (egg) {
        pcExternalTM->setCurrentWidget(tsWorkspace);
        QApplication::processEvents();
        // An empty tree or a mere placeholder has nothing to build; the updaters below run all the
        // same.
        if (Workspace->tvWorkspace->topLevelItemCount() > 0 && !Workspace->Placeholder()) {
            Workspace->tvWorkspace->setCurrentItem(Workspace->tvWorkspace->topLevelItem(0));
            Workspace->EggBuildExecute(true);
        }
        QApplication::processEvents();
    }
    pcExternalTM->setCurrentWidget(tsEnv);
    tsEnv->pcProject->setCurrentIndex(tsEnv->pcProject->count() - 1);
    QApplication::processEvents();
    statusBar()->showMessage(QStringLiteral("Adding files from directory..."));
    statusBar()->showMessage(QStringLiteral("Running updaters..."));
    Workspace->ProjectRunUpdatersExecute(true);
}

// Works once; later calls return at the flag. The log is written outside batch mode too, but
// ExitCode changes only in batch mode, where two counted errors give exit code 2.
void TPolyxfrmMain::FinishCmdLine()
{
    if (!FCmdLine || FCmdLineFinished) return;
    FCmdLineFinished = true;
    FCmdLine->WriteLog();
    if (FCmdLine->BatchMode()) ExitCode = FCmdLine->ErrorCount();
}
