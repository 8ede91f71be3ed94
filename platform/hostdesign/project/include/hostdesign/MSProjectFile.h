// The host's project-file object of a personality's MSBuild project: the
// item reader it drives over the file items, the item writer the project
// uses when it saves, the personality's node of the project extensions
// and TXmlIniFile, an INI view of such a node.
//
//   <ProjectExtensions>
//     <KestrixProject>
//       <Ornith.Personality>                       personality node
//         <Source>                                 section
//           <Source Name="MainSource">Demo.opr</Source>   key and value
//         </Source>
//       </Ornith.Personality>
//     </KestrixProject>
//   </ProjectExtensions>
#pragma once

#include "hostdesign/MSBuild.h"
#include "rtl/Interfaces.h"

#include <QDomElement>
#include <QPair>
#include <QString>
#include <QStringList>

// Name-value pairs of one item, in document order.
using TMetadata = QList<QPair<QString, QString>>;

HOSTDESIGN_EXPORT QString MetadataValue(const TMetadata& Metadata, const QString& Name, bool* Found = nullptr);

// Told about every item of the project file: its start, each metadata
// element, its end.
struct IMSProjectItemReader : IInterface {
    KX_INTERFACE(IMSProjectItemReader, IInterface, "{32D4ABE8-35D6-468D-88CB-75101D855C89}");
    virtual void ItemStart(const QString& Name, const QString& Include) = 0;
    virtual void ItemMetadata(const QString& Name, const QString& Value) = 0;
    virtual void ItemEnd() = 0;
};

struct IMSProjectFile : IInterface {
    KX_INTERFACE(IMSProjectFile, IInterface, "{8E3A61C4-2F9B-4D07-A5E1-6C0D7B2F9A43}");
    // Operation 1: the project is about to write its items: the item groups
    // without a condition (file items and build configurations) are
    // dropped, so that what follows replaces them.
    virtual void BeginItems() = 0;
    virtual void SetProperty(const QString& Name, const QString& Value) = 0;
    virtual QString GetProperty(const QString& Name) = 0;
    // Items go into one item group made by the first StartItem after
    // BeginItems.  Metadata belong to the started item.
    virtual void StartItem(const QString& Name, const QString& Include) = 0;
    virtual void AddMetadata(const QString& Name, const QString& Value) = 0;
    virtual void EndItem() = 0;
    // Walks every item of every item group in document order.
    virtual void ReadItems(const IPtr<IMSProjectItemReader>& Reader) = 0;
    virtual TProjectNode Root() = 0;
};

// The project-file object over a document (the document is shared: the
// object writes into the same XML tree).
class HOSTDESIGN_EXPORT TMSProjectFile : public TInterfacedObject, public IMSProjectFile {
public:
    KX_INTERFACES(IMSProjectFile)
    explicit TMSProjectFile(const TProjectDocument& Document) : doc_(Document) {}
    void BeginItems() override;
    void SetProperty(const QString& Name, const QString& Value) override { doc_.Root().SetProperty(Name, Value); }
    QString GetProperty(const QString& Name) override { return doc_.Root().GetProperty(Name); }
    void StartItem(const QString& Name, const QString& Include) override;
    void AddMetadata(const QString& Name, const QString& Value) override;
    void EndItem() override { item_ = TItem(); }
    void ReadItems(const IPtr<IMSProjectItemReader>& Reader) override;
    TProjectNode Root() override { return doc_.Root(); }

private:
    TProjectDocument doc_;
    TItemGroup group_;
    TItem item_;
};

// The personality's node of the project extensions; null when it is
// missing and Create is false.
HOSTDESIGN_EXPORT QDomElement GetPersonalityNode(const TProjectNode& Project, const QString& Personality, bool Create);

// A new project document for a personality's MSBuild project file (the
// host's CreateXmlMSBProjectFile): the property "ProjectVersion" set to
// the personality's version and the personality's node of the project
// extensions made.  Nothing is written; the caller saves it under FileName.
HOSTDESIGN_EXPORT TProjectDocument CreateXmlMSBProjectFile(const QString& FileName, const QString& Personality,
                                                           const QString& Version);

// An INI file over an XML element: sections are child elements, keys are
// child elements of a section named like it with a "Name" attribute.
class HOSTDESIGN_EXPORT TXmlIniFile {
public:
    explicit TXmlIniFile(const QDomElement& Node) : node_(Node) {}
    QString ReadString(const QString& Section, const QString& Ident, const QString& Default = QString()) const;
    // Writes (makes the section and key when missing).  Does nothing over a
    // null node.
    void WriteString(const QString& Section, const QString& Ident, const QString& Value);
    bool ValueExists(const QString& Section, const QString& Ident) const;
    QStringList ReadSection(const QString& Section) const;

private:
    QDomElement key(const QString& Section, const QString& Ident) const;
    QDomElement node_;
};
