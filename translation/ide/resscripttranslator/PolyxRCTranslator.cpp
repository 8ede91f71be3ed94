// TPolyxRCTranslator, TPolyxRCForm and TPolyxRCFileType: what the editor and
// the tools see of the resource-script translator.
#include "resscripttranslator/PolyxRCTranslator.h"

#include "resscripttranslator/PolyxRCCommon.h"
#include "resscripttranslator/PolyxRCMgr.h"

#include "translationkernel/PolyxGrid.h"

// Connects the resource-script translator to the editor. One TPolyxRCTranslator, held in
// RCTranslator between initialization and finalization, registers the file type in its constructor
// and builds the editor form on first request. The form finds its translator through that same
// global, and the file type passes statistics and formatting on to the package's free functions.
TPolyxRCTranslator* RCTranslator = nullptr;

namespace {
const QString SRCFileType = QStringLiteral("RCFileType");
const QString SRCExts = QStringLiteral(".rc;.orc");
const QString SRCInstance = QStringLiteral(":/resscripttranslator");
} // namespace

// ---- the editor form ----------------------------------------------------------------

TPolyxRCForm::TPolyxRCForm(QWidget* parent) : TPolyxTranslatorForm(parent)
{
    FColIds = DefColIds();
    FormCreate();
}

TPolyxRCForm::~TPolyxRCForm()
{
    // Hidden while the whole form still exists: a window closed by the
    // widget's own destructor would ask the grid's handlers for cells.
    hide();
}

TPolyxTranslator* TPolyxRCForm::GetTranslator() { return RCTranslator; }

bool TPolyxRCForm::ValidateText(TPolyxGridModel* grid, int col, int row)
{
    // Only the current-translation column is checked, against the original text of the same row. A
    // refused entry leaves the row's status as it was.
    if (ColToEnum(col) != idColCurr) return true;
    if (!ValidateGridEntry(grid, EnumToCol(idColOrig), col, row, true, true, QLatin1Char('"'))) return false;
    ProcessStatus(row);
    return true;
}

// ---- the translator -----------------------------------------------------------------

TPolyxRCTranslator::TPolyxRCTranslator()
{
    FTranslatorSubKey = QStringLiteral("\\RC");
    FPolyxFileType =
        IPtr<IPolyxFileType>(new TPolyxRCFileType(SRCFileType, SRCExts, SFiles, this, SRCInstance, Updater));
    RegisterPolyxFileType(FPolyxFileType);
}

TPolyxRCTranslator::~TPolyxRCTranslator() { Shutdown(); }

TPolyxTranslatorMgrClass TPolyxRCTranslator::GetMgrClass() { return RCMgrClass(); }

TPolyxTranslatorForm* TPolyxRCTranslator::GetForm()
{
    // The form has no parent widget, so it belongs to the translator until Shutdown deletes it.
    if (!FForm) FForm = new TPolyxRCForm(nullptr);
    return FForm;
}

void TPolyxRCTranslator::Shutdown()
{
    delete FForm;
    // Cleared so that a second run, such as the destructor's after an explicit Shutdown, has no
    // form to delete.
    FForm = nullptr;
    if (FPolyxFileType) UnRegisterPolyxFileType(FPolyxFileType);
}

// ---- the file type ------------------------------------------------------------------

TColInfo TPolyxRCFileType::GetColumnInfo(TPolyxAllColId column)
{
    const auto& info = PolyxColInfo();
    const auto i = static_cast<std::size_t>(column);
    return i < info.size() ? info[i] : TColInfo();
}

TFileStats TPolyxRCFileType::GetStats(const QString& fileName, bool performCheck)
{
    // The :: selects the free function; a plain GetStats would call this method again without end.
    return ::GetStats(fileName, performCheck);
}

QString TPolyxRCFileType::FormatItem(const QString& text, void*) { return RCFormatItem(text); }

namespace PolyxRCTranslator {
void initialization() { RCTranslator = new TPolyxRCTranslator; }
void finalization()
{
    // The pointer is cleared only afterwards, so GetTranslator still answers while the form is
    // being destroyed.
    delete RCTranslator;
    RCTranslator = nullptr;
}
} // namespace PolyxRCTranslator
