// The data-design nodes of the structure view, over the host's nodes
// (hostdesign/Sprigs.h): a node may name itself apart from its component
// and mark a problem with its item (a data set without a connection); it
// chooses the node it sits under as every node does (ChooseParent: a data
// set under its connection's node).
#pragma once

#include "hostdbdesign/Export.h"

#include "hostdesign/Sprigs.h"

#include <QString>

// The caption of a node made of two texts: "first (second)"; either alone
// when the other is empty.
HOSTDBDESIGN_EXPORT QString CaptionFor(const QString& first, const QString& second);

class HOSTDBDESIGN_EXPORT IDBSprig {
public:
    virtual ~IDBSprig();
    // The node's name in the view; by default its unique name.
    virtual QString SprigName() const { return UniqueName(); }
    // The component's name, or the transient node's own.
    virtual QString UniqueName() const = 0;
    virtual bool ItemProblem() const { return false; }
};

// A node for something that is no component of the root (a connection
// known only by name): it stands for items of ItemClass.
class HOSTDBDESIGN_EXPORT TTransientSprig : public TSprig, public IDBSprig {
public:
    explicit TTransientSprig(TPersistent* item = nullptr) : TSprig(item) {}
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
    TPersistentClass ItemClass = nullptr;
    QString UniqueName() const override { return uniqueName_; }
    void SetUniqueName(const QString& name) { uniqueName_ = name; }
    QString Caption() const override { return uniqueName_; }

private:
    QString uniqueName_;
};

// The node of a data set.
class HOSTDBDESIGN_EXPORT TDataSetSprig : public TComponentSprig, public IDBSprig {
public:
    using TComponentSprig::TComponentSprig;
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
    QString UniqueName() const override;
};

// The node of the component that the item's published component property
// refers to (a producer's "DataSet"); null when it refers to none or that
// component has no node under the root.
HOSTDBDESIGN_EXPORT TSprig* SprigOfPropertyValue(TRootSprig& root, TPersistent* item, const char* propertyName);
