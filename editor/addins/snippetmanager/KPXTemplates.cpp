// "KPXTemplate1.0": reading a file into a template (defaults, context,
// invoke and Boolean words, several "template" elements merged, the first
// CDATA section) and writing a template back in the format's element and
// attribute order.
#include "snippetmanager/KPXTemplates.h"

#include "TemplateXml.h"

#include <QDomCDATASection>

namespace KPXTemplates {

namespace {
// The maker's schema host, chosen once for the format's namespace.
const QString kSchemaHost = QStringLiteral("http://schemas.vantrel.example");
// Set by IDERegister and emptied by finalization; in between it holds what atMainFormCreation
// returned.
kx::RegistrationHandle gStartup;
} // namespace

const QString kFormat = QStringLiteral("KPXTemplate1.0");
// Built during static initialisation from kSchemaHost, which must stay above it in this file:
// within one source file such objects are built in the order they are written.
const QString kNamespace = kSchemaHost + QStringLiteral("/Ornith/2006/codetemplates");
// Accepted by HandlesFile but not written: Save puts kNamespace on the root, so a file read with
// this older namespace carries the newer one once it is saved.
const QString kNamespace2005 = kSchemaHost + QStringLiteral("/Ornith/2005/codetemplates");

// Registers one reader factory and one writer factory under the format's name; the interface
// pointers carry the ownership of both new objects.
void PostCreate()
{
    TemplateXml::registerFormat(kFormat, IPtr<IOTATemplateReaderFactory>(new TKPXTemplateReaderFactory),
                                IPtr<IOTATemplateWriterFactory>(new TKPXTemplateWriterFactory));
}

void IDERegister()
{
    // Registration is put off to the creation of the main form, so calling IDERegister alone does
    // not yet make the format known.
    gStartup = TemplateXml::atMainFormCreation([] { PostCreate(); });
}

void finalization() { gStartup.reset(); }

} // namespace KPXTemplates

