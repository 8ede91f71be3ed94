/*
 * Walks a document tree and turns it back into markup. WalkDOM starts from the root or a chosen
 * node and hands the children to WalkNode, which calls HandleNode before a node's attributes and
 * children and AfterWalkNode once they are done. The search overrides HandleNode to collect nodes;
 * the writer overrides it to pick a Write method by tag type, and these append UTF-8 to FOutput.
 * GetOutput must start the writing, since it empties that buffer and reserves its room before the
 * walk. The questions about HTML nodes in between depend on names, tag types and children.
 */
#include "webpagedesigner/MLDOMUtils.h"

#include "markupcompletion/MLSymbolManager.h"
#include "rtl/Exceptions.h"
#include "rtl/LargePages.h"
#include "rtl/UrlEncoding.h"

#include <QStringEncoder>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// A null node has no name and answers false, so callers may pass a parent or an opening node
// without testing it first.
bool isNamed(const IPtr<IDOMNode>& Node, QStringView Name)
{
    return Node && Node->NameRef().compare(Name, Qt::CaseInsensitive) == 0;
}

// Sorted by the same caseless comparison inSortedList searches with; another order here would make
// the binary search miss names. A name given twice, such as "LABEL", does no harm to it.
QStringList sortedList(std::initializer_list<const char*> Names)
{
    QStringList l;
    for (const char* n : Names) l << QString::fromLatin1(n);
    std::sort(l.begin(), l.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return l;
}

// Found tells a missing attribute from one whose value is empty, as both give empty bytes. Node
// must not be null.
QByteArray attrValue(const IPtr<IDOMNode>& Node, const QString& Name, bool& Found)
{
    IPtr<IDOMNode> a;
    Found = Node->FindAttribute(Name, a) >= 0;
    return Found ? a->Get_NodeValue() : QByteArray();
}

// Room for Capacity bytes in Out, its bytes kept.  The room of an output of
// several megabytes is asked for in large pages before it is first touched.
void makeRoom(QByteArray& Out, qsizetype Capacity)
{
    // Room is only added here: a smaller request leaves the buffer as it is.
    if (Capacity <= Out.capacity()) return;
    // 4 shifted left by 20 bits is 4,194,304 bytes, the size from which large pages are asked for.
    constexpr qsizetype kLarge = qsizetype(4) << 20;
    if (Capacity < kLarge) {
        Out.reserve(Capacity);
        return;
    }
    if (!Out.isEmpty()) {
        // A large output grows where it lies (the heap remaps its pages):
        // a copy would hold the old and the new room touched at once.
        Out.reserve(Capacity);
        kx::AdviseLargePages(Out.constData(), std::size_t(Out.capacity()));
        return;
    }
    // Out holds no bytes to keep, so a new buffer can be advised while still untouched and then
    // swapped in; the old one is freed with the local on return.
    QByteArray room;
    room.reserve(Capacity);
    kx::AdviseLargePages(room.constData(), std::size_t(room.capacity()));
    Out.swap(room);
}

} // namespace

// ---- the walker ---------------------------------------------------------------------

int TMLDOMWalker::HandleNode(const IPtr<IDOMNode>&, bool& Stop)
{
    Stop = false;
    return 0;
}

