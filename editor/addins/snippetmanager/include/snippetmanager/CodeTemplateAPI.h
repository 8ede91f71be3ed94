// The host's code-template interfaces (unit Codetemplateapi): templates,
// their points, scripts and code references, the template service, file
// format readers and writers, script engines and change notifiers.
//
// Methods keep the slot order of the host's interfaces.  The interfaces of
// the insertion and sync-edit operations take the host's edit view, which
// is only named here.
#pragma once

#include "rtl/Interfaces.h"

#include <QList>
#include <QString>

#include <bitset>
#include <cstdint>

// Declares the abstract contracts between template data, the file formats that read and write it,
// the script engines, and the service that ties them together. A file extension leads to a format
// name, and the format name to a reader or writer factory, whose product fills or saves an
// IOTACodeTemplate. The service hands templates out by index, by shortcut with editor options, or
// by partial token, and inserts them into an edit view. Change notifiers receive a kind of change
// together with the template it concerns. Since callers depend on the slot order, a new method
// belongs in a derived interface.
struct IOTAEditView;

// A set of templates' uses (one byte): the bits below.
using TOTATemplateType = std::uint8_t;
// These are bits to combine: ttRefactoring | ttInPlace is 1 | 4 = 5. Test one use with &, because
// == 1 would miss the value 5.
inline constexpr TOTATemplateType ttRefactoring = 1;
inline constexpr TOTATemplateType ttSurround = 2;
inline constexpr TOTATemplateType ttInPlace = 4;

// The code context a template is meant for (one byte).
using TOTATemplateKind = std::uint8_t;
// Kinds are consecutive numbers, not bits, so compare them with ==. A mask test would mislead:
// tkMethodDecl & tkMemberDecl is 2 & 3 = 2, which is nonzero although the kinds differ.
inline constexpr TOTATemplateKind tkNone = 0;
inline constexpr TOTATemplateKind tkMethodBody = 1;
inline constexpr TOTATemplateKind tkMethodDecl = 2;
inline constexpr TOTATemplateKind tkMemberDecl = 3;
inline constexpr TOTATemplateKind tkDecl = 4;
inline constexpr TOTATemplateKind tkTypeDecl = 5;
inline constexpr TOTATemplateKind tkComment = 6;
inline constexpr TOTATemplateKind tkUnused7 = 7;
inline constexpr TOTATemplateKind tkPage = 8;
inline constexpr TOTATemplateKind tkFile = 9;
inline constexpr TOTATemplateKind tkAny = 10;
inline constexpr TOTATemplateKind tkAnyNoMemberRef = 11;
inline constexpr TOTATemplateKind tkMemberRef = 12;

// How a template is invoked (one byte, compared numerically).
using TOTATemplateInvokeKind = std::uint8_t;
// The order carries meaning for numeric comparisons: a test for >= ikManual accepts 1 and 2 and
// rejects ikNone. A value inserted between them would change such tests.
inline constexpr TOTATemplateInvokeKind ikNone = 0;
inline constexpr TOTATemplateInvokeKind ikManual = 1;
inline constexpr TOTATemplateInvokeKind ikAuto = 2;

// When a script runs (a set, one byte).
using TOTATemplateScriptExecution = std::uint8_t;
// A script may hold several occasions: seEnter | seLeave is 2 | 4 = 6, which matches a request for
// seLeave because 6 & 4 = 4. An execution of 0 matches none of them.
inline constexpr TOTATemplateScriptExecution seValidation = 1;
inline constexpr TOTATemplateScriptExecution seEnter = 2;
inline constexpr TOTATemplateScriptExecution seLeave = 4;
inline constexpr TOTATemplateScriptExecution seSyncEvent = 8;

// Tells a notifier what happened to the template passed along with it; see
// IOTATemplateChangeNotifier.
enum TOTATemplateNotificationType { ntTemplateAdded = 0, ntTemplateRemoved = 1, ntTemplateReloaded = 2 };