namespace {

// One row serves both directions: kindOf goes from word to kind, contextWord from kind to word. A
// new kind needs just one new row.
struct ContextWord {
    const char* word;
    TOTATemplateKind kind;
};
constexpr ContextWord kContextWords[] = {
    {"methodbody", tkMethodBody},
    {"methoddecl", tkMethodDecl},
    {"memberdecl", tkMemberDecl},
    {"decl", tkDecl},
    {"typedecl", tkTypeDecl},
    {"comment", tkComment},
    {"page", tkPage},
    {"file", tkFile},
    {"any", tkAny},
    {"any-no-memberref", tkAnyNoMemberRef},
    {"memberref", tkMemberRef},
};

// Compares without regard to case, so "MethodBody" and "methodbody" both give tkMethodBody. An
// unknown word gives tkNone, which differs from a missing attribute: readCode handles that case
// itself and takes tkAnyNoMemberRef.
TOTATemplateKind kindOf(const QString& word)
{
    for (const ContextWord& c : kContextWords)
        if (word.compare(QLatin1String(c.word), Qt::CaseInsensitive) == 0) return c.kind;
    return tkNone;
}

// Goes through the same table the other way. A kind without a row, such as tkNone, falls through
// to "any", so it comes back as tkAny when the saved file is read.
QString contextWord(TOTATemplateKind kind)
{
    for (const ContextWord& c : kContextWords)
        if (c.kind == kind && kind != tkAny) return QString::fromLatin1(c.word);
    return QStringLiteral("any"); // 0, 7 and 10
}

// An absent attribute arrives here as an empty string, matches neither word and so gives ikNone,
// the same as an explicit "none".
TOTATemplateInvokeKind invokeOf(const QString& word)
{
    if (word.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0) return ikAuto;
    if (word.compare(QLatin1String("manual"), Qt::CaseInsensitive) == 0) return ikManual;
    return ikNone;
}

QString invokeWord(TOTATemplateInvokeKind kind)
{
    if (kind == ikAuto) return QStringLiteral("auto");
    if (kind == ikManual) return QStringLiteral("manual");
    return QStringLiteral("none");
}

// A null root, which is what an empty document yields, has no attributes and fails here. That is
// why the callers can pass documentElement() on without a test of their own.
bool versionOk(const QDomElement& root)
{
    return root.hasAttribute(QStringLiteral("version"))
           && root.attribute(QStringLiteral("version")).compare(QLatin1String("1.0.0"), Qt::CaseInsensitive) == 0;
}

// Returns null when no script object can be created; both callers test for that before adding it.
// The language stays unset when the attribute is missing, and Load later fills it in for scripts
// that belong to points.
IPtr<IOTACodeTemplateScript> readScript(const QDomElement& e)
{
    IPtr<IOTACodeTemplateScript> s = TemplateXml::create<IOTACodeTemplateScript>();
    if (!s) return s;
    if (e.hasAttribute(QStringLiteral("language"))) s->SetScriptLanguage(e.attribute(QStringLiteral("language")));
    // Starts with the enter bit because a missing "onenter" counts as true. With onleave="true"
    // alone the result is seEnter | seLeave; with onenter="false" added, just seLeave is left.
    TOTATemplateScriptExecution ex = seEnter;
    if (!TemplateXml::boolAttribute(e, QStringLiteral("onenter"), true)) ex &= ~seEnter;
    if (TemplateXml::boolAttribute(e, QStringLiteral("onleave"), false)) ex |= seLeave;
    if (TemplateXml::boolAttribute(e, QStringLiteral("onvalidate"), false)) ex |= seValidation;
    s->SetExecution(ex);
    s->SetScript(e.text());
    return s;
}

// Builds the point completely and adds it to the template last. It creates the object kind of
// point for every "point" element, since the plain point interface would give no place for the
// "type" text.
void readPoint(const QDomElement& e, IOTACodeTemplate* t)
{
    const IPtr<IOTACodeTemplateObject> p = TemplateXml::create<IOTACodeTemplateObject>();
    if (!p) return;
    p->SetEditable(TemplateXml::boolAttribute(e, QStringLiteral("editable"), true));
    p->SetMultiLine(TemplateXml::boolAttribute(e, QStringLiteral("multiline"), false));
    p->SetIsDefault(TemplateXml::boolAttribute(e, QStringLiteral("default"), false));
    if (e.hasAttribute(QStringLiteral("name"))) p->SetID(e.attribute(QStringLiteral("name")));
    // Children may come in any order. A repeated hint, text or type replaces the earlier one,
    // while each script is added to the point.
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString n = c.tagName();
        if (n == QLatin1String("hint")) p->SetToolTip(c.text());
        else if (n == QLatin1String("text")) p->SetValue(c.text());
        else if (n == QLatin1String("script")) {
            if (const auto s = readScript(c)) p->AddScript(s);
        } else if (n == QLatin1String("type")) p->SetType(c.text());
    }
    t->AddPoint(IPtr<IOTACodeTemplatePoint>(p));
}

void readCode(const QDomElement& e, IOTACodeTemplate* t)
{
    if (e.hasAttribute(QStringLiteral("language"))) t->SetLanguage(e.attribute(QStringLiteral("language")));
    t->SetDelimiter(e.attribute(QStringLiteral("delimiter"), QStringLiteral("$")));
    // Must follow SetLanguage, because the option ID is derived from the language the template
    // holds at this moment. Without a language attribute, that is whatever the template had
    // before.
    t->SetEditorOpts(TemplateXml::optionIDOf(t->GetLanguage()));
    // A missing context and an unknown one differ: the first gives tkAnyNoMemberRef, the second
    // tkNone through kindOf.
    t->SetKind(e.hasAttribute(QStringLiteral("context")) ? kindOf(e.attribute(QStringLiteral("context")))
                                                         : tkAnyNoMemberRef);
    // The first CDATA section wins and is trimmed, so line breaks around the code inside the
    // section are dropped. The plain text used when there is no section is taken untrimmed.
    for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.isCDATASection()) {
            t->SetCode(Trim(n.toCDATASection().data()));
            return;
        }
    t->SetCode(e.text());
}

