// The markup schema folder of a test: a temporary root folder whose
// "schemas" holds links to the build's schema files (and any others the
// test adds), made the host's root folder through KPX_ROOT_DIR.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class SchemaFolder {
public:
    SchemaFolder()
    {
        old_ = qgetenv("KPX_ROOT_DIR");
        hadOld_ = qEnvironmentVariableIsSet("KPX_ROOT_DIR");
        QDir(root_.path()).mkpath(QStringLiteral("schemas"));
        qputenv("KPX_ROOT_DIR", root_.path().toUtf8());
    }
    ~SchemaFolder()
    {
        if (hadOld_) qputenv("KPX_ROOT_DIR", old_);
        else qunsetenv("KPX_ROOT_DIR");
    }
    QString path() const { return root_.path() + QStringLiteral("/schemas/"); }
    // Links every file of the build's schema folder in.
    void linkBuildSchemas() { linkAll(QStringLiteral(KX_SCHEMAS_DIR)); }
    // Links every file of Folder in (names already present stay).
    void linkAll(const QString& Folder)
    {
        for (const QFileInfo& f : QDir(Folder).entryInfoList(QDir::Files))
            QFile::link(f.absoluteFilePath(), path() + f.fileName());
    }
    void write(const QString& Name, const QByteArray& Data)
    {
        QFile f(path() + Name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Data);
    }

private:
    QTemporaryDir root_;
    QByteArray old_;
    bool hadOld_ = false;
};
