// The WSDL import wizard, its module creator, the gallery items and the
// Component menu's command.
#include "webserviceeditors/WSDLImporterWizard.h"

#include "webserviceeditors/WSDLCppWriter.h"
#include "webserviceeditors/WSDLImpWriter.h"
#include "webserviceeditors/WSDLImporter.h"
#include "webserviceeditors/WSDLPasWriter.h"

#include "hostcore/Folders.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/ProjectIntf.h"
#include "hostdesign/RegistrationHandles.h"
#include "loom/Actions.h"
#include "loom/Dialogs.h"
#include "loom/Menus.h"
#include "rtl/IniFiles.h"
#include "rtl/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QUrl>

namespace {

// Leads the user from a WSDL location to a generated unit open in the editor. The page handlers
// each store the answers of the page they are given and return the page that follows; Finish then
// imports the document, picks the writer for the chosen language, and either replaces the text of
// a module in the project or has a module creator deliver a new one. Generator options reach the
// importer through the global flags, which are set just before the import. Window bounds, last
// directory and location history go to an ini file at each change. The gallery items and the menu
// command share one run function and differ in whether a failure offers another try.
const QString sWizardState = QStringLiteral("Wizard State");
const QString sInputFiles = QStringLiteral("InputFiles");
const QString sLanguageChoice = QStringLiteral("LanguageChoice");
const QString sWSDLLocation = QStringLiteral("WSDLLocation");
const QString sSOAPVersionChoice = QStringLiteral("SOAPVersionChoice");
const QString sWSDLOptions = QStringLiteral("WSDLOptions");
const QString sWizardBitmap = QStringLiteral("WIZARDWSDLIMPORTER");

bool knownLanguage(const QString& personality)
{
    return personality == sOrnithPersonality || personality == sCorvanePersonality;
}

// Whatever is not Corvane gets the Ornith caption, so callers pass one of the two known languages.
// The ampersand marks the shortcut letter.
QString languageCaption(const QString& personality)
{
    return personality == sCorvanePersonality ? QStringLiteral("&C++") : QStringLiteral("&Ornith");
}

// Without the personality services the answer is no, and the language is not offered.
bool personalityInstalled(const QString& personality)
{
    const IPtr<IOTAPersonalityServices> services = PersonalityServices();
    return services && services->PersonalityExists(personality);
}

// Used for the stored window bounds: "120" gives 120, while an empty or damaged entry gives the
// default.
int toInt(const QString& text, int defaultValue)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? v : defaultValue;
}

// The open editor buffer of a file, else the file opened as a module; null
// when it cannot be read.
IPtr<TEditBuffer> bufferOf(const QString& fileName)
{
    // Both names are made absolute before comparing, so a relative and a full spelling of one file
    // match.
    for (const IPtr<TEditBuffer>& b : kx::openEditors())
        if (QFileInfo(b->GetFileName()).absoluteFilePath() == QFileInfo(fileName).absoluteFilePath()) return b;
    // A file that cannot be opened becomes a null buffer, which the caller skips, and not an
    // exception in the middle of an overwrite.
    try {
        const IPtr<TDocumentModule> module = kx::openModule(fileName);
        return module ? module->Buffer() : IPtr<TEditBuffer>();
    } catch (const Exception&) {
        return {};
    }
}

} // namespace

QString WSDLImpIniFileName()
{
    QString folder;
    if (const auto services = Supports<IOTAServices>(KestrixIDEServices())) folder = services->GetBinDirectory();
    // Without the host's services, or with an empty answer from them, the folder comes from
    // fnBinDir.
    if (folder.isEmpty()) folder = fnBinDir();
    return IncludeTrailingPathDelimiter(folder) + QStringLiteral("WSDLImp.ini");
}

QStringList ReadWSDLFileHistory(const TMemIniFile& ini)
{
    // Made without a change callback, so reading the history here cannot write to the ini file.
    TBindingOptions history(sInputFiles, nullptr);
    history.InitializeOptions(ini.ReadSectionValues(sInputFiles));
    return LoadWSDLFileHistory(history);
}

