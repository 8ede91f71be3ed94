// The list and collection markers of a component's form items put right:
// the "(" ")" "<" "item" "end" ">" that the items' paths call for, with
// each list or collection opened at its first value and closed at its last,
// and the "{" "}" of binary data kept.
#pragma once

#include "formfiletranslator/Export.h"

#include "translationkernel/PolyxIntf.h"

#include <vector>

// items: the items of one component in walk order.  Whether a list or
// collection is meant comes from the paths (a collection item holds named
// properties, a list element that is itself a list is followed by its
// index) and, for an index-only value, from the markers it had.
FORMFILETRANSLATOR_EXPORT void RepairFormMarkers(const std::vector<IPtr<IPolyxFormNotesItem>>& items);
