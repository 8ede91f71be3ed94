// The facets of element kinds: tables, sections, rows, cells and inputs.
#include "webbrowser/HTMLDom.h"

#include <algorithm>
#include <climits>

using namespace kx::web;

namespace {
int positionIn(const std::vector<THTMLElement*>& list, const THTMLElement* e)
{
    auto it = std::find(list.begin(), list.end(), e);
    return it == list.end() ? -1 : int(it - list.begin());
}
} // namespace

THTMLElement* THTMLElement::childTag(const char* lowerName) const
{
    for (THTMLElement* c : children())
        if (c->isTag(lowerName)) return c;
    return nullptr;
}

// Null if there is no owner document or the insertion fails. The raw pointer stays valid after the
// local one goes, because the parent's child list owns the element.
THTMLElement* THTMLElement::insertNew(const char* lowerName, THTMLNode* before)
{
    auto d = ownerDocument();
    if (!d) return nullptr;
    auto e = d->createElement(QLatin1String(lowerName));
    return Succeeded(insertBefore(e, before)) ? e.get() : nullptr;
}

std::vector<THTMLElement*> THTMLElement::tBodies() const
{
    std::vector<THTMLElement*> r;
    for (THTMLElement* c : children())
        if (c->isTag("tbody")) r.push_back(c);
    return r;
}

// Gives the head's rows first, then those of the bodies and the table itself in document order,
// then the foot's, wherever the foot is written: a tfoot with F before a tbody with A and B gives
// A, B, F. Only direct children are looked at, so rows of nested tables stay out.
std::vector<THTMLElement*> THTMLElement::rows() const
{
    std::vector<THTMLElement*> r;
    if (!isTable()) return r;
    auto addRows = [&r](const THTMLElement* section) {
        for (THTMLElement* c : section->children())
            if (c->isTableRow()) r.push_back(c);
    };
    if (THTMLElement* h = tHead()) addRows(h);
    for (THTMLElement* c : children()) {
        if (c->isTag("tbody")) addRows(c);
        else if (c->isTableRow()) r.push_back(c);
    }
    if (THTMLElement* f = tFoot()) addRows(f);
    return r;
}

// Inserts before the row now at index, counted as rows() counts for a table and among its own rows
// for a section. Both -1 and the row count append, so three rows allow -1 to 3. On failure it
// returns null and puts the reason into result, if given.
THTMLElement* THTMLElement::insertRow(int index, HRESULT* result)
{
    auto fail = [result](HRESULT hr) -> THTMLElement* {
        if (result) *result = hr;
        return nullptr;
    };
    if (result) *result = S_OK;
    THTMLElement* into = nullptr;
    THTMLNode* before = nullptr;
    if (isTable()) {
        const auto all = rows();
        if (index < -1 || index > int(all.size())) return fail(E_INVALIDARG);
        if (index == -1 || index == int(all.size())) {
            // An appended row goes into the last tbody. Without one it joins the parent of the
            // last row, and a table with no rows either gets a new tbody, placed ahead of any
            // tfoot.
            const auto bodies = tBodies();
            if (!all.empty() && bodies.empty()) {
                into = static_cast<THTMLElement*>(all.back()->parentNode());
            } else if (!bodies.empty()) {
                into = bodies.back();
            } else {
                into = insertNew("tbody", tFoot());
                if (!into) return fail(E_FAIL);
            }
        } else {
            before = all[index];
            // The row may sit in a section or directly in the table, and the new one must go under
            // the same parent as the row it precedes.
            into = static_cast<THTMLElement*>(before->parentNode());
        }
    } else if (isTableSection()) {
        std::vector<THTMLElement*> own;
        for (THTMLElement* c : children())
            if (c->isTableRow()) own.push_back(c);
        if (index < -1 || index > int(own.size())) return fail(E_INVALIDARG);
        into = this;
        before = index == -1 || index == int(own.size()) ? nullptr : own[index];
    } else {
        return fail(E_NOTIMPL);
    }
    THTMLElement* row = into->insertNew("tr", before);
    return row ? row : fail(E_FAIL);
}

HRESULT THTMLElement::deleteRow(int index)
{
    std::vector<THTMLElement*> all;
    if (isTable()) {
        all = rows();
    } else if (isTableSection()) {
        for (THTMLElement* c : children())
            if (c->isTableRow()) all.push_back(c);
    } else {
        return E_NOTIMPL;
    }
    // In an empty list -1 stays -1 and is refused by the range check below.
    if (index == -1) index = int(all.size()) - 1;
    if (index < 0 || index >= int(all.size())) return E_INVALIDARG;
    return all[index]->removeNode(true);
}

