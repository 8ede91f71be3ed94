// The dictionary store's private state and its small statement helper.
#pragma once

#include "vqe/Dictionary.h"

#include <QVariant>

#include <sqlite3.h>

struct TDrStore::Impl {
    sqlite3* db = nullptr;
    QString file;
    QString table;

    ~Impl();
    QString t(const char* suffix) const { return QStringLiteral("\"%1_%2\"").arg(table, QLatin1String(suffix)); }
    [[noreturn]] void fail(const QString& what) const;
    // Runs a statement with positional parameters; answers its rows.
    QList<QList<QVariant>> query(const QString& sql, const QVariantList& params = {}) const;
    void exec(const QString& sql, const QVariantList& params = {}) const { query(sql, params); }
    qint64 nextObjId() const;
    void checkType(const QString& type) const;
    bool hasAttr(const QString& type, const QString& attr) const;
};

namespace DrDetail {
[[noreturn]] void Raise(int code, const QString& message);
} // namespace DrDetail
