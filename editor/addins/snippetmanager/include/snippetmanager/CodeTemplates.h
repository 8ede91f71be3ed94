// The code-template model: templates, their points, scripts and code
// references, the arguments of an insertion, and the package group that was
// current when each item was added.
#pragma once

#include "rtl/SysUtils.h"
#include "snippetmanager/CodeTemplateAPI.h"
#include "snippetmanager/Export.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// What a service tells about the group an item came from.
struct IGetGroupID : IInterface {
    KX_INTERFACE(IGetGroupID, IInterface, "{195AF736-B5AC-4B7D-B250-05CA6A01A4FD}");
    // Answered at two levels: the service does so for items registered with it, and a template for
    // the items in its own lists.
    virtual int GetGroupIDOf(const IPtr<IInterface>& item) = 0;
};

// Drops what a group added.
struct IClearGroupID : IInterface {
    KX_INTERFACE(IClearGroupID, IInterface, "{B2E052BC-F9DE-4980-B2C9-861F068108B4}");
    // Templates and points both implement this, because each keeps its own list of scripts tagged
    // with a group.
    virtual void ClearGroupIDOf(int group) = 0;
};

// The file age a template recorded when its file name was set.
struct ICodeTemplateAge : IInterface {
    // Kept apart from IOTACodeTemplate, so the slots of the host's interface stay unchanged;
    // callers reach it by a query on the template.
    KX_INTERFACE(ICodeTemplateAge, IInterface, "{4D722D04-DAB7-470A-9E39-6E6B7AED8723}");
    virtual int GetFileAge() = 0;
};

namespace CodeTemp {
// The group of the foreign code the service calls now; -1 when none.
SNIPPETMANAGER_EXPORT int CurrentGroupID();
// Sets the current group for its lifetime (reset also when the call raises).
class SNIPPETMANAGER_EXPORT GroupScope {
public:
    // Bind the scope to a named local variable around the foreign call. An unnamed temporary would
    // be destroyed at the end of its own statement, before the call it should cover.
    explicit GroupScope(int group);
    ~GroupScope();
    // Copying is forbidden because the destructor of a second copy would reset the current group
    // once more, possibly while the first scope is still active.
    GroupScope(const GroupScope&) = delete;
    GroupScope& operator=(const GroupScope&) = delete;
};
// The same object behind two interface pointers.
SNIPPETMANAGER_EXPORT bool sameObject(IInterface* a, IInterface* b);
// Every field of a template, its points, scripts and references, one per
// line (for comparing templates read, written and read again).
SNIPPETMANAGER_EXPORT QString describeTemplate(IOTACodeTemplate* t);
} // namespace CodeTemp

// An item of a template's or point's list and the group current when added.
struct TIntfReference {
    // Held as the root interface so that one list type fits references, points and scripts; typed
    // getters have to convert it back. The smart pointer keeps the item alive while it is listed.
    IPtr<IInterface> FIntf;
    // Starts at -1, the same value CurrentGroupID uses for no group, so an untagged entry belongs
    // to none.
    int FGroupID = -1;
};
using TIntfReferenceList = std::vector<TIntfReference>;

// Holds the values of one script. Its setters know nothing of the template that lists it, so
// editing a script later does not raise that template's dirty flag; the caller has to do so.
class SNIPPETMANAGER_EXPORT TCodeTemplateScript : public TInterfacedObject, public IOTACodeTemplateScript {
public:
    KX_INTERFACES(IOTACodeTemplateScript)
    void SetScriptLanguage(const QString& value) override { FScriptLanguage = value; }
    QString GetScriptLanguage() override { return FScriptLanguage; }
    TOTATemplateScriptExecution GetExecution() override { return FExecution; }
    void SetExecution(TOTATemplateScriptExecution value) override { FExecution = value; }
    QString GetScript() override { return FScript; }
    // Trimming affects just the two ends of the whole text: blanks and line breaks before the
    // first and after the last visible character go, while inner lines keep their indentation. The
    // language name is stored as given.
    void SetScript(const QString& value) override { FScript = Trim(value); }

private:
    QString FScript;
    QString FScriptLanguage;
    // With 0 the script matches no occasion, so it stays idle until SetExecution gives it at least
    // one bit.
    TOTATemplateScriptExecution FExecution = 0;
};

// Stores both strings exactly as given, without trimming, and like a script it does not mark an
// owning template as changed.
class SNIPPETMANAGER_EXPORT TTemplateCodeReference : public TInterfacedObject, public IOTATemplateCodeReference {
public:
    KX_INTERFACES(IOTATemplateCodeReference)
    QString GetReference() override { return FReference; }
    void SetReference(const QString& value) override { FReference = value; }
    QString GetUrl() override { return FUrl; }
    void SetUrl(const QString& value) override { FUrl = value; }

private:
    QString FReference;
    QString FUrl;
};