// Called once for each "template" element, with the same target object. The type, invoke kind and
// shortcut of a later element replace the earlier ones, while its points and scripts are added to
// those already there.
void readTemplate(const QDomElement& e, IOTACodeTemplate* t)
{
    TOTATemplateType type = ttInPlace;
    if (!TemplateXml::boolAttribute(e, QStringLiteral("inplace"), true)) type &= ~ttInPlace;
    if (TemplateXml::boolAttribute(e, QStringLiteral("surround"), false)) type |= ttSurround;
    t->SetTemplateType(type);
    t->SetInvokeKind(invokeOf(e.attribute(QStringLiteral("invoke"))));
    // A template without a name gives no shortcut, and its children are skipped as well; by then
    // the type and the invoke kind have already been set.
    if (!e.hasAttribute(QStringLiteral("name"))) return;
    t->SetShortcut(e.attribute(QStringLiteral("name")));
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString n = c.tagName();
        if (n == QLatin1String("description")) t->SetDescription(c.text());
        else if (n == QLatin1String("author")) t->SetAuthor(c.text());
        else if (n == QLatin1String("point")) readPoint(c, t);
        else if (n == QLatin1String("script")) {
            if (const auto s = readScript(c)) t->AddScript(s);
        } else if (n == QLatin1String("code")) readCode(c, t);
    }
}

// Writes just the flags that differ from the defaults in readScript, so the two must change
// together. A script with seLeave alone gets onenter false and onleave true; one with seEnter
// alone gets neither.
void writeScript(TemplateXml::Writer& w, IOTACodeTemplateScript* s)
{
    w.start(QStringLiteral("script"));
    w.attribute(QStringLiteral("language"), s->GetScriptLanguage());
    const TOTATemplateScriptExecution ex = s->GetExecution();
    if (!(ex & seEnter)) w.attribute(QStringLiteral("onenter"), TemplateXml::boolText(false));
    if (ex & seLeave) w.attribute(QStringLiteral("onleave"), TemplateXml::boolText(true));
    if (ex & seValidation) w.attribute(QStringLiteral("onvalidate"), TemplateXml::boolText(true));
    w.text(s->GetScript());
    w.end();
}

} // namespace

// Decides by version and namespace; the name of the root element plays no part.
bool TKPXTemplateReaderFactory::HandlesFile(const QString& fileName)
{
    const QDomElement root = TemplateXml::load(fileName).documentElement();
    if (!versionOk(root) || !root.hasAttribute(QStringLiteral("xmlns"))) return false;
    const QString ns = root.attribute(QStringLiteral("xmlns"));
    return ns == KPXTemplates::kNamespace || ns == KPXTemplates::kNamespace2005;
}

IPtr<IOTATemplateReader> TKPXTemplateReaderFactory::CreateReader()
{
    return IPtr<IOTATemplateReader>(new TKPXTemplateReader);
}

// Checks the version again but not the namespace, which is left to HandlesFile. A file that fails
// the check leaves the template unchanged.
void TKPXTemplateReader::Load(const QString& fileName, const IPtr<IOTACodeTemplate>& codeTemplate)
{
    if (!codeTemplate) return;
    const QDomElement root = TemplateXml::load(fileName).documentElement();
    if (!versionOk(root)) return;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.tagName() == QLatin1String("template")) readTemplate(e, codeTemplate.get());
    // Scripts of points without a language take the template's.
    const QString language = codeTemplate->GetLanguage();
    // Has to run after the whole file is read: the language comes from the "code" element, which
    // may stand after the points.
    for (int i = 0; i < codeTemplate->GetPointsCount(); ++i) {
        const auto p = codeTemplate->GetPoints(i);
        for (int k = 0; p && k < p->GetScriptCount(); ++k)
            if (const auto s = p->GetScripts(k); s && s->GetScriptLanguage().isEmpty()) s->SetScriptLanguage(language);
    }
}

