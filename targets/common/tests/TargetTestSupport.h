// Test helpers shared by the target packages' tests: a private template and
// application-data folder, projects, and the environment file as written.
#pragma once

#include "hostcore/EnvOptions.h"
#include "hostcore/Settings.h"
#include "hostdesign/ProjectModel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace kx::targettest {

// Points the host's template and application-data folders into a private
// temporary folder.
class PrivateFolders {
public:
    PrivateFolders()
    {
        qputenv("KPX_TEMPLATE_DIR", templates().toLocal8Bit());
        qputenv("KPX_APPDATA_DIR", appData().toLocal8Bit());
        QDir().mkpath(appData());
    }
    QString templates() const { return dir_.filePath(QStringLiteral("templates")); }
    QString appData() const { return dir_.filePath(QStringLiteral("appdata")); }
    void writeTemplate(const QString& relative, const QByteArray& bytes) const
    {
        write(QDir(templates()).filePath(relative), bytes);
    }
    void writeAppData(const QString& name, const QByteArray& bytes) const
    {
        write(QDir(appData()).filePath(name), bytes);
    }
    QByteArray appDataFile(const QString& name) const
    {
        QFile f(QDir(appData()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private:
    QTemporaryDir dir_;
};

inline IPtr<IInterface> asProject(const IPtr<TConfigurableProject>& p)
{
    return IPtr<IInterface>(static_cast<ICustomProject*>(p.get()));
}

inline IPtr<TConfigurableProject> newProject(const QString& name = QStringLiteral("Project1"),
                                             bool withConfigurations = true)
{
    return IPtr<TConfigurableProject>(new TConfigurableProject(name, withConfigurations));
}

// Saves the environment options and checks the file with xmllint; answers
// the file name.
inline QString saveAndLintEnvFile()
{
    SaveEnvironmentOptions();
    const QString file = EnvOptionsFileName();
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), file});
    EXPECT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions())
        << "the environment file holds signing values";
    return file;
}

} // namespace kx::targettest
