// Evaluation of MSBuild project files as far as the host's in-process
// targets need it: properties, imports with their conditions, and the items
// of every type with their metadata.
//
//     TMSBuildEvaluation e = TMSBuildEvaluation::Evaluate("/p/Game.oproj",
//                                                         {{"Config", "Debug"}, {"Platform", "Android"}});
//     for (const TEvaluatedItem& i : e.Items("DeployFile")) use(i.Include, i.GetMetadata("RemoteDir"));
//
// As MSBuild does it: a first pass walks the project in document order,
// setting properties and following imports (each file once); a second pass
// takes the items, so that their conditions see every property.  Property
// names compare without regard to case.  A name is looked up among the
// global properties (which the file cannot change), the reserved ones
// (MSBuildProjectName, MSBuildProjectDirectory, MSBuildProjectFile,
// MSBuildProjectFullPath, MSBuildProjectExtension, MSBuildThisFile...,
// with native paths), the file's own, and last the host's environment (the
// names ExpandRootMacro knows); an unknown name is empty.  Import paths are
// relative to the importing file; Windows separators are accepted.
//
// Conditions: operands are quoted texts ('...', with $(Name) expanded),
// bare words and $(Name); "==" and "!=" compare without regard to case;
// Exists('path') (relative to the file holding the condition) and
// HasTrailingSlash('text'); "!", "And", "Or" (any case) and parentheses;
// a lone operand is a Boolean ("true", "false", "on", "off", "yes", "no").
// Any other form raises EMSBuildError, as MSBuild refuses it.
//
// Not evaluated (taken as they stand): wildcards in Include, property and
// item functions ("$([...])", "@(...)"), "%(...)" metadata references;
// Exclude, Remove, Update, item definitions and Choose are skipped.
#pragma once

#include "hostdesign/MSBuild.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

// One item after evaluation: one entry of its Include (properties
// expanded, %XX escapes undone) and its metadata in document order.
struct TEvaluatedItem {
    QString ItemType;
    QString Include;
    QList<std::pair<QString, QString>> Metadata;
    // The last value of that name (compared without regard to case); empty
    // when there is none.
    HOSTDESIGN_EXPORT QString GetMetadata(const QString& Name) const;
};

class HOSTDESIGN_EXPORT TMSBuildEvaluation {
public:
    // Reads and evaluates the project file.  Raises EFOpenError for a file
    // or an import that cannot be read (an import must be a regular file)
    // and EMSBuildError for one that does
    // not parse, an invalid condition, or imports nested too deep.
    static TMSBuildEvaluation Evaluate(const QString& ProjectFile, const QMap<QString, QString>& GlobalProperties);
    // The same for a document already read, standing at ProjectFile.
    static TMSBuildEvaluation Evaluate(const TProjectDocument& Document, const QString& ProjectFile,
                                       const QMap<QString, QString>& GlobalProperties);

    // The final value of a property; empty when it has none.
    QString Property(const QString& Name) const;
    // Items of that type (compared without regard to case) in evaluation order.
    QList<TEvaluatedItem> Items(const QString& ItemType) const;
    // The files imported, absolute, in the order they were read.
    QStringList ImportedFiles() const { return imports_; }

private:
    struct State;
    QMap<QString, QString> properties_; // lower-cased names
    QList<TEvaluatedItem> items_;
    QStringList imports_;
};

// A condition with the properties that Lookup answers (by name as written;
// empty for unknown names).  Relative paths of Exists are taken against
// Directory.  An empty condition holds.  Raises EMSBuildError for a form
// it does not know.
HOSTDESIGN_EXPORT bool MSBuildConditionHolds(const QString& Condition,
                                             const std::function<QString(const QString&)>& Lookup,
                                             const QString& Directory);
// "$(Name)" replaced by Lookup's answer; other text as it stands.
HOSTDESIGN_EXPORT QString MSBuildExpandProperties(const QString& Text,
                                                  const std::function<QString(const QString&)>& Lookup);
