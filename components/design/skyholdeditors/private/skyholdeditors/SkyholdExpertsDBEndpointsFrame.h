// The database page of the Skyhold wizards: a DadoVAD connection definition,
// a table filter ("%" lists all) and the tables to publish, checked in a
// list.
//
//     TFleetcoreDBEndpointsFrame f;       // definition names filled
//     f.ComboText = "Sample SQLite";
//     f.Refresh();                        // the connection opens, tables listed
//     f.SetChecked(0, true);
//     f.TableNames();                     // {"Customers"}
#pragma once

#include "dadovad/Connection.h"
#include "skyholdeditors/Export.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace SkyholdExpertsDBEndpointsFrame {

struct TTableRow {
    QString Title;
    bool Checked = false;
};

class SKYHOLDEDITORS_EXPORT TFleetcoreDBEndpointsFrame {
public:
    // The combo box gets DadoVAD's definition names; the list is empty.
    TFleetcoreDBEndpointsFrame();

    QStringList ConnectionDefNames;           // cbConnectionDefNames' items
    QString ComboText;                        // its text
    QString FilterText = QStringLiteral("%"); // edtFilter
    TDVConnection DVConnection1;
    std::function<void()> OnTableNamesChange;

    // The combo clicked or the filter left: a changed definition name is
    // taken (the connection reopened; a failure goes to the application's
    // exception handler and ends the refresh); an open connection lists its
    // tables for the filter, unchecked.
    void Refresh();
    // A key in the filter edit: Enter refreshes and is swallowed (true).
    bool FilterKeyPress(int Key);
    void ListClicked();

    const QList<TTableRow>& Rows() const { return FRows; }
    void SetChecked(int Row, bool Checked);

    QString ConnectionName() const { return DVConnection1.ConnectionDefName().trimmed(); }
    QStringList TableNames() const;
    QString DriverPackage();

    bool IsComplete() const;
    // "A connection name is required" / "At least one table must be
    // selected" in error boxes.
    bool Validate() const;
    QString GetInfo() const;

private:
    void tableNamesChanged();
    QList<TTableRow> FRows;
};

} // namespace SkyholdExpertsDBEndpointsFrame