// The stack of frames stands in for recursion, so a deeply nested document uses heap and not call
// stack. False tells the caller to leave the rest of the list this node stands in.
bool TMLDOMWalker::WalkNode(const IPtr<IDOMNode>& Node)
{
    // One frame per node being walked: its attributes first (phase 0), then
    // its children.  A child's false skips the rest of its list (the
    // attributes' rest still lets the children be walked); a node answers the
    // result of its last walked child, true when none.
    struct Frame {
        // A counted reference: the node stays alive until its frame is popped, even if a handler
        // takes it out of the tree.
        IPtr<IDOMNode> node;
        int phase = 0;
        // An index, not an iterator: the list is fetched again for each child, so a handler may
        // change it during the walk.
        qsizetype next = 0;
        bool result = true;
    };
    QList<Frame> stack;
    // Passes a finished child's answer to the frame on top, which must be its parent; the child's
    // own frame is popped before, or was not pushed at all.
    const auto childDone = [&](bool Result) {
        Frame& parent = stack.last();
        // A later child overwrites this. False from an attribute therefore remains the node's
        // answer only when no child is walked after it.
        parent.result = Result;
        if (Result) return;
        if (parent.phase == 0) {
            parent.phase = 1;
            parent.next = 0;
        } else {
            // No list is this long, so the test of next against the size fails and the frame is
            // finished on the next turn.
            parent.next = std::numeric_limits<qsizetype>::max();
        }
    };
    // Handles a node and pushes its frame. When the handler stops, no frame is pushed, so its
    // attributes and children are left out, but AfterWalkNode still runs to pair with HandleNode.
    const auto start = [&](IPtr<IDOMNode> N) -> bool {
        FCurrentNode = N;
        bool stop = false;
        HandleNode(N, stop);
        if (stop) {
            AfterWalkNode(N);
            return false;
        }
        stack.append(Frame{std::move(N)});
        return true;
    };
    // An empty slot counts as walked, so that WalkDOM goes on to the next entry of the list.
    if (!Node) return true;
    if (!start(Node)) return false;
    while (!stack.isEmpty()) {
        Frame& f = stack.last();
        // Without visits to attributes FCurrentNode still moves to the last attribute that is not
        // null, where walking them one by one would have left it.
        if (f.phase == 0 && !FVisitAttributes) {
            if (const TDOMNodeList* attrs = f.node->Get_Attributes())
                for (qsizetype i = attrs->size() - 1; i >= 0; --i)
                    if (attrs->at(i)) {
                        FCurrentNode = attrs->at(i);
                        break;
                    }
            f.phase = 1;
            f.next = 0;
            continue;
        }
        const TDOMNodeList* list = f.phase == 0 ? f.node->Get_Attributes() : f.node->Get_Children();
        if (list && f.next < list->size()) {
            // The index moves on before start is called: start may append a frame, which can move
            // the stack's storage and leave f dangling. Nothing reads f after that call.
            IPtr<IDOMNode> child = list->at(f.next++);
            if (child && !start(std::move(child))) childDone(false);
            continue;
        }
        if (f.phase == 0) {
            f.phase = 1;
            f.next = 0;
            continue;
        }
        // Popped before the answer is passed on, so that childDone finds the parent on top. An
        // empty stack means the node the walk began with is done.
        const Frame done = stack.takeLast();
        AfterWalkNode(done.node);
        if (stack.isEmpty()) return done.result;
        childDone(done.result);
    }
    return true;
}

void TMLDOMWalker::WalkDOM()
{
    if (!FDOM) return;
    const auto walkList = [&](const IPtr<IDOMNode>& Owner, bool Attributes) {
        for (qsizetype i = 0;; ++i) {
            // Asked for on each turn, as HandleNode may add or remove nodes, or leave no list at
            // all.
            const TDOMNodeList* list = Attributes ? Owner->Get_Attributes() : Owner->Get_Children();
            if (!list || i >= list->size()) return true;
            if (!WalkNode(list->at(i))) return false;
        }
    };
    // Only the children of FWalkFrom are walked; the node itself and its attributes are not
    // handled.
    if (FWalkFrom) {
        FCurrentNode = FWalkFrom;
        walkList(FWalkFrom, false);
        return;
    }
    const IPtr<IDOMNode> root = FDOM->Root();
    // The root itself is not handed to HandleNode. False from one of its attributes leaves its
    // children unwalked too, whereas in WalkNode it ends the attributes only.
    if (walkList(root, true)) walkList(root, false);
}

