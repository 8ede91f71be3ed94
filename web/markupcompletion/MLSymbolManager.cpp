// The markup symbol manager, its schema caches and the file-to-schema mapper
// (see MLSymbolManager.h).
#include "markupcompletion/MLSymbolManager.h"

#include "markupcompletion/DTDParser.h"
#include "markupcompletion/MLParser.h"
#include "markupcompletion/MLParserTags.h"
#include "markupcompletion/XSDReader.h"

#include "MarkupLog.h"
#include "MarkupText.h"

#include "hostcore/MessageView.h"
#include "hostdesign/EditorAPI.h"
#include "rtl/XmlSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>

#include <map>
#include <mutex>

namespace {

bool sameText(QStringView A, QStringView B) { return kx::markup::compareText(A, B) == 0; }

// Without an application object this is false, so Error then logs its message and ReparseTopView
// does nothing.
bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// An XSD reader with the elements built from it.
struct CachedXSD {
    std::unique_ptr<TXSDReader> reader;
    QList<IPtr<IOTAMLTag>> elements;
    // Set once the elements and their children are complete. Loading the reader and building the
    // elements are separate steps in LoadXSD, and a later manager that finds this set reuses the
    // same element objects.
    bool built = false;
};

// The process-wide schema caches, keyed by the file name in capitals.
struct SchemaCaches {
    std::map<QString, std::unique_ptr<TDTDParser>> dtds;
    std::map<QString, std::unique_ptr<CachedXSD>> xsds;
    QHash<QString, int> parses;
};

// Guards the caches and the creation of the mapper. It is recursive because a load reports errors
// through a callback while the lock is held, and the same thread may come back into code that
// takes it.
std::recursive_mutex gCacheLock;
SchemaCaches* gCaches = nullptr;

// The caller must hold gCacheLock. The caches are made on first use, so a call after finalization
// starts a new, empty set.
SchemaCaches& caches()
{
    if (!gCaches) gCaches = new SchemaCaches;
    return *gCaches;
}

// Two spellings that differ in case, such as Html.dtd and HTML.DTD, share one entry. Nothing else
// is normalised, so a relative and an absolute path to one file are two entries.
QString cacheKey(const QString& FileName) { return FileName.toUpper(); }

// ---- the file-to-schema mapper ----------------------------------------------------

class TFileToSchemaMapperService : public TInterfacedObject, public IFileToSchemaMapperService {
public:
    KX_INTERFACES(IFileToSchemaMapperService)
    bool RegisterXMLFileSchema(const QString& Extension, const QString& SchemaName) override
    {
        return Register(FXMLFiles, Extension, SchemaName);
    }
    bool RegisterASPFileSchema(const QString& Extension, const QString& SchemaName) override
    {
        return Register(FASPFiles, Extension, SchemaName);
    }
    bool IsASPFile(const QString& FileName) override { return FASPFiles.contains(ExtensionOf(FileName)); }
    QString GetASPFileSchema(const QString& FileName) override { return SchemaPath(FASPFiles, FileName); }
    bool HasSchemaForFile(const QString& FileName) override { return FXMLFiles.contains(ExtensionOf(FileName)); }
    QString GetXMLFileSchema(const QString& FileName) override { return SchemaPath(FXMLFiles, FileName); }

private:
    static QString ExtensionOf(const QString& FileName)
    {
        // The suffix is what follows the last dot: Page.ASPX gives .aspx and a.tar.gz gives .gz. A
        // name without a suffix gives an empty string.
        const QString suffix = QFileInfo(FileName).suffix();
        return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toLower();
    }
    static bool Register(QHash<QString, QString>& Table, const QString& Extension, const QString& SchemaName)
    {
        const QString ext = Extension.toLower();
        // An unknown extension with a schema name is added, and a known one with an empty name is
        // removed; the other two cases change nothing and return false. To map an extension to
        // another schema it must be removed first. Extension needs its leading dot, since
        // ExtensionOf looks up keys such as .xml.
        if (!Table.contains(ext)) {
            if (SchemaName.isEmpty()) return false;
            Table.insert(ext, SchemaName);
            return true;
        }
        if (!SchemaName.isEmpty()) return false;
        Table.remove(ext);
        return true;
    }
    static QString SchemaPath(const QHash<QString, QString>& Table, const QString& FileName)
    {
        const QString name = Table.value(ExtensionOf(FileName));
        if (name.isEmpty()) return QString();
        // The folder and the name are joined without a separator of their own. Backslashes in the
        // registered name become slashes first, so sub\a.xsd is looked for as sub/a.xsd on every
        // platform.
        return QDir::cleanPath(MarkupSchemaFolder() + QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
    }
    QHash<QString, QString> FASPFiles;
    QHash<QString, QString> FXMLFiles;
};

TFileToSchemaMapperService* gMapper = nullptr;

// Indexed directly by TParseError in LoadDTD's callback, so the order and number of titles must
// match the values of that enumeration.
const char* const kErrorTitles[] = {"Failure", "Error", "Warning", "Hint"};

// The names of a DTD expression.
QList<QByteArray> exprNames(const TDTDExprNode* Node)
{
    QList<QByteArray> names;
    for (TDTDSymbol* s : kx::markup::exprSymbols(Node)) names << s->Name();
    return names;
}

} // namespace

IFileToSchemaMapperService* GetFileToSchemaMapperService()
{
    std::lock_guard lock(gCacheLock);
    if (!gMapper) {
        gMapper = new TFileToSchemaMapperService;
        // This reference belongs to gMapper and is given back in finalization. Callers receive the
        // plain pointer without a reference of their own.
        gMapper->_AddRef();
    }
    return gMapper;
}

namespace MLSymbolManager {

void finalization()
{
    std::lock_guard lock(gCacheLock);
    if (gCaches) {
        // Elements hold each other as children, so dropping the lists alone would leave cycles
        // alive. ClearTags on a manager skips these shared elements, which makes this the place
        // where their links are cut.
        for (auto& [key, cached] : gCaches->xsds)
            for (const IPtr<IOTAMLTag>& t : std::as_const(cached->elements)) {
                t->ClearTags();
                t->ClearAttrs();
            }
        gCaches->xsds.clear();
        gCaches->dtds.clear();
        delete std::exchange(gCaches, nullptr);
    }
    if (gMapper) std::exchange(gMapper, nullptr)->_Release();
}

} // namespace MLSymbolManager

int kx::markup::schemaParseCount(const QString& FileName)
{
    // Counts the loads started by LoadDTD and LoadXSD, failed ones included, because the counter
    // goes up before the file is read. A cache hit adds nothing, a file not loaded yet gives 0,
    // and LoadXSDEx does not count.
    std::lock_guard lock(gCacheLock);
    return caches().parses.value(cacheKey(FileName));
}

// ---- construction -----------------------------------------------------------------

TMLSymbolManager::TMLSymbolManager()
    : FMLParser(std::make_unique<TMLParser>(this)), FAsciiCharList(std::make_unique<TAsciiCharList>())
{}

TMLSymbolManager::~TMLSymbolManager()
{
    // The parser was built with a pointer to this manager, so it is destroyed while the manager is
    // still whole. The element links are cut after that.
    FMLParser.reset();
    ClearTags();
}

void TMLSymbolManager::SetIsASPEnabled(bool Value)
{
    // A mode set back to the one the schema was loaded in is no change: the
    // reload would bring the same elements, and make every parse that runs
    // meanwhile start again.
    if (Value != FIsASPEnabled) FASPModeChanged = Value != FSchemaASPMode;
    FIsASPEnabled = Value;
}

void TMLSymbolManager::InitParse(const QString& FileName)
{
    const QString ext = QFileInfo(FileName).suffix().toLower();
    if (ext == u"xsl" || ext == u"xslt") {
        FKibitzMode = kmXSL;
    } else if (ext == u"wml") {
        FKibitzMode = kmWML;
    } else if (ext == u"resx") {
        FKibitzMode = kmResX;
    } else if (GetFileToSchemaMapperService()->HasSchemaForFile(FileName)) {
        // The mode has to be set before SetSchemaFile, which branches on it. This is the one mode
        // whose schema is chosen here; for the others a separate SetSchemaFile call is needed.
        FKibitzMode = kmXML;
        const QString schema = GetFileToSchemaMapperService()->GetXMLFileSchema(FileName);
        if (schema != FSchemaFile) SetSchemaFile(schema);
    } else {
        FKibitzMode = kmHTML;
    }
    FFileName = FileName;
    // This just records the mode and whether it differs from the loaded one. The reload follows
    // when SetSchemaFile next runs in HTML mode, even if the schema name is the same.
    SetIsASPEnabled(ext == u"aspx" || ext == u"ascx" || ext == u"master");
}

// ---- the element registry ---------------------------------------------------------

void TMLSymbolManager::RegisterTag(const IPtr<IOTAMLTag>& Tag)
{
    // The first element with a name wins, and later ones are ignored without notice. The linear
    // list keeps the order of registration, while the hash chains serve the lookup by name.
    if (!Tag || GetTagFromHashList(Tag->GetName())) return;
    FTagListLinear.append(Tag);
    FTagList[size_t(Hash(Tag->GetName()))].prepend(Tag);
}

IPtr<IOTAMLTag> TMLSymbolManager::GetTagFromHashList(const QString& Name) const
{
    // Hash must put names that compare equal under sameText into the same chain, or a registered
    // element would not be found here and RegisterTag would accept it twice.
    for (const IPtr<IOTAMLTag>& t : FTagList[size_t(Hash(Name))])
        if (sameText(t->GetName(), Name)) return t;
    return nullptr;
}

// Elements refer to each other as children: clearing every element's
// children and attributes breaks those cycles.  Elements kept with a cached
// XSD reader are shared by other managers and keep theirs.
void TMLSymbolManager::ClearTags()
{
    // The buckets hold references to attributes, so they go along with the elements. FTagEditors
    // is left alone: editors bound to an element name survive a change of schema.
    for (auto& chain : FTagAttributeList) chain.clear();
    // Raw pointers are enough for this set, since the cache itself keeps the elements alive and
    // they are used just for comparison.
    QSet<IOTAMLTag*> shared;
    {
        std::lock_guard lock(gCacheLock);
        if (gCaches)
            for (auto& [key, cached] : gCaches->xsds)
                for (const IPtr<IOTAMLTag>& t : std::as_const(cached->elements)) shared.insert(t.get());
    }
    for (const IPtr<IOTAMLTag>& t : std::as_const(FTagListLinear)) {
        if (shared.contains(t.get())) continue;
        t->ClearTags();
        t->ClearAttrs();
    }
    FTagListLinear.clear();
    for (auto& chain : FTagList) chain.clear();
    if (FHiddenRootNode) {
        FHiddenRootNode->ClearTags();
        FHiddenRootNode->ClearAttrs();
    }
}

// ---- attribute editors ------------------------------------------------------------

IPtr<IOTAMLEditor> TMLSymbolManager::GetAttributeEditor(const QString& EditorId)
{
    return GetMLEditorRegistry()->GetEditor(EditorId);
}

void TMLSymbolManager::RegisterAttributeEditor(const IPtr<IOTAMLTagAttribute>& Attr, const IPtr<IOTAMLEditor>& Editor)
{
    if (!Attr) return;
    // New entries go to the front of the chain, so when two entries match in
    // GetAttributeEditorFromHashList the one registered last is found.
    FTagAttributeList[size_t(Hash(Attr->GetName()))].prepend(AttributeBucket{Attr, Editor});
}

void TMLSymbolManager::UnRegisterAttributeEditor(const IPtr<IOTAMLEditor>& Editor)
{
    for (auto& chain : FTagAttributeList) chain.removeIf([&](const AttributeBucket& b) { return b.Editor == Editor; });
}

IPtr<IOTAMLEditor> TMLSymbolManager::GetAttributeEditorFromHashList(const QString& AName,
                                                                    IPtr<IOTAMLTagAttribute>& Attr,
                                                                    const QString& ATagName)
{
    Attr = nullptr;
    const IPtr<IOTAMLTag> tag = GetTagFromHashList(ATagName);
    if (!tag) return nullptr;
    IPtr<IOTAMLTagAttribute> found = tag->FindAttribute(AName);
    // While a tag is being completed its written attributes have been taken off by
    // RemoveAlreadyExistingAttrs. They are looked for in the hidden list too, so their editors can
    // still be found.
    if (!found) found = FindHiddenAttr(AName);
    if (!found) return nullptr;
    for (const AttributeBucket& b : FTagAttributeList[size_t(Hash(AName))]) {
        // The name alone does not decide, because many elements have an attribute of the same name
        // with different values. LoadDTD and LoadXSD give each attribute a new ID for this;
        // LoadXSDEx passes -1 for all of its attributes and binds them to the default editor.
        if (b.Attribute && sameText(b.Attribute->GetName(), AName) && b.Attribute->GetID() == found->GetID()) {
            Attr = b.Attribute;
            return b.Editor;
        }
    }
    return nullptr;
}

// ---- messages ---------------------------------------------------------------------

void TMLSymbolManager::Error(const QString& FileName, const QString& Msg, const QString& Title, int Line, int Column)
{
    // The message view is used from the main thread alone; a parse on a worker leaves its message
    // in the log, without title or position.
    if (!onMainThread()) {
        qCWarning(lcMarkupCompletion).noquote() << FileName << Msg;
        return;
    }
    kx::MessageView().ShowMessageView(0);
    kx::MessageView().AddToolMessage(FileName, Msg, Title, Line, Column);
}

// ---- schema selection -------------------------------------------------------------

QStringList TMLSymbolManager::GetASPParentTags()
{
    // These elements receive the global elements of the ASP schemas as children. A name that the
    // loaded schema has not registered is passed over by LoadXSD.
    return QStringList{"BODY",     "INS",        "DEL",  "p",        "DL",     "DIV",     "CENTER", "NOSCRIPT",
                       "NOFRAMES", "BLOCKQUOTE", "FORM", "ISINDEX",  "HR",     "TABLE",   "TD",     "FIELDSET",
                       "ADDRESS",  "H1",         "H2",   "H3",       "H4",     "H5",      "H6",     "UL",
                       "OL",       "DIR",        "MENU", "PRE",      "TT",     "I",       "B",      "U",
                       "S",        "STRIKE",     "BIG",  "SMALL",    "EM",     "STRONG",  "CODE",   "DFN",
                       "SAMP",     "KBD",        "VAR",  "CITE",     "ABBR",   "ACRONYM", "A",      "IMG",
                       "APPLET",   "OBJECT",     "FONT", "BASEFONT", "BR",     "SCRIPT",  "MAP",    "Q",
                       "SUB",      "SUP",        "SPAN", "BDO",      "IFRAME", "INPUT",   "SELECT", "TEXTAREA",
                       "LABEL",    "BUTTON"};
}

// Makes Name the schema file with no elements and a new hidden root; false
// (and reported with Message) when the file does not exist.
bool TMLSymbolManager::StartReload(const QString& Name, const QString& Message)
{
    // The old elements are dropped before the file is checked, so a failed reload leaves none.
    // Clearing FSchemaFile on failure makes the next request for the same name differ from it and
    // try again.
    FSchemaFile = Name;
    ClearTags();
    FAsciiCharList->Clear();
    if (!QFileInfo(Name).isFile()) {
        FSchemaFile.clear();
        Error(FFileName, Message.arg(Name), QStringLiteral("Code Completion"), 1, 1);
        return false;
    }
    FHiddenRootNode = IPtr<IOTAMLTag>(new THTMLTag(QStringLiteral("<!--root-->"), -1, this));
    return true;
}

void TMLSymbolManager::SetSchemaFile(const QString& Name)
{
    const QString title = QStringLiteral("Code Completion");
    // In this mode the name alone decides about a reload. LoadXSDEx reads the schema afresh,
    // without the shared caches, and the method returns before the ASP schemas and the new parse
    // of the top view.
    if (FKibitzMode == kmXML) {
        if (Name == FSchemaFile) return;
        if (!StartReload(Name, QStringLiteral("Unable to find schema file \"%1\""))) return;
        LoadXSDEx(FHiddenRootNode, QStringList(), Name);
        FMLParser->CallbacksInvalidate();
        return;
    }
    QString name = Name;
    const QString resolved = GetSchemaFileName(Name, FKibitzMode);
    // The resolved name is taken when something exists under it; otherwise the name given is tried
    // as it stands, and StartReload reports it if there is no such file.
    if (QFileInfo::exists(resolved)) name = resolved;
    const TMLParser* parser = FCurrentParser ? FCurrentParser : FMLParser.get();
    // The same file is loaded again in two cases: an XSL file whose output type no longer matches
    // the child DTD loaded with it, and an HTML file whose ASP mode differs from that of the last
    // load. Going from an aspx page to an html page that share one DTD is the second case.
    const bool reload = name != FSchemaFile || (FKibitzMode == kmXSL && FChildDTD != parser->FXSLOutputType)
                        || (FKibitzMode == kmHTML && FASPModeChanged);
    if (!reload) return;
    FASPModeChanged = false;
    // Recorded before the load, since SetIsASPEnabled compares against this value. If the mode
    // goes from off to on and back to off before a reload, FASPModeChanged ends as false.
    FSchemaASPMode = FIsASPEnabled;
    if (!StartReload(name, QStringLiteral("Invalid schema file \"%1\""))) return;
    const IPtr<IOTAMLTag> root = FHiddenRootNode;
    const QString ext = QFileInfo(name).suffix();
    if (ext.compare(u"dtd", Qt::CaseInsensitive) == 0) {
        LoadDTD(root, name);
        if (FKibitzMode == kmXSL) {
            // The DTD of the output type is loaded with xsl:template as its root, so its outermost
            // elements are offered inside a template and not at the top of the stylesheet.
            // FChildDTD remembers the type for the reload test above.
            const IPtr<IOTAMLTag> templ = GetTagFromHashList(QStringLiteral("xsl:template"));
            if (templ && !parser->FXSLOutputType.isEmpty()) {
                const QString child = GetSchemaFileName(parser->FXSLOutputType, kmXSL);
                if (QFileInfo(child).isFile()) {
                    LoadDTD(templ, child);
                    FChildDTD = parser->FXSLOutputType;
                } else {
                    // Forgetting the schema name forces a full reload at the next call, which
                    // looks for the child DTD again.
                    FSchemaFile.clear();
                    Error(FFileName, QStringLiteral("Invalid schema file \"%1\"").arg(child), title, 1, 1);
                }
            }
        }
    } else if (ext.compare(u"xsd", Qt::CaseInsensitive) == 0) {
        LoadXSD(root, QStringList(), name);
    }
    if (FIsASPEnabled) {
        // The ASP schemas lie in a folder next to the main schema, and a folder that does not
        // exist gives an empty list. They come after the main schema because LoadXSD looks up the
        // parent elements by name. Sorting by name keeps the result stable, as the first element
        // registered under a name wins.
        const QDir asp(QFileInfo(name).absolutePath() + QStringLiteral("/asp schemas"));
        const QStringList parents = GetASPParentTags();
        for (const QFileInfo& f : asp.entryInfoList({QStringLiteral("*.xsd")}, QDir::Files, QDir::Name))
            LoadXSD(root, parents, f.absoluteFilePath());
    }
    FMLParser->CallbacksInvalidate();
    // The top view is parsed again once the running parse has ended, with
    // none of its caller's callbacks (Parse runs it).
    if (FReparsing || !FFollowsTopView) {
        // a schema change met by the re-parse itself: no further round
    } else if (FMLParser->GetParserState() == mlpsParsing || FMLParser->FInParse) {
        FReparsePending = true;
    } else {
        ReparseTopView();
    }
    if (FMLParser->FCurrentTag) {
        FMLParser->FCurrentTag->SetOffsetStart(0);
        FMLParser->FCurrentTag->SetOffsetEnd(0);
    }
    for (const IPtr<IOTAMLTag>& t : std::as_const(FTagListLinear)) {
        t->SetShowAttributes(false);
        t->AlphaSort();
    }
}

void TMLSymbolManager::ReparseTopView()
{
    FReparsePending = false;
    // The new parse can itself lead to SetSchemaFile. The flag stops that from starting a parse
    // within this one, and SetSchemaFile tests it as well.
    if (FReparsing) return;
    // The editor's views belong to the main thread: a parse on a worker
    // (of a snapshot of the text) leaves them to the main thread's parses.
    if (!onMainThread()) return;
    IOTAEditorServices* raw = nullptr;
    if (kx::queryEditorHostServices(IOTAEditorServices::IID, reinterpret_cast<void**>(&raw)) != S_OK || !raw) return;
    // The query hands over a reference that already counts, so it is adopted and not counted a
    // second time.
    const IPtr<IOTAEditorServices> services = IPtr<IOTAEditorServices>::adopt(raw);
    const IPtr<IOTAEditView> view = services->GetTopView();
    if (!view) return;
    FReparsing = true;
    try {
        FMLParser->ParseAlone(view->GetCursorPos(), IPtr<IMLBufferProducer>(new TMLBufferProducer(view, 0)));
    } catch (...) {
        // The flag must be cleared on the failing path too, or no later schema change would parse
        // the top view again.
        FReparsing = false;
        throw;
    }
    FReparsing = false;
}

// ---- loading a DTD ----------------------------------------------------------------

void TMLSymbolManager::LoadDTD(const IPtr<IOTAMLTag>& Root, const QString& FileName)
{
    TDTDParser* dtd = nullptr;
    {
        std::lock_guard lock(gCacheLock);
        // The lock is held through the load, so a second manager asking for the same file waits
        // and then finds the finished parser. The map holds it by pointer, so dtd stays valid when
        // other entries are added, until finalization.
        auto& slot = caches().dtds[cacheKey(FileName)];
        if (!slot) {
            slot = std::make_unique<TDTDParser>();
            ++caches().parses[cacheKey(FileName)];
            slot->SetKibitzMode(FKibitzMode);
            slot->SetOnParserError(
                [this](TDTDParser*, TParseError Kind, const QString& Msg, int Line, const QString& File) {
                    Error(File, Msg, QString::fromLatin1(kErrorTitles[Kind]), Line, 0);
                });
            try {
                slot->LoadFromFile(FileName);
            } catch (const Exception& e) {
                // "Line too long", or a file that cannot be read: reported once;
                // the failed load stays cached as far as it got.
                Error(FileName, e.Message(), QStringLiteral("Failure"), 0, 0);
            }
            // The parser stays in the cache longer than this manager may live, and the callback
            // has captured this. It must not remain set after the load.
            slot->SetOnParserError(nullptr);
        }
        dtd = slot.get();
    }

    // Elements are made in a first pass and joined in a second, because a content model can name
    // elements declared later in the file, or the element itself.
    QList<QPair<TDTDElement*, IPtr<THTMLTag>>> made;
    QHash<QByteArray, THTMLTag*> byName;
    for (int i = 0; i < dtd->SymCount(); ++i) {
        TDTDSymbol* s = dtd->Symbol(i);
        if (auto* e = dynamic_cast<TDTDElement*>(s)) {
            const QString name = QString::fromLatin1(e->Name());
            if (GetTagFromHashList(name) || !IdentIsNotDTDType(name)) continue;
            IPtr<THTMLTag> tag(new THTMLTag(name, -1, this));
            tag->SetEntityNames(e->GetEntity());
            tag->SetEmpty(e->Empty());
            tag->SetAny(e->AnyElement());
            // An element declared EMPTY never has an end tag; the XML form
            // of a declaration carries no omitted-tag flag that says so.
            tag->SetRequiresClosingTag(e->RequiresClose() && !e->Empty());
            tag->SetRequiresOpeningTag(e->RequiresOpen());
            RegisterTag(IPtr<IOTAMLTag>(tag.get()));
            // Each new element starts below Root. The second pass takes away those that a content
            // model names, which leaves the outermost ones: with HTML containing HEAD, HEAD ends
            // below HTML only.
            Root->AddTag(IPtr<IOTAMLTag>(tag.get()));
            made.append({e, tag});
            byName.insert(e->Name(), tag.get());
        } else if (auto* en = dynamic_cast<TDTDEntity*>(s)) {
            FAsciiCharList->AddEntity(QString::fromLatin1(en->Name()), en->GetValues(0));
        }
    }
    FAsciiCharList->AlphaSort();
    Root->SetShowAttributes(false);
    Root->AlphaSort();

    for (const auto& [element, tag] : std::as_const(made)) {
        if (element->AnyElement()) {
            // An element declared ANY gets every element made in this load, itself included. These
            // children are not taken from Root, because ANY says nothing about where they belong.
            for (const auto& other : std::as_const(made)) tag->AddTag(IPtr<IOTAMLTag>(other.second.get()));
        } else if (!element->Empty()) {
            const QList<QByteArray> excluded = exprNames(element->SubExpansion());
            // The content model, then the inclusions; an element whose start
            // tag may be left out offers its own children here as well.
            QList<const TDTDExprNode*> pending{element->GetExprList().GetExpr(0), element->AddExpansion()};
            // Elements with optional start tags can contain each other. Each expression is walked
            // once, so such a loop ends.
            QSet<const TDTDExprNode*> walked;
            while (!pending.isEmpty()) {
                const TDTDExprNode* node = pending.takeFirst();
                if (!node || walked.contains(node)) continue;
                walked.insert(node);
                for (const QByteArray& childName : exprNames(node)) {
                    // Exclusions apply to names reached through omitted start tags as well, since
                    // the set belongs to the element being filled and not to the expression
                    // walked.
                    if (excluded.contains(childName)) continue;
                    const IPtr<IOTAMLTag> child = GetTagFromHashList(QString::fromLatin1(childName));
                    if (!child) continue;
                    child->SetIsChild(true);
                    if (!tag->LookupTag(child->GetName())) tag->AddTag(child);
                    Root->RemoveTag(child);
                    // If TABLE contains TBODY and TBODY may omit its start tag, TBODY's content
                    // model joins the queue and TR becomes a child of TABLE too. The step repeats
                    // for optional elements found deeper down.
                    if (!child->GetRequiresOpeningTag())
                        if (auto* omitted = dynamic_cast<TDTDElement*>(dtd->LookupSymbol(childName, dtElement)))
                            pending.append(omitted->GetExprList().GetExpr(0));
                }
            }
        }

        const TDTDExprList& list = element->GetExprList();
        // Expression 0 is the content model used above; the attributes start at 1. Each node
        // carries the attribute in Sym and its type or value names on the right.
        for (int i = 1; i < list.Count(); ++i) {
            const TDTDExprNode* node = list.GetExpr(i);
            auto* a = node ? dynamic_cast<TDTDAttribute*>(node->Sym) : nullptr;
            if (!a) continue;
            const QString name = QString::fromLatin1(a->Name());
            if (tag->FindAttribute(name)) continue;
            const QList<QByteArray> typeNames = exprNames(node->Right);
            // An attribute such as onclick declared as plain CDATA becomes an event. One whose
            // name starts with on but that lists values of its own stays an ordinary attribute.
            const bool event = name.startsWith(u"on", Qt::CaseInsensitive) && typeNames == QList<QByteArray>{"CDATA"};
            IPtr<IOTAMLTagAttribute> attr = event ? IPtr<IOTAMLTagAttribute>(new THTMLAttributeEvent(name, NewID()))
                                                  : IPtr<IOTAMLTagAttribute>(new THTMLAttribute(name, NewID()));
            // The DTD's editor block writes the marker ("color..."): the
            // editor's name is the marker without its dots.
            QString editor = QString::fromLatin1(a->AttributeEditor());
            if (editor.endsWith(u"...")) editor.chop(3);
            if (!editor.isEmpty()) {
                attr->AddValue(editor);
            } else if (typeNames == QList<QByteArray>{a->Name()} && IdentIsNotDTDType(name)) {
                // A declaration such as checked (checked) has its own name as the one value. It is
                // offered as false and true instead.
                attr->AddValue(QStringLiteral("false"));
                attr->AddValue(QStringLiteral("true"));
            } else {
                for (const QByteArray& v : typeNames)
                    if (IdentIsNotDTDType(QString::fromLatin1(v))) attr->AddValue(QString::fromLatin1(v));
            }
            IPtr<IOTAMLEditor> bound;
            if (editor.compare(u"color", Qt::CaseInsensitive) == 0) {
                bound = GetAttributeEditor(QStringLiteral("color"));
                // The dots were cut off to find the editor's name and are put back here: the
                // marker color... is looked up as color and shown as color... in the value list.
                attr->SetValue(0, attr->GetValue(0) + QStringLiteral("..."));
            } else if (editor == u"uri") {
                bound = GetAttributeEditor(QStringLiteral("uri"));
                attr->SetValue(0, attr->GetValue(0) + QStringLiteral("..."));
            } else if (attr->GetCount() > 0 && IdentIsNotDTDType(attr->GetValue(0))) {
                // Reached with a listed value or with a marker other than color and uri, provided
                // the first value is not a DTD type word.
                bound = GetAttributeEditor(QStringLiteral("default"));
            }
            if (bound) RegisterAttributeEditor(attr, bound);
            if (const TAttrAttributes* aa = a->AttrAttributes()) {
                attr->SetRequired(aa->Required);
                attr->SetFixed(aa->Fixed);
                attr->SetFixedValue(QString::fromLatin1(aa->FixedValue));
            }
            tag->AddAttribute(attr);
        }
    }
}

// ---- loading an XSD ---------------------------------------------------------------

void TMLSymbolManager::LoadXSD(const IPtr<IOTAMLTag>& Root, const QStringList& ParentTags, const QString& FileName)
{
    CachedXSD* cached = nullptr;
    {
        std::lock_guard lock(gCacheLock);
        auto& slot = caches().xsds[cacheKey(FileName)];
        if (!slot) {
            slot = std::make_unique<CachedXSD>();
            slot->reader = std::make_unique<TXSDReader>();
            ++caches().parses[cacheKey(FileName)];
            slot->reader->SetOnParseError([this](TXSDReader*, const QString& File, const QString& Msg) {
                Error(File, Msg, QStringLiteral("Failure"), 0, 0);
            });
            slot->reader->LoadFromFile(FileName);
            // As with a DTD, the cached reader can outlive this manager, so the callback that
            // captured it is taken off again.
            slot->reader->SetOnParseError(nullptr);
        }
        cached = slot.get();
    }
    auto place = [&](const IPtr<IOTAMLTag>& Tag) {
        const IOTAMLTagFlags flags = Tag->GetFlags();
        // Directives are tested first, so an element with both flags goes below Root and not below
        // the parents. An element with neither flag is placed nowhere here and is reached as a
        // child of another element.
        if (flags & TagFlag(tfASPDirective)) {
            Root->AddTag(Tag);
        } else if (flags & TagFlag(tfGlobal)) {
            for (const QString& parent : ParentTags)
                if (const IPtr<IOTAMLTag> p = GetTagFromHashList(parent)) p->AddTag(Tag);
        }
    };
    // Held for the whole build, so two managers cannot both build the elements of one reader.
    // Setting built at the very end marks them as ready to share.
    std::lock_guard lock(gCacheLock);
    if (cached->built) {
        // Children and attributes are already on the shared elements; this manager still needs
        // them in its own registry and below its own parents.
        for (const IPtr<IOTAMLTag>& t : std::as_const(cached->elements)) {
            RegisterTag(t);
            place(t);
        }
    } else {
        const TXSDReader& reader = *cached->reader;
        auto qualified = [&](const TXSDElement* E) {
            // The prefix is joined as it is, so it has to bring its own colon: asp: and Button
            // give asp:Button.
            return E->NotQualified() ? E->Name() : reader.NamespacePrefix() + E->Name();
        };
        auto typeOf = [&](const TXSDElement* E) -> TXSDBaseType* {
            // A type written inside the element comes before one referred to by name. The result
            // can be null, and the callers check for that.
            if (auto* t = dynamic_cast<TXSDType*>(E->XSDType())) return t;
            return reader.LookupType(E->TypeName());
        };
        auto addValues = [](const IPtr<IOTAMLTagAttribute>& Attr, const TXSDSimpleType* T) {
            if (!T) return;
            for (int r = 0; r < T->RestrictionCount(); ++r)
                for (int v = 0; v < T->Restrictions(r)->EnumerationCount(); ++v)
                    Attr->AddValue(T->Restrictions(r)->Enumerations(v));
        };
        QList<QPair<const TXSDElement*, IPtr<IOTAMLTag>>> made;
        for (TXSDClassEntry* e = reader.GetFirstElement(); e; e = reader.GetNextElement(e)) {
            const auto* el = static_cast<const TXSDElement*>(e->XSDClass);
            const QString name = qualified(el);
            if (el->Name().isEmpty() || GetTagFromHashList(name) || !IdentIsNotDTDType(name)) continue;
            IPtr<THTMLTag> tag(new THTMLTag(name, -1, this));
            tag->SetRequiresClosingTag(!el->ImplicitClosure());
            tag->SetRequiresOpeningTag(true);
            IOTAMLTagFlags flags = 0;
            if (el->Level() == 0) flags |= TagFlag(tfGlobal);
            if (el->ASPDirective()) flags |= TagFlag(tfASPDirective);
            tag->SetFlags(flags);
            if (TXSDBaseType* type = typeOf(el)) {
                for (int i = 0; i < type->AttributeCount(); ++i) {
                    const TXSDAttribute* xa = type->Attributes(i);
                    IPtr<IOTAMLTagAttribute> attr =
                        xa->TypeName().compare(u"event", Qt::CaseInsensitive) == 0
                            ? IPtr<IOTAMLTagAttribute>(new THTMLAttributeEvent(xa->Name(), NewID()))
                            : IPtr<IOTAMLTagAttribute>(new THTMLAttribute(xa->Name(), NewID()));
                    const TXSDSimpleType* named = reader.LookupSimpleType(xa->TypeName());
                    // Values of a named type declared at the top level come first, followed by
                    // those written in the attribute itself.
                    if (named && named->Level() == 0) addValues(attr, named);
                    for (int v = 0; v < xa->Count(); ++v) addValues(attr, xa->Value(v));
                    IPtr<IOTAMLEditor> editor;
                    // No editor name gives a default editor of its own. The names color and uri
                    // add a value with dots, such as color..., and share the registry's editor;
                    // another name leaves the attribute without one.
                    if (xa->Editor().isEmpty()) {
                        editor = IPtr<IOTAMLEditor>(new TDefaultAttributeEditor);
                    } else if (xa->Editor() == u"color" || xa->Editor() == u"uri") {
                        attr->AddValue(xa->Editor() + QStringLiteral("..."));
                        editor = GetAttributeEditor(xa->Editor());
                    }
                    if (editor) RegisterAttributeEditor(attr, editor);
                    tag->AddAttribute(attr);
                }
            }
            const IPtr<IOTAMLTag> t(tag.get());
            RegisterTag(t);
            // Being in this list is what makes an element shared: ClearTags on a manager then
            // leaves its children and attributes alone.
            cached->elements.append(t);
            made.append({el, t});
            place(t);
        }
        for (const auto& [el, tag] : std::as_const(made)) {
            const auto* type = dynamic_cast<const TXSDType*>(typeOf(el));
            QList<const TXSDType*> sources{type};
            QSet<const TXSDType*> seen;
            while (!sources.isEmpty()) {
                const TXSDType* t = sources.takeFirst();
                if (!t || seen.contains(t)) continue;
                seen.insert(t);
                for (int i = 0; i < t->ChildCount(); ++i) {
                    const TXSDElement* child = t->Child(i);
                    // An element that is not browseable is not offered, but its children are moved
                    // up. If the type holds X and X, not browseable, holds Y and Z, the tag gets Y
                    // and Z. The seen set ends types that contain themselves this way.
                    if (child->NonBrowseable()) {
                        sources.append(dynamic_cast<const TXSDType*>(typeOf(child)));
                        continue;
                    }
                    if (const IPtr<IOTAMLTag> c = GetTagFromHashList(qualified(child));
                        c && !tag->LookupTag(c->GetName()))
                        tag->AddTag(c);
                }
            }
            tag->AlphaSort();
        }
        cached->built = true;
    }
    for (const QString& parent : ParentTags)
        if (const IPtr<IOTAMLTag> p = GetTagFromHashList(parent)) p->AlphaSort();
    Root->AlphaSort();
}

// ---- loading through the XML-schema model ----------------------------------------

namespace {

// Local files only: a schema below the markup schema folder or the folder
// of the schema that refers to it (the first schema's own folder for it,
// also where its link leads), after links are followed.  Every other
// location is refused.
class TMarkupSchemaResolver : public kx::xsd::XmlSchemaResolver {
public:
    QByteArray fetch(const QString& location, const QString& referrer) override
    {
        if (location.startsWith(u"http://", Qt::CaseInsensitive)
            || location.startsWith(u"https://", Qt::CaseInsensitive) || location.contains(u"://"))
            throw kx::xsd::EXmlSchemaError(QStringLiteral("%1: only local schema files are read").arg(location));
        // The schema folder holds links to installed schemas: the folder of
        // the referring schema counts where its link leads.
        const QFileInfo from(referrer.isEmpty() ? location : referrer);
        // The first schema has no referrer, so its own folder is allowed. The folders are worked
        // out again for each fetch, which lets an included schema reach files next to itself.
        QStringList folders{MarkupSchemaFolder(), from.absolutePath()};
        // canonicalPath is empty for a file that does not exist, and an empty entry must not
        // become an allowed folder.
        if (!from.canonicalPath().isEmpty()) folders << from.canonicalPath();
        return kx::xsd::LocalSchemaResolver(folders).fetch(location, referrer);
    }
};

// The elements' key: the name with the type's identity (a named type's
// name, an anonymous type's place in its document).
QString elementKey(const QString& Name, const kx::xsd::TypeDef& Type)
{
    const QString kind = Type.isComplex() ? QStringLiteral("-C:") : QStringLiteral("-S:");
    const QString type = Type.isAnonymous() ? QStringLiteral("@%1/%2:%3")
                                                  .arg(Type.schema().location())
                                                  .arg(Type.node().lineNumber())
                                                  .arg(Type.node().columnNumber())
                                            : Type.name();
    return QStringLiteral("E:") + Name + kind + type;
}

} // namespace

// Works in three steps: collect the schemas, make their global elements, then fill the queued
// elements with children and attributes. Failures are caught and reported in small steps, so a bad
// declaration costs its own part and the rest still loads. If the first schema fails, nothing is
// added.
void TMLSymbolManager::LoadXSDEx(const IPtr<IOTAMLTag>& Root, const QStringList& ParentTags, const QString& SchemaFile)
{
    namespace xsd = kx::xsd;
    // Declared before the set, which keeps its address, so that it is destroyed after it.
    TMarkupSchemaResolver resolver;
    xsd::SchemaSet set(&resolver);
    auto report = [&](const QString& Msg) { Error(SchemaFile, Msg, QStringLiteral("Failure"), 0, 0); };
    xsd::Schema first;
    try {
        first = set.load(QFileInfo(SchemaFile).absoluteFilePath());
    } catch (const Exception& e) {
        report(e.Message());
        return;
    }
    QHash<QString, IPtr<IOTAMLTag>> map;
    QList<QPair<IPtr<IOTAMLTag>, xsd::ComplexTypeDef>> toFill;
    // The element object of a declaration: made, registered and queued for
    // its content the first time; null when its type cannot be resolved.
    auto obtain = [&](const xsd::ElementDef& Def) -> IPtr<IOTAMLTag> {
        try {
            const xsd::ElementDef decl = Def.ref().isEmpty() ? Def : Def.refTarget();
            const xsd::TypeDef type = decl.dataType();
            const QString name = decl.name();
            if (name.isEmpty()) return nullptr;
            const QString key = elementKey(name, type);
            if (const auto it = map.constFind(key); it != map.constEnd()) return *it;
            IPtr<IOTAMLTag> tag(new TXMLElement(name, -1, this));
            // Entered in the map before its content is read, so an element that contains itself
            // finds this same object. The registry goes by name alone and keeps the first of
            // several elements with one name; the others are still joined as children.
            map.insert(key, tag);
            RegisterTag(tag);
            // Queued and not filled at once, which avoids deep recursion when types nest or refer
            // back to each other.
            if (type.isComplex()) toFill.append({tag, type.asComplex()});
            return tag;
        } catch (const Exception& e) {
            report(e.Message());
            return nullptr;
        }
    };
    auto addAttribute = [&](const IPtr<IOTAMLTag>& Tag, const xsd::AttributeDef& Def) {
        try {
            const xsd::AttributeDef decl = Def.ref().isEmpty() ? Def : Def.refTarget();
            // The first attribute of a name stays. The type's own attributes are added before
            // those of its groups, so they win over a group's.
            if (decl.name().isEmpty() || Tag->FindAttribute(decl.name())) return;
            IPtr<IOTAMLTagAttribute> attr(new TXMLAttribute(decl.name(), -1));
            const xsd::TypeDef type = decl.dataType();
            // Only simple types defined in a schema are asked for their enumerated values; a
            // built-in type such as xs:string adds none.
            if (type.isSimple() && !type.isBuiltIn())
                for (const QString& v : type.asSimple().enumerations()) attr->AddValue(v);
            RegisterAttributeEditor(attr, GetAttributeEditor(QStringLiteral("default")));
            Tag->AddAttribute(attr);
        } catch (const Exception& e) {
            report(e.Message());
        }
    };

    // Each schema once: its includes (and imports, for their names) first,
    // then its global elements.
    QList<xsd::Schema> pending{first};
    QList<xsd::Schema> processed;
    QList<xsd::Schema> order;
    while (!pending.isEmpty()) {
        const xsd::Schema schema = pending.takeLast();
        if (processed.contains(schema)) continue;
        processed.append(schema);
        // Putting each schema in front makes included schemas come before the one that includes
        // them: if A includes B, A is taken first and then B, and the order is B, A. Elements of B
        // are therefore registered first.
        order.prepend(schema);
        for (const xsd::SchemaRef& ref : schema.includes() + schema.imports()) {
            if (ref.schemaLocation().isEmpty()) continue;
            try {
                const xsd::Schema loaded = ref.load();
                // An imported schema is loaded so that references to its names resolve, but it is
                // not queued, and its global elements are not added below Root by themselves.
                if (!ref.isImport()) pending.append(loaded);
            } catch (const Exception& e) {
                report(e.Message());
            }
        }
    }
    for (const xsd::Schema& schema : std::as_const(order)) {
        for (const xsd::ElementDef& def : schema.elementDefs()) {
            const IPtr<IOTAMLTag> tag = obtain(def);
            if (!tag) continue;
            Root->AddTag(tag);
            for (const QString& parent : ParentTags)
                if (const IPtr<IOTAMLTag> p = GetTagFromHashList(parent)) p->AddTag(tag);
        }
    }
    // The queue grows while it is worked through, because obtain adds the elements of newly met
    // children. It runs dry since an element and type pair is queued once.
    while (!toFill.isEmpty()) {
        const auto [tag, type] = toFill.takeFirst();
        try {
            for (const xsd::ElementDef& child : type.elementDefs())
                if (const IPtr<IOTAMLTag> c = obtain(child); c && !tag->LookupTag(c->GetName())) tag->AddTag(c);
            for (const xsd::AttributeDef& a : type.attributeDefs()) addAttribute(tag, a);
            QList<xsd::AttributeGroupDef> groups = type.attributeGroups();
            QSet<QString> seenGroups;
            while (!groups.isEmpty()) {
                const xsd::AttributeGroupDef g = groups.takeFirst();
                const xsd::AttributeGroupDef decl = g.ref().isEmpty() ? g : g.refTarget();
                const QString id = decl.schema().location() + QLatin1Char('#') + decl.name();
                // Groups may refer to each other, so each declaration is taken once per element.
                // Its key is the schema's location with the name, as in a.xsd#common, which keeps
                // groups of one name in different files apart.
                if (seenGroups.contains(id)) continue;
                seenGroups.insert(id);
                for (const xsd::AttributeDef& a : decl.attributeDefs()) addAttribute(tag, a);
                groups += decl.attributeGroups();
            }
        } catch (const Exception& e) {
            report(e.Message());
        }
        tag->AlphaSort();
    }
    Root->AlphaSort();
}
