// The SQL components in the structure view: a connection's node, a node
// for a connection known only by name, the data sets' and the monitor's
// nodes under their connection's node, with a problem marked while a
// node's item lacks what it needs.  Dropping a connection node on a data
// set's or monitor's node gives it that connection.
#pragma once

#include "sqldrivereditors/Export.h"

#include "hostdbdesign/DataSetSprigs.h"

class TSQLConnection;
class TSQLDataSet;
class TSQLMonitor;

// The captions of the command types (ctQuery ... ctServerMethod).
SQLDRIVEREDITORS_EXPORT QString CommandTypeCaption(int commandType);

class SQLDRIVEREDITORS_EXPORT TSQLConnectionSprig : public TComponentSprig, public IDBSprig {
public:
    using TComponentSprig::TComponentSprig;
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
    TSQLConnection* Connection() const;
    QString SprigName() const override;
    QString UniqueName() const override;
    QString Caption() const override;
    bool ItemProblem() const override;
    // New data sets and monitors from the palette may go here.
    bool PaletteOver(TSprigClass sprigClass, TPersistentClass cls) override;
};

class SQLDRIVEREDITORS_EXPORT TSQLImpliedConnectionSprig : public TTransientSprig {
public:
    // A node for the connection of that name (no component).
    explicit TSQLImpliedConnectionSprig(const QString& connectionName);
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
    QString ConnectionName() const { return connectionName_; }
    QString Caption() const override;
    bool ItemProblem() const override { return connectionName_.isEmpty(); }

private:
    QString connectionName_;
};

// What the data-set and monitor nodes share: a place under their
// connection's node, and connection nodes dropped on them.
class SQLDRIVEREDITORS_EXPORT TSqlDataSetSprig : public TDataSetSprig {
public:
    using TDataSetSprig::TDataSetSprig;
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
    TSQLDataSet* DataSet() const;
    QString Caption() const override;
    bool ItemProblem() const override;
    TSprig* ChooseParent(TRootSprig& root) override;
    bool DragOver(TSprig* item) override;
    bool DragDrop(TSprig* item) override;

protected:
    // The first caption text.
    virtual QString CaptionText() const;
    // Whether the command is missing.
    virtual bool CommandMissing() const;
};

class SQLDRIVEREDITORS_EXPORT TSQLTableSprig : public TSqlDataSetSprig {
public:
    using TSqlDataSetSprig::TSqlDataSetSprig;
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }

protected:
    QString CaptionText() const override;
    bool CommandMissing() const override;
};

class SQLDRIVEREDITORS_EXPORT TSQLStoredProcSprig : public TSqlDataSetSprig {
public:
    using TSqlDataSetSprig::TSqlDataSetSprig;
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }

protected:
    QString CaptionText() const override;
    bool CommandMissing() const override;
};

class SQLDRIVEREDITORS_EXPORT TSQLQuerySprig : public TSqlDataSetSprig {
public:
    using TSqlDataSetSprig::TSqlDataSetSprig;
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }

protected:
    bool CommandMissing() const override;
};

class SQLDRIVEREDITORS_EXPORT TSQLMonitorSprig : public TComponentSprig, public IDBSprig {
public:
    using TComponentSprig::TComponentSprig;
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
    TSQLMonitor* Monitor() const;
    QString UniqueName() const override;
    QString Caption() const override;
    bool ItemProblem() const override;
    TSprig* ChooseParent(TRootSprig& root) override;
    bool DragOver(TSprig* item) override;
    bool DragDrop(TSprig* item) override;
};
