// The style-sheet syntax tree: the parser's node store and the handles'
// reads of it (see CSSImpl.h).
#include "markupcompletion/CSSImpl.h"

#include <QHash>

#include <algorithm>

void TCSSStringList::Add(const QByteArray& S)
{
    if (!FItems.contains(S)) FItems.append(S);
}

// The order is not kept: the last item moves into the gap, so that no other item has to shift.
void TCSSStringList::Remove(const QByteArray& S)
{
    const qsizetype i = FItems.indexOf(S);
    if (i < 0) return;
    FItems[i] = FItems.last();
    FItems.removeLast();
}

QByteArray TCSSStringList::GetItem(int Index) const
{
    return Index >= 0 && Index < FItems.size() ? FItems.at(Index) : QByteArray();
}

// ---- the store -------------------------------------------------------------------------------------

namespace {
using Id = TCSSNodeStore::Id;
// Short texts: blocks of 4 KB, then twice as large each up to 64 KB, at
// most 32 K blocks (the reference's top bit marks a long text).
constexpr std::size_t kTextBlock = std::size_t(64) * 1024;
constexpr std::size_t kFirstTextBlock = 4096;
constexpr std::size_t kMaxTextBlocks = 0x8000;
constexpr Id kLongText = 0x80000000u;
// Texts up to this length are looked up among the recent ones.
constexpr qsizetype kRecentLength = 24;
constexpr std::size_t kRecent = 4096;
// The node numbers stay far below the 31 bits of an operator's link.
constexpr Id kMaxNodes = Id(1) << 28;

// The bytes Keep needs to write N seven bits at a time: 127 takes 1, 128 takes 2, 16384 takes 3.
std::size_t lengthBytes(std::size_t N)
{
    std::size_t n = 1;
    while (N >= 128) N >>= 7, ++n;
    return n;
}
} // namespace

TCSSNodeStore::TCSSNodeStore() : FRecent(std::make_unique<Id[]>(kRecent)), FRecentSize(kRecent) {}

TCSSNodeStore::~TCSSNodeStore() = default;

// Text references and list places given out before are void after this. The recent table has to be
// zeroed along with the blocks, or Keep would follow references into blocks that are gone.
void TCSSNodeStore::Clear()
{
    FHeads.Clear();
    FWords.Clear();
    FLists.Clear();
    FTextBlocks.clear();
    FLongTexts.clear();
    FTextPos = FTextEnd = 0;
    FTextHeld = 0;
    std::fill_n(FRecent.get(), FRecentSize, Id(0));
}

// Answers true one text block before Keep starts to refuse, so that the parser can stop while
// there is still room for the texts it has in hand.
bool TCSSNodeStore::NearlyFull() const { return Count() >= kMaxNodes || FTextBlocks.size() >= kMaxTextBlocks - 1; }

Id TCSSNodeStore::AddListWords(const std::uint32_t* Words, std::size_t N)
{
    const Id start = FLists.Size();
    for (std::size_t i = 0; i < N; ++i) FLists.Push(Words[i]);
    return start;
}

TCSSText TCSSNodeStore::Text(Id Ref) const
{
    if (Ref == 0) return {};
    if (Ref & kLongText) {
        const std::size_t i = Ref & ~kLongText;
        if (i >= FLongTexts.size()) return {};
        const QByteArray& t = FLongTexts[i];
        return TCSSText(t.constData(), std::uint32_t(t.size()));
    }
    // A short text's reference is its block number above sixteen bits of offset: 0x00020010 is
    // offset 16 in block 2.
    const std::size_t block = Ref >> 16;
    if (block >= FTextBlocks.size()) return {};
    const auto* p = reinterpret_cast<const unsigned char*>(FTextBlocks[block].get() + (Ref & 0xFFFF));
    std::uint32_t n = 0;
    // The lowest seven bits come first, and a set top bit means that more follow: the bytes C8 01
    // give 72 + (1 << 7) = 200.
    for (int shift = 0;; shift += 7) {
        const unsigned char b = *p++;
        n |= std::uint32_t(b & 127) << shift;
        if (b < 128) break;
    }
    return TCSSText(reinterpret_cast<const char*>(p), n);
}