// Returns the existing head if there is one, so repeated calls add nothing.
THTMLElement* THTMLElement::createTHead()
{
    if (!isTable()) return nullptr;
    if (THTMLElement* h = tHead()) return h;
    // After a caption and column groups, before everything else.
    THTMLNode* before = nullptr;
    for (const auto& c : childNodes()) {
        auto* e = c->isElement() ? static_cast<THTMLElement*>(c.get()) : nullptr;
        if (e && (e->isTableCaption() || e->isTableCol())) continue;
        // Text between the leading elements is passed over, but a comment ends the walk and the
        // head goes before it.
        if (!e && c->nodeType() != ntText) continue;
        before = c.get();
        break;
    }
    return insertNew("thead", before);
}

THTMLElement* THTMLElement::createTFoot()
{
    if (!isTable()) return nullptr;
    if (THTMLElement* f = tFoot()) return f;
    return insertNew("tfoot", nullptr);
}

THTMLElement* THTMLElement::createCaption()
{
    if (!isTable()) return nullptr;
    if (THTMLElement* c = caption()) return c;
    return insertNew("caption", firstChild());
}

std::vector<THTMLElement*> THTMLElement::cells() const
{
    std::vector<THTMLElement*> r;
    if (!isTableRow()) return r;
    for (THTMLElement* c : children())
        if (c->isTableCell()) r.push_back(c);
    return r;
}

THTMLElement* THTMLElement::insertCell(int index, HRESULT* result)
{
    if (result) *result = S_OK;
    const auto all = cells();
    // cells() is empty for anything but a row, so the element's kind is tested here too and
    // decides which error is reported.
    if (!isTableRow() || index < -1 || index > int(all.size())) {
        if (result) *result = isTableRow() ? E_INVALIDARG : E_NOTIMPL;
        return nullptr;
    }
    THTMLNode* before = index == -1 || index == int(all.size()) ? nullptr : all[index];
    THTMLElement* cell = insertNew("td", before);
    if (!cell && result) *result = E_FAIL;
    return cell;
}

HRESULT THTMLElement::deleteCell(int index)
{
    if (!isTableRow()) return E_NOTIMPL;
    const auto all = cells();
    if (index == -1) index = int(all.size()) - 1;
    if (index < 0 || index >= int(all.size())) return E_INVALIDARG;
    return all[index]->removeNode(true);
}

// Counts in the order of rows(), so the result fits the table's insertRow and deleteRow. Gives -1
// for a row that is not in a table, directly or through one section.
int THTMLElement::rowIndex() const
{
    const THTMLElement* table = parentElement();
    if (table && table->isTableSection()) table = table->parentElement();
    if (!isTableRow() || !table || !table->isTable()) return -1;
    return positionIn(table->rows(), this);
}

// The place among the row's cells; column spans are not taken into account.
int THTMLElement::cellIndex() const
{
    const THTMLElement* row = parentElement();
    if (!isTableCell() || !row || !row->isTableRow()) return -1;
    return positionIn(row->cells(), this);
}

// The written type is trimmed and lowered but not checked against known types. Only a missing or
// blank one falls back to a default by element kind.
QString THTMLElement::type() const
{
    const QString t = attributeText(QStringLiteral("type")).trimmed().toLower();
    if (!t.isEmpty()) return t;
    if (isButton()) return QStringLiteral("submit");
    if (isTextArea()) return QStringLiteral("textarea");
    return QStringLiteral("text");
}

// INT_MAX stands for no limit: a missing, negative, unreadable or overflowing value gives it,
// while "0" stays a limit of 0.
int THTMLElement::maxLength() const
{
    bool ok = false;
    const int v = attributeText(QStringLiteral("maxlength")).trimmed().toInt(&ok);
    return ok && v >= 0 ? v : INT_MAX;
}

void THTMLElement::setMaxLength(int v)
{
    // No limit is stored as no attribute, so passing on what maxLength() returned does not write
    // INT_MAX into the markup.
    if (v < 0 || v == INT_MAX) removeAttribute(QStringLiteral("maxlength"));
    else setAttribute(QStringLiteral("maxlength"), QString::number(v));
}
