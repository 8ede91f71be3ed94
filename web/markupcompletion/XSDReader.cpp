/*
 * Reads XML schema documents into a linked model of elements, types, simple types, attributes and
 * attribute groups. Both load calls lead to ReadDocument, which checks the nesting depth, parses
 * the bytes into a DOM and hands the top-level declarations to the Add methods; these call each
 * other for nested declarations. The reader owns the objects, while lists and hash tables of
 * TXSDClassEntry refer to them by raw pointer. References to groups and elements are kept as names
 * during the walk and resolved by FixupReferences at the end, because a target may be declared
 * further down.
 */
#include "markupcompletion/XSDReader.h"

#include "markupcompletion/MLParserUtils.h"

#include "MarkupText.h"

#include "rtl/Exceptions.h"
#include "rtl/FileUtils.h"
#include "rtl/Xml.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

bool sameText(const QString& A, const QString& B) { return kx::markup::compareText(A, B) == 0; }

// The deepest element nesting of Data, counted without building a tree and
// given up beyond Limit; a malformed document counts as far as it reads.
int nestingDepth(const QByteArray& Data, int Limit)
{
    QXmlStreamReader r(Data);
    int depth = 0;
    int deepest = 0;
    // atEnd() also becomes true on a parse error, which ends the loop for malformed data.
    // Otherwise the count stops at Limit + 1 at the latest, enough for the caller to tell.
    while (!r.atEnd() && deepest <= Limit) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement) deepest = std::max(deepest, ++depth);
        else if (t == QXmlStreamReader::EndElement) --depth;
    }
    return deepest;
}

// Raises the reader's level for as long as it lives.
class LevelUp {
public:
    explicit LevelUp(int& Level) : FLevel(Level) { ++FLevel; }
    // Runs on every way out of the scope, including continue and exceptions, so siblings start
    // from the same level.
    ~LevelUp() { --FLevel; }
    LevelUp(const LevelUp&) = delete;
    LevelUp& operator=(const LevelUp&) = delete;

private:
    int& FLevel;
};

} // namespace

TXSDRestriction* TXSDSimpleType::AddRestriction(std::unique_ptr<TXSDRestriction> R)
{
    FRestrictions.push_back(std::move(R));
    return FRestrictions.back().get();
}

TXSDReader::TXSDReader() = default;
TXSDReader::~TXSDReader() = default;

TXSDClassEntry* TXSDReader::NewEntry(TXSDClass* C)
{
    TXSDClassEntry* e;
    if (FFreeEntries) {
        e = FFreeEntries;
        // The head of the free list has to move on before the entry is reset below, which wipes
        // its Next.
        FFreeEntries = e->Next;
    } else {
        // Entries are chained by address, so FEntries must not move its elements when it grows.
        e = &FEntries.emplace_back();
    }
    *e = TXSDClassEntry{C, nullptr, nullptr};
    return e;
}

template <class T>
T* TXSDReader::Own(std::unique_ptr<T> Object)
{
    T* p = Object.get();
    FObjects.push_back(std::move(Object));
    return p;
}

void TXSDReader::Enter(TTable& Table, TXSDClassEntry* Entry)
{
    // The low eight bits of the hash choose one of 256 buckets. A new entry goes to the front, so
    // Find meets the latest of several equal names first. With its single NextInHash, an entry can
    // be in one table at a time.
    TXSDClassEntry*& bucket = Table[size_t(Hash(Entry->XSDClass->Name()) & 0xFF)];
    Entry->NextInHash = bucket;
    bucket = Entry;
}

TXSDClass* TXSDReader::Find(const TTable& Table, const QString& Name)
{
    // Spellings that differ in case match only if Hash sends them to the same bucket.
    for (TXSDClassEntry* e = Table[size_t(Hash(Name) & 0xFF)]; e; e = e->NextInHash)
        if (sameText(e->XSDClass->Name(), Name)) return e->XSDClass;
    return nullptr;
}

