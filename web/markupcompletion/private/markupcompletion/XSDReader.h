// The XSD reader of markup completion: reads the "xsd:" subset of an XML
// Schema (schema, element, complexType, simpleType, attributeGroup,
// attribute, sequence, choice, restriction, enumeration and the editor
// annotations) into schema objects from which the symbol manager builds
// tags, attributes and value lists.  Nothing is validated.
//
// The document is read with rtl/Xml.h (no external DTD, no external
// entities); documents nested deeper than 256 levels are refused unread.
// Errors go to OnParseError and reading goes on.  The reader owns every
// object it makes; an attribute taken over from an attribute group is the
// group's own object, shared by every owner that takes the group over.
//
//     TXSDReader r;
//     r.SetOnParseError([](TXSDReader*, const QString& file, const QString& msg) { ... });
//     r.LoadFromFile(path);
//     for (TXSDClassEntry* e = r.GetFirstElement(); e; e = r.GetNextElement(e)) ...
#pragma once

#include "markupcompletion/Export.h"

#include <QDomNode>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

inline const QString cAnyURI = QStringLiteral("xsd:anyURI");

class MARKUPCOMPLETION_EXPORT TXSDClass {
public:
    TXSDClass(QString Name, int Level) : FName(std::move(Name)), FLevel(Level) {}
    virtual ~TXSDClass() = default;
    const QString& Name() const { return FName; }
    int Level() const { return FLevel; }

protected:
    friend class TXSDReader;
    QString FName;
    int FLevel;
};

class MARKUPCOMPLETION_EXPORT TXSDTypedClass : public TXSDClass {
public:
    TXSDTypedClass(QString Name, int Level, QString TypeName)
        : TXSDClass(std::move(Name), Level), FTypeName(std::move(TypeName))
    {}
    const QString& TypeName() const { return FTypeName; }

protected:
    friend class TXSDReader;
    QString FTypeName;
};

class MARKUPCOMPLETION_EXPORT TXSDRestriction {
public:
    explicit TXSDRestriction(QString Base) : FBase(std::move(Base)) {}
    const QString& Base() const { return FBase; }
    void AddEnumeration(const QString& Value) { FEnumerations.append(Value); }
    const QString& Enumerations(int I) const { return FEnumerations.at(I); }
    int EnumerationCount() const { return int(FEnumerations.size()); }

private:
    QString FBase;
    QStringList FEnumerations;
};

class MARKUPCOMPLETION_EXPORT TXSDSimpleType : public TXSDClass {
public:
    using TXSDClass::TXSDClass;
    TXSDRestriction* AddRestriction(std::unique_ptr<TXSDRestriction> R);
    TXSDRestriction* Restrictions(int I) const { return FRestrictions.at(size_t(I)).get(); }
    int RestrictionCount() const { return int(FRestrictions.size()); }

private:
    std::vector<std::unique_ptr<TXSDRestriction>> FRestrictions;
};

class MARKUPCOMPLETION_EXPORT TXSDAttribute : public TXSDTypedClass {
public:
    using TXSDTypedClass::TXSDTypedClass;
    // The simple types declared inside the attribute: their enumerations
    // are its values.
    void AddValue(TXSDSimpleType* Value) { FValueList.append(Value); }
    TXSDSimpleType* Value(int I) const { return FValueList.at(I); }
    int Count() const { return int(FValueList.size()); }
    const QString& Editor() const { return FEditor; }

private:
    friend class TXSDReader;
    QList<TXSDSimpleType*> FValueList;
    QString FEditor;
};

class MARKUPCOMPLETION_EXPORT TXSDBaseType : public TXSDClass {
public:
    using TXSDClass::TXSDClass;
    void AddAttribute(TXSDAttribute* A) { FAttributeList.append(A); }
    void AddAttributeGroup(const QString& GroupName) { FAttrGroupList.append(GroupName); }
    TXSDAttribute* Attributes(int I) const { return FAttributeList.at(I); }
    int AttributeCount() const { return int(FAttributeList.size()); }
    const QString& AttrGroup(int I) const { return FAttrGroupList.at(I); }
    int AttrGroupCount() const { return int(FAttrGroupList.size()); }

private:
    QList<TXSDAttribute*> FAttributeList;
    QStringList FAttrGroupList;
};

class TXSDElement;

class MARKUPCOMPLETION_EXPORT TXSDType : public TXSDBaseType {
public:
    using TXSDBaseType::TXSDBaseType;
    void AddChild(TXSDElement* E)
    {
        if (E) FChildList.append(E);
    }
    TXSDElement* Child(int I) const { return FChildList.at(I); }
    int ChildCount() const { return int(FChildList.size()); }

private:
    QList<TXSDElement*> FChildList;
};

class MARKUPCOMPLETION_EXPORT TXSDAttributeGroup : public TXSDBaseType {
public:
    using TXSDBaseType::TXSDBaseType;
};

