// "VSTemplate1.0": the header, the code with its kind words and the last
// CDATA section, declarations as points, imports and references, read into
// one template; written back in the format's element order.
#include "snippetmanager/MSTemplates.h"

#include "TemplateXml.h"
#include "rtl/Xml.h"

#include <QDomCDATASection>

namespace MSTemplates {

namespace {
// The vendor's schema host, chosen once for the format's namespace.
const QString kSchemaHost = QStringLiteral("http://schemas.codetemplates.example");
// Filled by IDERegister and reset by finalization, like the callback it stands for.
kx::RegistrationHandle gStartup;
} // namespace

const QString kFormat = QStringLiteral("VSTemplate1.0");
const QString kNamespace = kSchemaHost + QStringLiteral("/VisualStudio/2005/CodeTemplate");

// Makes the format known by its name, with one factory for reading and one for writing; the
// registry receives both through interface pointers.
void PostCreate()
{
    TemplateXml::registerFormat(kFormat, IPtr<IOTATemplateReaderFactory>(new TMSTemplateReaderFactory),
                                IPtr<IOTATemplateWriterFactory>(new TMSTemplateWriterFactory));
}

void IDERegister()
{
    // The lambda runs when the main form is created, so the format is not yet available right
    // after IDERegister returns.
    gStartup = TemplateXml::atMainFormCreation([] { PostCreate(); });
}

void finalization() { gStartup.reset(); }

} // namespace MSTemplates

namespace {

// Pairs a Kind attribute's word with its template kind. readMsCode searches by word and msKindWord
// by kind, so both directions stay in step through one table.
struct KindWord {
    const char* word;
    TOTATemplateKind kind;
};
// The words are matched exactly, with case and inner spaces: "Method decl" is found, "MethodDecl"
// is not.
constexpr KindWord kKindWords[] = {
    {"MethodBody", tkMethodBody},
    {"Method decl", tkMethodDecl},
    {"Type decl", tkTypeDecl},
    {"Page", tkPage},
    {"File", tkFile},
    {"Any", tkAny},
};

// A kind that has no word in this format, such as tkComment, is written as "Any" and so becomes
// tkAny when read again. Save does not call this for tkNone; it leaves the attribute out.
QString msKindWord(TOTATemplateKind kind)
{
    for (const KindWord& k : kKindWords)
        if (k.kind == kind) return QString::fromLatin1(k.word);
    return QStringLiteral("Any");
}

// Each word stands for one bit, and a template may have several. "Expansion" together with
// "SurroundsWith" gives ttInPlace | ttSurround.
struct TypeWord {
    const char* word;
    TOTATemplateType bit;
};
// In the order the writer lists them.
constexpr TypeWord kTypeWords[] = {
    {"SurroundsWith", ttSurround}, {"Refactoring", ttRefactoring}, {"Expansion", ttInPlace}};

// Used both to accept elements on reading and to mark them on writing; changing it in one place
// keeps the writer's output readable here.
const QString kFormatVersion = QStringLiteral("1.0.0");

// An element with the right name but a missing or different Format is passed over by both
// recognised and Load.
bool isTemplateElement(const QDomElement& e)
{
    return e.tagName() == QLatin1String("CodeTemplate") && e.attribute(QStringLiteral("Format")) == kFormatVersion;
}

// Wants the root name, the exact namespace and at least one usable template element. HandlesFile
// and Load share this test, so a file accepted by the first is not refused by the second unless it
// has changed. A null root has an empty tag name and is refused.
bool recognised(const QDomElement& root)
{
    if (root.tagName() != QLatin1String("CodeTemplates") || !root.hasAttribute(QStringLiteral("xmlns"))
        || root.attribute(QStringLiteral("xmlns")) != MSTemplates::kNamespace)
        return false;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (isTemplateElement(e)) return true;
    return false;
}

// Takes the children in any order. A repeated simple element replaces the earlier value, while
// keywords and type bits build up; unknown elements are ignored.
void readMsHeader(const QDomElement& header, IOTACodeTemplate* t)
{
    for (QDomElement c = header.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString n = c.tagName();
        if (n == QLatin1String("Title")) t->SetTitle(c.text());
        else if (n == QLatin1String("Author")) t->SetAuthor(c.text());
        else if (n == QLatin1String("Description")) t->SetDescription(c.text());
        else if (n == QLatin1String("HelpUrl")) t->SetUrl(c.text());
        else if (n == QLatin1String("Shortcut")) t->SetShortcut(c.text());
        else if (n == QLatin1String("Keywords")) {
            for (QDomElement k = c.firstChildElement(); !k.isNull(); k = k.nextSiblingElement())
                if (k.tagName() == QLatin1String("Keyword")) t->AddKeyword(k.text());
        } else if (n == QLatin1String("TemplateTypes")) {
            for (QDomElement k = c.firstChildElement(); !k.isNull(); k = k.nextSiblingElement()) {
                if (k.tagName() != QLatin1String("TemplateType")) continue;
                // The bit is added to the type the template already has, so several TemplateType
                // elements combine and nothing set earlier is cleared. A word outside the table
                // adds nothing.
                for (const TypeWord& w : kTypeWords)
                    if (k.text() == QLatin1String(w.word)) t->SetTemplateType(t->GetTemplateType() | w.bit);
            }
        }
    }
}

// Sets delimiter, kind, code and language in turn, with the editor options last because they
// depend on the language.
void readMsCode(const QDomElement& e, IOTACodeTemplate* t)
{
    t->SetDelimiter(e.attribute(QStringLiteral("Delimiter"), QStringLiteral("$")));
    if (!e.hasAttribute(QStringLiteral("Kind"))) {
        t->SetKind(tkNone);
    } else {
        const QString word = e.attribute(QStringLiteral("Kind"));
        // An unknown word leaves the template's kind as it was, unlike a missing attribute, which
        // sets tkNone above.
        for (const KindWord& k : kKindWords)
            if (word == QLatin1String(k.word)) t->SetKind(k.kind);
    }
    QString code;
    // Tells an empty CDATA section from no section at all: the first gives empty code, the second
    // falls back to the element's whole text.
    bool section = false;
    // Does not stop at a match, so with two sections the second one's text is kept. The text is
    // taken as it stands, without trimming.
    for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.isCDATASection()) {
            code = n.toCDATASection().data();
            section = true;
        }
    t->SetCode(section ? code : e.text());
    if (e.hasAttribute(QStringLiteral("Language"))) t->SetLanguage(e.attribute(QStringLiteral("Language")));
    // Read back from the template rather than from the attribute, so a missing Language still
    // gives the options of the language the template already had.
    t->SetEditorOpts(TemplateXml::optionIDOf(t->GetLanguage()));
}