// Answers the first match below the starting node in document order; the starting node itself is
// not compared. Node is null whenever the answer is false.
bool TMLDOMWalker::FindNode(const QString& NodeText, TTagTypes, IPtr<IDOMNode>& Node,
                            const IPtr<IDOMNode>& StartingNode)
{
    Node = nullptr;
    const IPtr<IDOMNode> from = StartingNode ? StartingNode : FDOM ? FDOM->Root() : nullptr;
    if (!from) return false;
    // Used as a stack, with children pushed last to first. For children A and B, B goes in before
    // A, so A is taken first and its own children come before B.
    QList<IPtr<IDOMNode>> pending;
    const auto pushChildren = [&](const IPtr<IDOMNode>& N) {
        if (const TDOMNodeList* c = N->Get_Children())
            for (qsizetype i = c->size() - 1; i >= 0; --i) pending.append(c->at(i));
    };
    pushChildren(from);
    while (!pending.isEmpty()) {
        const IPtr<IDOMNode> n = pending.takeLast();
        if (!n) continue;
        if (isNamed(n, NodeText)) {
            Node = n;
            return true;
        }
        pushChildren(n);
    }
    return false;
}

// ---- the search ---------------------------------------------------------------------

QList<IPtr<IDOMNode>> TMLDOMSearch::GetNodesByElementName(const QString& AName, TTagTypes TagTypes)
{
    FList.clear();
    FNodeName = AName;
    FTagTypes = TagTypes;
    WalkDOM();
    // Hands the list over and leaves the member empty, so the search keeps no nodes alive between
    // calls.
    return std::exchange(FList, {});
}

int TMLDOMSearch::HandleNode(const IPtr<IDOMNode>& Node, bool& Stop)
{
    Stop = false;
    // A tag type is a bit position in the mask: the type of value 3 is tested against 1 << 3,
    // which is 8.
    if ((FTagTypes & (TTagTypes(1u) << Node->Get_TagType())) && isNamed(Node, FNodeName)) FList.append(Node);
    return 0;
}

// ---- questions about HTML nodes ------------------------------------------------------

const QStringList& THTMLDOMWalker::InlineList()
{
    static const QStringList list =
        sortedList({"BUTTON", "TEXTAREA", "LABEL",  "INPUT",   "P",      "H1",      "H2",   "H3",     "H4",  "H5",
                    "H6",     "PRE",      "DT",     "CAPTION", "LEGEND", "ADDRESS", "EM",   "STRONG", "DFN", "CODE",
                    "SAMP",   "KBD",      "VAR",    "CITE",    "ABBR",   "ACRONYM", "TT",   "I",      "B",   "U",
                    "S",      "STRIKE",   "BIG",    "SMALL",   "SUB",    "SUP",     "FONT", "A",      "Q",   "SPAN",
                    "LABEL",  "TITLE",    "OPTION", "SCRIPT",  "STYLE",  "IMG"});
    return list;
}

const QStringList& THTMLDOMWalker::FlowList()
{
    static const QStringList list =
        sortedList({"OBJECT", "INS", "DEL", "LI", "DD", "DIV", "CENTER", "TH", "TD", "FIELDSET", "APPLET", "IFRAME"});
    return list;
}

// Looks the tag up by the node's name and compares its entity names with the list. Without a
// document, a symbol manager, a node or a known tag the answer is false.
bool THTMLDOMWalker::IsEntity(const IPtr<IDOMNode>& Node, const QStringList& Names) const
{
    TMLSymbolManager* m = FDOM ? FDOM->MLSymbolManager() : nullptr;
    const IPtr<IOTAMLTag> tag = m && Node ? m->GetTagFromHashList(Node->Name()) : nullptr;
    if (!tag) return false;
    for (int i = 0; i < tag->GetEntityCount(); ++i)
        if (Names.contains(tag->GetEntityName(i), Qt::CaseInsensitive)) return true;
    return false;
}

// Looks at the ancestors from the parent up, but not at the topmost one: the loop ends at a node
// that has no parent itself.
bool THTMLDOMWalker::IsASPChild(const IPtr<IDOMNode>& Node)
{
    // Each node holds its parent: no reference of our own is needed.
    for (IDOMNode* n = Node ? Node->ParentPtr() : nullptr; n && n->ParentPtr(); n = n->ParentPtr())
        if (n->Get_HasNameSpace()) return true;
    return false;
}