// Template indices: slots of the service's store.
using TTemplateIndexArray = QList<std::int32_t>;
// A set of the 256 byte-sized characters.
using TSysCharSet = std::bitset<256>;

// A script carries its text and a language name but no engine. The service's FindEngine turns a
// language name into the engine that can execute it.
struct IOTACodeTemplateScript : IInterface {
    KX_INTERFACE(IOTACodeTemplateScript, IInterface, "{A9385BEA-6CE9-457D-B36E-5914E34E918F}");
    virtual void SetScriptLanguage(const QString& value) = 0;
    virtual QString GetScriptLanguage() = 0;
    // The result is a set of the se bits, so test it with a mask rather than for equality.
    virtual TOTATemplateScriptExecution GetExecution() = 0;
    virtual void SetExecution(TOTATemplateScriptExecution value) = 0;
    virtual QString GetScript() = 0;
    virtual void SetScript(const QString& value) = 0;
};

// Pairs a reference with a URL, both as plain strings; the interface offers no check that either
// one resolves.
struct IOTATemplateCodeReference : IInterface {
    KX_INTERFACE(IOTATemplateCodeReference, IInterface, "{4949AB6F-2659-44A4-89D7-6692069E2FC2}");
    virtual QString GetReference() = 0;
    virtual void SetReference(const QString& value) = 0;
    virtual QString GetUrl() = 0;
    virtual void SetUrl(const QString& value) = 0;
};

// The scripts of a point are reached by position, from 0 to GetScriptCount() - 1. The interface
// can add a script but has no call to remove a single one.
struct IOTACodeTemplatePoint100 : IInterface {
    KX_INTERFACE(IOTACodeTemplatePoint100, IInterface, "{F94D1BBD-7ABD-4EA5-8B4C-EB302B594D98}");
    virtual bool GetEditable() = 0;
    virtual void SetEditable(bool value) = 0;
    virtual QString GetValue() = 0;
    virtual void SetValue(const QString& value) = 0;
    virtual QString GetID() = 0;
    virtual void SetID(const QString& value) = 0;
    virtual QString GetToolTip() = 0;
    virtual void SetToolTip(const QString& value) = 0;
    virtual void SetIsDefault(bool value) = 0;
    virtual bool GetIsDefault() = 0;
    // Expects a valid index (raises the list-index error otherwise).
    virtual IPtr<IOTACodeTemplateScript> GetScripts(int index) = 0;
    virtual void AddScript(const IPtr<IOTACodeTemplateScript>& script) = 0;
    virtual int GetScriptCount() = 0;
};

// Appends its methods after those of IOTACodeTemplatePoint100, so a caller that knows just the
// older interface still finds its slots in the same places.
struct IOTACodeTemplatePoint : IOTACodeTemplatePoint100 {
    KX_INTERFACE(IOTACodeTemplatePoint, IOTACodeTemplatePoint100, "{B05C9A29-3A82-437F-9F3B-2C1EE77F4B12}");
    virtual bool GetMultiLine() = 0;
    virtual void SetMultiLine(bool value) = 0;
};

// Adds a type name to a point. Code holding a plain point should query for this id first, since
// TCodeTemplatePoint refuses it and TCodeTemplateObject answers it.
struct IOTACodeTemplateObject : IOTACodeTemplatePoint {
    KX_INTERFACE(IOTACodeTemplateObject, IOTACodeTemplatePoint, "{FB3B4C8C-5757-4E5A-9091-54FF986D6D8D}");
    virtual QString GetType() = 0;
    virtual void SetType(const QString& value) = 0;
};