TXSDElement* TXSDReader::LookupElement(const QString& ElementName, const QString& ContainerName, int Level,
                                       bool AnyContainer) const
{
    // The name is compared without case, the container exactly. A Level of -1 accepts any level.
    for (TXSDClassEntry* e = FElementTable[size_t(Hash(ElementName) & 0xFF)]; e; e = e->NextInHash) {
        auto* el = static_cast<TXSDElement*>(e->XSDClass);
        if (sameText(el->Name(), ElementName) && (AnyContainer || el->Container() == ContainerName)
            && (Level == -1 || el->Level() == Level))
            return el;
    }
    return nullptr;
}

TXSDType* TXSDReader::LookupType(const QString& TypeName) const
{
    return static_cast<TXSDType*>(Find(FTypeTable, TypeName));
}

TXSDAttributeGroup* TXSDReader::LookupAttrGroup(const QString& GroupName) const
{
    return static_cast<TXSDAttributeGroup*>(Find(FAttrGroupTable, GroupName));
}

TXSDSimpleType* TXSDReader::LookupSimpleType(const QString& TypeName) const
{
    // The spelling as given is tried first, then the one with the prefix removed or added:
    // "xsd:string" is tried again as "string", and "string" as "xsd:string".
    if (TXSDClass* c = Find(FSimpleTypeTable, TypeName)) return static_cast<TXSDSimpleType*>(c);
    const QString xsd = QStringLiteral("xsd:");
    QString other = TypeName;
    if (TypeName.startsWith(xsd)) other = TypeName.mid(xsd.size());
    else if (!TypeName.contains(xsd)) other = xsd + TypeName;
    return static_cast<TXSDSimpleType*>(Find(FSimpleTypeTable, other));
}