// One class supplies the code for plain and typed points. It implements the object interface in
// C++ but hides that from queries, so callers must tell the two apart by QueryInterface and not by
// the C++ type.
class SNIPPETMANAGER_EXPORT TCodeTemplatePoint : public TInterfacedObject,
                                                 public IClearGroupID,
                                                 public IOTACodeTemplateObject {
public:
    // A plain point does not answer IOTACodeTemplateObject's id.
    HResult QueryInterface(const TGUID& iid, void** obj) override { return queryPoint(iid, obj, false); }
    // Both interface bases declare the counting methods, and this single override serves them
    // both, so a reference taken through either one counts towards the same lifetime.
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }
    bool GetEditable() override { return FEditable; }
    void SetEditable(bool value) override { FEditable = value; }
    QString GetValue() override { return FValue; }
    // A default text loses its outer blanks: "  i " is stored as "i". Whitespace at either end of
    // a point's value therefore cannot be kept.
    void SetValue(const QString& value) override { FValue = Trim(value); }
    QString GetID() override { return FID; }
    // Trimmed on storing, so " name " becomes "name"; code comparing against the ID should use the
    // trimmed form.
    void SetID(const QString& value) override { FID = Trim(value); }
    QString GetToolTip() override { return FToolTip; }
    void SetToolTip(const QString& value) override { FToolTip = Trim(value); }
    void SetIsDefault(bool value) override { FDefault = value; }
    bool GetIsDefault() override { return FDefault; }
    IPtr<IOTACodeTemplateScript> GetScripts(int index) override;
    void AddScript(const IPtr<IOTACodeTemplateScript>& script) override;
    int GetScriptCount() override { return static_cast<int>(FScripts.size()); }
    bool GetMultiLine() override { return FMultiLine; }
    void SetMultiLine(bool value) override { FMultiLine = value; }
    // Concerns the scripts in FScripts, which are the items of a point that carry a group.
    void ClearGroupIDOf(int group) override;
    // A plain point answers no object interface: see TCodeTemplateObject.
    QString GetType() override { return QString(); }
    // Discards the value, so a type name set on a plain point is lost; GetType goes on answering
    // an empty string. Create a TCodeTemplateObject to keep one.
    void SetType(const QString&) override {}

protected:
    // The isObject argument decides whether the id of IOTACodeTemplateObject is answered. Both
    // classes pass their own constant, so the remaining query logic stays in one place.
    HResult queryPoint(const TGUID& iid, void** obj, bool isObject);

private:
    // A new point is not editable until SetEditable(true) is called, so a format reader has to set
    // this explicitly for points the user may fill in.
    bool FEditable = false;
    QString FValue;
    QString FID;
    QString FToolTip;
    bool FDefault = false;
    bool FMultiLine = false;
    TIntfReferenceList FScripts;
};

// A point of a template with the type name of an object.
class SNIPPETMANAGER_EXPORT TCodeTemplateObject : public TCodeTemplatePoint {
public:
    // Passing true is what makes this class visible as an object; without this override it would
    // inherit the refusal of the plain point.
    HResult QueryInterface(const TGUID& iid, void** obj) override { return queryPoint(iid, obj, true); }
    QString GetType() override { return FType; }
    void SetType(const QString& value) override { FType = value; }

private:
    QString FType;
};