QString HistoryLocation(const QString& location)
{
    // Whatever the scheme: the authority after "://" loses what stands
    // before its last "@".
    QString r = location;
    const qsizetype sep = r.indexOf(QLatin1String("://"));
    // A scheme must stand before the separator, so plain file paths pass this step unchanged.
    if (sep > 0) {
        const qsizetype start = sep + 3;
        // The search stops at the first slash, question mark or hash, so an "@" in the path or
        // query is not taken for the end of a login.
        qsizetype end = start;
        while (end < r.size() && r[end] != u'/' && r[end] != u'?' && r[end] != u'#') ++end;
        const qsizetype at = r.lastIndexOf(u'@', end - 1);
        if (at >= start) r.remove(start, at + 1 - start);
    }
    // What a URL parser would still read as a login (other separators).
    QUrl url(r);
    if (!url.userInfo().isEmpty() || !url.password().isEmpty()) {
        url.setUserInfo(QString());
        r = url.toString();
        // If a login can still be read after the rewrite, the location is given up and an empty
        // string returned.
        if (!QUrl(r).userInfo().isEmpty()) return {};
    }
    return r;
}

// The entries are named "0", "1" and so on, and the first empty one ends the list: with "0" and
// "2" filled but "1" missing, one location comes back. Logins are removed on reading as well,
// which covers entries that were written with one.
QStringList LoadWSDLFileHistory(const TBindingOptions& history)
{
    QStringList locations;
    for (int i = 0; i < kWSDLHistoryCount; ++i) {
        const QString value = history.GetOption(QString::number(i));
        if (value.isEmpty()) break;
        locations << HistoryLocation(value);
    }
    return locations;
}

void StoreWSDLFileHistory(TBindingOptions& history, const QStringList& locations)
{
    // Clearing first keeps old entries from surviving a shorter list: after five locations,
    // storing three would otherwise leave "3" and "4" behind.
    history.Clear();
    // Locations beyond kWSDLHistoryCount are dropped from the end.
    for (int i = 0; i < locations.size() && i < kWSDLHistoryCount; ++i)
        history.SetOption(QString::number(i), HistoryLocation(locations[i]));
}

QString WSDLImportFailureText(const QString& location, const QString& message)
{
    // The location is shown without its login.
    const QString first = QStringLiteral("An error was encountered importing '%1'").arg(HistoryLocation(location));
    // The message is joined on and not passed through arg, so percent signs in it, as in an
    // escaped address, stay as they are.
    const QString head = first + QStringLiteral(":\r\n\"") + message + QLatin1Char('"');
    return head + QStringLiteral("\r\n")
           + QStringLiteral("Please verify that you've entered the correct URL/file and that it's a valid WSDL file.");
}

// The same text with a question added, for the run that can start over.
QString WSDLImportErrorText(const QString& location, const QString& message)
{
    return WSDLImportFailureText(location, message) + QStringLiteral("\r\n")
           + QStringLiteral("Do you want to try again?");
}

// ---- TWSDLModuleCreator ----------------------------------------------------

TWSDLModuleCreator::TWSDLModuleCreator(TWSDLWriter* writer) : FWSDLWriter(writer)
{
    // The project's path is read once, here, and stays empty without a project. The writer is only
    // borrowed and must outlive the host's calls to this creator.
    if (const IPtr<IOTAProject> project = ActiveProject()) FFilePath = project->GetFileName();
}

IPtr<IInterface> TWSDLModuleCreator::GetOwner() { return IPtr<IInterface>(ActiveProject().get()); }

// Puts the unit beside the project file: with the project in "/p/", the output name "Stock" and
// the extension ".cpp", the result is "/p/Stock.cpp".
QString TWSDLModuleCreator::placed(const QString& ext) const
{
    const QString name = FWSDLWriter->OutFile() + ext;
    // Without a project the unit goes where the host puts every new file.
    if (FFilePath.isEmpty()) return QDir(StartupDirectory()).absoluteFilePath(name);
    return IncludeTrailingPathDelimiter(ExtractFilePath(FFilePath)) + name;
}

QString TWSDLModuleCreator::GetImplFileName() { return placed(FWSDLWriter->SourceExt()); }

QString TWSDLModuleCreator::GetIntfFileName() { return placed(FWSDLWriter->IntfExt()); }

// The names passed in are ignored, since the writer has its own.
QString TWSDLModuleCreator::NewImplSource(const QString&, const QString&, const QString&)
{
    // A writer without a separate source puts the whole unit into its interface text, so that
    // becomes the implementation file.
    if (FWSDLWriter->HasSource()) FWSDLWriter->WriteSource();
    else FWSDLWriter->WriteIntf();
    const QString text = FWSDLWriter->DataToString();
    // The writer collects its output, so it is emptied here; otherwise the interface written next
    // would begin with this text.
    FWSDLWriter->Clear();
    return text;
}

