// The uses clause of a Pascal project's main source as the project's units
// change: a unit added to a program or library is listed there with its
// file ("Helpers in 'Helpers.pas'", the path relative to the main source),
// and a unit taken out of the project leaves the clause.  The edit goes
// into the main source's open editor as one undoable step, else into the
// file (temporary file and rename).
#pragma once

#include "ornithhostcore/Export.h"

#include <QString>

// Lists UnitFile in MainSource's uses clause (a clause is made after the
// program or library header when there is none); a unit with a form
// names it in a comment ("Unit2 in 'Unit2.pas' {Form2}").  False, with
// the reason in Error, when MainSource is no program or library or cannot
// be written; true when the unit is listed already.
ORNITHHOSTCORE_EXPORT bool AddUnitToProjectSource(const QString& MainSource, const QString& UnitFile,
                                                  QString* Error = nullptr, const QString& FormName = QString());
// Takes UnitFile out of MainSource's uses clause (the entry whose file is
// UnitFile, else the entry of its unit name); the clause goes when it
// held only that unit.  True when nothing is left to take out.
ORNITHHOSTCORE_EXPORT bool RemoveUnitFromProjectSource(const QString& MainSource, const QString& UnitFile,
                                                       QString* Error = nullptr);