class MARKUPCOMPLETION_EXPORT TXSDElement : public TXSDTypedClass {
public:
    using TXSDTypedClass::TXSDTypedClass;
    // The anonymous type declared inside: a TXSDType or a TXSDSimpleType, or null.
    TXSDClass* XSDType() const { return FType; }
    const QString& Ref() const { return FRef; }
    bool NonBrowseable() const { return FNonBrowseable; }
    bool ImplicitClosure() const { return FImplicitClosure; }
    bool NotQualified() const { return FNotQualified; }
    // The name of the complex type it was declared in (empty at the top level
    // and inside anonymous types).
    const QString& Container() const { return FContainer; }
    bool ASPDirective() const { return FASPDirective; }

private:
    friend class TXSDReader;
    TXSDClass* FType = nullptr;
    QString FRef;
    bool FNonBrowseable = false;
    bool FImplicitClosure = false;
    bool FNotQualified = false;
    QString FContainer;
    bool FASPDirective = false;
};

struct TXSDClassEntry {
    TXSDClass* XSDClass = nullptr;
    TXSDClassEntry* Next = nullptr;
    TXSDClassEntry* NextInHash = nullptr;
};

class TXSDReader;
using TXSDParseErrorEvent = std::function<void(TXSDReader* Sender, const QString& XSDFileName, const QString& Msg)>;

class MARKUPCOMPLETION_EXPORT TXSDReader {
public:
    // Documents nested deeper than this are refused before a tree is built.
    static constexpr int MaxDepth = 256;

    TXSDReader();
    ~TXSDReader();
    TXSDReader(const TXSDReader&) = delete;
    TXSDReader& operator=(const TXSDReader&) = delete;

    void LoadFromFile(const QString& FileName);
    // Reads a schema held in memory as if it were the file FileName (whose
    // name gives the namespace prefix).
    void LoadFromData(const QByteArray& Data, const QString& FileName);

    TXSDClassEntry* GetFirstElement() const { return FElementList; }
    TXSDClassEntry* GetNextElement(TXSDClassEntry* Entry) const { return Entry ? Entry->Next : nullptr; }
    TXSDElement* LookupElement(const QString& ElementName, const QString& ContainerName, int Level,
                               bool AnyContainer = false) const;
    TXSDType* LookupType(const QString& TypeName) const;
    TXSDSimpleType* LookupSimpleType(const QString& TypeName) const;
    TXSDAttributeGroup* LookupAttrGroup(const QString& GroupName) const;
    static QString GetNamespacePrefixOfFile(const QString& FileName);
    static QString GetAttributeValue(const QDomNode& Node, const QString& AttrName);
    void Error(const QString& Msg);

    const QString& NamespacePrefix() const { return FNamespacePrefix; }
    QString SchemaNamespace() const { return QStringLiteral("xsd:"); }
    bool DefaultQualified() const { return FDefaultQualified; }
    const QString& FileName() const { return FFileName; }
    void SetOnParseError(TXSDParseErrorEvent Handler) { FOnParseError = std::move(Handler); }

    // Complex types, attribute groups and simple types, newest first.
    TXSDClassEntry* TypeList() const { return FTypeList; }
    TXSDClassEntry* AttrGroupList() const { return FAttrGroupList; }
    TXSDClassEntry* SimpleTypeList() const { return FSimpleTypeList; }

    // What the symbol manager keeps with a cached reader: the tags it made
    // from this schema.  Opaque to the reader.
    std::shared_ptr<void>& InterfaceCache() { return FInterfaceList; }

private:
    using TTable = std::array<TXSDClassEntry*, 256>;

    void ReadDocument(const QByteArray& Data);
    TXSDElement* AddElement(const QDomNode& Node, const QString& Container, bool TopLevel);
    TXSDType* AddType(const QDomNode& Node);
    void AddAttribute(TXSDBaseType* Owner, const QDomNode& Node);
    void AddAttributeGroup(const QDomNode& Node);
    TXSDSimpleType* AddSimpleType(TXSDAttribute* Attribute, const QDomNode& Node);
    std::unique_ptr<TXSDRestriction> AddRestriction(const QDomNode& Node);
    void FixupReferences();
    void ExpandGroup(TXSDAttributeGroup* Target, TXSDAttributeGroup* Group, QList<TXSDAttributeGroup*>& Stack,
                     QList<TXSDAttributeGroup*>& Visited);

    TXSDClassEntry* NewEntry(TXSDClass* C);
    template <class T>
    T* Own(std::unique_ptr<T> Object);
    static void Enter(TTable& Table, TXSDClassEntry* Entry);
    static TXSDClass* Find(const TTable& Table, const QString& Name);

    TTable FElementTable{};
    TTable FTypeTable{};
    TTable FSimpleTypeTable{};
    TTable FAttrGroupTable{};
    TXSDClassEntry* FElementListInsertion = nullptr;
    TXSDClassEntry* FElementList = nullptr;
    TXSDClassEntry* FTypeList = nullptr;
    TXSDClassEntry* FAttrGroupList = nullptr;
    TXSDClassEntry* FSimpleTypeList = nullptr;
    TXSDClassEntry* FFreeEntries = nullptr;
    QString FNamespacePrefix;
    int FLevel = 0;
    bool FDefaultQualified = false;
    TXSDParseErrorEvent FOnParseError;
    QString FFileName;
    std::shared_ptr<void> FInterfaceList;

    std::deque<TXSDClassEntry> FEntries;
    std::vector<std::unique_ptr<TXSDClass>> FObjects;
    QList<TXSDAttributeGroup*> FCycleReported;
};