IPtr<IOTAFile> TWSDLModuleCreator::NewImplFile(const QString& ModuleIdent, const QString& FormIdent,
                                               const QString& AncestorIdent)
{
    return StringToIOTAFile(NewImplSource(ModuleIdent, FormIdent, AncestorIdent));
}

IPtr<IOTAFile> TWSDLModuleCreator::NewIntfSource(const QString&, const QString&, const QString&)
{
    // A null file tells the host that this language has no second file.
    if (!FWSDLWriter->HasSource()) return {};
    FWSDLWriter->WriteIntf();
    const QString text = FWSDLWriter->DataToString();
    FWSDLWriter->Clear();
    return StringToIOTAFile(text);
}

// ---- TWSDLImporterWizard ---------------------------------------------------

TWSDLImporterWizard::TWSDLImporterWizard() : FWSDLGenFlags(Global_WSDLGenFlags)
{
    // The order matters: the history is read from the options object that InitOptions creates.
    InitOptions();
    LoadWSDLFileHistory();
}

TWSDLImporterWizard::~TWSDLImporterWizard() = default;

void TWSDLImporterWizard::InitOptions()
{
    try {
        FIniFile = std::make_unique<TMemIniFile>(WSDLImpIniFileName());
    } catch (const Exception&) {
        // An unreadable file: the defaults, and nothing written over it.
        FIniFile = std::make_unique<TMemIniFile>();
    }
    // Both option sets report changes through this callback, which writes to FIniFile. That is why
    // the ini file is created before them.
    const auto changed = [this](const QString& section, const QString& name, const QString& value) {
        OptionChanged(section, name, value);
    };
    FUIOptions = std::make_unique<TBindingOptions>(sWizardState, changed);
    // The default goes in before the stored values, so an entry in the ini file overrides it.
    FUIOptions->EnsureOption(QStringLiteral("RememberLastInput=True"));
    FUIOptions->InitializeOptions(FIniFile->ReadSectionValues(sWizardState));
    FWSDLHistory = std::make_unique<TBindingOptions>(sInputFiles, changed);
    FWSDLHistory->InitializeOptions(FIniFile->ReadSectionValues(sInputFiles));
}

// The leading colons reach the free function of the same name, which this member would otherwise
// hide.
void TWSDLImporterWizard::LoadWSDLFileHistory() { FWSDLFileHistory = ::LoadWSDLFileHistory(*FWSDLHistory); }

// Called when the location page is left, so the location is remembered even if the import fails
// later. Without a page, the history loaded at the start is stored again.
void TWSDLImporterWizard::SaveWSDLFileHistory()
{
    if (FWSDLLocationPage) FWSDLFileHistory = FWSDLLocationPage->GetHistory();
    StoreWSDLFileHistory(*FWSDLHistory, FWSDLFileHistory);
}

void TWSDLImporterWizard::OptionChanged(const QString& section, const QString& name, const QString& value)
{
    // An empty name stands for the whole section, which is erased; otherwise one value is written.
    if (name.isEmpty()) FIniFile->EraseSection(section);
    else FIniFile->WriteString(section, name, value);
    try {
        // Written out at every change, so settings do not depend on the wizard ending normally.
        FIniFile->UpdateFile();
    } catch (const Exception&) {
        // The settings stay in memory for this run.
    }
}

// Asks the host for a page and passes it out as the wanted interface. The result is false, and the
// page null, when the wizard services are absent or the page made does not support that interface.
// Callers keep the page in a member and call this only while that is null, so moving back and
// forth uses the same page.
template <class Page>
bool TWSDLImporterWizard::CreatePage(TWizardPageKind kind, IPtr<Page>& page, const QString& name)
{
    const IPtr<IKestrixWizards> wizards = KestrixWizards();
    const IPtr<IWizardPage> made = wizards ? wizards->CreatePage(kind) : IPtr<IWizardPage>();
    page = Supports<Page>(made);
    if (made) made->SetName(name);
    return bool(page);
}

void TWSDLImporterWizard::SetImage(const IPtr<IWizardPage>& page, const QString& resourceName)
{
    // The package's bitmaps; a missing one leaves the page without a picture.
    const QPixmap image(QStringLiteral(":/webserviceeditors/%1.png").arg(resourceName));
    page->SetImage(image);
}

