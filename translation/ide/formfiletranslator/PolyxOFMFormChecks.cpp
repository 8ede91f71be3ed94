// The form editor's check that a mass edit covers values of one kind: the
// selected cells of a validated text column hold numbers of one type,
// booleans, texts in one bracket pair, literals with one quote, or plain
// text.
#include "formfiletranslator/PolyxOFMForm.h"

#include "translationkernel/PolyxGrid.h"
#include "translationkernel/PolyxGridModel.h"
#include "translationkernel/PolyxGridValidate.h"

namespace polyxofmchecks {

bool isBooleanValue(const QString& text)
{
    const QString t = text.trimmed();
    return t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
           || t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0;
}

// The bracket pair (0 to 2: [], (), {}) around the trimmed text; -1 for none.
int bracketPairOf(const QString& text)
{
    static const char pairs[3][2] = {{'[', ']'}, {'(', ')'}, {'{', '}'}};
    const QString t = text.trimmed();
    for (int k = 0; k < 3; ++k)
        if (HasOpenAndCloseChars(t, QLatin1Char(pairs[k][0]), QLatin1Char(pairs[k][1]))) return k;
    return -1;
}

bool isLiteral(const QString& text, QChar quote)
{
    QString normalized;
    return IsValidString(text, quote, quote == QLatin1Char('"'), false, normalized).isEmpty();
}

} // namespace polyxofmchecks

bool OFMSameValueKind(const QString& first, const QString& other)
{
    using namespace polyxofmchecks;
    const TNumericType n1 = NumericTypeOf(first);
    const TNumericType n2 = NumericTypeOf(other);
    if (n1 != ntNone) return n1 == n2;
    if (n2 != ntNone) return false;
    if (isBooleanValue(first)) return isBooleanValue(other);
    if (const int pair = bracketPairOf(first); pair >= 0) return bracketPairOf(other) == pair;
    for (const QChar quote : {QLatin1Char('\''), QLatin1Char('"')})
        if (isLiteral(first, quote)) return isLiteral(other, quote);
    return !isLiteral(other, QLatin1Char('\'')) && !isLiteral(other, QLatin1Char('"'));
}

bool TPolyxOFMForm::IsSelectionOfOneType(int col)
{
    TPolyxGrid* grid = PolyxGrid();
    TPolyxGridModel* model = grid ? grid->Model() : nullptr;
    const TBaseColDef* def = model && grid->ColDefs() ? grid->ColDefs()->GetColDef(col) : nullptr;
    if (!def || !def->GetValidate() || def->GetEditType() != etEditor) return true;
    bool haveFirst = false;
    QString first;
    for (int row = firstRow(); row < grid->RowCount(); ++row) {
        if (!model->GetSelected(row) || !model->GetShowRow(row)) continue;
        const QString text = grid->GetCells(col, row);
        if (!haveFirst) {
            first = text;
            haveFirst = true;
        } else if (!OFMSameValueKind(first, text)) {
            return false;
        }
    }
    return true;
}
