// The style-lookup property editors (unit ZuvStyleLookup) and their
// registration, which the package's registration calls last.
#pragma once

#include "mdcontroleditors/EditorClasses.h"

#include "hostcore/RegistrationList.h"

MDCE_PROPERTY_EDITOR(TStyleLookupProperty, TStringProperty)
MDCE_PROPERTY_EDITOR(TStyleLookupPropertyListBox, TStyleLookupProperty)
MDCE_PROPERTY_EDITOR(TStyleLookupPropertyListView, TStyleLookupProperty)
MDCE_PROPERTY_EDITOR(TStyleLookupPropertyEdit, TStyleLookupProperty)
MDCE_PROPERTY_EDITOR(TStyleLookupPropertyCalendar, TStyleLookupProperty)
MDCE_PROPERTY_EDITOR(TStyleLookupPropertyButton, TStyleLookupProperty)
MDCE_PROPERTY_EDITOR(TListBoxDefaultsProperty, TStringProperty)
MDCE_PROPERTY_EDITOR(TDefaultListBoxItemStyleProperty, TListBoxDefaultsProperty)
MDCE_PROPERTY_EDITOR(TDefaultListBoxGroupHeaderStyleProperty, TListBoxDefaultsProperty)
MDCE_PROPERTY_EDITOR(TDefaultListBoxGroupFooterStyleProperty, TListBoxDefaultsProperty)

// Binds the eleven style-lookup editors; the handles go into `into`.
MDCONTROLEDITORS_EXPORT void RegisterStyleLookupEditors(kx::RegistrationList& into);