// Turns one declaration into a point and adds it once its children are read. If the point cannot
// be created, the declaration is dropped and the rest of the file is still read.
void readMsPoint(const QDomElement& e, IOTACodeTemplate* t)
{
    const bool object = e.tagName() == QLatin1String("Object");
    // An Object needs the wider interface, which has a type; a Literal gets the plain point. Both
    // are then handled through the common base, and Save uses the same difference to choose the
    // element name.
    IPtr<IOTACodeTemplatePoint> p = object ? IPtr<IOTACodeTemplatePoint>(TemplateXml::create<IOTACodeTemplateObject>())
                                           : TemplateXml::create<IOTACodeTemplatePoint>();
    if (!p) return;
    p->SetEditable(TemplateXml::boolAttribute(e, QStringLiteral("Editable"), true));
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString n = c.tagName();
        if (n == QLatin1String("ID")) p->SetID(c.text());
        else if (n == QLatin1String("Function")) {
            if (const auto s = TemplateXml::create<IOTACodeTemplateScript>()) {
                s->SetScript(c.text());
                // The Function element is read for its text alone, so the script language is fixed
                // here.
                s->SetScriptLanguage(QStringLiteral("CSharp"));
                p->AddScript(s);
            }
        } else if (n == QLatin1String("Default")) p->SetValue(c.text());
        else if (n == QLatin1String("ToolTip")) p->SetToolTip(c.text());
        else if (n == QLatin1String("Type") && object) {
            // p is held as a plain point, so the wider interface has to be asked for again before
            // the type can be set. A Type inside a Literal is ignored.
            if (const auto o = Supports<IOTACodeTemplateObject>(p)) o->SetType(c.text());
        }
    }
    t->AddPoint(p);
}