void TWSDLImporterWizard::Start()
{
    if (!FWizard) return;
    const QRect current = FWizard->GetBounds();
    // Each bound falls back by itself to the window's current value, so a partly filled ini
    // section still works.
    FWizard->SetBounds(QRect(toInt(FUIOptions->GetOption(QStringLiteral("FormLeft")), current.left()),
                             toInt(FUIOptions->GetOption(QStringLiteral("FormTop")), current.top()),
                             toInt(FUIOptions->GetOption(QStringLiteral("FormWidth")), current.width()),
                             toInt(FUIOptions->GetOption(QStringLiteral("FormHeight")), current.height())));
    // Each handler is registered under the page it reads, not the one it returns: the language
    // choice goes with HandleLanguagePage, which delivers the location page.
    FWizard->AddPage(sLanguageChoice, [this](const IPtr<IWizardPage>& p) { return HandleLanguagePage(p); });
    FWizard->AddPage(sWSDLLocation, [this](const IPtr<IWizardPage>& p) { return HandleWSDLLocationPage(p); });
    FWizard->AddPage(sSOAPVersionChoice, [this](const IPtr<IWizardPage>& p) { return HandleSOAPVersionPage(p); });
    FWizard->AddPage(sWSDLOptions, [this](const IPtr<IWizardPage>& p) { return HandleWSDLOptionsPage(p); });
}

// Prepares the language page even when the language is already settled, since HandleLanguagePage
// takes its answer from the page's selected value.
IPtr<IWizardPage> TWSDLImporterWizard::FirstPage()
{
    if (!FLanguagePage && !CreatePage(TWizardPageKind::Choice, FLanguagePage, sLanguageChoice)) return {};
    // The page is reused, so the choices of an earlier call have to go.
    FLanguagePage->Clear();
    QString language;
    const auto modules = Supports<IOTAModuleServices>(KestrixIDEServices());
    // With an active project in the main group, the project's own language is taken.
    if (modules && modules->MainProjectGroup() && modules->GetActiveProject()) {
        if (const auto custom = Supports<ICustomProject>(modules->GetActiveProject()))
            language = custom->GetPersonality();
        FSkippedLanguagePage = true;
    } else if (knownLanguage(FPersonality)) {
        language = FPersonality;
        FSkippedLanguagePage = true;
    }
    if (knownLanguage(language)) {
        // The page gets a single choice, so nothing but the settled language can be selected.
        FLanguagePage->AddChoice(languageCaption(language), language);
    } else {
        SetImage(FLanguagePage, sWizardBitmap);
        FLanguagePage->SetTitle(QStringLiteral("Language"));
        FLanguagePage->SetDescription(QStringLiteral("Select the language for the WSDL you would like to import."));
        for (const QString& p : {sOrnithPersonality, sCorvanePersonality})
            if (personalityInstalled(p)) FLanguagePage->AddChoice(languageCaption(p), p);
    }
    if (FWizard) {
        FWizard->SetBackButtonEnabled(false);
        FWizard->SetNextButtonEnabled(true);
        FWizard->SetFinishButtonEnabled(false);
        FWizard->SetCancelButtonEnabled(true);
    }
    return FLanguagePage;
}

// Stores the language and fills the location page with the last directory and the history. Null is
// returned if that page cannot be made.
IPtr<IWizardPage> TWSDLImporterWizard::HandleLanguagePage(const IPtr<IWizardPage>& page)
{
    // If the page is not a choice page, the language known so far stays.
    if (const auto choices = Supports<IChoicePage>(page)) FPersonality = choices->GetSelectedValue().toString();
    if (!FWSDLLocationPage && !CreatePage(TWizardPageKind::WSDLLocation, FWSDLLocationPage, sWSDLLocation)) return {};
    SetImage(FWSDLLocationPage, sWizardBitmap);
    FWSDLLocationPage->SetTitle(QStringLiteral("WSDL Location"));
    FWSDLLocationPage->SetDescription(
        QStringLiteral("Input Location information for the WSDL you would like to import."));
    FWSDLLocationPage->SetLastDirectory(FUIOptions->GetOption(QStringLiteral("LastWSDLDir")));
    FWSDLLocationPage->SetHistory(FWSDLFileHistory);
    // Going back is allowed only if the language page was really shown.
    FWizard->SetBackButtonEnabled(!FSkippedLanguagePage);
    FWizard->SetNextButtonEnabled(true);
    FWizard->SetFinishButtonEnabled(false);
    FWizard->SetCancelButtonEnabled(true);
    return FWSDLLocationPage;
}