// Stores a copy of S and returns the reference that Text reads. 0 stands for the empty text and
// also for one that could not be stored, so a refused text reads back as empty.
Id TCSSNodeStore::Keep(QByteArrayView S)
{
    if (S.isEmpty()) return 0;
    const std::size_t n = std::size_t(S.size());
    if (n > kTextBlock / 4) {
        // A text is never near 4 GB: the scanner's token is one QByteArray.
        if (n >= UINT32_MAX || FLongTexts.size() >= kLongText - 1) return 0;
        FLongTexts.push_back(S.toByteArray());
        FTextHeld += n + 1;
        return kLongText | Id(FLongTexts.size() - 1);
    }
    Id* recent = nullptr;
    if (S.size() <= kRecentLength) {
        // Each slot holds the latest text with that hash. Equal texts may share a reference but
        // need not, so comparing references does not replace comparing texts.
        recent = &FRecent[qHash(S) & (kRecent - 1)];
        if (*recent && Text(*recent).view() == S) return *recent;
    }
    // Length prefix, bytes and a closing NUL: a text of 5 bytes takes 1 + 5 + 1 = 7.
    const std::size_t need = lengthBytes(n) + n + 1;
    // A short text lies whole in one block; what is left of the old block stays unused.
    if (FTextBlocks.empty() || FTextPos + need > FTextEnd) {
        if (FTextBlocks.size() >= kMaxTextBlocks) return 0;
        // A block holds a quarter-block text, and the first one its byte
        // before it too.
        std::size_t size = FTextBlocks.empty() ? kFirstTextBlock : std::min(kTextBlock, FTextEnd * 2);
        while (size < need + 1) size *= 2;
        FTextBlocks.push_back(std::make_unique<char[]>(size));
        FTextHeld += size;
        // Reference 0 is the empty text: the first block starts a byte in.
        FTextPos = FTextBlocks.size() == 1 ? 1 : 0;
        FTextEnd = size;
    }
    // The offset fits sixteen bits because a block is at most 64 KB and the text starts inside it.
    const Id ref = Id(FTextBlocks.size() - 1) << 16 | Id(FTextPos);
    auto* p = reinterpret_cast<unsigned char*>(FTextBlocks.back().get() + FTextPos);
    std::size_t len = n;
    for (; len >= 128; len >>= 7) *p++ = static_cast<unsigned char>(len | 128);
    *p++ = static_cast<unsigned char>(len);
    std::memcpy(p, S.data(), n);
    p[n] = 0;
    FTextPos += need;
    if (recent) *recent = ref;
    return ref;
}

// ---- the handles -----------------------------------------------------------------------------------

TCSSText TCSSNode::RecordText(int K) const
{
    return FStore ? FStore->Text(FStore->ListWord(Word() + Id(K))) : TCSSText();
}

// A list is a count followed by its items. The result only notes the store, the count and the
// first item's place; the items stay in the store.
template <class T>
TCSSNodeRefs<T> TCSSNode::ListAt(Id Place) const
{
    TCSSNodeRefs<T> list;
    if (!FStore) return list;
    list.FStore = FStore;
    list.FCount = FStore->ListWord(Place);
    list.FFirst = Place + 1;
    return list;
}

// The place just past the list at Place: a list of 3 items, each 2 words wide, at place 10 ends
// before place 17.
Id TCSSNode::After(Id Place, int Width) const { return FStore ? Place + 1 + FStore->ListWord(Place) * Id(Width) : 0; }

namespace {
// A copy of the list of texts at Place that outlives the parse.
TCSSStringList stringList(const TCSSNodeStore* Store, Id Place)
{
    TCSSStringList list;
    if (!Store) return list;
    const Id n = Store->ListWord(Place);
    for (Id i = 1; i <= n; ++i) {
        const TCSSText t = Store->Text(Store->ListWord(Place + i));
        list.Add(QByteArray(t.constData(), t.size()));
    }
    return list;
}
} // namespace

// Steps over the one text in front of the list. The offsets in these readers must match the
// numbers of texts and lists the parser gives to TRecord for the same kind of node.
TCSSNodeRefs<TCSSNode> TStyleSheet::NodeList() const { return ListAt<TCSSNode>(Word() + 1); }

TCSSStringList TImport::MediumList() const { return stringList(FStore, Word() + 1); }

TCSSStringList TMedia::MediumList() const { return stringList(FStore, Word()); }

// The rules are the record's second list, so their place depends on how many media the first one
// holds.
TCSSNodeRefs<TCSSNode> TMedia::RuleList() const { return ListAt<TCSSNode>(After(Word())); }

TCSSNodeRefs<TDeclaration> TPage::Declarations() const { return ListAt<TDeclaration>(Word() + 2); }

TCSSNodeRefs<TDeclaration> TFontFace::Declarations() const { return ListAt<TDeclaration>(Word()); }

TCSSNodeRefs<TSelector> TRuleSet::Selectors() const { return ListAt<TSelector>(Word()); }

TCSSNodeRefs<TDeclaration> TRuleSet::Declarations() const { return ListAt<TDeclaration>(After(Word())); }

TCSSNodeRefs<TSimpleSelectorValue> TSimpleSelector::Values() const { return ListAt<TSimpleSelectorValue>(Word() + 1); }

TSimpleSelectorValue TCSSNodeRefs<TSimpleSelectorValue>::operator[](int Index) const
{
    TSimpleSelectorValue v;
    if (Index < 0 || std::uint32_t(Index) >= FCount) return v;
    // A part is two words, its type and its value, while FCount counts parts: part 3 starts 6
    // words in.
    const Id at = FFirst + 2 * Id(Index);
    const Id word = FStore->ListWord(at + 1);
    switch (TSelectorType(FStore->ListWord(at))) {
    case stHash: v.SetHash(FStore->Text(word)); break;
    case stClass: v.SetClass(FStore->Text(word)); break;
    // For an attribute the word is a node number, not a text reference.
    case stAttribute: v.SetAttrib(TNodeOp(TCSSNode(FStore, word))); break;
    case stPseudo: v.SetPseudo(FStore->Text(word)); break;
    }
    return v;
}
