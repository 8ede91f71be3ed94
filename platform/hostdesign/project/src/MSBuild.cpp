// The host's MSBuild project documents: node classes over QDom, loading and
// saving.
#include "hostdesign/MSBuild.h"

#include "rtl/FileUtils.h"
#include "rtl/Xml.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace {

// Reads, edits and writes MSBuild project files as a DOM tree. The node classes are thin handles
// on elements of that tree, so a change made through a group or an item shows up in the document
// at once and is written by the next Save. Loading goes from bytes through the parser to a
// TProjectDocument, which accepts only a "Project" root. Writing uses its own serializer, which
// gives attributes a fixed order and indents without altering text content. Conditions are stored
// and compared as text; nothing here evaluates them.
const QString kCondition = QStringLiteral("Condition");
const QString kPropertyGroup = QStringLiteral("PropertyGroup");
const QString kItemGroup = QStringLiteral("ItemGroup");
const QString kImport = QStringLiteral("Import");
const QString kProject = QStringLiteral("Project");

// Looks at direct children only and collects them before the caller starts to edit, in document
// order.
QList<QDomElement> children(const QDomElement& parent, const QString& name)
{
    QList<QDomElement> r;
    for (QDomElement e = parent.firstChildElement(name); !e.isNull(); e = e.nextSiblingElement(name)) r.append(e);
    return r;
}

int attributeRank(const QString& name)
{
    static const QStringList order{
        QStringLiteral("xmlns"),     QStringLiteral("Include"),       QStringLiteral("Project"),
        QStringLiteral("Condition"), QStringLiteral("Required"),      QStringLiteral("Platform"),
        QStringLiteral("LocalName"), QStringLiteral("Configuration"), QStringLiteral("Class"),
        QStringLiteral("Name"),      QStringLiteral("Description")};
    // Names outside the list share the rank 11, one past the last index, so they follow the listed
    // ones and the sort orders them by name.
    const qsizetype i = order.indexOf(name);
    return i < 0 ? int(order.size()) : int(i);
}

QString escaped(const QString& text, bool attribute)
{
    QString r;
    r.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': r += QLatin1String("&amp;"); break;
        case '<': r += QLatin1String("&lt;"); break;
        case '>': r += QLatin1String("&gt;"); break;
        // A parser turns a literal carriage return into a line feed, so it is written as a
        // reference in text and attributes alike. Line feeds and tabs need this only in
        // attributes, where a parser would read them back as spaces.
        case '\r': r += QLatin1String("&#xD;"); break;
        case '"': r += attribute ? QLatin1String("&quot;") : QLatin1String("\""); break;
        case '\n': r += attribute ? QLatin1String("&#xA;") : QLatin1String("\n"); break;
        case '\t': r += attribute ? QLatin1String("&#x9;") : QLatin1String("\t"); break;
        default: r += c;
        }
    }
    return r;
}

// Appends one node and its subtree to the output. A negative indent means inline: no padding and
// no added line breaks, passed on to everything below.
void writeNode(QString& out, const QDomNode& n, int indent, int level)
{
    const QString pad(indent < 0 ? 0 : indent * level, QLatin1Char(' '));
    if (n.isElement()) {
        const QDomElement e = n.toElement();
        out += pad + QLatin1Char('<') + e.tagName();
        const QDomNamedNodeMap attrs = e.attributes();
        QList<QDomAttr> list;
        for (int i = 0; i < attrs.count(); ++i) list.append(attrs.item(i).toAttr());
        // The DOM's attribute map promises no order, so sorting is what makes repeated saves of
        // the same document come out alike.
        std::sort(list.begin(), list.end(), [](const QDomAttr& a, const QDomAttr& b) {
            const int ra = attributeRank(a.name()), rb = attributeRank(b.name());
            return ra != rb ? ra < rb : a.name() < b.name();
        });
        for (const QDomAttr& a : list)
            out += QLatin1Char(' ') + a.name() + QStringLiteral("=\"") + escaped(a.value(), true) + QLatin1Char('"');
        if (!e.hasChildNodes()) {
            out += QStringLiteral("/>");
            return;
        }
        out += QLatin1Char('>');
        // Added line breaks would become part of the value wherever text is present, so one text,
        // CDATA or entity child switches the whole element to inline. Comments do not count as
        // text. With an indent of 2, a B inside A goes on its own line with two spaces before it,
        // while a property's value stays right between its tags.
        bool elementsOnly = true;
        for (QDomNode c = e.firstChild(); !c.isNull(); c = c.nextSibling())
            if (c.isText() || c.isCDATASection() || c.isEntityReference()) elementsOnly = false;
        if (elementsOnly && indent >= 0) {
            for (QDomNode c = e.firstChild(); !c.isNull(); c = c.nextSibling()) {
                out += QLatin1Char('\n');
                writeNode(out, c, indent, level + 1);
            }
            out += QLatin1Char('\n') + pad;
        } else {
            for (QDomNode c = e.firstChild(); !c.isNull(); c = c.nextSibling()) writeNode(out, c, -1, 0);
        }
        out += QStringLiteral("</") + e.tagName() + QLatin1Char('>');
    } else if (n.isCDATASection()) {
        out += pad + QStringLiteral("<![CDATA[") + n.toCDATASection().data() + QStringLiteral("]]>");
    } else if (n.isText()) {
        out += escaped(n.toText().data(), false);
    } else if (n.isComment()) {
        out += pad + QStringLiteral("<!--") + n.toComment().data() + QStringLiteral("-->");
    } else if (n.isProcessingInstruction()) {
        const QDomProcessingInstruction pi = n.toProcessingInstruction();
        out += pad + QStringLiteral("<?") + pi.target() + QLatin1Char(' ') + pi.data() + QStringLiteral("?>");
    }
}

} // namespace

