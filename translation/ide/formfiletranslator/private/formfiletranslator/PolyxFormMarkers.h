// The list and collection markers of form items, in two forms.
//
// Listed: as the walker lists them and the notes files keep them.  A list
// opens with "(" at its first element and its last element's Close is set
// to ")"; a collection opens with "<", each collection item appends "item"
// to the pending Open and "end" to its last value's Close, the last value
// gets ">"; binary data is "{" "}".  An order value takes the Open pending
// before its item's "item", so "item" (and a "<" not yet given away) goes
// on to the item's first property.  An opening replaces what was pending,
// and the ")" of a list replaces its last value's Close, so nested lists
// and collections lose markers in this form.
//
// Spelled: every "(" ")" "<" "item" "end" ">" "{" "}" once, at the value
// that stands behind it in the form text (an order value carries its
// item's "item"); the creator writes form text from this form.
//
// Both forms are rebuilt from the items' paths, so either is read.
#pragma once

#include "formfiletranslator/Export.h"

#include "translationkernel/PolyxIntf.h"

#include <QStringList>

#include <vector>

struct FormMarkers {
    QString open;
    QString close;
    bool operator==(const FormMarkers&) const = default;
};

// The tokens of a marker text: "item" and "end" as words, every other
// character alone.
FORMFILETRANSLATOR_EXPORT QStringList FormMarkerWords(const QString& s);

// items: the items of one component in walk order.  Whether a list or
// collection is meant comes from the paths (a collection item holds named
// properties, a list element that is itself a list is followed by its
// index) and, for an index-only value, from the markers it had, in either
// form.
FORMFILETRANSLATOR_EXPORT std::vector<FormMarkers>
SpelledFormMarkers(const std::vector<IPtr<IPolyxFormNotesItem>>& items);

// Turns spelled markers into listed ones, value by value in walk order.
class FORMFILETRANSLATOR_EXPORT ListedFormMarkers {
public:
    // id and text: the value's item name and its text.
    FormMarkers next(const QString& id, const QString& text, const FormMarkers& spelled);

private:
    QString pending_; // the Open an order value leaves to its item
};

// Puts the listed markers of one component's items right.
FORMFILETRANSLATOR_EXPORT void RepairFormMarkers(const std::vector<IPtr<IPolyxFormNotesItem>>& items);