IPtr<IWizardPage> TWSDLImporterWizard::HandleWSDLLocationPage(const IPtr<IWizardPage>& page)
{
    if (const auto location = Supports<IWSDLImporterWizardLocationPage>(page)) {
        // Blanks around a pasted address are removed, so an entry of blanks alone counts as empty
        // for the Next button below.
        FWSDLLocation = location->GetWSDLLocation().trimmed();
        FAuthenticationUserName = location->GetUserName();
        FAuthenticationPassword = location->GetPassword();
        FAuthenticationProxy = location->GetProxy();
        // Stored now and not at the end, so the history does not depend on the import succeeding.
        SaveWSDLFileHistory();
        FUIOptions->SetOption(QStringLiteral("LastWSDLDir"), location->GetCurrentDirectory());
    }
    if (!FSOAPVersionPage && !CreatePage(TWizardPageKind::Choice, FSOAPVersionPage, sSOAPVersionChoice)) return {};
    SetImage(FSOAPVersionPage, sWizardBitmap);
    FSOAPVersionPage->SetTitle(QStringLiteral("SOAP Version"));
    FSOAPVersionPage->SetDescription(QStringLiteral("Select which version of SOAP you would like to use."));
    // Filled only once: returning to the location page and going on again would otherwise add the
    // three choices a second time.
    if (FSOAPVersionPage->GetChoices().isEmpty()) {
        // The values are what ImportWSDL tests later: 1 forces SOAP 1.1, 2 forces SOAP 1.2, and 0
        // leaves both flags untouched.
        FSOAPVersionPage->AddChoice(QStringLiteral("&Automatic SOAP versioning. (Recommended)"), 0);
        FSOAPVersionPage->AddChoice(QStringLiteral("&Process only WSDL Binding extensions for the SOAP 1.1 Protocol"),
                                    1);
        FSOAPVersionPage->AddChoice(QStringLiteral("Process &only WSDL Binding extensions for the SOAP 1.2 Protocol"),
                                    2);
    }
    FWizard->SetBackButtonEnabled(true);
    // Without a location there is nothing to import, so the wizard cannot go on.
    FWizard->SetNextButtonEnabled(!FWSDLLocation.isEmpty());
    FWizard->SetFinishButtonEnabled(false);
    FWizard->SetCancelButtonEnabled(true);
    return FSOAPVersionPage;
}

IPtr<IWizardPage> TWSDLImporterWizard::HandleSOAPVersionPage(const IPtr<IWizardPage>& page)
{
    if (const auto choices = Supports<IChoicePage>(page)) FSOAPVersion = choices->GetSelectedValue().toInt();
    if (!FWSDLOptionsPage && !CreatePage(TWizardPageKind::Options, FWSDLOptionsPage, sWSDLOptions)) return {};
    SetImage(FWSDLOptionsPage, sWizardBitmap);
    FWSDLOptionsPage->SetTitle(QStringLiteral("WSDL Import Options"));
    FWSDLOptionsPage->SetDescription(QStringLiteral("Select WSDL Import Options."));
    // Rebuilt at every visit from the flags held by the wizard.
    FWSDLOptionsPage->Clear();
    // The sorted order is for display only. Each option carries its flag's number, by which
    // HandleWSDLOptionsPage asks for it again.
    for (const ::WSDLGenFlags f : WSDLImpWriter::GetSortedWSDLGenFlags())
        if (WSDLImpWriter::IsOptionHandledByOptionsPage(f))
            FWSDLOptionsPage->AddOption(WSDLImpConst::OptDescriptions(f)
                                            + QStringLiteral(" (-O%1)").arg(WSDLImpConst::OptCommandLineFlags(f)),
                                        int(f), FWSDLGenFlags.contains(f));
    FWizard->SetBackButtonEnabled(true);
    // This is the last page, so Finish takes the place of Next.
    FWizard->SetNextButtonEnabled(false);
    FWizard->SetFinishButtonEnabled(true);
    FWizard->SetCancelButtonEnabled(true);
    return FWSDLOptionsPage;
}