QString MSBuildNodeText(const QDomNode& node, int indent)
{
    QString out;
    writeNode(out, node, indent, 0);
    return out;
}

void TNode::SetCondition(const QString& condition)
{
    // An empty condition removes the attribute instead of leaving it blank, because
    // TPropertyGroup::GetProperty takes the mere presence of the attribute as conditional.
    if (condition.isEmpty()) e_.removeAttribute(kCondition);
    else e_.setAttribute(kCondition, condition);
}

QDomElement TNode::addChild(const QString& name)
{
    // Elements have to come from the owning document. The returned handle refers to the appended
    // element, so later edits to it change the tree.
    QDomElement c = e_.ownerDocument().createElement(name);
    e_.appendChild(c);
    return c;
}

void TItem::AddMetadata(const QString& name, const QString& value) { kx::addChildWithText(e_, name, value); }

// Gives an empty string both for missing and for empty metadata; HasMetadata tells the two apart.
// With repeated names the first one counts.
QString TItem::GetMetadata(const QString& name) const { return e_.firstChildElement(name).text(); }

bool TItem::HasMetadata(const QString& name) const { return !e_.firstChildElement(name).isNull(); }

QStringList TItem::MetadataNames() const
{
    QStringList r;
    for (QDomElement c = e_.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) r.append(c.tagName());
    return r;
}

TItem TItemGroup::AddItem(const QString& itemType, const QString& include)
{
    QDomElement e = addChild(itemType);
    e.setAttribute(QStringLiteral("Include"), include);
    return TItem(e);
}

QList<TItem> TItemGroup::Items() const
{
    QList<TItem> r;
    for (QDomElement c = e_.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) r.append(TItem(c));
    return r;
}

void TPropertyGroup::SetProperty(const QString& name, const QString& value, const QString& condition)
{
    for (QDomElement p : children(e_, name))
        if (p.attribute(kCondition) == condition) {
            while (p.hasChildNodes()) p.removeChild(p.firstChild());
            // An empty value leaves the element in place without children, so the property stays
            // defined, as empty.
            if (!value.isEmpty()) p.appendChild(p.ownerDocument().createTextNode(value));
            return;
        }
    QDomElement p = kx::addChildWithText(e_, name, value);
    if (!condition.isEmpty()) p.setAttribute(kCondition, condition);
}

QString TPropertyGroup::GetProperty(const QString& name, bool* found) const
{
    for (const QDomElement& p : children(e_, name))
        if (!p.hasAttribute(kCondition)) {
            if (found) *found = true;
            return p.text();
        }
    if (found) *found = false;
    return {};
}

TPropertyGroup TProjectNode::AddPropertyGroup() { return TPropertyGroup(addChild(kPropertyGroup)); }

TItemGroup TProjectNode::AddItemGroup() { return TItemGroup(addChild(kItemGroup)); }

QList<TPropertyGroup> TProjectNode::PropertyGroups() const
{
    QList<TPropertyGroup> r;
    for (const QDomElement& e : children(e_, kPropertyGroup)) r.append(TPropertyGroup(e));
    return r;
}

QList<TItemGroup> TProjectNode::ItemGroups() const
{
    QList<TItemGroup> r;
    for (const QDomElement& e : children(e_, kItemGroup)) r.append(TItemGroup(e));
    return r;
}

QString TProjectNode::GetProperty(const QString& name) const
{
    QString value;
    for (const TPropertyGroup& g : PropertyGroups()) {
        if (!g.GetCondition().isEmpty()) continue;
        bool found = false;
        const QString v = g.GetProperty(name, &found);
        // Later unconditioned groups override earlier ones, as in MSBuild's top-down evaluation.
        // The flag matters: a later property set to empty replaces an earlier "1", while a group
        // that lacks the property changes nothing.
        if (found) value = v;
    }
    return value;
}