QString TXSDReader::GetNamespacePrefixOfFile(const QString& FileName)
{
    // Backslashes become slashes so that a Windows path splits on any platform. Only the last
    // suffix is dropped: "my.tags.xsd" gives "my.tags".
    const QString base = QFileInfo(QString(FileName).replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName();
    return sameText(base, QStringLiteral("asp_directives")) ? QString() : base;
}

QString TXSDReader::GetAttributeValue(const QDomNode& Node, const QString& AttrName)
{
    // A node that isn't an element converts to a null element and gives an empty string, so a
    // missing attribute and an empty one look the same to the callers.
    return Node.toElement().attribute(AttrName);
}

void TXSDReader::Error(const QString& Msg)
{
    if (FOnParseError) FOnParseError(this, FFileName, Msg);
}

void TXSDReader::LoadFromFile(const QString& FileName)
{
    FFileName.clear();
    // A missing file is not reported as an error, and FFileName stays empty.
    if (!QFileInfo(FileName).isFile()) return;
    FFileName = FileName;
    QByteArray data;
    QString error;
    if (!kx::readFileBytes(FileName, &data, &error)) {
        Error(error);
        return;
    }
    ReadDocument(data);
}

void TXSDReader::LoadFromData(const QByteArray& Data, const QString& FileName)
{
    FFileName = FileName;
    ReadDocument(Data);
}

void TXSDReader::ReadDocument(const QByteArray& Data)
{
    try {
        const QString prefix = GetNamespacePrefixOfFile(FFileName);
        // This comes before the DOM is built, since AddElement and AddType recurse along the
        // nesting and the limit bounds that recursion. Exactly MaxDepth levels still pass.
        if (nestingDepth(Data, MaxDepth) > MaxDepth) {
            Error(QStringLiteral("Elements are nested deeper than %1 levels").arg(MaxDepth));
            return;
        }
        QDomDocument doc;
        QString error;
        // Names are read as written ("xsd:element"), prefixes unresolved.
        if (!kx::xmlParse(Data, &doc, &error, false)) {
            Error(error);
        } else {
            const QDomElement root = doc.documentElement();
            if (root.nodeName() == QLatin1String("xsd:schema")) {
                // A file "asp.xsd" gives "asp:"; an empty prefix leaves the previous value in
                // place.
                if (!prefix.isEmpty()) FNamespacePrefix = prefix + QLatin1Char(':');
                FDefaultQualified = sameText(GetAttributeValue(root, QStringLiteral("elementFormDefault")),
                                             QStringLiteral("qualified"));
                for (QDomNode n = root.firstChild(); !n.isNull(); n = n.nextSibling()) {
                    if (!n.isElement()) continue;
                    const QString name = n.nodeName();
                    if (name == QLatin1String("xsd:element")) AddElement(n, QString(), true);
                    else if (name == QLatin1String("xsd:complexType")) AddType(n);
                    else if (name == QLatin1String("xsd:simpleType")) AddSimpleType(nullptr, n);
                    else if (name == QLatin1String("xsd:attributeGroup")) AddAttributeGroup(n);
                }
            }
        }
        // Runs after the whole walk, when names declared later in the document can be found.
        FixupReferences();
    } catch (const std::exception& e) {
        Error(QString::fromUtf8(e.what()));
    }
}

TXSDElement* TXSDReader::AddElement(const QDomNode& Node, const QString& Container, bool TopLevel)
{
    auto attr = [&](const char* Name) { return GetAttributeValue(Node, QString::fromLatin1(Name)); };
    auto isTrue = [&](const char* Name) { return sameText(attr(Name), QStringLiteral("true")); };
    QString name = attr("name");
    // An element is a duplicate if name, container and level all agree, so types of different
    // names may each have a child of the same name. Unnamed elements, such as references, aren't
    // entered in the table and don't clash here.
    if (LookupElement(name, Container, FLevel)) {
        Error(QStringLiteral("Element %1 already exists").arg(name));
        return nullptr;
    }
    bool directive = false;
    if (TopLevel && sameText(attr("vs:htmlequivalent"), QStringLiteral("%@"))) {
        directive = true;
        // A directive named "Page" is stored as "@ Page", and it is hashed under that longer name
        // below.
        name = QStringLiteral("@ ") + name;
    }
    auto* el = Own(std::make_unique<TXSDElement>(name, FLevel, attr("type")));
    el->FRef = attr("ref");
    // A vs:nonbrowseable that isn't empty decides, even when it says "false"; macroelement counts
    // only without it. The implicit closure below follows the same pattern.
    el->FNonBrowseable = !attr("vs:nonbrowseable").isEmpty() ? isTrue("vs:nonbrowseable") : isTrue("macroelement");
    el->FASPDirective = directive;
    el->FImplicitClosure =
        directive || (!attr("vs:implicitclosure").isEmpty() ? isTrue("vs:implicitclosure") : isTrue("impliedclose"));
    el->FNotQualified = sameText(attr("form"), QStringLiteral("unqualified")) || !FDefaultQualified;
    el->FContainer = Container;

    TXSDClassEntry* entry = NewEntry(el);
    // Appending at the tail keeps the elements in document order, a parent before its nested
    // elements; the other lists grow at the front.
    if (FElementListInsertion) FElementListInsertion->Next = entry;
    else FElementList = entry;
    FElementListInsertion = entry;
    if (!name.isEmpty()) {
        TXSDClassEntry* hashed = NewEntry(el);
        Enter(FElementTable, hashed);
    }

    for (QDomNode n = Node.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.nodeName() == QLatin1String("xsd:complexType")) el->FType = AddType(n);
        else if (n.nodeName() == QLatin1String("xsd:simpleType")) el->FType = AddSimpleType(nullptr, n);
    }
    return el;
}

