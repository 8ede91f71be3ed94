// The markup services of the browser control: markup pointers, element
// creation and insertion, removal, text, parsing into fragment containers
// and moving or copying between pointers.  Every change goes through the
// document tree and so into the open undo unit.
#pragma once

#include "webbrowser/HTMLDom.h"
#include "webbrowser/HTMLTags.h"

#include <memory>

enum TElementAdjacency {
    ELEM_ADJ_BeforeBegin = 0,
    ELEM_ADJ_AfterBegin = 1,
    ELEM_ADJ_BeforeEnd = 2,
    ELEM_ADJ_AfterEnd = 3
};
enum TMarkupContextType {
    CONTEXT_TYPE_None = 0,
    CONTEXT_TYPE_Text = 1,
    CONTEXT_TYPE_EnterScope = 2,
    CONTEXT_TYPE_ExitScope = 3,
    CONTEXT_TYPE_NoScope = 4,
};
enum TPointerGravity { POINTER_GRAVITY_Left = 0, POINTER_GRAVITY_Right = 1 };
enum TMoveUnit { MOVEUNIT_PREVCHAR = 0, MOVEUNIT_NEXTCHAR = 1 };

// What a look to one side of a pointer found.
struct TMarkupContext {
    TMarkupContextType Type = CONTEXT_TYPE_None;
    THTMLElement* Element = nullptr; // the scope entered or left, or the element without scope
    THTMLNode* Node = nullptr;       // the text, comment or server-script node passed
    int Chars = 0;                   // characters of text passed
    QString Text;
};

class WEBBROWSER_EXPORT TMarkupPointer : public THTMLPosition {
public:
    using Ptr = std::shared_ptr<TMarkupPointer>;
    explicit TMarkupPointer(const THTMLDocument::Ptr& doc) : doc_(doc) {}

    THTMLDocument::Ptr Document() const { return doc_.lock(); }
    bool IsPositioned() const { return Container != nullptr; }
    void Unposition() { Container.reset(); }
    TPointerGravity Gravity() const { return RightGravity ? POINTER_GRAVITY_Right : POINTER_GRAVITY_Left; }
    void SetGravity(TPointerGravity g) { RightGravity = g == POINTER_GRAVITY_Right; }

    // E_INVALIDARG for an element of another document, or one with no
    // parent for the outer adjacencies.
    HRESULT MoveAdjacentToElement(THTMLElement* element, TElementAdjacency adj);
    HRESULT MoveToPointer(const TMarkupPointer* other);
    HRESULT MoveToContainer(THTMLNode* container, int offset);
    // One step right or left: into a scope, out of one, past an element
    // without scope, or past text (at most maxChars characters when given).
    // With move false the pointer stays.
    HRESULT Right(bool move, TMarkupContext* context = nullptr, int maxChars = -1);
    HRESULT Left(bool move, TMarkupContext* context = nullptr, int maxChars = -1);
    // One character on, in document order; S_FALSE at the end.
    HRESULT MoveUnit(TMoveUnit unit);
    // The element the pointer is in (null at the document level).
    THTMLElement* CurrentScope() const;
    // Comparisons: E_INVALIDARG for pointers of different trees or not positioned.
    HRESULT IsLeftOf(const TMarkupPointer* other, bool& result) const;
    HRESULT IsRightOf(const TMarkupPointer* other, bool& result) const;
    HRESULT IsEqualTo(const TMarkupPointer* other, bool& result) const;
    HRESULT Compare(const TMarkupPointer* other, int& order) const;

    // Splits a text node at the pointer so that it stands between two
    // children of an element; the container and index of that place.
    HRESULT Normalize(THTMLNode*& container, int& index);

private:
    bool checkOwn(const THTMLNode* n) const;
    HRESULT step(bool right, bool move, TMarkupContext* context, int maxChars);
    std::weak_ptr<THTMLDocument> doc_;
};

// The markup services of one document.
class WEBBROWSER_EXPORT THTMLMarkupServices {
public:
    explicit THTMLMarkupServices(const THTMLDocument::Ptr& doc) : doc_(doc) {}
    THTMLDocument::Ptr Document() const { return doc_; }

    TMarkupPointer::Ptr CreateMarkupPointer();
    // An element of the tag id with the attributes of the string
    // ("id=x class='a b'"); TAGID_COMMENT_RAW makes a comment element.
    HRESULT CreateElement(TElementTagId tag, const QString& attributes, THTMLElement::Ptr& element);
    HRESULT CreateElement(const QString& tagName, const QString& attributes, THTMLElement::Ptr& element);
    TElementTagId GetElementTagId(const THTMLElement* e) const { return THTMLTags::tagIdOf(e); }
    TElementTagId GetTagIDForName(const QString& name) const { return THTMLTags::tagId(name); }
    // Puts a free element of this document between the pointers (which must
    // share one container once text is split), taking in what lies between.
    HRESULT InsertElement(const THTMLElement::Ptr& element, TMarkupPointer* start, TMarkupPointer* finish);
    // The element's tags go; its content stays in its place.
    HRESULT RemoveElement(THTMLElement* element);
    // Everything between the pointers goes.
    HRESULT Remove(TMarkupPointer* start, TMarkupPointer* finish);
    HRESULT InsertText(const QString& text, TMarkupPointer* at);
    // Parses markup into a fragment container: a free element of this
    // document that holds the parsed nodes; start and finish are put round them.
    HRESULT ParseString(const QString& html, THTMLElement::Ptr& container, TMarkupPointer* start,
                        TMarkupPointer* finish);
    // The same from bytes as the clipboard carries them (UTF-8, or UTF-16
    // after a byte-order mark).
    HRESULT ParseGlobal(const QByteArray& bytes, THTMLElement::Ptr& container, TMarkupPointer* start,
                        TMarkupPointer* finish);
    // Moves (or copies) what lies between start and finish to target.
    HRESULT Move(TMarkupPointer* start, TMarkupPointer* finish, TMarkupPointer* target);
    HRESULT Copy(TMarkupPointer* start, TMarkupPointer* finish, TMarkupPointer* target);

    // The nodes between two pointers in one container (after splitting text).
    HRESULT Span(TMarkupPointer* start, TMarkupPointer* finish, THTMLNode*& container, int& from, int& to);

private:
    HRESULT transfer(TMarkupPointer* start, TMarkupPointer* finish, TMarkupPointer* target, bool copy);
    THTMLDocument::Ptr doc_;
};
