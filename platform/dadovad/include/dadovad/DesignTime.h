// DadoVAD's design-time pieces: the options the IDE lists tables with, the
// table data set, the wait-cursor component, and the physical driver link
// components, one class per driver id ("TDVPhys<ID>DriverLink", the id
// upper-cased; "MSAcc" gives TDVPhysMSACCESSDriverLink).  Only the links of
// drivers with a backend here are registered classes; the other names are
// known but make no component.
#pragma once

#include "dadovad/Connection.h"
#include "dadovad/Export.h"
#include "loom/Component.h"

#include <QString>

// How the IDE's design-time lists ask a connection for its tables.
struct DADOVAD_EXPORT TDVDesignTimeOptions {
    QString Catalog;                             // GADDTCatalog
    QString Schema;                              // GADDTSchema
    QString Mask;                                // GADDTMask: a LIKE pattern, empty for all
    TDVObjectScopes Scope = osMy;                // GADDTScope
    TDVTableKinds TableKinds = tkTable | tkView; // GADDTTableKinds
    bool FullName = true;                        // GADDTFullName
};
DADOVAD_EXPORT TDVDesignTimeOptions& DVDesignTimeOptions();
// The tables of a connection as the design-time options ask for them.
DADOVAD_EXPORT QStringList DVDesignTimeTableNames(TDVConnection& connection);

// A table: opening it reads every row of TableName, a full name as the
// connection lists it.  The name reaches the statement only as an object
// name of the connection's dialect: a name that is no valid full name is
// taken whole as one (quoted) object name.
class DADOVAD_EXPORT TDVTable : public TDVDataSet {
public:
    explicit TDVTable(TComponent* owner = nullptr) : TDVDataSet(owner) {}
    ~TDVTable() override;
    QString TableName;
    // The statement Open runs.
    QString SelectStatement();

protected:
    void InternalOpen() override;
};

// The component that shows the wait cursor while DadoVAD works.
class DADOVAD_EXPORT TDVGUIxWaitCursor : public TComponent {
public:
    explicit TDVGUIxWaitCursor(TComponent* owner = nullptr) : TComponent(owner) {}
    ~TDVGUIxWaitCursor() override;
};

// A physical driver link: the component that brings a driver into an
// application.
class DADOVAD_EXPORT TDVPhysDriverLink : public TComponent {
public:
    explicit TDVPhysDriverLink(TComponent* owner = nullptr) : TComponent(owner) {}
    ~TDVPhysDriverLink() override;
    // The base driver id the link serves ("SQLite").
    virtual QString BaseDriverId() const = 0;
};

// The link class name of a base driver id (ignoring case); empty for an id
// that has no link.
DADOVAD_EXPORT QString DVPhysDriverLinkClassName(const QString& driverID);
