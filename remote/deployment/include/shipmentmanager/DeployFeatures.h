// The featured files: the product's list of extra files a project may
// deploy, grouped into titled features and feature classes
// (ObjRepos/Deploy/featuredfiles.xml below the root folder), and the entry
// point that offers them to a project.
#pragma once

#include "shipmentmanager/Export.h"

#include "rtl/Interfaces.h"

#include <QString>

// Offers the featured files to the project: with an empty extension every
// feature, else only the features of the classes that list the extension
// (not offered again once such a class was handled).  ShowAutomatically is
// the "Show automatically when required" box, which the dialog may change.
// Raises EConvertError naming the list file when the list does not parse
// or defines a class twice; nothing is shown or changed then.
SHIPMENTMANAGER_EXPORT void ModifyFeaturedFiles(const IPtr<IInterface>& Project, bool& ShowAutomatically,
                                                const QString& Extension);