IPtr<IOTATemplateWriter> TKPXTemplateWriterFactory::CreateWriter()
{
    return IPtr<IOTATemplateWriter>(new TKPXTemplateWriter);
}

// Writes one "template" element however many were merged on reading. Every start needs its own
// end, and the target is the template's own file name, so that must be set before the call.
void TKPXTemplateWriter::Save(const IPtr<IOTACodeTemplate>& codeTemplate)
{
    if (!codeTemplate) return;
    IOTACodeTemplate* t = codeTemplate.get();
    TemplateXml::Writer w;
    w.start(QStringLiteral("codetemplate"));
    w.attribute(QStringLiteral("version"), QStringLiteral("1.0.0"));
    w.attribute(QStringLiteral("xmlns"), KPXTemplates::kNamespace);

    w.start(QStringLiteral("template"));
    w.attribute(QStringLiteral("name"), t->GetShortcut());
    w.attribute(QStringLiteral("inplace"), TemplateXml::boolText(t->GetTemplateType() & ttInPlace));
    // Written just when set, since the reader takes a missing "surround" as false; "inplace" is
    // written in both cases.
    if (t->GetTemplateType() & ttSurround) w.attribute(QStringLiteral("surround"), TemplateXml::boolText(true));
    w.attribute(QStringLiteral("invoke"), invokeWord(t->GetInvokeKind()));

    w.element(QStringLiteral("description"), t->GetDescription());
    w.element(QStringLiteral("author"), t->GetAuthor());
    for (int i = 0; i < t->GetPointsCount(); ++i) {
        const auto p = t->GetPoints(i);
        if (!p) continue;
        w.start(QStringLiteral("point"));
        w.attribute(QStringLiteral("name"), p->GetID());
        w.attribute(QStringLiteral("editable"), TemplateXml::boolText(p->GetEditable()));
        w.attribute(QStringLiteral("multiline"), TemplateXml::boolText(p->GetMultiLine()));
        w.attribute(QStringLiteral("default"), TemplateXml::boolText(p->GetIsDefault()));
        if (!p->GetToolTip().isEmpty()) w.element(QStringLiteral("hint"), p->GetToolTip());
        if (!p->GetValue().isEmpty()) w.element(QStringLiteral("text"), p->GetValue());
        // Only points that support the object interface have a type; for a plain point the query
        // gives null and the element is left out.
        if (const auto o = Supports<IOTACodeTemplateObject>(p); o && !o->GetType().isEmpty())
            w.element(QStringLiteral("type"), o->GetType());
        for (int k = 0; k < p->GetScriptCount(); ++k) writeScript(w, p->GetScripts(k).get());
        w.end();
    }
    for (int i = 0; i < t->ScriptCount(); ++i) writeScript(w, t->GetScript(i).get());

    w.start(QStringLiteral("code"));
    w.attribute(QStringLiteral("language"), t->GetLanguage());
    // "$" is what readCode assumes when the attribute is missing, so only another delimiter needs
    // writing.
    if (t->GetDelimiter() != QLatin1String("$")) w.attribute(QStringLiteral("delimiter"), t->GetDelimiter());
    // Left out for the kind readCode assumes by default. The table's "any-no-memberref" therefore
    // matters for reading, not for what is saved here.
    if (t->GetKind() != tkAnyNoMemberRef) w.attribute(QStringLiteral("context"), contextWord(t->GetKind()));
    w.code(t->GetCode());
    w.end(); // code
    w.end(); // template
    w.end(); // codetemplate
    w.save(t->GetFileName());
}
