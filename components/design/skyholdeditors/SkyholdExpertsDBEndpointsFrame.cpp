/*
 * Keeps the state behind the database page: a connection, the tables found through it and a check
 * mark for each. Refresh takes the combo and filter texts, reconnects when the name has changed
 * and reloads the rows. Listeners hear of new rows or checks through OnTableNamesChange, while the
 * wizard reads the result through TableNames, DriverPackage and IsComplete.
 */
#include "skyholdeditors/SkyholdExpertsDBEndpointsFrame.h"

#include "dadovad/Manager.h"
#include "loom/Dialogs.h"
#include "loom/ExceptionHandler.h"
#include "skyholdeditors/SkyholdExpertsCreatorsUnit.h"

#include <Qt>

namespace SkyholdExpertsDBEndpointsFrame {

TFleetcoreDBEndpointsFrame::TFleetcoreDBEndpointsFrame()
{
    TDVConnectionDefs& defs = DVManager().GetConnectionDefs();
    for (int i = 0; i < defs.Count(); ++i) ConnectionDefNames << defs.Items(i)->Name();
}

void TFleetcoreDBEndpointsFrame::Refresh()
{
    const QString name = ComboText.trimmed();
    if (DVConnection1.ConnectionDefName() != name) {
        try {
            // The old connection is closed before its definition name changes. An empty name
            // leaves it closed.
            DVConnection1.Close();
            DVConnection1.SetConnectionDefName(name);
            if (!name.isEmpty()) DVConnection1.Open();
        } catch (const std::exception& e) {
            kx::HandleException(e);
            return;
        }
    }
    if (DVConnection1.Connected()) {
        const QString filter = FilterText.trimmed();
        // A lone % would match everything, so it is passed on as no pattern.
        const QString pattern = filter == QStringLiteral("%") ? QString() : filter;
        // Fetched into a local list first, so a failing query leaves the existing rows untouched.
        QStringList names;
        try {
            names = DVConnection1.GetTableNames({}, {}, pattern, tkSynonym | tkTable | tkView, osMy);
        } catch (const std::exception& e) {
            kx::HandleException(e);
            return;
        }
        FRows.clear();
        for (const QString& n : names) FRows.append({n, false});
    }
    tableNamesChanged();
}

bool TFleetcoreDBEndpointsFrame::FilterKeyPress(int Key)
{
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter) return false;
    Refresh();
    return true;
}

void TFleetcoreDBEndpointsFrame::ListClicked() { tableNamesChanged(); }

// Ignores a row out of range, such as the -1 a list widget returns for an unknown item. It does
// not notify; the caller follows up with ListClicked.
void TFleetcoreDBEndpointsFrame::SetChecked(int Row, bool Checked)
{
    if (Row >= 0 && Row < FRows.size()) FRows[Row].Checked = Checked;
}

QStringList TFleetcoreDBEndpointsFrame::TableNames() const
{
    QStringList out;
    for (const TTableRow& r : FRows)
        if (r.Checked) out << r.Title;
    return out;
}

QString TFleetcoreDBEndpointsFrame::DriverPackage()
{
    if (ConnectionName().isEmpty()) return {};
    return SkyholdExpertsCreatorsUnit::DriverPackageOf(DVConnection1.DriverID());
}

bool TFleetcoreDBEndpointsFrame::IsComplete() const { return !ConnectionName().isEmpty() && !TableNames().isEmpty(); }

// Same conditions as IsComplete, but tells the user what is lacking, one message at a time with
// the connection first.
bool TFleetcoreDBEndpointsFrame::Validate() const
{
    if (ConnectionName().isEmpty()) {
        MessageDlg(QStringLiteral("A connection name is required"), mtError, mbOK);
        return false;
    }
    if (TableNames().isEmpty()) {
        MessageDlg(QStringLiteral("At least one table must be selected"), mtError, mbOK);
        return false;
    }
    return true;
}

QString TFleetcoreDBEndpointsFrame::GetInfo() const
{
    if (IsComplete()) return QStringLiteral("Create endpoints connected to %1 database tables.").arg(ConnectionName());
    return QStringLiteral(
        "Select DadoVAD database connection and then select the tables for which to create endpoints.");
}

void TFleetcoreDBEndpointsFrame::tableNamesChanged()
{
    if (OnTableNamesChange) OnTableNamesChange();
}

} // namespace SkyholdExpertsDBEndpointsFrame
