// TOFMUpdater's run: Execute over the forms of a run or one translated
// form, the per-file step (read-back of an edited translated form, the
// merge, the ".dti" copies and the creator's translated form), the
// translated-path rules and the class facts from the form's unit.  The
// merge itself is in PolyxOFMUpdaterMerge.cpp.
#include "formfiletranslator/PolyxOFMUpdater.h"

#include "formfiletranslator/PolyxFormNotes.h"
#include "formfiletranslator/PolyxFormType.h"
#include "formfiletranslator/PolyxOFMIds.h"
#include "formfiletranslator/PolyxOFMMgr.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxLiterals.h"
#include "translationkernel/PolyxStrs.h"
#include "translationkernel/PolyxTranslatorMgr.h"
#include "translationkernel/PolyxZazaRaze.h"

#include "rtl/Exceptions.h"
#include "rtl/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// Brings the notes of translated forms up to date and rebuilds the translated forms from them.
// Execute works in two modes: with a single file name it reads one translated form back into its
// notes, otherwise it goes through a list of source forms. Both modes reach processFile, which
// fetches the notes and either merges the translated form or hands over to sourceStep. sourceStep
// may call Execute again through readBackXlat, so the FCurr members, FUpdateFromOrig,
// FNewNotesFile and FInExecute are state shared by the outer and the nested run. The arguments of
// a run travel as pointers into Execute's own parameters and must not outlive that call.
struct TOFMUpdater::RunArgs {
    TStringList* callerFiles;
    QString projectName;
    QString baseDir;
    QString xlatPath;
    TStats* stats;
    bool overwrite;
    bool lcidsGiven;
    void* data;
    const TCallBackFunc* callBack;
};

namespace {

const QString SNotValidForm = QStringLiteral("This file is not a valid form: %1");
const QString SFileNotFound = QStringLiteral("File not found: %1");
const QString SNoFormType = QStringLiteral("No form type is registered for %1");

bool formFileExists(const QString& name) { return !name.isEmpty() && QFileInfo(name).isFile(); }

// Copies through QSaveFile, which writes to a temporary file and puts it in the target's place on
// commit, so a failed write does not leave half a form under the target name. Either failure
// throws, which ends the step for the current form.
void copyFormFile(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(source, in.errorString()));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(in.readAll()) < 0 || !out.commit())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(target, out.errorString()));
}

QString dtiName(const QString& fileName) { return ChangeFileExt(fileName, QStringLiteral(".dti")); }

// The tokens of the unit after the class name, as the scans need them.
QByteArray tokenText(TZazaRazeer& z) { return z.CurrToken(); }