// Handles the parts of one Template element in whatever order they come. Declarations, imports and
// references may occur more than once and add up; the code may not.
void readMsBody(const QDomElement& body, IOTACodeTemplate* t)
{
    bool codeRead = false;
    for (QDomElement c = body.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString n = c.tagName();
        if (n == QLatin1String("Code")) {
            // Only the first Code element counts. The flag is local to this call, so when a file
            // holds several CodeTemplate elements the code of a later one replaces that of an
            // earlier one.
            if (!codeRead) readMsCode(c, t);
            codeRead = true;
        } else if (n == QLatin1String("Declarations")) {
            for (QDomElement d = c.firstChildElement(); !d.isNull(); d = d.nextSiblingElement())
                if (d.tagName() == QLatin1String("Literal") || d.tagName() == QLatin1String("Object"))
                    readMsPoint(d, t);
        } else if (n == QLatin1String("Imports")) {
            for (QDomElement i = c.firstChildElement(); !i.isNull(); i = i.nextSiblingElement()) {
                if (i.tagName() != QLatin1String("Import")) continue;
                // One Import may hold several namespaces, and all of them go into one flat list.
                // The grouping is not kept: Save puts the whole list into a single Import.
                for (QDomElement ns = i.firstChildElement(); !ns.isNull(); ns = ns.nextSiblingElement())
                    if (ns.tagName() == QLatin1String("Namespace")) t->AddNamespace(ns.text());
            }
        } else if (n == QLatin1String("References")) {
            for (QDomElement r = c.firstChildElement(); !r.isNull(); r = r.nextSiblingElement()) {
                if (r.tagName() != QLatin1String("Reference")) continue;
                const auto ref = TemplateXml::create<IOTATemplateCodeReference>();
                if (!ref) continue;
                ref->SetReference(kx::childText(r, QStringLiteral("Assembly")));
                ref->SetUrl(kx::childText(r, QStringLiteral("Url")));
                t->AddReference(ref);
            }
        }
    }
}

} // namespace

bool TMSTemplateReaderFactory::HandlesFile(const QString& fileName)
{
    return recognised(TemplateXml::load(fileName).documentElement());
}

IPtr<IOTATemplateReader> TMSTemplateReaderFactory::CreateReader()
{
    return IPtr<IOTATemplateReader>(new TMSTemplateReader);
}

// Reads every matching CodeTemplate into the same object, so with two of them the later Title or
// Shortcut wins while keywords and points of both are kept.
void TMSTemplateReader::Load(const QString& fileName, const IPtr<IOTACodeTemplate>& codeTemplate)
{
    if (!codeTemplate) return;
    const QDomElement root = TemplateXml::load(fileName).documentElement();
    if (!recognised(root)) return;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (!isTemplateElement(e)) continue;
        // Takes the first Header and, below, the first Template of the element; either may be
        // missing without stopping the other from being read.
        const QDomElement header = e.firstChildElement(QStringLiteral("Header"));
        if (!header.isNull()) readMsHeader(header, codeTemplate.get());
        const QDomElement body = e.firstChildElement(QStringLiteral("Template"));
        if (!body.isNull()) readMsBody(body, codeTemplate.get());
    }
}

IPtr<IOTATemplateWriter> TMSTemplateWriterFactory::CreateWriter()
{
    return IPtr<IOTATemplateWriter>(new TMSTemplateWriter);
}