// Returns null in each case, as no page follows this one.
IPtr<IWizardPage> TWSDLImporterWizard::HandleWSDLOptionsPage(const IPtr<IWizardPage>& page)
{
    const auto options = Supports<IOptionsPage>(page);
    if (!options) return {};
    for (int i = 0; i < WSDLGenFlagCount; ++i) {
        const auto f = ::WSDLGenFlags(i);
        // Flags that the page does not show keep the value they had when the wizard started.
        if (!WSDLImpWriter::IsOptionHandledByOptionsPage(f)) continue;
        const int state = options->GetOptionState(i);
        if (state == 0) FWSDLGenFlags << f;
        else if (state == 1) FWSDLGenFlags >> f;
    }
    return {};
}

// The bounds are stored as decimal text under the names that Start reads. Both ways of ending the
// wizard come through here.
void TWSDLImporterWizard::saveBounds()
{
    if (!FWizard) return;
    const QRect r = FWizard->GetBounds();
    FUIOptions->SetOption(QStringLiteral("FormLeft"), QString::number(r.left()));
    FUIOptions->SetOption(QStringLiteral("FormTop"), QString::number(r.top()));
    FUIOptions->SetOption(QStringLiteral("FormWidth"), QString::number(r.width()));
    FUIOptions->SetOption(QStringLiteral("FormHeight"), QString::number(r.height()));
}

// Only the bounds are stored here; history and last directory were already stored when the
// location page was left.
void TWSDLImporterWizard::Cancel() { saveBounds(); }

void TWSDLImporterWizard::Finish()
{
    // Comes first because the import may throw, and the window position would then be lost.
    saveBounds();
    ImportWSDL();
}

// Replaces the text of a unit that already belongs to the active project. On false, the caller
// goes on to create a new module.
bool TWSDLImporterWizard::overwriteOpenModule(TWSDLWriter& writer, const QString& fileName)
{
    const std::optional<TOTAModuleInfo> info = GetModuleFromActiveProject(fileName);
    if (!info) return false;
    // A writer with a separate source produces a pair of files, any other a single one.
    const int expected = writer.HasSource() ? 2 : 1;
    // The module's files: the source, and for a pair the header beside it.
    QStringList files{info->FileName};
    if (expected == 2) {
        const QString header = ChangeFileExt(info->FileName, writer.IntfExt());
        // The header counts if it is on disk or open in the host, so one that has not been saved
        // yet is found too.
        if (QFileInfo::exists(header) || kx::findModule(header)) files << header;
    }
    // If the header of a pair is missing, nothing has been changed up to this point.
    if (files.size() != expected) return false;
    bool done[2] = {false, false};
    for (int i = 0; i < files.size(); ++i) {
        const IPtr<TEditBuffer> buffer = bufferOf(files[i]);
        if (!buffer) continue;
        // The read-only mark is lifted before the text is replaced; the user has already agreed to
        // the overwrite.
        if (buffer->GetIsReadOnly()) buffer->SetIsReadOnly(false);
        // The interface goes into the second file of a pair, or into the only file of a writer
        // without a separate source.
        if (expected == 1 || i == 1) writer.WriteIntf();
        else writer.WriteSource();
        {
            // The edit writer lives only in this block, so it is released before the next file is
            // handled. Deleting the full length and then inserting replaces the whole text in a
            // way the user can undo.
            const IPtr<IOTAEditWriter> w = buffer->CreateUndoableWriter();
            w->DeleteTo(buffer->Text().size());
            w->Insert(writer.DataToString());
        }
        // Without this, the header would start with the source text written in the round before.
        writer.Clear();
        done[i] = true;
    }
    return done[1] || (expected == 1 && done[0]);
}

