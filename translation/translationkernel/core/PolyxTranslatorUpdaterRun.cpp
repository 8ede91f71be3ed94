// The custom updater's run: Execute over the source files of a run or over
// one translated file, and the per-file step (notes of an open manager or
// from disk, the read-back of an edited translated file, the merge, the
// translated file written by the creator, the save).
#include "translationkernel/PolyxTranslatorUpdater.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxStrs.h"

#include "rtl/CodePages.h"

#include "rtl/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// What one run over the source files carries from step to step.
struct TPolyxCustomUpdater::RunArgs {
    // Borrowed from Execute's caller, like the other pointers here, so a RunArgs must not outlive
    // the call. The list brings in the source names and takes back the translated names.
    TStringList* callerFiles;
    QString projectName;
    QString baseDir;
    QString xlatPath;
    TStats* stats;
    bool overwrite;
    // True when the caller passed both languages; only then does the run add to FTranslatorCount.
    bool lcidsGiven;
    void* data;
    const TCallBackFunc* callBack;
};

namespace {

bool runFileExists(const QString& name) { return !name.isEmpty() && QFileInfo(name).isFile(); }

// QSaveFile writes to a temporary file and replaces the target on commit, so a failed copy leaves
// an existing target intact.
void runCopyFile(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(source, in.errorString()));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(in.readAll()) < 0 || !out.commit())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(target, out.errorString()));
}

// Reads the file as UTF-8 and writes it in the ANSI code page to a new temporary file. The caller
// has to remove the returned file.
QString runReencodeOrc(const QString& fileName)
{
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, in.errorString()));
    const QString text = QString::fromUtf8(in.readAll());
    // Passing the original name keeps the extension on the copy, even when a number has to be
    // added to the name.
    const QString temp = PolyxCreateTempFile(QFileInfo(fileName).fileName());
    if (temp.isEmpty()) throw EFCreateError(QStringLiteral("Cannot create a temporary copy of \"%1\"").arg(fileName));
    QSaveFile out(temp);
    if (!out.open(QIODevice::WriteOnly) || out.write(kx::encodeCodePage(text, kx::ansiCodePage())) < 0 || !out.commit())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(temp, out.errorString()));
    return temp;
}

} // namespace

// An empty singleFileName starts a run over source files; otherwise that one translated file is
// read back into its notes. In a source run, sourceFiles is replaced by the names of the
// translated files, and an Exception in one file is shown without ending the run.
void TPolyxCustomUpdater::Execute(TStringList& sourceFiles, const QString& singleFileName, const QString& projectName,
                                  const QString& baseDir, const QString& xlatPath, TStats& stats, bool overwrite,
                                  std::uint32_t origLCID, std::uint32_t xlatLCID, void* data,
                                  const TCallBackFunc& callBack)
{
    const bool lcidsGiven = origLCID != 0 && xlatLCID != 0;
    // If either language is 0, both are taken from the file's statistics, even if the other was
    // given. Without a recorded source language there is nothing to update.
    if (!lcidsGiven) {
        const TFileStats fs = GetStats(singleFileName, false);
        if (fs.OrigLCID == 0) return;
        origLCID = fs.OrigLCID;
        xlatLCID = fs.XlatLCID;
    }
    FOrigLCID = origLCID;
    FXlatLCID = xlatLCID;
    FUpdateFromOrig = singleFileName.isEmpty();
    const RunArgs run{&sourceFiles, projectName, baseDir, xlatPath, &stats, overwrite, lcidsGiven, data, &callBack};

    if (!FUpdateFromOrig) {
        if (!CanUpdateFromXlat())
            PolyxAssert(QStringLiteral("UpdateFromTrans: Updates of translation file not allowed in the DidUZA "
                                       "translator:\r\n\"%1\"")
                            .arg(singleFileName));
        FCurrXlatName = singleFileName;
        FCurrNotesName = GetNotesFileName(singleFileName);
        // A top-level read-back has no source of its own: the notes keep
        // the original file name they recorded.
        if (!FInExecute) FCurrName.clear();
        if (!runFileExists(singleFileName)) throw EFOpenError(QStringLiteral("File not found: %1").arg(singleFileName));
        processFile(singleFileName, run);
        return;
    }

    // The names are copied first, because the caller's list is emptied and refilled as the result.
    FFiles.Clear();
    for (int i = 0; i < sourceFiles.Count(); ++i) FFiles.Add(sourceFiles.Strings(i));
    sourceFiles.Clear();
    // An empty list means the files of the project; if these cannot be had, the caller's list
    // stays empty.
    if (FFiles.Count() == 0 && !GetProjectFiles(projectName)) return;
    FCreator = GetCreator();
    FFiles.Sort();
    const bool cpp = IsCppPersonalityProject(projectName);
    for (int i = 0; i < FFiles.Count(); ++i) {
        const QString file = FFiles.Strings(i);
        FCurrName = file;
        // Names are derived in a chain: the translated name from the source, then the notes name
        // from the translated name.
        FCurrXlatName = GetXlatFileName(file, xlatPath, baseDir, nullptr);
        FCurrNotesName = GetNotesFileName(FCurrXlatName);
        // Added before the file is processed, because sourceStep takes the last entry off again
        // when the strings cannot be loaded.
        sourceFiles.Add(FCurrXlatName);
        QString temp;
        try {
            // The 8-bit copy is what is read and copied; the notes keep the
            // real file's name and date.
            if (cpp && QFileInfo(file).suffix().compare(QLatin1String("orc"), Qt::CaseInsensitive) == 0)
                temp = runReencodeOrc(file);
            processFile(temp.isEmpty() ? file : temp, run);
        } catch (const Exception& e) {
            // The file's notes stay as they were; the run goes on.
            ShowError(e.Message());
            // The entry may already be gone, so the last name is compared first; otherwise the
            // name of an earlier file could be removed.
            if (sourceFiles.Count() > 0 && sourceFiles.Strings(sourceFiles.Count() - 1) == FCurrXlatName)
                sourceFiles.Delete(sourceFiles.Count() - 1);
        }
        if (!temp.isEmpty()) QFile::remove(temp);
    }
    FCreator = nullptr;
}

