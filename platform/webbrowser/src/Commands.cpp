// The control's formatting commands: character formats, fonts and colours,
// links, the editing switches, the glyph table and find.  The block
// commands (justification, indents, lists, block formats) are in
// CommandsBlock.cpp.
#include "webbrowser/HTMLStyle.h"
#include "webbrowser/WebBrowserEx.h"

#include "loom/Dialogs.h"
#include "loom/WebColors.h"

#include <QRegularExpression>

using namespace kx::web;

namespace {

// The character formats: the command, the tag it wraps in and the tags
// that count as that format.
struct TCharFormat {
    int Command;
    const char* Tag;
    const char* Also;
};
// Superscript and subscript have no second tag, so they repeat the first, and isFormat can test
// both without a null case.
constexpr TCharFormat kCharFormats[] = {
    {IDM_BOLD, "strong", "b"},       {IDM_ITALIC, "em", "i"},       {IDM_UNDERLINE, "u", "ins"},
    {IDM_SUPERSCRIPT, "sup", "sup"}, {IDM_SUBSCRIPT, "sub", "sub"},
};

const TCharFormat* charFormat(int command)
{
    for (const auto& f : kCharFormats)
        if (f.Command == command) return &f;
    return nullptr;
}

bool isFormat(const TCharFormat& f, const THTMLElement* e) { return e->isTag(f.Tag) || e->isTag(f.Also); }

// A colour the commands take: "#RRGGBB", "RRGGBB" or a web colour's name.
bool isColorText(const QString& s)
{
    static const QRegularExpression hex(QStringLiteral("^#?[0-9A-Fa-f]{6}$"));
    if (hex.match(s).hasMatch()) return true;
    if (s.trimmed().isEmpty()) return false;
    // The prefix is added when missing, so Red is looked up as clWebRed; the comparison ignores
    // the case of letters.
    const QString name = s.startsWith(QLatin1String("clWeb"), Qt::CaseInsensitive) ? s : QLatin1String("clWeb") + s;
    for (int i = 0; i < WebNamedColorsCount; ++i)
        if (WebNamedColor(i).Name.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A glyph table text: "%%tag^url^type^alignment^positioning^direction^width^height^%%" entries.
bool parseGlyphs(const QString& text, QStringList& entries)
{
    const QStringList chunks = text.split(QLatin1String("%%"), Qt::SkipEmptyParts);
    if (chunks.isEmpty()) return false;
    for (const QString& c : chunks) {
        QStringList f = c.split(QLatin1Char('^'));
        // The closing ^ leaves an empty ninth field, dropped here; a text without it has eight
        // already, so both forms pass.
        if (!f.isEmpty() && f.last().isEmpty()) f.removeLast();
        // Eight fields, the first two filled and the other six whole numbers. One bad entry fails
        // the whole text; entries may then hold the earlier ones, so a caller must not use it
        // after false.
        if (f.size() != 8 || f[0].isEmpty() || f[1].isEmpty()) return false;
        for (int i = 2; i < 8; ++i) {
            bool ok = false;
            f[i].toInt(&ok);
            if (!ok) return false;
        }
        entries << QLatin1String("%%") + c + QLatin1String("%%");
    }
    return true;
}

} // namespace

QString TWebBrowserEx::FindPromptCaption() { return QStringLiteral("Find"); }

// The element from which enclosing formats are looked up: the first selected control, the parent
// of the text range, or the caret's scope. Null when the caret has no position.
THTMLElement* TWebBrowserEx::selectionScope() const
{
    switch (SelectionType()) {
    case stControl: return controls_->item(0);
    case stText: {
        TTextRange r(const_cast<TWebBrowserEx*>(this), selStart_, selFinish_);
        return r.parentElement();
    }
    case stNone: return caret_->IsPositioned() ? caret_->CurrentScope() : nullptr;
    }
    return nullptr;
}

// Returns the nearest match, testing the scope itself first and stopping before the body. A null
// scope gives null.
THTMLElement* TWebBrowserEx::ancestorMatching(const std::function<bool(THTMLElement*)>& match) const
{
    for (THTMLElement* e = selectionScope(); e && !e->isBody() && !e->isHtml(); e = e->parentElement())
        if (match(e)) return e;
    return nullptr;
}

// The frame for commands that edit the tree: save the selection, open an undo unit, run the body,
// revert on failure, close the unit, put the selection back and refresh. Unlike
// TWebBrowserAction::RunChange it hands a failed HRESULT back to the caller; an exception is
// passed on once undo and selection are settled.
HRESULT TWebBrowserEx::runEdit(const QString& title, const std::function<HRESULT()>& body, bool restore)
{
    // The selection keeps its text unless the command places its own.
    int start = -1, finish = -1;
    if (restore) saveSelection(start, finish);
    undo_.BeginUndoUnit(title);
    const int mark = undo_.OpenChangeCount();
    HRESULT hr = E_FAIL;
    try {
        hr = body();
    } catch (...) {
        undo_.RevertOpenTo(mark);
        undo_.EndUndoUnit();
        restoreSelection(start, finish);
        throw;
    }
    // S_FALSE is no failure, so a command that found nothing to do reverts nothing.
    if (Failed(hr)) undo_.RevertOpenTo(mark);
    undo_.EndUndoUnit();
    // Comes after the revert, so the counts are applied to the final text. start is still -1 when
    // nothing was saved, and the call then does nothing.
    restoreSelection(start, finish);
    Refresh();
    selectionChanged();
    return hr;
}

HRESULT TWebBrowserEx::wrapSelection(const QString& tag, const std::vector<THTMLAttribute>& attrs)
{
    if (SelectionType() != stText) return S_FALSE;
    // The text of the selection, piece by piece: each run of one text node
    // goes into its own element, so the tree keeps its shape.
    std::vector<std::pair<TMarkupPointer::Ptr, TMarkupPointer::Ptr>> runs;
    // The walk first gathers all runs and the elements are inserted afterwards, so the tree does
    // not change under the moving pointer.
    TMarkupPointer p(doc_);
    p.MoveToPointer(selStart_.get());
    int order = -1;
    while (Succeeded(p.Compare(selFinish_.get(), order)) && order < 0) {
        if (p.Container && p.Container->nodeType() == ntText) {
            THTMLNode* t = p.Container.get();
            const int from = p.Offset;
            int to = int(t->nodeValue().size());
            // The last run stops at the selection's end: selecting from offset 2 of "Hello" to
            // offset 3 of the next text "world" gives the runs 2 to 5 and 0 to 3.
            if (selFinish_->Container.get() == t) to = std::min(to, selFinish_->Offset);
            // Empty and blank runs get no element, so white space between blocks or table cells is
            // not wrapped.
            if (to > from && !t->nodeValue().mid(from, to - from).trimmed().isEmpty()) {
                auto s = services_->CreateMarkupPointer(), f = services_->CreateMarkupPointer();
                s->MoveToContainer(t, from);
                f->MoveToContainer(t, to);
                f->SetGravity(POINTER_GRAVITY_Right);
                runs.emplace_back(s, f);
            }
            if (Failed(p.MoveToContainer(t->parentNode(), t->indexInParent() + 1))) break;
            continue;
        }
        TMarkupContext c;
        // With false, Right looks at what lies ahead without moving. Text is then entered at
        // offset 0, so the branch above handles it; other content is crossed by Right(true).
        if (Failed(p.Right(false, &c)) || c.Type == CONTEXT_TYPE_None) break;
        if (c.Type == CONTEXT_TYPE_Text && c.Node) {
            if (Failed(p.MoveToContainer(c.Node, 0))) break;
            continue;
        }
        if (Failed(p.Right(true))) break;
    }
    if (runs.empty()) return S_FALSE;
    THTMLElement* first = nullptr;
    THTMLElement* last = nullptr;
    for (auto& [s, f] : runs) {
        THTMLElement::Ptr e;
        HRESULT hr = services_->CreateElement(tag, QString(), e);
        if (Failed(hr)) return hr;
        for (const auto& a : attrs) e->setAttribute(a.name, a.value);
        if (Failed(hr = services_->InsertElement(e, s.get(), f.get()))) return hr;
        if (!first) first = e.get();
        last = e.get();
    }
    // Placed inside the new elements, not around them, so that a lookup from the selection can
    // find a lone new element as an ancestor.
    auto s = services_->CreateMarkupPointer(), f = services_->CreateMarkupPointer();
    s->MoveAdjacentToElement(first, ELEM_ADJ_AfterBegin);
    f->MoveAdjacentToElement(last, ELEM_ADJ_BeforeEnd);
    SetTextSelection(s.get(), f.get());
    return S_OK;
}

namespace {
std::vector<THTMLNode*> bodyTexts(THTMLElement* body)
{
    std::vector<THTMLNode*> texts;
    if (body)
        body->walk([&](THTMLNode* n) {
            if (n->nodeType() == ntText) texts.push_back(n);
            return true;
        });
    return texts;
}
} // namespace

// The selection as character counts into the body's text: the commands
// move elements, text and all, and the positions inside what moves would
// otherwise fall to where it was taken from.
int TWebBrowserEx::textIndexOf(const TMarkupPointer* p) const
{
    // Adds the lengths of the texts before p: in "Hello" and "world", offset 2 of the second gives
    // 5 + 2 = 7. A pointer outside any text gets the count at the first text that starts at or
    // after it, or the full length if none does.
    int sum = 0;
    for (THTMLNode* t : bodyTexts(doc_->body())) {
        if (p->Container.get() == t) return sum + p->Offset;
        TMarkupPointer q(doc_);
        q.MoveToContainer(t, 0);
        int order = 0;
        if (Failed(q.Compare(p, order)) || order >= 0) return sum;
        sum += int(t->nodeValue().size());
    }
    return sum;
}

void TWebBrowserEx::pointerAtTextIndex(int index, TMarkupPointer* p, bool end) const
{
    int sum = 0;
    for (THTMLNode* t : bodyTexts(doc_->body())) {
        const int len = int(t->nodeValue().size());
        // A boundary index belongs to two places, and end chooses: index 5 between "Hello" and
        // "world" is offset 5 of the first with end set, and offset 0 of the second without it. An
        // index past the last text leaves p unmoved.
        if (end ? index <= sum + len : index < sum + len) {
            p->MoveToContainer(t, std::max(index - sum, 0));
            return;
        }
        sum += len;
    }
}

void TWebBrowserEx::saveSelection(int& start, int& finish) const
{
    // -1 stands for nothing saved, which is also what a control selection gives.
    start = finish = -1;
    if (SelectionType() == stText) {
        start = textIndexOf(selStart_.get());
        finish = textIndexOf(selFinish_.get());
    } else if (SelectionType() == stNone && caret_->IsPositioned()) {
        start = finish = textIndexOf(caret_.get());
    }
}

void TWebBrowserEx::restoreSelection(int start, int finish)
{
    if (start < 0 || SelectionType() == stControl) return;
    TMarkupPointer s(doc_), f(doc_);
    // A caret uses the end rule for both pointers, so the two land on one spot. A range starts at
    // the beginning of a text rather than at the end of the one before.
    pointerAtTextIndex(start, &s, start == finish);
    pointerAtTextIndex(finish, &f, true);
    if (!s.IsPositioned() || !f.IsPositioned()) return;
    if (start == finish) MoveCaretToPointer(&s);
    else SetTextSelection(&s, &f);
}

// The matches are gathered before any is removed, since removal changes the parent chain being
// climbed. Nested matches all go, so bold inside bold is cleared at once, and each is taken off
// its whole content, not just the selected part.
HRESULT TWebBrowserEx::unwrapAncestors(const std::function<bool(THTMLElement*)>& match)
{
    std::vector<THTMLElement*> found;
    for (THTMLElement* e = selectionScope(); e && !e->isBody() && !e->isHtml(); e = e->parentElement())
        if (match(e)) found.push_back(e);
    if (found.empty()) return S_FALSE;
    for (THTMLElement* e : found) {
        const HRESULT hr = services_->RemoveElement(e);
        if (Failed(hr)) return hr;
    }
    return S_OK;
}

// Gives 0 for an unknown command, else SUPPORTED with the ENABLED and LATCHED bits added.
// Character formats are latched by an enclosing tag; for the rest the switch starts from enabled
// when editable and changes that where a command needs something else.
unsigned TWebBrowserEx::formatStatus(int command)
{
    THTMLElement* body = doc_->body();
    const bool editable = !userMode_ && readyState_ == READYSTATE_COMPLETE && body && !body->isFrameSet();
    bool known = true, enabled = editable, latched = false;
    if (const TCharFormat* f = charFormat(command)) {
        latched = editable && ancestorMatching([f](THTMLElement* e) { return isFormat(*f, e); });
    } else {
        switch (command) {
        case IDM_FONTNAME:
        case IDM_FONTSIZE:
        case IDM_BACKCOLOR:
        case IDM_FORECOLOR:
        case IDM_HYPERLINK:
        case IDM_GETBLOCKFMTS:
        case IDM_BLOCKFMT:
        case IDM_JUSTIFYLEFT:
        case IDM_JUSTIFYCENTER:
        case IDM_JUSTIFYRIGHT:
        case IDM_JUSTIFYFULL:
        case IDM_INDENT:
        case IDM_ORDERLIST:
        case IDM_UNORDERLIST: break;
        case IDM_UNLINK: enabled = editable && ancestorMatching([](THTMLElement* e) { return e->isTag("a"); }); break;
        case IDM_OUTDENT:
            enabled = editable && ancestorMatching([](THTMLElement* e) { return e->isTag("blockquote"); });
            break;
        case IDM_FIND: enabled = body != nullptr && readyState_ == READYSTATE_COMPLETE; break;
        case IDM_ABSOLUTE_POSITION: {
            enabled = editable && SelectionType() == stControl;
            // enabled is tested first, because item(0) needs a control selection.
            latched =
                enabled
                && controls_->item(0)->style().position().compare(QLatin1String("absolute"), Qt::CaseInsensitive) == 0;
            break;
        }
        case IDM_OVERWRITE: latched = overwrite_; break;
        case IDM_SHOWZEROBORDERATDESIGNTIME:
            enabled = body != nullptr;
            latched = zeroBorders_;
            break;
        case IDM_EMPTYGLYPHTABLE:
        case IDM_ADDTOGLYPHTABLE: enabled = body != nullptr; break;
        case IDM_MULTIPLESELECTION:
            enabled = !userMode_;
            latched = multiSelect_;
            break;
        case IDM_LIVERESIZE:
            enabled = !userMode_;
            latched = liveResize_;
            break;
        case IDM_DISABLE_EDITFOCUS_UI:
            enabled = !userMode_;
            latched = noEditFocusUI_;
            break;
        case IDM_KEEPSELECTION:
            enabled = !userMode_;
            latched = keepSelection_;
            break;
        case IDM_RESPECTVISIBILITY_INDESIGN:
            enabled = !userMode_;
            latched = respectVisibility_;
            break;
        default: known = false;
        }
        if (known && enabled && !latched) latched = formatStatusLatched(command);
    }
    if (!known) return 0;
    return OLECMDF_SUPPORTED | (enabled ? OLECMDF_ENABLED : TCommandStatus(0))
           | (latched ? OLECMDF_LATCHED : TCommandStatus(0));
}

HRESULT TWebBrowserEx::find(const QString& what)
{
    QString text = what;
    // An empty argument asks the user; cancelling, or an empty answer, gives S_FALSE, the same as
    // no match.
    if (text.isEmpty() && !InputQuery(FindPromptCaption(), QStringLiteral("Find what:"), text)) return S_FALSE;
    if (text.isEmpty()) return S_FALSE;
    THTMLElement* body = doc_->body();
    if (!body) return S_FALSE;
    // Text nodes of the body in order; the search starts after the caret
    // (or the selection) and wraps round once.
    std::vector<THTMLNode*> texts;
    body->walk([&](THTMLNode* n) {
        if (n->nodeType() == ntText) texts.push_back(n);
        return true;
    });
    TMarkupPointer from(doc_);
    // Starting from the end of a text selection lets a repeated call go on to the next match, as
    // each match is left selected.
    from.MoveToPointer(SelectionType() == stText ? selFinish_.get() : caret_.get());
    // The first pass takes a match at or after the starting point; the second takes the first
    // match in the body, which wraps the search. Matching is within one text node, so a word split
    // by a tag is not found.
    for (int pass = 0; pass < 2; ++pass) {
        for (THTMLNode* t : texts) {
            int at = 0;
            while ((at = t->nodeValue().indexOf(text, at, Qt::CaseInsensitive)) >= 0) {
                TMarkupPointer s(doc_), f(doc_);
                s.MoveToContainer(t, at);
                f.MoveToContainer(t, at + int(text.size()));
                int order = 0;
                if (pass == 1 || (Succeeded(s.Compare(&from, order)) && order >= 0)) {
                    SetTextSelection(&s, &f);
                    return S_OK;
                }
                // One character on, not a whole match, so overlapping places are tried: aa in aaa
                // is seen at 0 and 1.
                ++at;
            }
        }
    }
    return S_FALSE;
}

HRESULT TWebBrowserEx::execFormat(int command, const QVariant& in, QVariant* out)
{
    // A valid value sets the flag; without one the flag flips.
    auto toggle = [&](bool& flag) {
        flag = in.isValid() ? in.toBool() : !flag;
        return S_OK;
    };
    if (const TCharFormat* f = charFormat(command)) {
        // Read before the edit starts: the command takes the format off where it encloses the
        // selection and puts it on elsewhere.
        const bool on = formatStatus(command) & OLECMDF_LATCHED;
        return runEdit(QStringLiteral("Format"), [&] {
            if (on) return unwrapAncestors([f](THTMLElement* e) { return isFormat(*f, e); });
            return wrapSelection(QString::fromLatin1(f->Tag), {});
        });
    }
    // The font and colour commands: with a value they put the selection
    // into a FONT element carrying it; without one they answer the value
    // the selection has.
    auto fontCommand = [&](const QString& attr, bool style) -> HRESULT {
        // A missing value makes this a question: the nearest FONT carrying the attribute or style
        // answers, others are passed over, and none gives an invalid QVariant. The document is not
        // edited.
        if (!in.isValid() || in.isNull()) {
            if (out) {
                THTMLElement* font = ancestorMatching([&](THTMLElement* e) {
                    return e->isTag("font")
                           && (style ? !e->style().getPropertyValue(attr).isEmpty() : e->hasAttribute(attr));
                });
                *out = !font   ? QVariant()
                       : style ? QVariant(font->style().getPropertyValue(attr))
                               : QVariant(font->attributeText(attr));
            }
            return S_OK;
        }
        const QString value = in.toString().trimmed();
        // The value is checked before runEdit, so a bad one opens no undo unit and changes
        // nothing.
        if (command == IDM_FONTSIZE) {
            bool ok = false;
            const int size = value.toInt(&ok);
            if (!ok || size < 1 || size > 7) return E_INVALIDARG;
        } else if (command == IDM_FONTNAME) {
            if (value.isEmpty()) return E_INVALIDARG;
        } else if (!isColorText(value)) {
            return E_INVALIDARG;
        }
        // Six bare hex digits get their hash: FF0000 becomes #FF0000. Other accepted texts pass
        // unchanged.
        const QString v =
            command == IDM_FORECOLOR || command == IDM_BACKCOLOR
                ? (value.size() == 6 && !value.startsWith(QLatin1Char('#')) && isColorText(QLatin1Char('#') + value)
                       ? QLatin1Char('#') + value
                       : value)
                : value;
        return runEdit(QStringLiteral("Format"), [&] {
            // FONT has no attribute for a background, so that colour goes in as inline style, such
            // as background-color: #FF0000.
            if (style)
                return wrapSelection(QStringLiteral("font"),
                                     {{QStringLiteral("style"), attr + QLatin1String(": ") + v}});
            return wrapSelection(QStringLiteral("font"), {{attr, v}});
        });
    };
    switch (command) {
    case IDM_FONTNAME: return fontCommand(QStringLiteral("face"), false);
    case IDM_FONTSIZE: return fontCommand(QStringLiteral("size"), false);
    case IDM_FORECOLOR: return fontCommand(QStringLiteral("color"), false);
    case IDM_BACKCOLOR: return fontCommand(QStringLiteral("background-color"), true);
    case IDM_HYPERLINK: {
        const QString url = in.toString().trimmed();
        if (url.isEmpty()) return E_INVALIDARG;
        return runEdit(QStringLiteral("Link"), [&]() -> HRESULT {
            if (SelectionType() == stText) return wrapSelection(QStringLiteral("a"), {{QStringLiteral("href"), url}});
            // At the caret the address becomes the link's text.
            THTMLElement::Ptr a;
            HRESULT hr = services_->CreateElement(QStringLiteral("a"), QString(), a);
            if (Failed(hr)) return hr;
            a->setAttribute(QStringLiteral("href"), url);
            TMarkupPointer at(doc_);
            at.MoveToPointer(caret_.get());
            // The same pointer as start and finish makes an empty link at the caret; the text is
            // then inserted through a pointer inside it.
            if (Failed(hr = services_->InsertElement(a, &at, &at))) return hr;
            auto inside = services_->CreateMarkupPointer();
            inside->MoveAdjacentToElement(a.get(), ELEM_ADJ_AfterBegin);
            return services_->InsertText(url, inside.get());
        });
    }
    case IDM_UNLINK:
        return runEdit(QStringLiteral("Remove Link"),
                       [&] { return unwrapAncestors([](THTMLElement* e) { return e->isTag("a"); }); });
    case IDM_ABSOLUTE_POSITION: {
        const bool latched = formatStatus(command) & OLECMDF_LATCHED;
        const bool on = in.isValid() ? in.toBool() : !latched;
        const THTMLLayout& layout = Layout();
        // All boxes are measured before the edit, because taking one control out of the flow can
        // move the others.
        std::vector<std::pair<THTMLElement*, QRect>> items;
        for (int i = 0; i < controls_->length(); ++i)
            items.emplace_back(controls_->item(i), layout.rectOf(controls_->item(i)));
        return runEdit(QStringLiteral("Absolute Position"), [&] {
            for (auto& [e, r] : items) {
                THTMLStyle s = e->style();
                if (on) {
                    s.setPosition(QStringLiteral("absolute"));
                    s.setPixelLeft(r.left());
                    s.setPixelTop(r.top());
                } else {
                    s.setPosition(QString());
                    s.setLeft(QString());
                    s.setTop(QString());
                }
            }
            return S_OK;
        });
    }
    case IDM_OVERWRITE: return toggle(overwrite_);
    case IDM_SHOWZEROBORDERATDESIGNTIME:
        toggle(zeroBorders_);
        Refresh();
        return S_OK;
    case IDM_MULTIPLESELECTION: return toggle(multiSelect_);
    case IDM_LIVERESIZE: return toggle(liveResize_);
    case IDM_DISABLE_EDITFOCUS_UI: return toggle(noEditFocusUI_);
    case IDM_KEEPSELECTION: return toggle(keepSelection_);
    case IDM_RESPECTVISIBILITY_INDESIGN:
        toggle(respectVisibility_);
        Refresh();
        return S_OK;
    case IDM_EMPTYGLYPHTABLE:
        glyphs_.clear();
        Refresh();
        return S_OK;
    case IDM_ADDTOGLYPHTABLE: {
        // Parsed into a local list first, so a text with one bad entry adds none of its entries to
        // glyphs_.
        QStringList entries;
        if (!parseGlyphs(in.toString(), entries)) return E_INVALIDARG;
        glyphs_ << entries;
        Refresh();
        return S_OK;
    }
    case IDM_FIND: return find(in.toString());
    // Commands without a case here, the block ones among them, go to execBlock, whose result is
    // returned as it is.
    default: return execBlock(command, in, out);
    }
}