TXSDType* TXSDReader::AddType(const QDomNode& Node)
{
    const QString name = GetAttributeValue(Node, QStringLiteral("name"));
    if (LookupType(name)) {
        Error(QStringLiteral("Type %1 already exists").arg(name));
        return nullptr;
    }
    auto* type = Own(std::make_unique<TXSDType>(name, FLevel));
    TXSDClassEntry* entry = NewEntry(type);
    entry->Next = FTypeList;
    FTypeList = entry;
    // Anonymous types are reachable through the list and their element, but not by name, so they
    // don't count as duplicates of each other.
    if (!name.isEmpty()) Enter(FTypeTable, NewEntry(type));

    for (QDomNode n = Node.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement()) continue;
        // Content sits one level below its type: in a type at level 2, elements get 3, an inline
        // type inside one of them also 3, and that type's elements 4.
        LevelUp up(FLevel);
        const QString kind = n.nodeName();
        if (kind == QLatin1String("xsd:sequence") || kind == QLatin1String("xsd:choice")) {
            for (QDomNode c = n.firstChild(); !c.isNull(); c = c.nextSibling())
                type->AddChild(AddElement(c, name, false));
        } else if (kind == QLatin1String("xsd:attribute")) {
            AddAttribute(type, n);
        } else if (kind == QLatin1String("xsd:attributeGroup")) {
            type->AddAttributeGroup(GetAttributeValue(n, QStringLiteral("ref")));
        }
    }
    return type;
}

void TXSDReader::AddAttribute(TXSDBaseType* Owner, const QDomNode& Node)
{
    QString typeName = GetAttributeValue(Node, QStringLiteral("type"));
    if (typeName.isEmpty()) typeName = GetAttributeValue(Node, QStringLiteral("vs:omtype"));
    auto* a = Own(std::make_unique<TXSDAttribute>(GetAttributeValue(Node, QStringLiteral("name")), FLevel, typeName));
    a->FEditor = GetAttributeValue(Node, QStringLiteral("vs:builder"));
    // The order sets the precedence: vs:builder, then "uri" for a cAnyURI type, then editor, which
    // is therefore not consulted for such a type.
    if (a->FEditor.isEmpty() && typeName == cAnyURI) a->FEditor = QStringLiteral("uri");
    if (a->FEditor.isEmpty()) a->FEditor = GetAttributeValue(Node, QStringLiteral("editor"));
    Owner->AddAttribute(a);
    for (QDomNode n = Node.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.nodeName() == QLatin1String("xsd:simpleType")) AddSimpleType(a, n);
}

void TXSDReader::AddAttributeGroup(const QDomNode& Node)
{
    const QString name = GetAttributeValue(Node, QStringLiteral("name"));
    if (LookupAttrGroup(name)) {
        Error(QStringLiteral("AttributeGroup %1 already exists").arg(name));
        return;
    }
    auto* group = Own(std::make_unique<TXSDAttributeGroup>(name, FLevel));
    Enter(FAttrGroupTable, NewEntry(group));
    TXSDClassEntry* entry = NewEntry(group);
    entry->Next = FAttrGroupList;
    FAttrGroupList = entry;
    for (QDomNode n = Node.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement()) continue;
        if (n.nodeName() == QLatin1String("xsd:attributeGroup"))
            group->AddAttributeGroup(GetAttributeValue(n, QStringLiteral("ref")));
        else if (n.nodeName() == QLatin1String("xsd:attribute")) AddAttribute(group, n);
    }
}

TXSDSimpleType* TXSDReader::AddSimpleType(TXSDAttribute* Attribute, const QDomNode& Node)
{
    const QString name = GetAttributeValue(Node, QStringLiteral("name"));
    TXSDSimpleType* last = nullptr;
    for (QDomNode n = Node.firstChild(); !n.isNull(); n = n.nextSibling()) {
        // Each child node makes an object of its own under the same name, and a name already in
        // the table is accepted. LookupSimpleType then finds the latest one, which is also what is
        // returned; a declaration without children gives null.
        auto* st = Own(std::make_unique<TXSDSimpleType>(name, FLevel));
        Enter(FSimpleTypeTable, NewEntry(st));
        TXSDClassEntry* entry = NewEntry(st);
        entry->Next = FSimpleTypeList;
        FSimpleTypeList = entry;
        if (Attribute) Attribute->AddValue(st);
        if (n.nodeName() == QLatin1String("xsd:restriction")) st->AddRestriction(AddRestriction(n));
        last = st;
    }
    return last;
}

