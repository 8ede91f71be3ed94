// The ini-file view over XML elements and the personality table.
#include "translationkernel/PolyxProjectFile.h"

#include "rtl/SysUtils.h"

// Presents the children of one XML element, FNode, as an ini file, and maps personality names to
// numbers. A section is a child element found by its tag, a key is an element inside it found by
// its Name attribute, and the key's text is the value. Names pass through Normalize for lookup and
// for writing, so both sides meet. WriteString creates what is missing, and the integer and
// boolean writers go through it. A personality's number is its place in the list, with the empty
// entry at 0 for unknown names, so the order must stay.
const QStringList PolyxPersonalities{QString(),
                                     QStringLiteral("Default.Personality"),
                                     QStringLiteral("Ornith.Personality"),
                                     QStringLiteral("OrnithDotNet.Personality"),
                                     QStringLiteral("Corvane.Personality"),
                                     QStringLiteral("W32ResourceDLL.Personality"),
                                     QStringLiteral("DotNetResourceDLL.Personality"),
                                     QStringLiteral("QDK.Personality")};

// The search starts at 1, so an unknown or empty name gives 0. Case is ignored:
// "ornith.personality" gives 2.
int PolyxPersonalityCode(const QString& name)
{
    for (int i = 1; i < PolyxPersonalities.size(); ++i)
        if (PolyxPersonalities[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return 0;
}

namespace polyxxmlini_detail {

// An element whose children are all text (or that has none).
bool isTextElement(const QDomNode& n)
{
    if (!n.isElement()) return false;
    // A comment or a child element among the children is enough to make the answer false.
    for (QDomNode c = n.firstChild(); !c.isNull(); c = c.nextSibling())
        if (!c.isText() && !c.isCDATASection()) return false;
    return true;
}

} // namespace polyxxmlini_detail

using namespace polyxxmlini_detail;

// Tags cannot hold spaces or backslashes, so "Version Info" becomes "Version_Info". Different
// names can meet this way: "A B" and "A_B" lead to the same section.
QString TXmlIniFile::Normalize(const QString& name)
{
    QString r = name;
    for (QChar& c : r)
        if (c == QLatin1Char(' ') || c == QLatin1Char('\\')) c = QLatin1Char('_');
    return r;
}

// The compare is case-sensitive and the first match wins. No match gives a null element, which
// callers test or hand on to key.
QDomElement TXmlIniFile::section(const QString& name) const
{
    const QString n = Normalize(name);
    for (QDomElement e = FNode.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.tagName() == n) return e;
    return QDomElement();
}

// A null section has no child elements, so looking up a key in a missing section needs no extra
// test and ends in a null element.
QDomElement TXmlIniFile::key(const QDomElement& section, const QString& name) const
{
    const QString n = Normalize(name);
    for (QDomElement e = section.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.attribute(QStringLiteral("Name")) == n) return e;
    return QDomElement();
}

QString TXmlIniFile::ReadString(const QString& sectionName, const QString& ident, const QString& defaultValue)
{
    const QDomElement k = key(section(sectionName), ident);
    // The default stands in for a missing key only; a key with empty text gives an empty string.
    return k.isNull() ? defaultValue : k.text();
}

void TXmlIniFile::WriteString(const QString& sectionName, const QString& ident, const QString& value)
{
    QDomDocument doc = FNode.ownerDocument();
    QDomElement s = section(sectionName);
    if (s.isNull()) s = FNode.appendChild(doc.createElement(Normalize(sectionName))).toElement();
    QDomElement k = key(s, ident);
    if (k.isNull()) {
        // A key takes the tag of its section and is told apart by Name: section "Info" with ident
        // "Major Ver" gives an Info element inside Info whose Name is "Major_Ver".
        k = s.appendChild(doc.createElement(s.tagName())).toElement();
        k.setAttribute(QStringLiteral("Name"), Normalize(ident));
    }
    while (!k.firstChild().isNull()) k.removeChild(k.firstChild());
    // The loop above has emptied the key, so this node becomes its whole value instead of adding
    // to the old one.
    k.appendChild(doc.createTextNode(value));
}

int TXmlIniFile::ReadInteger(const QString& sectionName, const QString& ident, int defaultValue)
{
    const QDomElement k = key(section(sectionName), ident);
    if (k.isNull()) return 0;
    int value = 0;
    return TryStrToInt(k.text(), value) ? value : defaultValue;
}

void TXmlIniFile::WriteInteger(const QString& sectionName, const QString& ident, int value)
{
    WriteString(sectionName, ident, QString::number(value));
}

bool TXmlIniFile::ReadBool(const QString& sectionName, const QString& ident, bool defaultValue)
{
    const QString text = ReadString(sectionName, ident, QString());
    // An empty value counts as missing and gives the default. Otherwise only the exact text
    // "True", as WriteBool stores it, is true; "true" or "1" read as false.
    return text.isEmpty() ? defaultValue : text == QLatin1String("True");
}

void TXmlIniFile::WriteBool(const QString& sectionName, const QString& ident, bool value)
{
    WriteString(sectionName, ident, value ? QStringLiteral("True") : QStringLiteral("False"));
}

void TXmlIniFile::ReadSection(const QString& sectionName, TStringList& strings)
{
    strings.Clear();
    const QDomElement s = section(sectionName);
    // Keys that hold child elements are passed over, as they have no plain value. A missing
    // section leaves the list empty.
    for (QDomElement e = s.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (isTextElement(e)) strings.Add(e.attribute(QStringLiteral("Name")));
}

void TXmlIniFile::ReadSections(TStringList& strings)
{
    if (FNode.isNull()) return;
    for (QDomElement e = FNode.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (isTextElement(e)) strings.Add(e.tagName());
}

void TXmlIniFile::ReadSectionValues(const QString& sectionName, TStringList& strings)
{
    strings.Clear();
    const QDomElement s = section(sectionName);
    // Each entry has the form Name=text, such as "Major=1".
    for (QDomElement e = s.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (isTextElement(e)) strings.Add(e.attribute(QStringLiteral("Name")) + QLatin1Char('=') + e.text());
}

void TXmlIniFile::EraseSection(const QString& sectionName)
{
    QDomElement s = section(sectionName);
    // The element is removed through its parent, which a missing section does not have.
    if (!s.isNull()) s.parentNode().removeChild(s);
}

void TXmlIniFile::DeleteKey(const QString& sectionName, const QString& ident)
{
    QDomElement k = key(section(sectionName), ident);
    // The section stays even when its last key goes.
    if (!k.isNull()) k.parentNode().removeChild(k);
}

// Counts the text keys, so a section element without one is reported as not existing, although
// WriteString would still find and use it.
bool TXmlIniFile::SectionExists(const QString& sectionName)
{
    TStringList keys;
    ReadSection(sectionName, keys);
    return keys.Count() > 0;
}
