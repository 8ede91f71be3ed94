// What the Object Inspector shows for the project manager's selection: the
// selection object of a project node (a project module answers
// IContainerSelection with one) and the wrapper of a project file entry.
// Both publish the file name; the Object Inspector reads and sets the
// published properties by name.
//
//     auto selection = Supports<IContainerSelection>(project)->GetSelection();
//     selection->SetPublished("FileName", name);   // the project takes the name
#pragma once

#include "hostdesign/ProjectManagerNodes.h"
#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QString>
#include <QStringList>

#include <memory>

// The published properties of an Object Inspector object.
class HOSTDESIGN_EXPORT TPublishedObject {
public:
    virtual ~TPublishedObject();
    // The names, in order: "FileName".
    virtual QStringList PublishedNames() const { return {QStringLiteral("FileName")}; }
    // The value of a published property; empty for another name.
    QString GetPublished(const QString& Name) const;
    // Sets a published property through its setter; false for another name.
    bool SetPublished(const QString& Name, const QString& Value);

    virtual QString GetFileName() const = 0;
    virtual void SetFileName(const QString& Value) = 0;
};

// The wrapper of a file entry: FileName is the entry's; setting it renames
// the entry.
class HOSTDESIGN_EXPORT TCustomFileEntryWrapper : public TPublishedObject {
public:
    explicit TCustomFileEntryWrapper(TCustomFileEntry* Entry) : FEntry(Entry) {}
    TCustomFileEntry* Entry() const { return FEntry; }
    QString GetFileName() const override { return FEntry ? FEntry->FileName : QString(); }
    void SetFileName(const QString& Value) override;

private:
    TCustomFileEntry* FEntry;
};

// A file entry that gives the Object Inspector a wrapper of its own kind.
class HOSTDESIGN_EXPORT TFileEntryWrapperSource {
public:
    virtual ~TFileEntryWrapperSource();
    virtual std::unique_ptr<TCustomFileEntryWrapper> CreateWrapper() = 0;
};

// The selection of a project node: FileName is the project's file; setting
// it gives the project that file name.
class HOSTDESIGN_EXPORT TProjectContainerSelection : public TPublishedObject {
public:
    explicit TProjectContainerSelection(const IPtr<IInterface>& Project) : FProject(Project) {}
    IPtr<IInterface> Project() const { return FProject; }
    QString GetFileName() const override;
    void SetFileName(const QString& Value) override;

private:
    IPtr<IInterface> FProject;
};

// What a project module answers for the Object Inspector: a new selection
// object over its project.
struct IContainerSelection : IInterface {
    KX_INTERFACE(IContainerSelection, IInterface, "{FE4FC50D-DFD7-44F8-BF47-7C12C9E16937}");
    virtual std::unique_ptr<TProjectContainerSelection> GetSelection() = 0;
};

namespace kx {
// The Object Inspector's wrapper of a file entry: the entry's own kind when
// it gives one, else a TCustomFileEntryWrapper; null for null.
HOSTDESIGN_EXPORT std::unique_ptr<TCustomFileEntryWrapper> fileEntryWrapper(TCustomFileEntry* Entry);
} // namespace kx
