// The structure view's nodes for ZUV objects and roots: their images,
// which drags they allow, how a drop re-parents a ZUV object, that a
// dropped control stays inside its new parent, and that the inner
// components of an embedded frame are shown but can be neither dragged nor
// dropped on.
#pragma once

#include "mdformdesigner/Export.h"

#include "hostdesign/Sprigs.h"

class TZuvObject;

class MDFORMDESIGNER_EXPORT TZuvObjectSprig : public TComponentSprig {
public:
    explicit TZuvObjectSprig(TPersistent* item);
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }

    TZuvObject* Object() const;
    bool IsContainer() const { return FIsContainer; }
    bool IsFake() const { return FIsFake; }

    // Both are ZUV object nodes and B's object lies below A's at any depth.
    static bool HaveDirectDependence(TSprig* A, TSprig* B);
    bool DragOver(TSprig* item) override;
    bool DragOverTo(TSprig* parent) override;
    bool DragDrop(TSprig* item) override;

protected:
    friend class TFrameSprig;
    bool FIsContainer = false;
    bool FIsFake = false;
};

class MDFORMDESIGNER_EXPORT TControlSprig : public TZuvObjectSprig {
public:
    explicit TControlSprig(TPersistent* item);
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
    // The dropped control keeps its size and stays inside its new parent.
    bool DragDrop(TSprig* item) override;
};

class MDFORMDESIGNER_EXPORT TControl3DSprig : public TZuvObjectSprig {
public:
    explicit TControl3DSprig(TPersistent* item);
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
};

class MDFORMDESIGNER_EXPORT TCustomLayer3DSprig : public TControl3DSprig {
public:
    using TControl3DSprig::TControl3DSprig;
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
    // A 2D control dropped on the layer ends inside the layer's area.
    bool DragDrop(TSprig* item) override;
};

class MDFORMDESIGNER_EXPORT TZuvControlRootSprig : public TRootSprig {
public:
    explicit TZuvControlRootSprig(TPersistent* item);
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
    bool DragOver(TSprig* item) override;
    bool DragDrop(TSprig* item) override;
};

class MDFORMDESIGNER_EXPORT TCommonCustomFormRootSprig : public TZuvControlRootSprig {
public:
    explicit TCommonCustomFormRootSprig(TPersistent* item);
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
};

// A data module takes non-visual components only.
class MDFORMDESIGNER_EXPORT TDataModuleRootSprig : public TRootSprig {
public:
    explicit TDataModuleRootSprig(TPersistent* item);
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
    bool AcceptsClass(TPersistentClass cls) override;
    bool DragOver(TSprig* item) override;
    bool PaletteOver(TSprigClass sprigClass, TPersistentClass cls) override;
};

// An embedded frame: its components are shown under it, fake.
class MDFORMDESIGNER_EXPORT TFrameSprig : public TZuvObjectSprig {
public:
    explicit TFrameSprig(TPersistent* item);
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
    bool DragOver(TSprig*) override { return false; }
    void FigureChildren() override;
};
