// The host's type-library options page (see TypeLibOptions.h).
#include "hostcomsupport/TypeLibOptions.h"

#include <QVBoxLayout>
#include <QWidget>

// Gives a derived options page a form with a vertical layout and turns the load and save
// broadcasts into calls of its LoadOptions and SaveOptions.
TTypeLibOptions::TTypeLibOptions(TComponent* Owner)
    : TPropertySheet(Owner), FForm(new QWidget), FLayout(new QVBoxLayout(FForm))
{}

// Deleting the form also deletes the widgets the derived page placed in it.
TTypeLibOptions::~TTypeLibOptions() { delete FForm; }

qintptr TTypeLibOptions::PropertySheetBroadcast(int Msg, qintptr Param)
{
    Q_UNUSED(Param);
    if (Msg == cmPropertySheetLoad) LoadOptions();
    else if (Msg == cmPropertySheetSave) SaveOptions();
    return 0;
}
