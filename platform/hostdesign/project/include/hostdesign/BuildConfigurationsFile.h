// The build configurations of a project in its MSBuild project file: what
// a project's save operation writes and its open reads back.
//
//   <ItemGroup>
//     <BuildConfiguration Include="Base"><Key>Base</Key></BuildConfiguration>
//     <BuildConfiguration Include="Debug"><Key>Cfg_1</Key><CfgParent>Base</CfgParent></BuildConfiguration>
//   </ItemGroup>
//   <PropertyGroup Label="BuildConfiguration:Base" Condition="'$(Config)'=='Base' Or '$(Config)'=='Debug' ...">
//     <PQC_DebugInformation>0</PQC_DebugInformation>
//   </PropertyGroup>
//   <PropertyGroup Label="BuildConfiguration:Cfg_1:Android"
//                  Condition="('$(Config)'=='Debug') And '$(Platform)'=='Android'">
//     <PQC_DebugInfoInExe>true</PQC_DebugInfoInExe>
//   </PropertyGroup>
//
// One property group per configuration or platform configuration that holds
// values of its own, labelled with the configuration's key (and platform),
// its values in the order they were first set.  The condition lets an
// MSBuild evaluation take the same values the project model answers: a
// configuration's group applies to it and to every configuration below it,
// a platform configuration's group also needs its platform, and the groups
// stand in tree order (a configuration's own values after its parent's,
// the platform groups after all configuration groups).
#pragma once

#include "hostdesign/MSBuild.h"
#include "rtl/Export.h"

#include <QStringList>

class TConfigurableProject;
struct IMSProjectFile;

// Writes the configuration items through the project file object (inside
// the item group its BeginItems started) and replaces the labelled property
// groups.  Raises EMSBuildError for a value whose name cannot be an element
// name of the file; nothing is then written over the old groups.
HOSTDESIGN_EXPORT void SaveBuildConfigurations(TConfigurableProject& Project, IMSProjectFile& File);

// Reads the configuration items and the labelled property groups of the
// document into the project: a configuration the project lacks is added
// below its parent (below the base when the parent is unknown); a group
// whose key no item names is passed over.  Answers one line for each thing
// passed over.
HOSTDESIGN_EXPORT QStringList LoadBuildConfigurations(TConfigurableProject& Project, const TProjectNode& Root);