bool THTMLDOMWalker::IsPreformattedTag(const IPtr<IDOMNode>& Node)
{
    return isNamed(Node, u"script") || isNamed(Node, u"pre") || isNamed(Node, u"textarea") || isNamed(Node, u"style");
}

bool THTMLDOMWalker::IsRawTextTag(const IPtr<IDOMNode>& Node)
{
    if (!Node) return false;
    const QString& n = Node->NameRef();
    for (QStringView name :
         {u"textarea", u"script", u"style", u"title", u"iframe", u"xmp", u"noembed", u"noframes", u"noscript"})
        if (n.size() == name.size() && n.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool THTMLDOMWalker::ContainsTextOnly(const IPtr<IDOMNode>& Node)
{
    // Nothing inside counts as text only, and so does a null node; IsASPTextOnlyTag relies on that
    // for a close tag without an opening node.
    if (!Node || !Node->Get_Children()) return true;
    for (const IPtr<IDOMNode>& c : *Node->Get_Children())
        if (c->Get_TagType() != ttText) return false;
    return true;
}

bool THTMLDOMWalker::IsASPTextOnlyTag(const IPtr<IDOMNode>& Node)
{
    if (!Node) return false;
    // A close tag's content hangs on its opening node, so that one is asked about its children.
    const bool textOnly = ContainsTextOnly(Node->Get_TagType() == ttClose ? Node->Get_OpeningNode() : Node);
    return textOnly && (Node->Name().contains(u':') || IsASPChild(Node));
}

bool THTMLDOMWalker::IsMSHTMLMetaTag(const IPtr<IDOMNode>& Node)
{
    // Computed once. The hash turns most nodes away with an integer comparison; the name is still
    // compared, since different names may share a hash.
    static const int metaHash = Hash(u"meta");
    if (!Node || Node->Get_TagType() != ttOpen || Node->Get_Hash() != metaHash || !isNamed(Node, u"meta")) return false;
    bool hasContent = false, hasName = false;
    const QByteArray content = attrValue(Node, QStringLiteral("content"), hasContent);
    const QByteArray name = attrValue(Node, QStringLiteral("name"), hasName);
    // Values are compared with the quotes they are stored with: the name may stand with or without
    // double quotes, but the content must begin with one.
    return hasContent && hasName && (name == "GENERATOR" || name == "\"GENERATOR\"") && content.startsWith("\"MSHTML ");
}

namespace {

// The lists are sorted without regard to case: a binary search answers.
bool inSortedList(const QStringList& List, const IPtr<IDOMNode>& Node)
{
    if (!Node) return false;
    const QString& name = Node->NameRef();
    const auto less = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    // The comparison must order names just as sortedList did.
    return std::binary_search(List.begin(), List.end(), name, less);
}

} // namespace

bool THTMLDOMWalker::IsContentModelInline(const IPtr<IDOMNode>& Node) { return inSortedList(InlineList(), Node); }

bool THTMLDOMWalker::IsContentModelFlow(const IPtr<IDOMNode>& Node) { return inSortedList(FlowList(), Node); }

bool THTMLDOMWalker::IsContentModelPCDATA(const IPtr<IDOMNode>& Node)
{
    return isNamed(Node, u"option") || isNamed(Node, u"textarea") || isNamed(Node, u"title");
}

bool THTMLDOMWalker::IsASPTag(const IPtr<IDOMNode>& Node)
{
    return Node && Node->Get_NodeType() == ntNode && Node->Name().contains(u':');
}

// ---- the plain writer ---------------------------------------------------------------

qsizetype THTMLWriter::SourceExtent() const
{
    // The last node in document order ends the markup: down the last
    // children from the walk's root.
    qsizetype from = -1, to = -1;
    for (IPtr<IDOMNode> n = Root(); n;) {
        const TDOMNodeList* c = n->Get_Children();
        if (!c || c->isEmpty()) break;
        // Set from the outermost level whose first child is not null; deeper levels leave it
        // alone.
        if (from < 0 && c->first()) from = c->first()->Get_OffsetStart();
        n = c->last();
        // The largest end on the way down is kept, as a parent may end after its last child.
        if (n) to = qMax<qsizetype>(to, n->Get_OffsetEnd());
    }
    // Nodes without usable offsets give 0, and GetOutput then reserves nothing.
    return from >= 0 && to > from ? to - from : 0;
}

qsizetype THTMLWriter::OutputEstimate() const
{
    const qsizetype extent = SourceExtent();
    // An eighth more than the source leaves slack for what writing adds, such as quotes: 8000
    // bytes give room for 9000.
    return extent + extent / 8;
}

QByteArray THTMLWriter::GetOutput()
{
    // A nested call would empty FOutput while the outer walk is still appending to it.
    if (FInGetOutput) throw Exception(QStringLiteral("Recursive call to THTMLWriter.Output"));
    FInGetOutput = true;
    FOutput.clear();
    // Room for about the whole output at once spares the copies of a
    // growing buffer and the first touches of each larger one.
    if (const qsizetype estimate = OutputEstimate(); estimate > 0) makeRoom(FOutput, estimate);
    try {
        WalkDOM();
    } catch (...) {
        // Without this reset a single failed walk would make later calls throw as recursive.
        FInGetOutput = false;
        throw;
    }
    FInGetOutput = false;
    return FOutput;
}

QString THTMLWriter::GetOutputText() { return QString::fromUtf8(GetOutput()); }

// Answers the number of UTF-8 bytes appended, which is more than the characters given when some
// are not ASCII.
int THTMLWriter::Write(QStringView S)
{
    if (S.isEmpty()) return 0;
    // Encoded straight into the output: no UTF-8 copy of each piece.
    // The buffer grows by doubling: resize alone reallocates to the exact
    // size, which copies the whole output again and again.
    // Markup is mostly ASCII: a piece all ASCII is sized exactly and
    // copied as it is; another one is copied as it is until its first other
    // character, the rest through the encoder into room for the worst case.
    const char16_t* in = S.utf16();
    const qsizetype size = S.size();
    qsizetype ascii = 0;
    while (ascii < size && in[ascii] < 0x80) ++ascii;
    const qsizetype before = FOutput.size();
    // A UTF-16 unit takes at most three bytes, and a surrogate pair four for its two units. "aé"
    // asks for 1 + 3 bytes and uses 3; the truncate below drops the spare one.
    const qsizetype needed = before + (ascii == size ? size : ascii + (size - ascii) * 3);
    if (needed > FOutput.capacity()) makeRoom(FOutput, qMax(needed, FOutput.capacity() * 2));
    FOutput.resize(needed);
    // Taken only after the resize, which may move the buffer.
    char* out = FOutput.data() + before;
    for (qsizetype i = 0; i < ascii; ++i) out[i] = char(in[i]);
    if (ascii == size) return int(size);
    QStringEncoder encode(QStringEncoder::Utf8);
    out = encode.appendToBuffer(out + ascii, S.sliced(ascii));
    FOutput.truncate(out - FOutput.constData());
    return int(FOutput.size() - before);
}

// The new bytes are not initialised, so the caller must fill all Count of them. The pointer holds
// until the next write, which may move the buffer.
char* THTMLWriter::appendRoom(qsizetype Count)
{
    const qsizetype before = FOutput.size();
    if (before + Count > FOutput.capacity()) makeRoom(FOutput, qMax(before + Count, FOutput.capacity() * 2));
    FOutput.resize(before + Count);
    return FOutput.data() + before;
}

// Bytes must not point into FOutput: making room can move that buffer before the copy.
int THTMLWriter::WriteUtf8(QByteArrayView Bytes)
{
    if (Bytes.isEmpty()) return 0;
    std::memcpy(appendRoom(Bytes.size()), Bytes.data(), std::size_t(Bytes.size()));
    return int(Bytes.size());
}

int THTMLWriter::WriteAttrAssignment(const IPtr<IDOMNode>& Attr)
{
    // A value all ASCII is its own UTF-8 text: copied as it stands, after
    // "=" and between the quotes FormatAttrValue would give it.
    const QByteArray bytes = Attr->Get_NodeValue();
    // Not even "=" is written for an empty value, which leaves the attribute as its bare name.
    if (bytes.isEmpty()) return 0;
    const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii) return Write(u"=") + Write(FormatAttrValue(Attr));
    // Only the first byte is looked at: a value that begins with a quote is taken to carry its own
    // pair.
    const bool quote = FQuoteAttrValues && bytes[0] != '"' && bytes[0] != '\'';
    // The "=", the value and two quotes if added: abc with quotes takes 1 + 3 + 2 = 6 bytes.
    const qsizetype size = 1 + bytes.size() + (quote ? 2 : 0);
    char* out = appendRoom(size);
    *out++ = '=';
    if (quote) *out++ = '"';
    std::memcpy(out, bytes.constData(), std::size_t(bytes.size()));
    if (quote) out[bytes.size()] = '"';
    return int(size);
}

void THTMLWriter::appendRun(qsizetype Count, char C)
{
    // A negative count turned into a size_t would be a huge length for memset.
    if (Count <= 0) return;
    std::memset(appendRoom(Count), C, std::size_t(Count));
}

bool THTMLWriter::IsProprietaryAttr(const QString& Name)
{
    // Most names start otherwise: answered by their first letter (the
    // Kelvin sign folds to "k").
    const char16_t first = Name.isEmpty() ? 0 : Name.front().unicode();
    if (first != u'k' && first != u'K' && first != u'd' && first != u'D' && first != u'\u212A') return false;
    return Name.startsWith(u"kest_", Qt::CaseInsensitive) || Name.startsWith(u"designer:", Qt::CaseInsensitive);
}

// The marker counts only while the element is empty; once it has a child it needs a separate end
// tag again.
bool THTMLWriter::IsSingleLineNode(const IPtr<IDOMNode>& Node)
{
    return Node && Node->ChildCount() == 0 && Node->FindAttribute(QStringLiteral("kest_singleline")) >= 0;
}

QString THTMLWriter::applyCase(const QString& S, TTagCase Case)
{
    // Names are mostly ASCII and already in the case asked for: answered
    // as they are, without the full case tables.
    if (Case != tcNormal) {
        // The letters that would have to change: for lower case, "D" in "Div" lies within A to Z
        // and sends the name to toLower, while "div" is returned as it is.
        const char16_t first = Case == tcLowerCase ? u'A' : u'a';
        const char16_t last = Case == tcLowerCase ? u'Z' : u'z';
        bool keep = true;
        for (const QChar c : S) {
            const char16_t u = c.unicode();
            if (u >= 0x80 || (u >= first && u <= last)) {
                keep = false;
                break;
            }
        }
        if (keep) return S;
    }
    switch (Case) {
    case tcLowerCase: return S.toLower();
    case tcUpperCase: return S.toUpper();
    case tcNormal: break;
    }
    return S;
}

int THTMLWriter::HandleNode(const IPtr<IDOMNode>& Node, bool& Stop)
{
    Stop = false;
    int n = 0;
    switch (Node->Get_TagType()) {
    case ttComment: n = WriteCommentTag(Node); break;
    case ttOpen: n = WriteOpenTag(Node); break;
    case ttClose: n = WriteCloseTag(Node); break;
    case ttSingleLine: n = WriteSingleLineTag(Node); break;
    case ttServerScript: n = WriteServerScriptTag(Node); break;
    case ttProcessingInstruction: n = WriteProcessingInstruction(Node); break;
    case ttText: n = WriteTextTag(Node); break;
    case ttDocType: n = WriteDocTypeTag(Node); break;
    case ttDirective: n = WriteDirectiveTag(Node); break;
    case ttAspComment: n = WriteAspCommentTag(Node); break;
    // Attributes are written by their tag's own method. Returning here also keeps them from
    // becoming FLastWrittenNode.
    case ttAttribute: return 0;
    default: n = Write(Node->Name());
    }
    FLastWrittenNode = Node;
    return n;
}

QString THTMLWriter::GetAttributeString(const IPtr<IDOMNode>& Attr, bool)
{
    // An attribute without a value is written as its name alone.
    const QString value = FormatAttrValue(Attr);
    const QString name = FormatAttrName(Attr);
    // Built in a buffer the writer keeps: once the text written last is
    // gone, it is filled again without an allocation.
    QString& text = FAttrText;
    text.resize(0);
    text += u' ';
    text += name;
    if (value.isEmpty()) return text;
    text += u'=';
    text += value;
    return text;
}

int THTMLWriter::WriteAttribute(const IPtr<IDOMNode>& Attr, bool)
{
    // GetAttributeString's text, written piece by piece.
    const int n = Write(u" ") + Write(FormatAttrName(Attr));
    return n + WriteAttrAssignment(Attr);
}

int THTMLWriter::WriteAttributes(const IPtr<IDOMNode>& Node, bool NoWrap)
{
    int n = 0;
    for (qsizetype i = 0; Node->Get_Attributes() && i < Node->Get_Attributes()->size(); ++i)
        n += WriteAttribute(Node->Get_Attributes()->at(i), NoWrap);
    return n;
}

// An attribute here gives only its name, as the parts of a doctype have no values to write; those
// starting with "kest_" are written with theirs.
int THTMLWriter::WriteDocTypeAttributes(const IPtr<IDOMNode>& Node)
{
    int n = 0;
    if (const TDOMNodeList* attrs = Node->Get_Attributes())
        for (const IPtr<IDOMNode>& a : *attrs) {
            if (a->Name().startsWith(u"kest_", Qt::CaseInsensitive))
                n += Write(QStringLiteral(" %1=\"%2\"").arg(a->Name(), QString::fromUtf8(a->Get_NodeValue())));
            else n += Write(u' ' + a->Name());
        }
    return n;
}

int THTMLWriter::WriteEntity(const IPtr<IDOMNode>& Node) { return Write(Node->Name()); }

QString THTMLWriter::FormatTagName(const IPtr<IDOMNode>& Node)
{
    const QString& name = Node->NameRef();
    IDOMNode* const parent = FCurrentNode ? FCurrentNode->ParentPtr() : nullptr;
    // A name with a colon, or one directly below such an element, keeps the case it has. The
    // parent is that of FCurrentNode, which WalkNode sets before it calls HandleNode.
    if (name.contains(u':') || (parent && parent->NameRef().contains(u':'))) return name;
    return applyCase(name, FTagCase);
}

QString THTMLWriter::FormatAttrName(const IPtr<IDOMNode>& Attr)
{
    IDOMNode* const element = Attr->ParentPtr();
    IDOMNode* const outer = element ? element->ParentPtr() : nullptr;
    // Only an attribute with a schema entry keeps its case, and only when its element or that
    // element's parent has a colon in its name.
    if (Attr->Get_SchemaAttr()
        && ((element && element->NameRef().contains(u':')) || (outer && outer->NameRef().contains(u':'))))
        return Attr->Name();
    return applyCase(Attr->NameRef(), FAttrCase);
}

QString THTMLWriter::FormatAttrValue(const IPtr<IDOMNode>& Attr)
{
    // Decoded once into a text with room for the quotes.
    const QByteArray bytes = Attr->Get_NodeValue();
    if (bytes.isEmpty()) return QString();
    const bool quote = FQuoteAttrValues && bytes[0] != '"' && bytes[0] != '\'';
    QString& v = FAttrValue;
    // UTF-8 does not decode to more UTF-16 units than it has bytes, so the byte count plus two
    // quotes is enough: a two-byte "é" becomes one unit, and truncate cuts the rest.
    v.resize(bytes.size() + 2);
    QChar* out = v.data();
    if (quote) *out++ = u'"';
    QStringDecoder decode(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    out = decode.appendToBuffer(out, bytes);
    if (quote) *out++ = u'"';
    v.truncate(out - v.constData());
    return v;
}

int THTMLWriter::WriteAspCommentTag(const IPtr<IDOMNode>& Node)
{
    return Write(QStringLiteral("<%--") + Node->Name() + QStringLiteral("%>"));
}

int THTMLWriter::WriteCommentTag(const IPtr<IDOMNode>& Node)
{
    return Write(QStringLiteral("<!--") + Node->Name() + QStringLiteral("-->"));
}

int THTMLWriter::WriteDirectiveTag(const IPtr<IDOMNode>& Node)
{
    int n = Write(QStringLiteral("<%") + Node->Name());
    n += WriteAttributes(Node, false);
    return n + Write(QStringLiteral("%>"));
}

int THTMLWriter::WriteDocTypeTag(const IPtr<IDOMNode>& Node)
{
    int n = Write(QStringLiteral("<!") + Node->Name());
    n += WriteDocTypeAttributes(Node);
    return n + Write(QStringLiteral(">"));
}

int THTMLWriter::WriteCloseTag(const IPtr<IDOMNode>& Node)
{
    // WriteOpenTag has already ended such an element with " />", so an end tag here would close it
    // twice.
    if (IsSingleLineNode(Node->Get_OpeningNode())) return 0;
    return writeCloseTagText(Node);
}

int THTMLWriter::writeCloseTagText(const IPtr<IDOMNode>& Node)
{
    int n = Write(u"</");
    n += Write(FormatTagName(Node));
    return n + Write(u">");
}

int THTMLWriter::WriteOpenTag(const IPtr<IDOMNode>& Node)
{
    // XML nodes come with the open tag type as well, so the node type has to be tested before "<"
    // is written.
    if (Node->Get_NodeType() == ntXML) return WriteXMLTag(Node);
    int n = Write(u"<");
    n += Write(FormatTagName(Node));
    n += WriteAttributes(Node, false);
    if (IsSingleLineNode(Node)) n += Write(QStringLiteral(" /"));
    return n + Write(QStringLiteral(">"));
}

int THTMLWriter::WriteProcessingInstruction(const IPtr<IDOMNode>&) { return 0; }

int THTMLWriter::WriteServerScriptTag(const IPtr<IDOMNode>& Node)
{
    return Write(QStringLiteral("<%") + Node->Name() + QStringLiteral("%>"));
}

int THTMLWriter::WriteSingleLineTag(const IPtr<IDOMNode>& Node)
{
    int n = Write(u"<");
    n += Write(FormatTagName(Node));
    n += WriteAttributes(Node, false);
    return n + Write(u" />");
}

int THTMLWriter::WriteTextTag(const IPtr<IDOMNode>& Node) { return Write(Node->Name()); }

int THTMLWriter::WriteWhiteSpace(const IPtr<IDOMNode>& Node)
{
    return Write(QString::fromUtf8(kx::urlFormDecode(Node->Name().mid(9).toUtf8())));
}

int THTMLWriter::WriteXMLTag(const IPtr<IDOMNode>& Node)
{
    // A processing instruction's node holds its whole text: written as it
    // stands, with the end it was read with (its value names one other
    // than "?>").
    int n = Write(QStringLiteral("<?") + Node->Name());
    n += WriteAttributes(Node, false);
    // The stored value picks the end: "/" gives "/>", ">" gives ">", and anything else, an empty
    // value included, gives "?>".
    const QByteArray end = Node->Get_NodeValue();
    return n + Write(end == "/" ? u"/>" : end == ">" ? u">" : u"?>");
}
