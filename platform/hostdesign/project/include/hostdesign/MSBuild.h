// The host's MSBuild project documents: a thin node layer over an XML
// document (project, property groups, properties, item groups, items with
// their metadata, imports, the project extensions), the loader and the
// saver.  Elements are plain-named (the MSBuild namespace stays an
// attribute of the root), parsing never loads anything from outside the
// document, and saving goes through a temporary file and a rename.
//
//     TProjectDocument doc = MSBuildLoadProjectDocument(path);   // raises on failure
//     TItemGroup g = doc.Root().AddItemGroup();
//     g.SetCondition("'$(Platform)'=='Android'");
//     TItem i = g.AddItem("DeployFile", "lib.so");
//     i.AddMetadata("RemoteDir", "lib\\");
//     doc.Save(path);                                            // raises on failure
#pragma once

#include "rtl/Exceptions.h"
#include "rtl/Export.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>

// The MSBuild namespace of a project's root element.
inline const QString sMSBuildNamespace = QStringLiteral("http://schemas.microsoft.com/developer/msbuild/2003");

// A project document that cannot be read or parsed, or is no MSBuild project.
class HOSTDESIGN_EXPORT EMSBuildError : public Exception {
public:
    explicit EMSBuildError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EMSBuildError"); }
};

// One element of the document (a handle: copies refer to the same element).
class HOSTDESIGN_EXPORT TNode {
public:
    TNode() = default;
    explicit TNode(const QDomElement& e) : e_(e) {}
    bool IsNull() const { return e_.isNull(); }
    QDomElement Element() const { return e_; }
    QString Name() const { return e_.tagName(); }
    // The "Condition" attribute; empty when there is none.
    QString GetCondition() const { return e_.attribute(QStringLiteral("Condition")); }
    // Sets the "Condition" attribute; an empty condition removes it.
    void SetCondition(const QString& condition);

protected:
    QDomElement addChild(const QString& name);
    QDomElement e_;
};

class HOSTDESIGN_EXPORT TItem : public TNode {
public:
    using TNode::TNode;
    QString ItemType() const { return Name(); }
    QString Include() const { return e_.attribute(QStringLiteral("Include")); }
    // Appends a metadata element (an empty value gives an empty element).
    void AddMetadata(const QString& name, const QString& value);
    // The first metadata element of that name; empty when there is none.
    QString GetMetadata(const QString& name) const;
    bool HasMetadata(const QString& name) const;
    // The metadata names in document order.
    QStringList MetadataNames() const;
};

class HOSTDESIGN_EXPORT TItemGroup : public TNode {
public:
    using TNode::TNode;
    TItem AddItem(const QString& itemType, const QString& include);
    QList<TItem> Items() const;
};

class HOSTDESIGN_EXPORT TPropertyGroup : public TNode {
public:
    using TNode::TNode;
    // Appends the property, or sets the first one of that name and
    // condition.
    void SetProperty(const QString& name, const QString& value, const QString& condition = QString());
    // The first property of that name without a condition; empty when none.
    QString GetProperty(const QString& name, bool* found = nullptr) const;
};

class HOSTDESIGN_EXPORT TProjectNode : public TNode {
public:
    using TNode::TNode;
    TPropertyGroup AddPropertyGroup();
    TItemGroup AddItemGroup();
    QList<TPropertyGroup> PropertyGroups() const;
    QList<TItemGroup> ItemGroups() const;
    // The value of a property in a property group without a condition (the
    // last such setting wins, as MSBuild evaluates); empty when none.
    QString GetProperty(const QString& name) const;
    // Sets the property in the first property group without a condition
    // (made when missing).
    void SetProperty(const QString& name, const QString& value);
    // Imports, compared by their "Project" attribute ignoring case.
    bool HasImport(const QString& project) const;
    // Appends <Import Project=... Condition=...> unless one is there.
    void AddImport(const QString& project, const QString& condition = QString());
    // The element inside "ProjectExtensions" that holds the host's extension
    // nodes ("ProjectExtensions/KestrixProject"); null when it is missing
    // and `create` is false.
    QDomElement ExtensionsElement(bool create);
};

// A whole project document.
class HOSTDESIGN_EXPORT TProjectDocument {
public:
    // A new, empty project: <Project xmlns="...MSBuild namespace">.
    TProjectDocument();
    // Wraps a parsed document; raises EMSBuildError unless its root element is
    // "Project".
    explicit TProjectDocument(const QDomDocument& doc);
    QDomDocument Document() const { return doc_; }
    TProjectNode Root() const { return TProjectNode(doc_.documentElement()); }
    QByteArray ToXml() const;
    // Through a temporary file and a rename; raises EFCreateError (with the
    // file's name and the cause) when it cannot be written; the old file
    // then stays.
    void Save(const QString& fileName) const;

private:
    QDomDocument doc_;
};

// The text of a node as project files are written: attributes in one fixed
// order (xmlns, Include, Project, Condition, Required, Platform, LocalName,
// Configuration, Class, Name, Description, then the others by name), so
// that writing the same document always gives the same bytes; elements
// whose content is only elements are indented by `indent` spaces per level,
// others are written as they are.
HOSTDESIGN_EXPORT QString MSBuildNodeText(const QDomNode& node, int indent = 2);

// Loads a project document; raises EFOpenError when the file cannot be read
// and EMSBuildError (naming the file) when it does not parse or is no
// project.
HOSTDESIGN_EXPORT TProjectDocument MSBuildLoadProjectDocument(const QString& fileName);
// The same from bytes in memory.
HOSTDESIGN_EXPORT TProjectDocument MSBuildParseProjectDocument(const QByteArray& data, const QString& nameForErrors);