std::unique_ptr<TXSDRestriction> TXSDReader::AddRestriction(const QDomNode& Node)
{
    auto r = std::make_unique<TXSDRestriction>(GetAttributeValue(Node, QStringLiteral("base")));
    // Enumerations are collected for these two bases alone; with another base the restriction
    // carries just the base name.
    if (r->Base() == QLatin1String("xsd:string") || r->Base() == QLatin1String("xsd:NMTOKEN")) {
        for (QDomNode n = Node.firstChild(); !n.isNull(); n = n.nextSibling())
            if (n.nodeName() == QLatin1String("xsd:enumeration"))
                r->AddEnumeration(GetAttributeValue(n, QStringLiteral("value")));
    }
    return r;
}

// Appends to Target the attributes of every group Group refers to, and of the
// groups those refer to.  A group already on the way down closes a cycle,
// reported once for all groups in it; a group met twice is taken once.
void TXSDReader::ExpandGroup(TXSDAttributeGroup* Target, TXSDAttributeGroup* Group, QList<TXSDAttributeGroup*>& Stack,
                             QList<TXSDAttributeGroup*>& Visited)
{
    const int n = Group->AttrGroupCount();
    for (int i = 0; i < n; ++i) {
        const QString ref = Group->AttrGroup(i);
        TXSDAttributeGroup* g = LookupAttrGroup(ref);
        if (!g) {
            Error(QStringLiteral("Couldn't find attribute group %1").arg(ref));
            continue;
        }
        // This test has to come before the Visited one: groups on the stack are in Visited too,
        // and a cycle would be passed over in silence.
        if (const qsizetype at = Stack.indexOf(g); at >= 0) {
            if (!FCycleReported.contains(g)) {
                Error(QStringLiteral("Attribute group %1 refers to itself").arg(g->Name()));
                // If A refers to B, B to C and C back to B, the stack is A, B, C and the part from
                // B on is marked, so a later start from B or C reports nothing more.
                FCycleReported.append(Stack.mid(at));
            }
            continue;
        }
        if (Visited.contains(g)) continue;
        Visited.append(g);
        const int count = g->AttributeCount();
        for (int j = 0; j < count; ++j) Target->AddAttribute(g->Attributes(j));
        Stack.append(g);
        ExpandGroup(Target, g, Stack, Visited);
        // Once off the stack, a group reached again by another branch counts as visited, not as a
        // cycle.
        Stack.removeLast();
    }
}

void TXSDReader::FixupReferences()
{
    // Groups are expanded first, so that a type can copy from the groups it names without
    // following their references.
    for (TXSDClassEntry* e = FAttrGroupList; e; e = e->Next) {
        auto* group = static_cast<TXSDAttributeGroup*>(e->XSDClass);
        QList<TXSDAttributeGroup*> stack{group};
        QList<TXSDAttributeGroup*> visited{group};
        ExpandGroup(group, group, stack, visited);
    }
    for (TXSDClassEntry* e = FTypeList; e; e = e->Next) {
        auto* type = static_cast<TXSDType*>(e->XSDClass);
        for (int i = 0; i < type->AttrGroupCount(); ++i) {
            // The attribute objects are shared, not copied: a change to one shows in the group and
            // in the types that use it.
            if (TXSDAttributeGroup* g = LookupAttrGroup(type->AttrGroup(i)))
                for (int j = 0, n = g->AttributeCount(); j < n; ++j) type->AddAttribute(g->Attributes(j));
        }
    }
    for (TXSDClassEntry* e = FElementList; e; e = e->Next) {
        auto* el = static_cast<TXSDElement*>(e->XSDClass);
        if (el->FRef.isEmpty()) continue;
        // The target must have an empty container but may be at any level. The referring element
        // takes over its name and type and keeps its own level, container and flags.
        if (TXSDElement* target = LookupElement(el->FRef, QString(), -1)) {
            el->FName = target->Name();
            el->FTypeName = target->TypeName();
            el->FType = target->XSDType();
        } else {
            Error(QStringLiteral("Unknown reference to element %1").arg(el->FRef));
        }
    }
}