// References, points, scripts, namespaces and keywords are separate lists, each with its own
// count, zero-based index and add method. No method removes a single entry.
struct IOTACodeTemplate : IInterface {
    KX_INTERFACE(IOTACodeTemplate, IInterface, "{ED1EBB0B-DDD8-4157-BBFE-DDAC107BD619}");
    virtual IPtr<IOTATemplateCodeReference> GetReferences(int index) = 0;
    virtual void SetReferences(int index, const IPtr<IOTATemplateCodeReference>& value) = 0;
    virtual void AddReference(const IPtr<IOTATemplateCodeReference>& value) = 0;
    virtual int ReferencesCount() = 0;
    virtual IPtr<IOTACodeTemplatePoint> GetPoints(int index) = 0;
    virtual int GetPointsCount() = 0;
    virtual void AddPoint(const IPtr<IOTACodeTemplatePoint>& point) = 0;
    virtual IPtr<IOTACodeTemplatePoint> FindPoint(const QString& name) = 0;
    virtual IPtr<IOTACodeTemplateScript> GetScript(int index) = 0;
    virtual void AddScript(const IPtr<IOTACodeTemplateScript>& script) = 0;
    virtual int ScriptCount() = 0;
    virtual QString GetDescription() = 0;
    virtual void SetDescription(const QString& value) = 0;
    virtual QString GetImportedNamespaces(int index) = 0;
    virtual void SetImportedNamespaces(int index, const QString& value) = 0;
    virtual void AddNamespace(const QString& value) = 0;
    virtual int NamespaceCount() = 0;
    virtual QString GetAuthor() = 0;
    virtual void SetAuthor(const QString& value) = 0;
    virtual QString GetKeywords(int index) = 0;
    virtual void SetKeywords(int index, const QString& value) = 0;
    virtual void AddKeyword(const QString& value) = 0;
    virtual int KeywordCount() = 0;
    // The shortcut is half of a lookup key: the service's FindByID takes it together with the
    // editor options, so the same shortcut can serve different kinds of source.
    virtual QString GetShortcut() = 0;
    virtual void SetShortcut(const QString& value) = 0;
    virtual TOTATemplateType GetTemplateType() = 0;
    virtual void SetTemplateType(TOTATemplateType value) = 0;
    virtual QString GetLanguage() = 0;
    virtual void SetLanguage(const QString& value) = 0;
    virtual QString GetEditorOpts() = 0;
    virtual void SetEditorOpts(const QString& value) = 0;
    virtual QString GetDelimiter() = 0;
    virtual void SetDelimiter(const QString& value) = 0;
    virtual TOTATemplateKind GetKind() = 0;
    virtual void SetKind(TOTATemplateKind value) = 0;
    virtual QString GetCode() = 0;
    virtual void SetCode(const QString& value) = 0;
    // Setters of the model can raise this flag, so code that fills a template from a file has to
    // reset it afterwards if the template is to count as unchanged.
    virtual bool GetIsDirty() = 0;
    virtual void SetIsDirty(bool value) = 0;
    virtual QString GetFileName() = 0;
    virtual void SetFileName(const QString& value) = 0;
    virtual QString GetHelpUrl() = 0;
    // This is the setter that belongs to GetHelpUrl, despite the shorter name; TCodeTemplate
    // stores the value in its help URL field.
    virtual void SetUrl(const QString& value) = 0;
    virtual QString GetTitle() = 0;
    virtual void SetTitle(const QString& value) = 0;
    // Format names are also the key under which extensions, readers and writers are registered
    // with the service, so the spelling has to agree with those registrations.
    virtual QString GetTemplateFormat() = 0;
    virtual void SetTemplateFormat(const QString& value) = 0;
    virtual TOTATemplateInvokeKind GetInvokeKind() = 0;
    virtual void SetInvokeKind(TOTATemplateInvokeKind value) = 0;
    virtual void Clear() = 0;
};

// Passes values into an insertion ("selected": the selected text).
struct IOTATemplateArgs : IInterface {
    KX_INTERFACE(IOTATemplateArgs, IInterface, "{94A1859F-79E7-4FBF-A286-1315209F890C}");
    virtual QString GetValue(const QString& name) = 0;
    virtual void SetValue(const QString& name, const QString& value) = 0;
};

