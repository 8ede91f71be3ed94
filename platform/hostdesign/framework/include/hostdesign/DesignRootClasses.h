// Roots whose class is their unit's own.  A form file names the class its
// unit declares (object Form1: TForm1, with TForm1 = class(TForm) in the
// unit), which no package registers.  A designer reads such a form into a
// new instance of the nearest registered ancestor, taken from the unit's
// declaration of the class or from what the form's creator named, and
// gives that instance a design-time class of the unit's name below the
// ancestor (loom/InstanceClass.h): the root is written back, shown and
// grouped as a TForm1, and its custom module, sprigs and editors are the
// ancestor's.
//
//     const QStringList ancestors = kx::rootAncestors(formFile, stream, creatorsAncestor);
//     std::unique_ptr<TComponent> root = kx::readDesignRoot(stream, ancestors);
//     ClassOf(*root)->ClassName;              // "TForm1", its Parent the library's TForm
#pragma once

#include "loom/Classes.h"
#include "rtl/Export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace kx {

// The ancestor a unit's source declares for a class: Pascal's
// "TForm1 = class(TForm)" and C++'s "class TForm1 : public TForm" give
// "TForm" (a unit-qualified name loses its qualification); empty when the
// source declares no such class.  Comments are passed over.
HOSTDESIGN_EXPORT QString declaredAncestor(const QString& UnitSource, const QString& ClassName);

// The source of the unit of a form file (the file of the same name with a
// unit's extension: ".pas", ".h", ".hpp", ".cpp"): the text of its open
// module, else the file on disk; empty when there is none.
HOSTDESIGN_EXPORT QString unitSourceOf(const QString& FormFileName);

// The class name of a form stream's root (binary or form text); empty when
// the stream is no form.
HOSTDESIGN_EXPORT QString rootClassOf(const QByteArray& Stream);

// The classes a root of the form file may be made as, nearest first: the
// chain of ancestors the unit declares for the stream's root class (as far
// as the unit declares them), then Ancestor (a creator's "Form" stands for
// "TForm").
HOSTDESIGN_EXPORT QStringList rootAncestors(const QString& FormFileName, const QByteArray& Stream,
                                            const QString& Ancestor = {});

// The design-time class ClassName below Ancestor: one record per name and
// ancestor, kept for the process (instances may answer to it until they
// go).  Its Create makes an instance of the ancestor answering to it.
HOSTDESIGN_EXPORT TPersistentClass designTimeClass(const QString& ClassName, TPersistentClass Ancestor);

// Reads a form stream (binary or form text) with the active class group:
// a root of a registered class as the reader makes it; a root of a class
// no package registers into a new instance of the first of Ancestors that
// is registered, can be made and reads the stream, answering to the
// design-time class of the stream's name.  Raises EClassNotFound naming
// the class and the ancestors tried when none is registered, else the
// last ancestor's read error; nothing half-read is kept.
HOSTDESIGN_EXPORT std::unique_ptr<TComponent> readDesignRoot(const QByteArray& Stream, const QStringList& Ancestors,
                                                             const TComponentReadEvents& Events = {});

} // namespace kx
