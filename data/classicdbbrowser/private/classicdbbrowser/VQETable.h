// The engine's metadata lists as data sets (unit VQETable): each class
// opens one engine list when it opens; its records follow the list's
// layout (vqe/MetaLists.h).
#pragma once

#include "classicdbbrowser/Export.h"

#include "vqe/DBTables.h"
#include "vqe/MetaLists.h"

#include <QString>

// A list with a locale override: SetLocale stores it; Locale answers it when
// set, else the data set's own (its database's language driver).
class CLASSICDBBROWSER_EXPORT TMetaDataList : public TDBDataSet {
public:
    void SetLocale(const QString& locale)
    {
        locale_ = locale;
        localeSet_ = true;
    }
    QString Locale() const;
    // The current record as the engine's descriptor record: each field of
    // the list, in order, at the running sum of the sizes before it, in the
    // list's locale.  A text that does not fit its field (its size less
    // the terminator), or that the locale's character set cannot hold,
    // raises rather than being cut or changed.
    QByteArray RecordBuffer() const;

protected:
    void InternalOpen() override;
    // Opens the engine list on the open database (nullptr for driver lists).
    virtual TVqeResult OpenList(TDatabase* db) = 0;
    // Driver lists need no database.
    virtual bool NeedsDatabase() const { return true; }

private:
    QString locale_;
    bool localeSet_ = false;
};

class CLASSICDBBROWSER_EXPORT TDatabaseList : public TMetaDataList {
protected:
    bool NeedsDatabase() const override { return false; }
    TVqeResult OpenList(TDatabase*) override;
};

// Tables and procedures: extended information, system objects, a wildcard.
class CLASSICDBBROWSER_EXPORT TTableList : public TMetaDataList {
public:
    bool ExtendedInfo = false;
    bool SystemTables = false;
    QString Wildcard;

protected:
    TVqeResult OpenList(TDatabase* db) override;
};

class CLASSICDBBROWSER_EXPORT TStoredProcList : public TMetaDataList {
public:
    bool ExtendedInfo = false;
    bool SystemTables = false;
    QString Wildcard;

protected:
    TVqeResult OpenList(TDatabase* db) override;
};

class CLASSICDBBROWSER_EXPORT TDriverItems : public TMetaDataList {
public:
    QString DriverName;

protected:
    bool NeedsDatabase() const override { return false; }
};

class CLASSICDBBROWSER_EXPORT TObjectItems : public TDriverItems {
public:
    QString ObjectName; // a table's file name, or the table type of field types

protected:
    bool NeedsDatabase() const override { return true; }
};

class CLASSICDBBROWSER_EXPORT TTableTypesList : public TDriverItems {
protected:
    TVqeResult OpenList(TDatabase*) override;
};

class CLASSICDBBROWSER_EXPORT TIndexTypesList : public TDriverItems {
protected:
    TVqeResult OpenList(TDatabase*) override;
};

class CLASSICDBBROWSER_EXPORT TFieldTypesList : public TObjectItems {
protected:
    bool NeedsDatabase() const override { return false; }
    TVqeResult OpenList(TDatabase*) override;
};

class CLASSICDBBROWSER_EXPORT TFieldList : public TObjectItems {
public:
    bool PhysicalTypes = false;

protected:
    TVqeResult OpenList(TDatabase* db) override;
};

class CLASSICDBBROWSER_EXPORT TIndexList : public TObjectItems {
protected:
    TVqeResult OpenList(TDatabase* db) override;
};

class CLASSICDBBROWSER_EXPORT TValCheckList : public TObjectItems {
protected:
    TVqeResult OpenList(TDatabase* db) override;
};

class CLASSICDBBROWSER_EXPORT TRIList : public TObjectItems {
protected:
    TVqeResult OpenList(TDatabase* db) override;
};

class CLASSICDBBROWSER_EXPORT TSecurityList : public TObjectItems {
protected:
    TVqeResult OpenList(TDatabase* db) override;
};

class CLASSICDBBROWSER_EXPORT TFamilyList : public TObjectItems {
protected:
    TVqeResult OpenList(TDatabase* db) override;
};

class CLASSICDBBROWSER_EXPORT TStoredProcParamsList : public TObjectItems {
public:
    bool PhysicalTypes = false;
    int Overload = 0;

protected:
    TVqeResult OpenList(TDatabase* db) override;
};
