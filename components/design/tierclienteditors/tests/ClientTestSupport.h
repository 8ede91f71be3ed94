// What the multi-tier client design tests share: a project in a private
// folder made the active one, the RezaVeza test server with its REST face,
// REST connection settings that reach it, and the files of a folder.
#pragma once

#include "tierclienteditors/DSClientReg.h"

#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ProjectModel.h"
#include "loom/Dialogs.h"
#include "rezavezaserver/RezaVezaServerProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace clienttest {

// A new project of the personality in a private folder, made active.
inline IPtr<IOTAProject> openProjectIn(const QTemporaryDir& dir, const QString& personality)
{
    IPtr<IOTAProject> p = kx::newProject(dir.filePath(QStringLiteral("Client.kproj")));
    if (auto* c = dynamic_cast<TConfigurableProject*>(p.get())) c->SetPersonality(personality);
    kx::openProject(p);
    return p;
}

inline QString read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

inline void reach(TDSCustomRestConnection& c, const RezaVezaServerProcess& server)
{
    c.Host = QStringLiteral("127.0.0.1");
    c.Port = server.httpPort();
    c.UserName = server.user();
    c.Password = server.password();
    c.LoginPrompt = false;
    c.LoginProperties.LoginPrompt = false;
}

// The texts of the message boxes shown since the last call.
inline QStringList messages()
{
    QStringList r;
    for (const kx::DialogRecord& d : kx::DialogScript::asked())
        if (d.kind == kx::DialogKind::Message) r << d.text;
    kx::DialogScript::clearAsked();
    return r;
}

} // namespace clienttest
