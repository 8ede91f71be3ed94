// What the deployment tests share: a recording listener, a project with a
// deployment list attached, and small file helpers.
#pragma once

#include "shipmentmanager/DeploymentModel.h"
#include "shipmentmanager/DeploymentStorage.h"

#include "hostdesign/MSBuild.h"
#include "hostdesign/ProjectModel.h"
#include "rtl/Xml.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

// Records every call of the list's listener as "code:local name" (or
// "code:class id", "3:" for a reconcile, "destroyed").
class TRecordingListener : public TInterfacedObject, public IProjectDeploymentNotifier {
public:
    KX_INTERFACES(IProjectDeploymentNotifier)
    QStringList calls;
    void Destroyed() override { calls.append(QStringLiteral("destroyed")); }
    void ItemChanged(const IPtr<IProjectDeploymentItem>& Item, int Code) override
    {
        QString name;
        if (const auto f = Supports<IProjectDeploymentFile>(Item)) name = f->GetLocalName();
        if (const auto c = Supports<IProjectDeploymentClass>(Item)) name = c->GetClassId();
        calls.append(QStringLiteral("%1:%2").arg(Code).arg(name));
    }
    void Loaded() override { calls.append(QStringLiteral("loaded")); }
};

inline QDomElement parseElement(const QString& xml, QDomDocument* doc)
{
    QString error;
    EXPECT_TRUE(kx::xmlParse(xml.toUtf8(), doc, &error, false)) << error.toStdString();
    return doc->documentElement();
}

// One line, attributes in the written order.
inline QString elementText(const QDomElement& e) { return MSBuildNodeText(e, -1); }

inline void writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

inline QByteArray readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A project in a private folder with a deployment list attached.
struct TDeployProject {
    QTemporaryDir dir;
    IPtr<IOTAProject> project;
    IPtr<TDeploymentModuleHandler> list;
    explicit TDeployProject(const QString& platform = QStringLiteral("Android"),
                            const QString& name = QStringLiteral("Project1"))
    {
        project = kx::newProject(dir.filePath(name + QStringLiteral(".oproj")), platform);
        list = TDeploymentModuleHandler::AttachTo(project);
    }
    IPtr<IProjectDeployment> deployment() const { return Supports<IProjectDeployment>(project); }
    IPtr<IInterface> module() const { return IPtr<IInterface>(static_cast<IOTAProject*>(project.get())); }
};