// The template model. Most simple properties are written through setString or setValue, which keep
// change tracking in one place; a new persistent property should take the same route. Points,
// scripts and references are separate counted objects with setters of their own, so changing one
// of them directly bypasses this tracking.
class SNIPPETMANAGER_EXPORT TCodeTemplate : public TInterfacedObject,
                                            public IGetGroupID,
                                            public IClearGroupID,
                                            public ICodeTemplateAge,
                                            public IOTACodeTemplate {
public:
    KX_INTERFACES(IGetGroupID, IClearGroupID, ICodeTemplateAge, IOTACodeTemplate)

    IPtr<IOTATemplateCodeReference> GetReferences(int index) override;
    void SetReferences(int index, const IPtr<IOTATemplateCodeReference>& value) override;
    void AddReference(const IPtr<IOTATemplateCodeReference>& value) override;
    int ReferencesCount() override { return static_cast<int>(FReferences.size()); }
    IPtr<IOTACodeTemplatePoint> GetPoints(int index) override;
    int GetPointsCount() override { return static_cast<int>(FPoints.size()); }
    void AddPoint(const IPtr<IOTACodeTemplatePoint>& point) override;
    IPtr<IOTACodeTemplatePoint> FindPoint(const QString& name) override;
    IPtr<IOTACodeTemplateScript> GetScript(int index) override;
    void AddScript(const IPtr<IOTACodeTemplateScript>& script) override;
    int ScriptCount() override { return static_cast<int>(FScripts.size()); }
    QString GetDescription() override { return FDescription; }
    // Descriptive texts such as description, author, title and help URL are trimmed before they
    // are stored.
    void SetDescription(const QString& value) override { setString(FDescription, Trim(value)); }
    QString GetImportedNamespaces(int index) override;
    void SetImportedNamespaces(int index, const QString& value) override;
    void AddNamespace(const QString& value) override;
    int NamespaceCount() override { return static_cast<int>(FNamespaces.size()); }
    QString GetAuthor() override { return FAuthor; }
    void SetAuthor(const QString& value) override { setString(FAuthor, Trim(value)); }
    QString GetKeywords(int index) override;
    void SetKeywords(int index, const QString& value) override;
    void AddKeyword(const QString& value) override;
    int KeywordCount() override { return static_cast<int>(FKeywords.size()); }
    QString GetShortcut() override { return FShortcut; }
    // Stored as given, like the language, editor options, delimiter and format. These serve as
    // keys or exact tokens, so the caller must supply them without stray blanks.
    void SetShortcut(const QString& value) override { setString(FShortcut, value); }
    TOTATemplateType GetTemplateType() override { return FTemplateType; }
    void SetTemplateType(TOTATemplateType value) override { setValue(FTemplateType, value); }
    QString GetLanguage() override { return FLanguage; }
    void SetLanguage(const QString& value) override { setString(FLanguage, value); }
    QString GetEditorOpts() override { return FEditorOpts; }
    void SetEditorOpts(const QString& value) override { setString(FEditorOpts, value); }
    QString GetDelimiter() override { return FDelimiter; }
    void SetDelimiter(const QString& value) override { setString(FDelimiter, value); }
    TOTATemplateKind GetKind() override { return FTemplateKind; }
    void SetKind(TOTATemplateKind value) override { setValue(FTemplateKind, value); }
    QString GetCode() override { return FCode; }
    // Trimming removes the indentation of the first line but not of later ones: "  begin\n    x;\n
    // end;" is kept as "begin\n    x;\n  end;".
    void SetCode(const QString& value) override { setString(FCode, Trim(value)); }
    bool GetIsDirty() override { return FDirty; }
    // Writes the flag directly in either direction; setValue can only raise it.
    void SetIsDirty(bool value) override { FDirty = value; }
    QString GetFileName() override { return FFileName; }
    // Also records the file's age, so this is more than a plain field write; the age then belongs
    // to the moment of this call.
    void SetFileName(const QString& value) override;
    QString GetHelpUrl() override { return FHelpUrl; }
    void SetUrl(const QString& value) override { setString(FHelpUrl, Trim(value)); }
    QString GetTitle() override { return FTitle; }
    void SetTitle(const QString& value) override { setString(FTitle, Trim(value)); }
    QString GetTemplateFormat() override { return FFormat; }
    void SetTemplateFormat(const QString& value) override { setString(FFormat, value); }
    TOTATemplateInvokeKind GetInvokeKind() override { return FInvokeKind; }
    // Assigned directly instead of through setValue, so changing the invoke kind alone leaves the
    // dirty flag as it was.
    void SetInvokeKind(TOTATemplateInvokeKind value) override { FInvokeKind = value; }
    void Clear() override;

    // Returns the recorded number without looking at the disk. Comparing it with the file's
    // present age shows whether the file has changed since.
    int GetFileAge() override { return FFileAge; }
    // The item arrives as a plain interface pointer, whose address can differ from the stored one
    // for the same object; CodeTemp::sameObject exists for such comparisons.
    int GetGroupIDOf(const IPtr<IInterface>& item) override;
    void ClearGroupIDOf(int group) override;

private:
    // Takes the field by reference, so one routine serves all the string properties, whether or
    // not their setters trim first.
    void setString(QString& field, const QString& value);
    // Together with addEntry this serves the two string lists, namespaces and keywords; the list
    // is passed in, so both follow the same rules.
    void setEntry(QStringList& list, int index, const QString& value);
    void addEntry(QStringList& list, const QString& value);
    template <class T>
    void setValue(T& field, T value)
    {
        // Writing the present value changes nothing: with FTemplateType at 1, setting 1 returns
        // here, while setting 5 stores it and raises the flag. Without this test, rewriting equal
        // values would mark the template as changed.
        if (field == value) return;
        field = value;
        FDirty = true;
    }

    TIntfReferenceList FReferences;
    TIntfReferenceList FPoints;
    TIntfReferenceList FScripts;
    QString FDescription;
    QStringList FNamespaces;
    QString FAuthor;
    QStringList FKeywords;
    QString FShortcut;
    TOTATemplateType FTemplateType = 0;
    QString FLanguage;
    QString FEditorOpts;
    QString FDelimiter;
    TOTATemplateKind FTemplateKind = 0;
    QString FCode;
    bool FDirty = false;
    QString FFileName;
    QString FHelpUrl;
    QString FTitle;
    QString FFormat;
    TOTATemplateInvokeKind FInvokeKind = 0;
    // Stays at -1 until a file name is set, which is how a template made in memory starts.
    int FFileAge = -1;
};

// Values passed into an insertion; names match without regard to case.
class SNIPPETMANAGER_EXPORT TTemplateArgs : public TInterfacedObject, public IOTATemplateArgs {
public:
    KX_INTERFACES(IOTATemplateArgs)
    QString GetValue(const QString& name) override;
    // Values are strings looked up by name, such as "selected" for the selected text; because case
    // is ignored, "Selected" and "selected" address the same entry.
    void SetValue(const QString& name, const QString& value) override;

private:
    // Both list pointers start out null, so a list has to be created before it is used. Names and
    // values live in separate lists, so an addition must keep their positions aligned.
    std::unique_ptr<QStringList> FNames;
    std::unique_ptr<QStringList> FValues;
};