void TWSDLImporterWizard::ImportWSDL()
{
    // The SOAP version is added to a copy, so the wizard's own flags stay as the options page left
    // them.
    TWSDLGenFlags options = FWSDLGenFlags;
    if (FSOAPVersion == 1) options << WSDLGenFlags::wfForceSOAP11;
    if (FSOAPVersion == 2) options << WSDLGenFlags::wfForceSOAP12;
    // Must happen before the import below, because the importer reads the global flags while it
    // works.
    Global_WSDLGenFlags = options;
    // The extension is cut off since the writer adds its own for each file.
    const QString outFile = ChangeFileExt(WSDLImpWriter::GetOutFileName(FWSDLLocation), QString());
    const bool cpp = FPersonality == sCorvanePersonality;
    // The importer has to know what the target language can express: the Corvane writer has weak
    // aliases, the Ornith writer has out parameters.
    const TImporterFlags flags =
        cpp ? TImporterFlags{ImporterFlag::ifWriterHasWeakAliases} : TImporterFlags{ImporterFlag::ifWriterHasOutParams};
    // No stream and no feedback callback are given, so the importer fetches the location itself
    // and reports nothing. An exception goes up to RunWSDLImportWizard.
    const IPtr<IWSDLImporter> importer =
        ::ImportWSDL(FWSDLLocation, nullptr, nullptr, flags, outFile, FAuthenticationProxy, FAuthenticationUserName,
                     FAuthenticationPassword, 30000, nullptr);
    std::unique_ptr<TWSDLWriter> writer;
    if (cpp) writer = std::make_unique<TWSDLCppWriter>(importer);
    else writer = std::make_unique<TWSDLPasWriter>(importer);

    const QString fileName = writer->OutFile() + writer->SourceExt();
    // The question appears only if the project already has a file of this name. The method ends
    // here just when the answer is yes and the overwrite worked.
    if (FileExistInActiveProject(fileName)
        && MessageDlg(QStringLiteral("A file with the same unit name, '%1', exists in the active project.  Would you "
                                     "like to overwrite its content?")
                          .arg(fileName),
                      mtConfirmation, mbYesNo)
               == mrYes
        && overwriteOpenModule(*writer, fileName))
        return;

    // Reached when the file is new, the answer was no, or the overwrite did not go through.
    writer->SetOutFile(writer->OutFile(), true);
    const auto creation = Supports<IOTAModuleCreation>(KestrixIDEServices());
    if (!creation) return;
    // The creator gets a plain pointer to the writer, which this method owns and keeps until it
    // returns.
    const IPtr<IOTAModule> module = creation->CreateModule(
        IPtr<IOTACreator>(static_cast<IOTAModuleCreatorFiles*>(new TWSDLModuleCreator(writer.get()))));
    const auto files = Supports<IOTAModuleFiles>(module);
    if (!files) return;
    // The new module's files as editor pages, the implementation in front:
    // the host's document module of a file when it made one (Save All
    // writes it), else a page of its own.
    IPtr<TEditBuffer> front;
    for (int i = 0; i < files->GetModuleFileCount(); ++i) {
        const IPtr<TDocumentModule> document = kx::findModule(files->GetModuleFileName(i));
        const IPtr<TEditBuffer> buffer =
            document ? document->Buffer() : kx::openEditor(files->GetModuleFileName(i), files->GetModuleFileSource(i));
        if (i == 0) front = buffer;
    }
    // The first file is the one brought forward, and only if it has an editor buffer.
    if (front) kx::bringEditorToFront(front);
    files->Show();
}

// ---- running it ------------------------------------------------------------

