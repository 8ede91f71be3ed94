// The host's project-file object, personality nodes and TXmlIniFile.
#include "hostdesign/MSProjectFile.h"

// The first match wins. Found may be null; a caller passes it to tell an absent name from one with
// an empty value, as both return an empty text.
QString MetadataValue(const TMetadata& Metadata, const QString& Name, bool* Found)
{
    for (const auto& [n, v] : Metadata)
        if (n.compare(Name, Qt::CaseInsensitive) == 0) {
            if (Found) *Found = true;
            return v;
        }
    if (Found) *Found = false;
    return {};
}

void TMSProjectFile::BeginItems()
{
    // Groups with a condition stay untouched, since the items written next belong to no condition
    // and cannot replace them.
    for (TItemGroup g : doc_.Root().ItemGroups())
        if (g.GetCondition().isEmpty()) g.Element().parentNode().removeChild(g.Element());
    // Drops the handles to a removed group. Otherwise the next StartItem would add to an element
    // that is no longer in the document.
    group_ = TItemGroup();
    item_ = TItem();
}

void TMSProjectFile::StartItem(const QString& Name, const QString& Include)
{
    // The group is made with the first item, so writing no items leaves no empty group behind.
    // Later items share it until BeginItems is called again.
    if (group_.IsNull()) group_ = doc_.Root().AddItemGroup();
    item_ = group_.AddItem(Name, Include);
}

void TMSProjectFile::AddMetadata(const QString& Name, const QString& Value)
{
    // Metadata goes to the item started last. Before the first StartItem there is none, and the
    // value is dropped.
    if (!item_.IsNull()) item_.AddMetadata(Name, Value);
}

void TMSProjectFile::ReadItems(const IPtr<IMSProjectItemReader>& Reader)
{
    if (!Reader) return;
    // Conditions are not evaluated here: items of conditional groups are reported as well, with
    // their texts as they stand in the file.
    for (const TItemGroup& g : doc_.Root().ItemGroups())
        for (const TItem& item : g.Items()) {
            Reader->ItemStart(item.ItemType(), item.Include());
            for (QDomElement m = item.Element().firstChildElement(); !m.isNull(); m = m.nextSiblingElement())
                Reader->ItemMetadata(m.tagName(), m.text());
            Reader->ItemEnd();
        }
}

QDomElement GetPersonalityNode(const TProjectNode& Project, const QString& Personality, bool Create)
{
    // A local copy, as Project is const here.
    TProjectNode root = Project;
    QDomElement ext = root.ExtensionsElement(Create);
    if (ext.isNull()) return {};
    QDomElement node = ext.firstChildElement(Personality);
    // Created only on request. Without Create a missing node comes back as a null element, which
    // callers must test for.
    if (node.isNull() && Create) node = ext.appendChild(ext.ownerDocument().createElement(Personality)).toElement();
    return node;
}

TProjectDocument CreateXmlMSBProjectFile(const QString& FileName, const QString& Personality, const QString& Version)
{
    Q_UNUSED(FileName);
    TProjectDocument doc;
    doc.Root().SetProperty(QStringLiteral("ProjectVersion"), Version);
    // Called for its effect only: it puts the personality node into the new document. Nothing is
    // written to disk.
    GetPersonalityNode(doc.Root(), Personality, true);
    return doc;
}

// A section is an element that holds keys of the same tag, told apart by Name: <S><S
// Name="A">x</S></S> is key A of section S. Section must match in case, Ident need not.
QDomElement TXmlIniFile::key(const QString& Section, const QString& Ident) const
{
    if (node_.isNull()) return {};
    for (QDomElement s = node_.firstChildElement(Section); !s.isNull(); s = s.nextSiblingElement(Section))
        for (QDomElement k = s.firstChildElement(Section); !k.isNull(); k = k.nextSiblingElement(Section))
            if (k.attribute(QStringLiteral("Name")).compare(Ident, Qt::CaseInsensitive) == 0) return k;
    return {};
}

QString TXmlIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) const
{
    const QDomElement k = key(Section, Ident);
    // The default stands in only for a missing key. A key that exists with no text returns an
    // empty text.
    return k.isNull() ? Default : k.text();
}

bool TXmlIniFile::ValueExists(const QString& Section, const QString& Ident) const
{
    return !key(Section, Ident).isNull();
}

QStringList TXmlIniFile::ReadSection(const QString& Section) const
{
    QStringList r;
    if (node_.isNull()) return r;
    const QDomElement s = node_.firstChildElement(Section);
    // When the section is missing, s is null and so is its first child, so the loop does not run
    // and the list stays empty.
    for (QDomElement k = s.firstChildElement(Section); !k.isNull(); k = k.nextSiblingElement(Section))
        r << k.attribute(QStringLiteral("Name"));
    return r;
}

void TXmlIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    if (node_.isNull()) return;
    QDomDocument doc = node_.ownerDocument();
    // An existing key is reused, so writing twice changes the value and adds no second key.
    QDomElement k = key(Section, Ident);
    if (k.isNull()) {
        QDomElement s = node_.firstChildElement(Section);
        if (s.isNull()) s = node_.appendChild(doc.createElement(Section)).toElement();
        // The key carries the same tag as its section, the layout that key() searches for.
        k = s.appendChild(doc.createElement(Section)).toElement();
        k.setAttribute(QStringLiteral("Name"), Ident);
    }
    while (!k.firstChild().isNull()) k.removeChild(k.firstChild());
    // The old content was removed first, so the text read back is exactly Value and not joined to
    // the former one.
    k.appendChild(doc.createTextNode(Value));
}
