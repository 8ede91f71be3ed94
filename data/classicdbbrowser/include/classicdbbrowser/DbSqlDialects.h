// The SQL server dialects: subclasses of the SQL root that add what the
// definition file cannot say for one server family (name splitting, case
// and quoting, system objects, type texts, key and index columns, clauses
// cleaned on loading), each registered for its engine driver name.
#pragma once

#include "classicdbbrowser/DbSql.h"

#include <QString>
#include <QStringList>

namespace DbSql {

class TDbSQLObjectDef;

class CLASSICDBBROWSER_EXPORT TDbQuillite : public TDbSQL {
public:
    explicit TDbQuillite(TExploreObject* parent);
    static DbExplIF::TExploreObjectClass StaticClass();
    DbExplIF::TExploreObjectClass ClassType() const override { return StaticClass(); }
    void GetDefaultServerInfo(QString& text, QString& value) override;
    bool GetIsSystemObject(TExploreObject* object) override;
    void SplitName(bool textFlag, TDbSQLObjectDef* definition, const QString& text, QStringList& parts) override;
    // The common check, then a transaction of the root's own.
    void DoBeforeSaveOp() override;

protected:
    void GetPublishedMethods(ExplDx::TERootMethods& methods) const override;
};

class CLASSICDBBROWSER_EXPORT TDbOracle : public TDbSQL {
public:
    using TDbSQL::TDbSQL;
    static DbExplIF::TExploreObjectClass StaticClass();
    DbExplIF::TExploreObjectClass ClassType() const override { return StaticClass(); }
    bool GetIsSystemObject(TExploreObject* object) override;
    bool CanRename(TExploreObject* object) override;
    void SplitName(bool textFlag, TDbSQLObjectDef* definition, const QString& text, QStringList& parts) override;
    void QualifyName(bool textFlag, TDbSQLObjectDef* definition, QStringList& parts) override;

protected:
    void GetPublishedMethods(ExplDx::TERootMethods& methods) const override;
};

// Shared by the two servers of the family; registered for no driver.
class CLASSICDBBROWSER_EXPORT TDbSQLServer : public TDbSQL {
public:
    using TDbSQL::TDbSQL;
    static DbExplIF::TExploreObjectClass StaticClass();
    DbExplIF::TExploreObjectClass ClassType() const override { return StaticClass(); }
    // The property name prefix of a key's column numbers.
    virtual QString KeyColumnPrefix() const = 0;

protected:
    void GetPublishedMethods(ExplDx::TERootMethods& methods) const override;
};

class CLASSICDBBROWSER_EXPORT TDbMSSQL : public TDbSQLServer {
public:
    using TDbSQLServer::TDbSQLServer;
    static DbExplIF::TExploreObjectClass StaticClass();
    DbExplIF::TExploreObjectClass ClassType() const override { return StaticClass(); }
    bool GetIsSystemObject(TExploreObject* object) override;
    QString KeyColumnPrefix() const override { return QStringLiteral("fkey"); }
};

class CLASSICDBBROWSER_EXPORT TDbSybase : public TDbSQLServer {
public:
    using TDbSQLServer::TDbSQLServer;
    static DbExplIF::TExploreObjectClass StaticClass();
    DbExplIF::TExploreObjectClass ClassType() const override { return StaticClass(); }
    bool GetIsSystemObject(TExploreObject* object) override;
    QString KeyColumnPrefix() const override { return QStringLiteral("fokey"); }

protected:
    void GetPublishedMethods(ExplDx::TERootMethods& methods) const override;
};

class CLASSICDBBROWSER_EXPORT TDbInformix : public TDbSQL {
public:
    using TDbSQL::TDbSQL;
    static DbExplIF::TExploreObjectClass StaticClass();
    DbExplIF::TExploreObjectClass ClassType() const override { return StaticClass(); }
    bool IsANSI() const { return ansi_; }
    bool IsOnline() const { return online_; }
    bool IsLogging() const { return logging_; }
    void SetFlags(bool ansi, bool online, bool logging);
    void GetDefaultServerInfo(QString& text, QString& value) override;
    void SplitName(bool textFlag, TDbSQLObjectDef* definition, const QString& text, QStringList& parts) override;
    void QualifyName(bool textFlag, TDbSQLObjectDef* definition, QStringList& parts) override;

protected:
    void GetPublishedMethods(ExplDx::TERootMethods& methods) const override;

private:
    bool ansi_ = false;
    bool online_ = false;
    bool logging_ = false;
};

class CLASSICDBBROWSER_EXPORT TDbDB2 : public TDbSQL {
public:
    using TDbSQL::TDbSQL;
    static DbExplIF::TExploreObjectClass StaticClass();
    DbExplIF::TExploreObjectClass ClassType() const override { return StaticClass(); }
    void SplitName(bool textFlag, TDbSQLObjectDef* definition, const QString& text, QStringList& parts) override;
    void QualifyName(bool textFlag, TDbSQLObjectDef* definition, QStringList& parts) override;

protected:
    void GetPublishedMethods(ExplDx::TERootMethods& methods) const override;
};

// Registers the six dialects for their driver names (and takes them back).
CLASSICDBBROWSER_EXPORT void RegisterDialects();
CLASSICDBBROWSER_EXPORT void UnregisterDialects();

} // namespace DbSql