// Merges a hand-edited translated file into the notes already open, by calling Execute from within
// a source run. FInExecute makes the inner step keep FNewNotesFile and leave saving and counting
// to the outer one. The inner call overwrites the current names and direction, so they are put
// back on success and on an exception.
void TPolyxCustomUpdater::readBackXlat(const RunArgs& run)
{
    const QString name = FCurrName, notes = FCurrNotesName, xlat = FCurrXlatName;
    // The inner run gets its own list and counts, so the caller's results show just the source
    // merge.
    TStringList scratch;
    TStats scratchStats;
    FInExecute = true;
    try {
        Execute(scratch, xlat, run.projectName, run.baseDir, run.xlatPath, scratchStats, false, FOrigLCID, FXlatLCID,
                nullptr, TCallBackFunc());
    } catch (...) {
        FInExecute = false;
        FCurrName = name, FCurrNotesName = notes, FCurrXlatName = xlat;
        FUpdateFromOrig = true;
        throw;
    }
    FInExecute = false;
    FCurrName = name, FCurrNotesName = notes, FCurrXlatName = xlat;
    FUpdateFromOrig = true;
}

// Chooses the notes to work on, then reads back the translated file or goes on to sourceStep. The
// notes of an open manager win over those on disk, and a nested read-back keeps the ones already
// in FNewNotesFile.
void TPolyxCustomUpdater::processFile(const QString& fileName, const RunArgs& run)
{
    // The old files must go before the notes are chosen, so that nothing is opened from them. A
    // nested read-back passes false and deletes nothing.
    if (run.overwrite) {
        QFile::remove(FCurrXlatName);
        QFile::remove(FCurrNotesName);
    }
    TPolyxTranslatorMgr* mgr = FindMgr(FCurrXlatName);
    if (!FInExecute) {
        if (mgr) {
            FNewNotesFile = mgr->NotesFile();
        } else {
            TPolyxBaseNotesFile* notes = FMgrClass->GetNotesClass()->Create();
            FNewNotesFile = Supports<IPolyxNotesFile>(static_cast<IInterface*>(notes));
            // Without the interface no reference owns the object, so it has to be deleted by hand
            // before the throw.
            if (!FNewNotesFile) {
                delete notes;
                throw Exception(QStringLiteral("The notes class does not implement the notes-file interface"));
            }
            // With no notes file the object stays as created, and the merge then takes the strings
            // as new.
            if (runFileExists(FCurrNotesName)) FNewNotesFile->Open(FCurrNotesName);
        }
    }
    if (!FUpdateFromOrig) {
        if (!FInExecute) FNotesChanged = false;
        // If nothing can be loaded, the merge is skipped, FNotesChanged stays false and the notes
        // on disk are not rewritten.
        if (LoadStrings(FCurrXlatName)) UpdateFile(*run.stats);
        if (!FInExecute) {
            if (FNotesChanged) FNewNotesFile->SaveAs(FCurrNotesName);
            if (mgr) mgr->SetNotesFile(FNewNotesFile);
            if (run.lcidsGiven) ++FTranslatorCount;
        }
        return;
    }
    sourceStep(fileName, run, mgr);
}