// Execute reports through its last argument: an engine that sets cancel to true stops the
// operation, and the service's runScripts passes that on as its result.
struct IOTACodeTemplateScriptEngine : IInterface {
    KX_INTERFACE(IOTACodeTemplateScriptEngine, IInterface, "{49A9DED0-9B1B-425B-9752-06E85ED9AE78}");
    virtual QString GetIDString() = 0;
    virtual QString GetLanguage() = 0;
    // `syncPoints`: the host's sync-edit points of the insertion.
    virtual void Execute(const IPtr<IOTACodeTemplate>& codeTemplate, const IPtr<IOTACodeTemplatePoint>& point,
                         const IPtr<IInterface>& syncPoints, const IPtr<IOTACodeTemplateScript>& script,
                         bool& cancel) = 0;
};

// The template itself is passed, not its index, so a listener for a removal need not look it up in
// the store.
struct IOTATemplateChangeNotifier : IInterface {
    KX_INTERFACE(IOTATemplateChangeNotifier, IInterface, "{7F316770-186E-41E5-9C91-87D7801B2D40}");
    virtual void ChangeNotification(TOTATemplateNotificationType kind, const IPtr<IOTACodeTemplate>& codeTemplate) = 0;
};

struct IOTATemplateReader : IInterface {
    KX_INTERFACE(IOTATemplateReader, IInterface, "{31F52EEB-290E-46D5-9496-49F216380BB0}");
    virtual IPtr<IOTACodeTemplate> GetTemplate() = 0;
    virtual void SetTemplate(const IPtr<IOTACodeTemplate>& value) = 0;
    // Returns nothing: the caller supplies the template to fill, and so decides whether a new
    // object or an existing one receives the content.
    virtual void Load(const QString& fileName, const IPtr<IOTACodeTemplate>& codeTemplate) = 0;
};

struct IOTATemplateWriter : IInterface {
    KX_INTERFACE(IOTATemplateWriter, IInterface, "{3EBA335E-61AB-4A75-BF60-B8FE552BD4EB}");
    virtual IPtr<IOTACodeTemplate> GetTemplate() = 0;
    virtual void SetTemplate(const IPtr<IOTACodeTemplate>& value) = 0;
    // Takes no file name, unlike the reader's Load, so the destination has to come from the
    // template, which carries one in GetFileName.
    virtual void Save(const IPtr<IOTACodeTemplate>& codeTemplate) = 0;
};

// Has no methods of its own; it is just the common base of reader and writer factories.
struct IOTATemplateFactory : IInterface {
    KX_INTERFACE(IOTATemplateFactory, IInterface, "{6EF4BEBB-32DB-4074-9BA9-050E4CA0939A}");
};

// Reader and writer factories answer one and the same id; the service keeps
// them apart by where it stores them.
struct IOTATemplateReaderFactory : IOTATemplateFactory {
    // Because the writer factory has the same id, a successful query by it does not prove that an
    // object creates readers. The typed parameters of RegisterReader and RegisterWriter make the
    // distinction.
    KX_INTERFACE(IOTATemplateReaderFactory, IOTATemplateFactory, "{A1F52E3E-FD9F-4BC4-BE80-284889F94275}");
    virtual IPtr<IOTATemplateReader> CreateReader() = 0;
    // Raises when the file cannot be read as the format's document.
    virtual bool HandlesFile(const QString& fileName) = 0;
};

struct IOTATemplateWriterFactory : IOTATemplateFactory {
    KX_INTERFACE(IOTATemplateWriterFactory, IOTATemplateFactory, "{A1F52E3E-FD9F-4BC4-BE80-284889F94275}");
    virtual IPtr<IOTATemplateWriter> CreateWriter() = 0;
};