void RunWSDLImportWizard(bool retry)
{
    // Without the host's wizard services there is nothing to show, so the call ends quietly.
    const IPtr<IKestrixWizards> wizards = KestrixWizards();
    if (!wizards) return;
    QString personality;
    bool failed = false;
    for (;;) {
        // Every try gets a new wizard. Only the language is carried over directly; history, last
        // directory and bounds come back from the ini file.
        IPtr<TWSDLImporterWizard> wizard(new TWSDLImporterWizard);
        if (failed) wizard->SetPersonality(personality);
        QString error;
        try {
            const IPtr<IMrHostWizard> host = wizards->CreateWizard(IPtr<IMrWizard>(wizard.get()));
            if (host) host->Execute();
            // A finished and a cancelled wizard both end the loop here; only an exception leads
            // further down.
            return;
        } catch (const Exception& e) {
            // The wizard is declared outside the try block, so its location can still be read for
            // the message.
            error = e.Message();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // A location that cannot be read or is no WSDL document is the
        // wizard's own error box, never an exception out of a button.
        if (!retry) {
            TaskMessageDlg(QStringLiteral("WSDL Import Error"), WSDLImportFailureText(wizard->WSDLLocation(), error),
                           mtError, mbOK);
            return;
        }
        // Copied now, because the wizard is released at the end of this round.
        personality = wizard->GetPersonality();
        failed = true;
        if (TaskMessageDlg(QStringLiteral("WSDL Import Error"), WSDLImportErrorText(wizard->WSDLLocation(), error),
                           mtError, mbYesNo)
            != mrYes)
            return;
    }
}

// One such object exists for each language, and the language decides on which gallery page it
// appears.
TWSDLImportWizard::TWSDLImportWizard(const QString& personality) : TGenericWizard(personality)
{
    Author = QStringLiteral("Vantrel");
    Comment = QStringLiteral("Provide a WSDL file to the WSDL Importer and a unit will be generated that allows you to "
                             "invoke that Web Service.");
    IDString = QStringLiteral("Kestrix.WSDLWizard");
    Name = QStringLiteral("WSDL Importer");
    Page = personality == sCorvanePersonality ? QStringLiteral("Kestrix.Corvane.Web")
                                              : QStringLiteral("Kestrix.Ornith.Web");
    IconResource = QStringLiteral("WSDLIMPORTCPP");
}

// From the gallery a failure is shown once and the run ends, without the offer to try again.
void TWSDLImportWizard::Execute() { RunWSDLImportWizard(false); }

// ---- the Component menu's command --------------------------------------------

struct TSOAPMenus::Handles {
    // Members are destroyed in reverse order, so the menu item's handle goes before that of the
    // command it belongs to.
    kx::ActionHandle command;
    kx::MenuItemHandle item;
};

// Builds the command and its menu item. Without the host's services both handles stay empty.
TSOAPMenus::TSOAPMenus() : FHandles(std::make_unique<Handles>())
{
    const auto nta = Supports<INTAServices>(KestrixIDEServices());
    if (!nta) return;
    // An action already in the host's list lends its category; if it is not found, the new action
    // keeps its default one.
    TAction* dummy = nta->GetActionList() ? nta->GetActionList()->FindAction(QStringLiteral("actnCompDummy")) : nullptr;
    auto* item = new TMenuItem;
    item->SetName(QStringLiteral("ImportWSDLMenuItem"));
    auto* action = new TAction;
    action->SetName(QStringLiteral("ImportWSDLCommand"));
    if (dummy) action->SetCategory(dummy->Category());
    action->SetCaption(QStringLiteral("Import WSDL..."));
    // The callback refers to this object, so the action must not outlive it. The handle kept in
    // FHandles ties the two together.
    action->OnExecute = [this](TComponent*) { DoImportWSDLExecute(); };
    action->SetEnabled(true);
    action->SetHelpContext(kWSDLImportHelpContext);
    FHandles->command = kx::addAction(action);
    // If the menu cannot take the item, the item is deleted here, while the action keeps the
    // handle it got above.
    try {
        FHandles->item = kx::addActionMenu(QStringLiteral("ComponentMenu"), action, item, true, true);
    } catch (const Exception&) {
        delete item; // the host's menu has no Component menu
        return;
    }
    nta->UpdateMenuAccelerators(nta->GetMainMenu());
}

// Defined here and not in the class, because destroying FHandles needs the full definition of
// Handles, which only this place has.
TSOAPMenus::~TSOAPMenus() = default;

TMenuItem* TSOAPMenus::MenuItem() const { return FHandles->item.get(); }
TAction* TSOAPMenus::Command() const { return FHandles->command.get(); }

// From the menu a failure asks whether to try again, and the wizard then reopens with the same
// language.
void TSOAPMenus::DoImportWSDLExecute() { RunWSDLImportWizard(true); }

namespace WSDLImporterWizard {

namespace {
// Holds the registrations from Register until finalization.
kx::RegistrationList gRegistrations;
} // namespace

// Adds one gallery item for each language, whether or not that language is installed.
void Register()
{
    for (const QString& personality : {sOrnithPersonality, sCorvanePersonality})
        gRegistrations << kx::addWizard(
            IPtr<IOTAWizard>(static_cast<IOTARepositoryWizard160*>(new TWSDLImportWizard(personality))));
}

// Gives the registrations back at a chosen moment; otherwise they would stay until static objects
// are destroyed.
void finalization() { gRegistrations.reset(); }

} // namespace WSDLImporterWizard

namespace SoapIdeReg {

namespace {
std::unique_ptr<TSOAPMenus> gSOAPMenus;
} // namespace

// On a second call the new command is built before the old one is released.
void Register() { gSOAPMenus = std::make_unique<TSOAPMenus>(); }

// Destroys the menu object together with its handles, so it is to be called while the host's menus
// still exist.
void finalization() { gSOAPMenus.reset(); }

} // namespace SoapIdeReg