// The casts to unsigned char matter: std::isalpha and std::isalnum have undefined behaviour for
// negative values, which a plain char can hold for bytes above 127.
bool isIdentifier(const QByteArray& s)
{
    if (s.isEmpty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (const char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// Tries each occurrence of the class name until one is followed by "class" and "(". For "TForm2 =
// class(TForm1)" the token after the bracket, TForm1, is the result. A field such as "Form2:
// TForm2;" stops at ";" and a forward "TForm2 = class;" has no bracket, so both send the search on
// to the next occurrence.
QString pascalAncestor(TZazaRazeer& z, const QByteArray& className)
{
    char* p = z.FindSingleToken(className, nullptr, false, false, false);
    while (p) {
        p = z.FindToken({"class", ":", ";", "end"}, p + className.size(), false, false, false);
        if (!p) break;
        if (tokenText(z).compare("class", Qt::CaseInsensitive) == 0) {
            if (z.NextToken(1, false, false, false) && tokenText(z) == "(") {
                if (z.NextToken(1, false, false, false)) return QString::fromLatin1(tokenText(z));
                break;
            }
        }
        if (z.IsEOF()) break;
        p = z.FindSingleToken(className, nullptr, false, false, false);
    }
    return QString();
}

// Looks for the class name between "class" and the first ":", "{" or ";", so a macro standing
// between the keyword and the name does no harm. The offset 5 is the length of "class".
QString cppAncestor(TZazaRazeer& z, const QByteArray& className)
{
    char* p = z.FindSingleToken("class", nullptr, false, false, false);
    while (p) {
        p = z.FindToken({className, ":", "{", ";"}, p + 5, false, false, false);
        if (!p) break;
        if (tokenText(z) == className) {
            p = z.FindToken({":", "{", ";"}, p + className.size(), false, false, false);
            if (p && tokenText(z) == ":") {
                // Two tokens on from the colon skips the access specifier: in "class TForm2 :
                // public TForm1" the first is public and the second TForm1. Without a specifier
                // the second token can be "{", which isIdentifier rejects, leaving the ancestor
                // empty.
                if (z.NextToken(2, false, false, false) && isIdentifier(tokenText(z)))
                    return QString::fromLatin1(tokenText(z));
            }
            break;
        }
        if (z.IsEOF()) break;
        p = z.FindSingleToken("class", nullptr, false, false, false);
    }
    return QString();
}

} // namespace

TOFMUpdater::TOFMUpdater() { FFormResList.SetSorted(true); }
TOFMUpdater::~TOFMUpdater() = default;

QString TOFMUpdater::_ConvertFromRawString(const QString& text) { return RawToPasString(text); }
QString TOFMUpdater::_ConvertToRawString(const QString& text) { return PasStringToRaw(text); }

QString TOFMUpdater::GetNotesFileName(const QString& xlatFileName) { return FileNameToNoteName(xlatFileName); }

// Order -1 marks an item as unused, and inserting at 0 keeps such items together at the head of
// the notes. Merge::run relies on this, because it takes over the leading items with order -1
// before it indexes the rest.
void TOFMUpdater::AddUnusedString(const IPtr<IPolyxNotesItem>& item)
{
    if (const IPtr<IPolyxFormNotesItem> form = Supports<IPolyxFormNotesItem>(item)) form->SetOrder(-1);
    FNewNotesFile->GetItems()->Insert(0, IPtr<IInterface>(item));
}

// Reads the form with the language of the side being merged: the original's in a source run, the
// translation's in a read-back. On a bad form the list is emptied and the error shown here, so
// callers only have to skip the merge.
bool TOFMUpdater::LoadStrings(const QString& fileName)
{
    try {
        TPolyxFormStream form(FUpdateFromOrig ? FOrigLCID : FXlatLCID);
        form.LoadFromFile(fileName);
        form.GetData(FCurrStrings);
        return true;
    } catch (const Exception&) {
        FCurrStrings.Clear();
        ShowError(SNotValidForm.arg(fileName));
        return false;
    }
}

QString TOFMUpdater::GetXlatFileName(const QString& fileName, const QString& xlatPath, const QString& baseDir,
                                     void* object)
{
    const auto* facts = static_cast<const TFormInfo*>(object);
    const QString dir = ExtractFilePath(fileName);
    // A class library form outside the base directory has no relative path to mirror, so it goes
    // into a "loom" folder below the translation path: DBLOGDLG.ofm becomes loom/DBLOGDLG.ofm. The
    // directory test ignores case.
    if (facts && facts->IsLoom && !dir.toUpper().startsWith(baseDir.toUpper()))
        return ::GetXlatFileName(QStringLiteral("loom/") + ExtractFileName(fileName), xlatPath, QString());
    return ::GetXlatFileName(fileName, xlatPath, baseDir);
}

// Passes zero for both languages, so Execute takes them from the statistics of the saved file and
// returns without doing anything if there are none. The list and the counts are scratch, since
// nobody asks for the result here.
void TOFMUpdater::AfterSave(const QString& fileName)
{
    TPolyxFormTypes* types = PolyxFormTypes();
    if (!types || !types->IndexOfExt(ExtractFileExt(fileName))) return;
    TStringList none;
    TStats scratch;
    Execute(none, fileName, QString(), QString(), QString(), scratch, false, 0, 0, nullptr, TCallBackFunc());
}

// Fills the facts step by step, and the class and object names come first. A caller that swallows
// an exception from the unit scan therefore still has those two. LoadFromFile runs before any
// field is set.
void TOFMUpdater::ReadClassFacts(const QString& formFile, TFormInfo& info)
{
    TPolyxFormStream form(0);
    form.LoadFromFile(formFile);
    info.FormClass = form.FormClassName();
    info.ObjectName = form.FormObjectName();
    const bool pascal = InOrnith();
    const QString unit = ChangeFileExt(formFile, pascal ? QStringLiteral(".pas") : QStringLiteral(".h"));
    QString ancestor;
    if (formFileExists(unit)) {
        TZazaRazeer z;
        if (z.InitParser(unit, true, nullptr)) {
            const QByteArray cls = info.FormClass.toLatin1();
            ancestor = pascal ? pascalAncestor(z, cls) : cppAncestor(z, cls);
        }
    }
    info.Ancestor = ancestor;
    // DesignClass and Ancestor complement each other. A root base class becomes the design class
    // and leaves no ancestor. Another ancestor, say TForm1, stays as Ancestor with TForm as design
    // class, and so does an empty one when the unit is missing or could not be scanned.
    if (!ancestor.isEmpty() && PolyxIsRootBaseClass(ancestor, nullptr)) {
        info.DesignClass = ancestor;
        info.Ancestor.clear();
    } else {
        info.DesignClass = QStringLiteral("TForm");
    }
}

void TOFMUpdater::Execute(TStringList& sourceFiles, const QString& singleFileName, const QString& projectName,
                          const QString& baseDir, const QString& xlatPath, TStats& stats, bool overwrite,
                          std::uint32_t origLCID, std::uint32_t xlatLCID, void* data, const TCallBackFunc& callBack)
{
    // Both languages must be given; if either is zero, both are replaced by those of the file's
    // statistics. The flag is kept because FTranslatorCount only goes up for runs whose caller
    // named the languages.
    const bool lcidsGiven = origLCID != 0 && xlatLCID != 0;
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
        FCurrXlatName = singleFileName;
        FCurrNotesName = GetNotesFileName(singleFileName);
        // In a nested read-back the source form's name and facts must survive, as the merge uses
        // them for the notes' file name and the localizable check. A direct call has no source
        // form, and the empty FCurrName tells UpdateFile to keep the name recorded in the old
        // notes.
        if (!FInExecute) {
            FCurrName.clear();
            FCurrFormInfo = nullptr;
        }
        if (!formFileExists(singleFileName)) throw Exception(SFileNotFound.arg(singleFileName));
        processFile(singleFileName, run);
        return;
    }

    // The objects in FFiles are bare pointers into FFacts, so the list is emptied before the facts
    // are destroyed.
    FFiles.Clear();
    FFacts.clear();
    for (int i = 0; i < sourceFiles.Count(); ++i) FFiles.Add(sourceFiles.Strings(i));
    sourceFiles.Clear();
    for (int i = FFiles.Count() - 1; i >= 0; --i) {
        // Each fact is allocated on its own, so its address stays valid while the vector grows and
        // FFiles, and later the caller's list, point to it.
        FFacts.push_back(std::make_unique<TFormInfo>());
        FFiles.PutObject(i, FFacts.back().get());
        try {
            ReadClassFacts(FFiles.Strings(i), *FFacts.back());
        } catch (const std::exception&) {
            // The facts stay as far as they were filled.
        }
    }
    // Has to come before collectProjectForms, which picks the class library's forms by the names
    // in FFormResList and looks for them in FLoomPath.
    if (InIDE) readProgramFacts(projectName);
    else FFormResList.Clear();
    if (FFiles.Count() == 0 && !collectProjectForms()) return;
    FFiles.Sort();
    for (int i = 0; i < FFiles.Count(); ++i) {
        const QString file = FFiles.Strings(i);
        FCurrName = file;
        FCurrFormInfo = static_cast<TFormInfo*>(FFiles.Objects(i));
        FCurrXlatName = GetXlatFileName(file, xlatPath, baseDir, FCurrFormInfo);
        FCurrNotesName = GetNotesFileName(FCurrXlatName);
        // The facts stay the updater's until its next run.
        sourceFiles.AddObject(FCurrXlatName, FCurrFormInfo);
        // One failing form does not end the run: its error is shown and its entry taken off the
        // caller's list. The name is compared first so that an earlier form's entry is not removed
        // if the current one is already gone.
        try {
            processFile(file, run);
        } catch (const Exception& e) {
            ShowError(e.Message());
            if (sourceFiles.Count() > 0 && sourceFiles.Strings(sourceFiles.Count() - 1) == FCurrXlatName)
                sourceFiles.Delete(sourceFiles.Count() - 1);
        }
    }
}

// Runs Execute for the translated form from inside a source run. FInExecute makes the nested run
// work on the notes already loaded and leave saving to the outer one; separate statistics keep its
// counts out of the run's totals.
void TOFMUpdater::readBackXlat(const RunArgs& run)
{
    const QString name = FCurrName, notes = FCurrNotesName, xlat = FCurrXlatName;
    TFormInfo* facts = FCurrFormInfo;
    TStringList scratch;
    TStats scratchStats;
    FInExecute = true;
    // Execute overwrites these members and sets FUpdateFromOrig to false, so they are put back on
    // both the normal and the failing way out; otherwise the following steps would go on in
    // read-back mode.
    const auto restore = [&] {
        FInExecute = false;
        FCurrName = name, FCurrNotesName = notes, FCurrXlatName = xlat;
        FCurrFormInfo = facts;
        FUpdateFromOrig = true;
    };
    try {
        Execute(scratch, xlat, run.projectName, run.baseDir, run.xlatPath, scratchStats, false, FOrigLCID, FXlatLCID,
                nullptr, TCallBackFunc());
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TOFMUpdater::processFile(const QString& fileName, const RunArgs& run)
{
    // Without a form type for the extension the notes would take the
    // translated form's own name.
    if (FCurrNotesName == FCurrXlatName) throw Exception(SNoFormType.arg(FCurrXlatName));
    // Deleting comes before the notes are looked up, so notes on disk are not found again. The
    // nested read-back passes false for overwrite and does not come through here.
    if (run.overwrite) {
        QFile::remove(FCurrXlatName);
        QFile::remove(FCurrNotesName);
    }
    TPolyxTranslatorMgr* mgr = FindMgr(FCurrXlatName);
    // Notes held by a manager take precedence over those on disk. With neither, FNewNotesFile is
    // null and the merge starts from nothing. A nested run skips this to keep the outer run's
    // notes.
    if (!FInExecute) {
        if (mgr) {
            FNewNotesFile = mgr->NotesFile();
        } else if (formFileExists(FCurrNotesName)) {
            FNewNotesFile = IPtr<IPolyxNotesFile>(new TPolyxFormNotesFile);
            FNewNotesFile->Open(FCurrNotesName);
        } else {
            FNewNotesFile = nullptr;
        }
    }
    if (!FUpdateFromOrig) {
        // A nested run leaves the flag alone, so a change made by its merge reaches sourceStep,
        // which then saves the notes even if the source form itself has not changed.
        if (!FInExecute) FNotesChanged = false;
        if (LoadStrings(FCurrXlatName)) UpdateFile(*run.stats);
        if (!FInExecute) {
            if (FNotesChanged && FNewNotesFile) FNewNotesFile->SaveAs(FCurrNotesName);
            // UpdateFile puts a new notes object in place of the old one, so the manager has to be
            // handed the new one or it would keep working with the former.
            if (mgr && FNewNotesFile) mgr->SetNotesFile(FNewNotesFile);
            if (run.lcidsGiven) ++FTranslatorCount;
        }
        return;
    }
    sourceStep(fileName, run, mgr);
}

void TOFMUpdater::sourceStep(const QString& fileName, const RunArgs& run, TPolyxTranslatorMgr* mgr)
{
    FNotesChanged = false;
    // Both answers are taken before anything is merged or written: UpdateFile creates notes where
    // there were none, and the translated form may be deleted and written again below.
    const bool notesExisted = static_cast<bool>(FNewNotesFile);
    const bool xlatExisted = formFileExists(FCurrXlatName);
    bool edited = notesExisted && DataHasChanged(false);
    if (edited) {
        // The translator's edits go into the notes first, because the translated form is about to
        // be replaced by a copy of the source and could no longer supply them.
        readBackXlat(run);
        edited = false;
    }
    if (*run.callBack) (*run.callBack)(fileName, run.data);

    if (DataHasChanged(true)) {
        if (!LoadStrings(fileName)) {
            // Execute added the translated name just before this step, so the last entry of the
            // caller's list is the current form's.
            if (run.callerFiles->Count() > 0) run.callerFiles->Delete(run.callerFiles->Count() - 1);
            return;
        }
        UpdateFile(*run.stats);
        // A translated form that exists without notes is left as it is, since its texts are not
        // recorded anywhere else. In the other cases the form is made again from a copy of the
        // source, into which the creator, if there is one, puts the translations.
        if (notesExisted || !xlatExisted) {
            QFile::remove(FCurrXlatName);
            QFile::remove(dtiName(FCurrXlatName));
            copyFormFile(fileName, FCurrXlatName);
            if (formFileExists(dtiName(fileName))) copyFormFile(dtiName(fileName), dtiName(FCurrXlatName));
            if (Creator) Creator->Execute(FNewNotesFile, FCurrXlatName, FXlatLCID, nullptr);
            // UpdateFile recorded the date of the old translated form before it was deleted.
            // Giving the rewritten file that same date keeps file and notes in step, so the next
            // run does not take it for edited.
            if (xlatExisted) PolyxSetFileDate(FCurrXlatName, FNewNotesFile->GetStats()->GetXlatDateTime());
            else // a new translated form: the notes record its date, so it is not taken for edited
                FNewNotesFile->GetStats()->SetXlatDateTime(DateOfFile(FCurrXlatName));
        }
        if (edited) readBackXlat(run);
        if (run.lcidsGiven) ++FTranslatorCount;
    } else if (FNewNotesFile && !formFileExists(FCurrXlatName) && formFileExists(fileName)) {
        copyFormFile(fileName, FCurrXlatName);
        if (formFileExists(dtiName(fileName))) copyFormFile(dtiName(fileName), dtiName(FCurrXlatName));
        if (Creator) Creator->Execute(FCurrNotesName, FCurrXlatName, FXlatLCID, nullptr);
        const TDateTime date = DateOfFile(FCurrXlatName);
        const auto stats = FNewNotesFile->GetStats();
        // The dates are compared as text, so only a difference that shows in the printed number
        // counts as a change and causes the notes to be saved.
        if (PolyxFloatToStr(stats->GetXlatDateTime()) != PolyxFloatToStr(date)) {
            stats->SetXlatDateTime(date);
            FNotesChanged = true;
        }
    }
    // The single place where a source run saves, covering the read-back, the merge and a corrected
    // date together.
    if (FNotesChanged && FNewNotesFile) {
        FNewNotesFile->SaveAs(FCurrNotesName);
        if (mgr) mgr->SetNotesFile(FNewNotesFile);
    }
}

namespace PolyxOFMUpdater {
// Installs one instance as the global Updater, replacing whatever was held there, so it has to run
// before anything uses Updater for forms.
void initialization() { Updater = IPtr<IPolyxTranslatorUpdater>(new TOFMUpdater); }
} // namespace PolyxOFMUpdater