void TProjectNode::SetProperty(const QString& name, const QString& value)
{
    for (TPropertyGroup g : PropertyGroups())
        if (g.GetCondition().isEmpty()) {
            g.SetProperty(name, value);
            return;
        }
    // A new group goes before the first item group or import, where
    // MSBuild files keep their properties.
    QDomElement g = e_.ownerDocument().createElement(kPropertyGroup);
    QDomElement before;
    for (QDomElement c = e_.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (c.tagName() != kPropertyGroup) {
            before = c;
            break;
        }
    if (before.isNull()) e_.appendChild(g);
    else e_.insertBefore(g, before);
    TPropertyGroup(g).SetProperty(name, value);
}

bool TProjectNode::HasImport(const QString& project) const
{
    // Paths are compared as written, ignoring case but not expanding macros. The import's
    // condition plays no part.
    for (const QDomElement& i : children(e_, kImport))
        if (i.attribute(kProject).compare(project, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void TProjectNode::AddImport(const QString& project, const QString& condition)
{
    // Makes repeated calls harmless; an import already there keeps the condition it has.
    if (HasImport(project)) return;
    QDomElement i = addChild(kImport);
    i.setAttribute(kProject, project);
    if (!condition.isEmpty()) i.setAttribute(kCondition, condition);
}

// Finds the host's own element inside ProjectExtensions, a part of the file MSBuild itself
// ignores. Without create the tree is left untouched, and a null element is returned if either
// level is missing.
QDomElement TProjectNode::ExtensionsElement(bool create)
{
    const QString extName = QStringLiteral("ProjectExtensions");
    const QString ourName = QStringLiteral("KestrixProject");
    QDomElement ext = e_.firstChildElement(extName);
    if (ext.isNull()) {
        if (!create) return {};
        ext = addChild(extName);
    }
    QDomElement ours = ext.firstChildElement(ourName);
    if (ours.isNull() && create) {
        ours = e_.ownerDocument().createElement(ourName);
        ext.appendChild(ours);
    }
    return ours;
}

TProjectDocument::TProjectDocument()
{
    doc_.appendChild(
        doc_.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    QDomElement root = doc_.createElement(kProject);
    // Set as a plain attribute, the form MSBuildParseProjectDocument also gives it, so new and
    // loaded documents are written the same way.
    root.setAttribute(QStringLiteral("xmlns"), sMSBuildNamespace);
    doc_.appendChild(root);
}

// Copying a QDomDocument shares its tree, so the caller's handle and this object see the same
// nodes. A document with no root has an empty tag name and is rejected as well.
TProjectDocument::TProjectDocument(const QDomDocument& doc) : doc_(doc)
{
    if (doc_.documentElement().tagName() != kProject)
        throw EMSBuildError(
            QStringLiteral("The document element is \"%1\", not \"Project\"").arg(doc_.documentElement().tagName()));
}

QByteArray TProjectDocument::ToXml() const
{
    // One form of the declaration, however the document was read.
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    for (QDomNode n = doc_.firstChild(); !n.isNull(); n = n.nextSibling()) {
        // Drops the stored declaration, which would otherwise appear twice.
        if (n.isProcessingInstruction() && n.toProcessingInstruction().target() == QLatin1String("xml")) continue;
        out += MSBuildNodeText(n, 2) + QLatin1Char('\n');
    }
    return out.toUtf8();
}

void TProjectDocument::Save(const QString& fileName) const
{
    QString error;
    // The writer reports failure by its result and a message; callers of Save get an exception
    // that names the file.
    if (!kx::writeFileAtomically(fileName, ToXml(), std::nullopt, &error))
        throw EFCreateError(QStringLiteral("Cannot write %1: %2").arg(fileName, error));
}

TProjectDocument MSBuildParseProjectDocument(const QByteArray& data, const QString& nameForErrors)
{
    QDomDocument doc;
    QString error;
    if (!kx::xmlParse(data, &doc, &error, false))
        throw EMSBuildError(QStringLiteral("%1: %2").arg(nameForErrors, error));
    // Parsed without namespace processing, the root's namespace declaration
    // is not kept as an attribute: put it back, so that the document is
    // written as it was read.
    QXmlStreamReader reader(data);
    // A second pass over the same bytes, only as far as the root's start tag, which is where the
    // namespace declarations are read.
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {
    }
    // A default namespace comes back as "xmlns", a prefixed one as "xmlns:" and its prefix.
    // Declarations on deeper elements are not looked at.
    for (const auto& ns : reader.namespaceDeclarations())
        doc.documentElement().setAttribute(ns.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                                 : QStringLiteral("xmlns:") + ns.prefix().toString(),
                                           ns.namespaceUri().toString());
    // The constructor does not know the file, so its error is thrown again with the name in front.
    try {
        return TProjectDocument(doc);
    } catch (const EMSBuildError& e) {
        throw EMSBuildError(QStringLiteral("%1: %2").arg(nameForErrors, e.Message()));
    }
}

TProjectDocument MSBuildLoadProjectDocument(const QString& fileName)
{
    QByteArray bytes;
    QString error;
    // An unreadable file raises EFOpenError, whereas bad content raises EMSBuildError from the
    // parse, so callers can tell them apart.
    if (!kx::readFileBytes(fileName, &bytes, &error))
        throw EFOpenError(QStringLiteral("Cannot open %1: %2").arg(fileName, error));
    return MSBuildParseProjectDocument(bytes, fileName);
}