// Writes a single CodeTemplate, even if several were merged on reading. The start and end calls
// must stay paired, as the nesting of the elements rests on them alone, and the result goes to the
// template's own file name.
void TMSTemplateWriter::Save(const IPtr<IOTACodeTemplate>& codeTemplate)
{
    if (!codeTemplate) return;
    IOTACodeTemplate* t = codeTemplate.get();
    TemplateXml::Writer w;
    w.start(QStringLiteral("CodeTemplates"));
    w.attribute(QStringLiteral("xmlns"), MSTemplates::kNamespace);
    w.start(QStringLiteral("CodeTemplate"));
    w.attribute(QStringLiteral("Format"), kFormatVersion);

    w.start(QStringLiteral("Header"));
    w.element(QStringLiteral("Title"), t->GetTitle());
    // The array's order is the order of the elements in the file. Empty values are skipped,
    // whereas Title above is written even when empty.
    const std::pair<const char*, QString> fields[] = {{"Author", t->GetAuthor()},
                                                      {"Description", t->GetDescription()},
                                                      {"HelpUrl", t->GetHelpUrl()},
                                                      {"Shortcut", t->GetShortcut()}};
    for (const auto& [name, value] : fields)
        if (!value.isEmpty()) w.element(QString::fromLatin1(name), value);
    if (t->KeywordCount() > 0) {
        w.start(QStringLiteral("Keywords"));
        for (int i = 0; i < t->KeywordCount(); ++i) w.element(QStringLiteral("Keyword"), t->GetKeywords(i));
        w.end();
    }
    // Without any type bit the whole group is left out, so no empty TemplateTypes element appears.
    if (t->GetTemplateType() != 0) {
        w.start(QStringLiteral("TemplateTypes"));
        // Goes by the table, not by the bit values: ttInPlace | ttSurround gives SurroundsWith
        // first and Expansion second.
        for (const TypeWord& tw : kTypeWords)
            if (t->GetTemplateType() & tw.bit) w.element(QStringLiteral("TemplateType"), QString::fromLatin1(tw.word));
        w.end();
    }
    w.end(); // Header

    w.start(QStringLiteral("Template"));
    w.start(QStringLiteral("Code"));
    if (!t->GetDelimiter().isEmpty()) w.attribute(QStringLiteral("Delimiter"), t->GetDelimiter());
    // The reader turns a missing Kind into tkNone, so leaving it out here keeps that kind over a
    // save and a load.
    if (t->GetKind() != tkNone) w.attribute(QStringLiteral("Kind"), msKindWord(t->GetKind()));
    w.attribute(QStringLiteral("Language"), t->GetLanguage());
    if (!t->GetCode().isEmpty()) w.code(t->GetCode());
    w.end(); // Code
    if (t->GetPointsCount() > 0) {
        w.start(QStringLiteral("Declarations"));
        for (int i = 0; i < t->GetPointsCount(); ++i) {
            const auto p = t->GetPoints(i);
            if (!p) continue;
            const auto o = Supports<IOTACodeTemplateObject>(p);
            // Whether the point supports the object interface decides the element name, and
            // further down whether a Type is written.
            w.start(o ? QStringLiteral("Object") : QStringLiteral("Literal"));
            w.attribute(QStringLiteral("Editable"), TemplateXml::boolText(p->GetEditable()));
            w.element(QStringLiteral("ID"), p->GetID());
            // The element holds the text of the first script only, without its language, which
            // matches the reader: it sets CSharp for each Function it meets.
            if (p->GetScriptCount() > 0) w.element(QStringLiteral("Function"), p->GetScripts(0)->GetScript());
            if (!p->GetValue().isEmpty()) w.element(QStringLiteral("Default"), p->GetValue());
            if (!p->GetToolTip().isEmpty()) w.element(QStringLiteral("ToolTip"), p->GetToolTip());
            if (o) w.element(QStringLiteral("Type"), o->GetType());
            w.end();
        }
        w.end();
    }
    if (t->NamespaceCount() > 0) {
        w.start(QStringLiteral("Imports"));
        // All namespaces share this one Import, so two end calls follow the loop: one for Import
        // and one for Imports.
        w.start(QStringLiteral("Import"));
        for (int i = 0; i < t->NamespaceCount(); ++i)
            w.element(QStringLiteral("Namespace"), t->GetImportedNamespaces(i));
        w.end();
        w.end();
    }
    if (t->ReferencesCount() > 0) {
        w.start(QStringLiteral("References"));
        for (int i = 0; i < t->ReferencesCount(); ++i) {
            const auto r = t->GetReferences(i);
            w.start(QStringLiteral("Reference"));
            if (r && !r->GetUrl().isEmpty()) w.element(QStringLiteral("Url"), r->GetUrl());
            // A null reference still gives a Reference element, with an empty Assembly and no Url.
            w.element(QStringLiteral("Assembly"), r ? r->GetReference() : QString());
            w.end();
        }
        w.end();
    }
    w.end(); // Template
    w.end(); // CodeTemplate
    w.end(); // CodeTemplates
    w.save(t->GetFileName());
}