// Handles one source file in a fixed order: edits in the translated file are read back, the source
// is merged, the translated file is written, and the notes are saved last. Regenerating before the
// read-back would overwrite the edits.
void TPolyxCustomUpdater::sourceStep(const QString& fileName, const RunArgs& run, TPolyxTranslatorMgr* mgr)
{
    FNotesChanged = false;
    // Both answers are taken before this step writes anything, since later branches depend on what
    // was there at the start.
    bool notesExist = runFileExists(FCurrNotesName);
    const bool xlatExisted = runFileExists(FCurrXlatName);
    bool separated = IsSeparatedNotes(notesExist, xlatExisted);
    // Here the translated file itself still serves as the notes. It is opened as such, saved under
    // the notes name in the newer version, and handled as separate notes from then on.
    if (!separated && xlatExisted && FNewNotesFile->GetStats()->GetVersion().isEmpty()) {
        FNewNotesFile->Open(FCurrXlatName);
        FNewNotesFile->SaveAsNewVersion(FCurrNotesName, QStringLiteral("9.0"));
        notesExist = true;
        separated = true;
    }
    bool edited = separated && DataHasChanged(false);
    // Edits can be merged now only if there are notes to match them with. Without notes, edited
    // stays true and the read-back waits until the source merge has created the items.
    if (edited && notesExist) {
        readBackXlat(run);
        edited = false;
    }
    if (*run.callBack) (*run.callBack)(fileName, run.data);

    if (DataHasChanged(true)) {
        if (!LoadStrings(fileName)) {
            // Takes back the translated name that Execute added for this file.
            if (run.callerFiles->Count() > 0) run.callerFiles->Delete(run.callerFiles->Count() - 1);
            return;
        }
        UpdateFile(*run.stats);
        if (!separated && !runFileExists(FCurrXlatName)) {
            runCopyFile(fileName, FCurrXlatName);
        } else if (GenerateXlat() && (notesExist || !xlatExisted)) {
            if (runFileExists(FCurrXlatName)) QFile::remove(FCurrXlatName);
            runCopyFile(fileName, FCurrXlatName);
            if (FCreator) FCreator->Execute(FNewNotesFile, FCurrXlatName, FXlatLCID, nullptr);
            // The rewritten file gets the date that UpdateFile recorded from the old one, so the
            // next run does not take it for edited.
            if (xlatExisted) PolyxSetFileDate(FCurrXlatName, FNewNotesFile->GetStats()->GetXlatDateTime());
            else // a new translated file: the notes record its own date, so it is not taken for edited
                FNewNotesFile->GetStats()->SetXlatDateTime(DateOfFile(FCurrXlatName));
        }
        if (edited) readBackXlat(run);
        if (run.lcidsGiven) ++FTranslatorCount;
    } else if (GenerateXlat() && separated && !runFileExists(FCurrXlatName) && runFileExists(fileName)) {
        runCopyFile(fileName, FCurrXlatName);
        if (FCreator) FCreator->Execute(FCurrNotesName, FCurrXlatName, FXlatLCID, nullptr);
        const TDateTime date = DateOfFile(FCurrXlatName);
        const auto stats = FNewNotesFile->GetStats();
        if (PolyxFloatToStr(stats->GetXlatDateTime()) != PolyxFloatToStr(date)) {
            stats->SetXlatDateTime(date);
            FNotesChanged = true;
        }
    }
    const QString backup = PolyxMakeBackupFileName(FCurrNotesName);
    if (FNotesChanged && !separated) {
        // QFile::rename does not replace an existing file, so an old backup has to go first.
        QFile::remove(backup);
        QFile::rename(FCurrNotesName, backup);
        runCopyFile(fileName, FCurrNotesName);
    }
    if (FNotesChanged) {
        FNewNotesFile->SaveAs(FCurrNotesName);
        // Reached after a successful save; if SaveAs throws, the backup with the previous notes
        // stays on disk.
        if (!separated) QFile::remove(backup);
        if (mgr) mgr->SetNotesFile(FNewNotesFile);
    }
}
