// The featured files: the product's list of extra files a project may
// deploy, grouped into titled features and feature classes
// (ObjRepos/Deploy/featuredfiles.xml below the root folder), the record of
// the classes already offered to a project, and the entry point that
// offers them (the Featured Files dialog, DeployFeatureForm.h).
//
// The list:
//
//   <FeaturedFiles>
//     <FeatureClass ProductName="..." Name="Sound"><Extensions>.wav;.mp3</Extensions></FeatureClass>
//     <Feature ProductName="..." FeatureClass="Sound">
//       <Title>Sound support</Title>
//       <DeployFile LocalName="$(KPX)\redist\snd.so" Class="File">
//         <Platform Name="Android"><RemoteDir>library\lib\armeabi\</RemoteDir></Platform>
//       </DeployFile>
//     </Feature>
//   </FeaturedFiles>
//
// Element names are matched ignoring case; only features and classes whose
// ProductName is the host's CoreProductName (ignoring case) are read.
#pragma once

#include "shipmentmanager/Export.h"

#include "rtl/Interfaces.h"

#include <QDomElement>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class SHIPMENTMANAGER_EXPORT TFeatureClass {
public:
    TFeatureClass() = default;
    explicit TFeatureClass(const QDomElement& Element);
    // Extensions from text: trimmed, lower-cased, split at ";".
    TFeatureClass(const QString& Name, const QString& ExtensionText);
    QString Name;
    QStringList Extensions;
};

class SHIPMENTMANAGER_EXPORT TDeployFile {
public:
    explicit TDeployFile(const QDomElement& Element);
    QString LocalName;
    QString ClassDesc;
    QStringList Platforms; // document order
    QString ConfigDesc;    // never filled from the file
    // The remote folder for a platform (with a trailing delimiter); empty
    // for an unknown platform or one without a RemoteDir.
    QString GetRemoteDir(const QString& Platform) const { return FRemoteDirs.value(Platform); }

private:
    QHash<QString, QString> FRemoteDirs;
};

class SHIPMENTMANAGER_EXPORT TFeature {
public:
    QString Title;
    QString FeatureClassText; // the FeatureClass attribute as written
    QStringList FeaturesClasses;
    QList<TDeployFile> DeployFile;
};

// Feature classes by name (trimmed and lower-cased, or as written: see the
// operations).
using TFeatureClasses = QMap<QString, TFeatureClass>;

class SHIPMENTMANAGER_EXPORT TFeatures {
public:
    // Reads the product's list (its localized variant when there is one)
    // for an extension (empty: every feature).  A missing list reads as
    // empty; one that does not parse or defines a class twice raises
    // EConvertError naming the file.
    explicit TFeatures(const QString& Extension);
    // The same from the list file given.
    TFeatures(const QString& Extension, const QString& FileName);
    // The same from the list's bytes (the name is used in errors).
    static TFeatures FromData(const QByteArray& Data, const QString& Extension, const QString& NameForErrors);

    QList<TFeature> List;
    TFeatureClasses FeaturesClasses; // keyed trimmed and lower-cased

    // Copies of the classes that list the extension, keyed by the name as
    // written.
    TFeatureClasses GetFeaturesClassesByExtension(const QString& Extension) const;
    bool ExtensionInFeaturesClasses(const QString& Extension) const;
    // Whether one of the classes of the ";"-list is known and lists the
    // extension.
    bool ExtensionInFeatureClass(const QString& ClassListText, const QString& Extension) const;

private:
    TFeatures() = default;
    void read(const QByteArray& Data, const QString& Extension, const QString& NameForErrors);
};

// The product's list file.
SHIPMENTMANAGER_EXPORT QString FeaturedFilesFileName();

// The class library's delimited text with ";": entries that hold the
// delimiter or a quote are enclosed in double quotes.
SHIPMENTMANAGER_EXPORT QStringList SplitDelimitedText(const QString& Text);
SHIPMENTMANAGER_EXPORT QString JoinDelimitedText(const QStringList& Entries);

// The record of handled feature classes in the project's base
// configuration (the option cFeatureFilesAdded); empty without
// configurations.
SHIPMENTMANAGER_EXPORT QString ReadFeatureFilesAdded(const IPtr<IInterface>& Project);
// Records a text as handled: replaces the entry equal to it ignoring case,
// or appends it.
SHIPMENTMANAGER_EXPORT void RecordFeatureFilesAdded(const IPtr<IInterface>& Project, const QString& Text);
SHIPMENTMANAGER_EXPORT void ClearFeatureFilesAdded(const IPtr<IInterface>& Project);

// Offers the featured files to the project: with an empty extension every
// feature, else only the features of the classes that list the extension
// (not offered again once such a class was handled).  ShowAutomatically is
// the "Show automatically when required" box, which the dialog may change.
// A list that does not parse raises EConvertError naming the file; nothing
// is shown or changed then.
SHIPMENTMANAGER_EXPORT void ModifyFeaturedFiles(const IPtr<IInterface>& Project, bool& ShowAutomatically,
                                                const QString& Extension);