// Register a format's extension, reader and writer under the same format name, since that string
// is all that links the three calls.
struct IOTACodeTemplateServices100 : IInterface {
    KX_INTERFACE(IOTACodeTemplateServices100, IInterface, "{AF5A5EDA-DF66-4E07-8CAF-19BBDCF92D82}");
    // The service answers with the length of its slot list, and the store keeps free slots in a
    // second list. Do not read the result as the number of live templates.
    virtual int GetCodeObjectCount() = 0;
    virtual IPtr<IOTACodeTemplate> GetCodeObjects(int index) = 0;
    // The set has 256 positions while a QChar can hold values up to 65535, so check that a
    // character's code is below 256 before indexing the set.
    virtual TSysCharSet GetTemplateCharSet(const QString& editorOpts) = 0;
    virtual void RegisterExtension(const QString& extension, const QString& format) = 0;
    virtual void RegisterReader(const IPtr<IOTATemplateReaderFactory>& reader, const QString& format) = 0;
    virtual void RegisterWriter(const IPtr<IOTATemplateWriterFactory>& writer, const QString& format) = 0;
    // Keep the returned index: RemoveNotifier accepts that number and not the notifier.
    virtual int AddNotifier(const IPtr<IOTATemplateChangeNotifier>& notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
    virtual void RegisterScriptEngine(const IPtr<IOTACodeTemplateScriptEngine>& engine) = 0;
    virtual IPtr<IOTACodeTemplateScriptEngine> FindEngine(const QString& language) = 0;
    // In TCodeTemplateManager this just asks whether the store has an entry for the editor
    // options. It runs no validation, which is what ValidateTemplates is for.
    virtual bool ValidTemplates(const QString& editorOpts) = 0;
    virtual void ValidateTemplates() = 0;
    virtual bool InsertCodeByShortcut(const QString& shortcut, const QString& editorOpts,
                                      const IPtr<IOTAEditView>& editView, bool remove,
                                      const IPtr<IOTATemplateArgs>& args) = 0;
    virtual bool InsertCode(int index, const IPtr<IOTAEditView>& editView, bool remove,
                            const IPtr<IOTATemplateArgs>& args) = 0;
    virtual bool AutoComplete(const IPtr<IOTAEditView>& editView, QChar key) = 0;
    virtual void LoadTemplates(const QString& folder) = 0;
    virtual void RemoveTemplate(const IPtr<IOTACodeTemplate>& codeTemplate) = 0;
    // The identifier here is the pair of shortcut and editor options, and the result is a slot
    // index that InsertCode can take.
    virtual int FindByID(const QString& shortcut, const QString& editorOpts) = 0;
    virtual void ReloadTemplate(const IPtr<IOTACodeTemplate>& codeTemplate) = 0;
    virtual void SaveTemplate(const IPtr<IOTACodeTemplate>& codeTemplate) = 0;
    // The service assigns the incomplete matches to indices, so whatever the array held before the
    // call is lost.
    virtual void MatchTemplates(const QString& token, const QString& editorOpts, TTemplateIndexArray& indices) = 0;
    virtual void ReloadTemplates() = 0;
    virtual void SaveTemplates() = 0;
    virtual void RegisterLanguage(const QString& language, const QString& optionID) = 0;
    virtual void UnregisterLanguage(const QString& language) = 0;
    virtual QString LanguageToOptionID(const QString& language) = 0;
    // TCodeTemplateManager starts with a space as the automatic key and a tab as the manual one,
    // until the setters change them.
    virtual QChar GetAutoCompleteKey() = 0;
    virtual void SetAutoCompleteKey(QChar key) = 0;
    virtual QChar GetManualCompleteKey() = 0;
    virtual void SetManualCompleteKey(QChar key) = 0;
    // The result is typed as plain IInterface whatever id is asked for, so the caller has to
    // convert it to the interface it wants.
    virtual IPtr<IInterface> CreateClass(const TGUID& iid) = 0;
};

// The service answers both ids with one table.
struct IOTACodeTemplateServices : IOTACodeTemplateServices100 {
    // Adds no methods, so its slots are exactly those of IOTACodeTemplateServices100 and one table
    // can serve both.
    KX_INTERFACE(IOTACodeTemplateServices, IOTACodeTemplateServices100, "{92E1F6C0-1273-4412-9728-C83CA94AC9D0}");
};
