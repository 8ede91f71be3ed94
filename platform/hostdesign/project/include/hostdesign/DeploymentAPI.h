// The host's project-deployment family: a project's list of files to deploy
// (IProjectDeployment and its items), the listener of that list, and the
// host functions that resolve a file's effective remote folder, operation
// and required flag.  The deployment manager package implements the list
// and attaches one to every project module; other packages reach it from
// the project by interface id:
//
//     if (auto d = Supports<IProjectDeployment>(project)) d->GetFiles() ...
//
// Every older version of an interface is a leading part of the newer one.
// Where a newer host version declares an operation again with the same
// arguments, C++ keeps one slot for it; the slot numbers of the repeats are
// written beside the first declaration.  The id of IProjectDeployment is
// the one the packages use; the other ids are of our own choosing.
#pragma once

#include "hostdesign/DeploymentIntf.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// The effective values of a file for a platform key K: the file's own value
// for K, else the value of its deployment class for K (found in the list
// given), else empty, 6 or false.
HOSTDESIGN_EXPORT QString GetDeploymentRemoteDir(const IPtr<IProjectDeploymentFile>& File, const QString& K,
                                                 const IPtr<IProjectDeployment>& Deployment);
HOSTDESIGN_EXPORT TDeployOperation GetDeploymentOperation(const IPtr<IProjectDeploymentFile>& File, const QString& K,
                                                          const IPtr<IProjectDeployment>& Deployment);
HOSTDESIGN_EXPORT bool GetDeploymentRequired(const IPtr<IProjectDeploymentFile>& File, const QString& K,
                                             const IPtr<IProjectDeployment>& Deployment);
