// The units the explorer's model needs for a test: started fresh when made,
// ended when it goes (after the fixture's TearDown when it is a member).
#pragma once

#include "classicdbbrowser/CfgRev.h"
#include "classicdbbrowser/DbVqe.h"
#include "classicdbbrowser/ExploreProperties.h"
#include "classicdbbrowser/RudCtrl.h"

#include "vqe/Session.h"

#include "OdbcFiles.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace classictest {

struct ClassicUnits {
    ClassicUnits()
    {
        DbExplIF::finalization();
        DbExplIF::initialization();
        RudCtrl::initialization();
    }
    ~ClassicUnits()
    {
        RudCtrl::finalization();
        DbExplIF::finalization();
    }
    ClassicUnits(const ClassicUnits&) = delete;
    ClassicUnits& operator=(const ClassicUnits&) = delete;
};

// With the units of the database branch (and, when asked, those of the
// engine-native databases) as well.
struct DatabaseUnits : ClassicUnits {
    explicit DatabaseUnits(bool engineNative) : engineNative_(engineNative)
    {
        CfgRev::initialization();
        ExplDb::initialization();
        if (engineNative_) DbVqe::initialization();
    }
    ~DatabaseUnits()
    {
        if (engineNative_) DbVqe::finalization();
        ExplDb::finalization();
        CfgRev::finalization();
    }

private:
    bool engineNative_;
};

// A fresh engine session whose configuration file lies in the folder and
// which lists no data source of the machine.
inline void IsolateSession(const QTemporaryDir& dir)
{
    qputenv("KPX_VQE_CONFIG", QFile::encodeName(dir.filePath(QStringLiteral("vqe.cfg"))));
    UseOdbcFiles({}, {});
    ResetSession();
}

// The names of a node's children, loading them.
inline QStringList childNames(DbExplIF::TExploreObject* node)
{
    QStringList names;
    const int count = node->Children()->Count();
    for (int i = 0; i < count; ++i) names << node->Children()->Items(i)->Name();
    return names;
}

} // namespace classictest
