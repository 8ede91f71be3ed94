// Fuzz harness of the stored table options: any bytes as the
// "HTMLTableOptions" value.  The value is read or ignored (a damaged one
// changes nothing), and the table over a fixed item list is then
// well-formed HTML: only the table's own tags, balanced, every value,
// title, caption and font face escaped, one row per item and the title row.
#include "tasklist/IDEToDoTable.h"

#include "rtl/Exceptions.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class TFixedItem : public TInterfacedObject, public INTAToDoItem {
public:
    KX_INTERFACES(INTAToDoItem)
    TFixedItem(QString Text, int Priority, bool Checked)
        : FText(std::move(Text)), FPriority(Priority), FChecked(Checked)
    {}
    bool CanDelete() override { return false; }
    bool CanEdit() override { return false; }
    bool CanShow() override { return false; }
    void Delete() override {}
    void DrawImage(QPainter*, const QRect&) override {}
    void DoubleClicked() override {}
    bool Edit() override { return false; }
    QString GetText() override { return FText; }
    TOTAToDoPriority GetPriority() override { return TOTAToDoPriority(FPriority); }
    QString GetCategory() override { return QStringLiteral("<cat>"); }
    bool GetChecked() override { return FChecked; }
    QString GetModuleName() override { return QStringLiteral("/src/\"A\"&B.pas"); }
    QString GetKind() override { return QStringLiteral("Fixed"); }
    int GetData() override { return 0; }
    QString GetOwner() override { return QStringLiteral("Ann %s"); }
    bool IsValid() override { return true; }
    void SetChecked(bool) override {}
    void Show() override {}

private:
    QString FText;
    int FPriority;
    bool FChecked;
};

const QStringList tofTags{QStringLiteral("TABLE"), QStringLiteral("CAPTION"), QStringLiteral("TR"),
                          QStringLiteral("TH"),    QStringLiteral("TD"),      QStringLiteral("FONT"),
                          QStringLiteral("B"),     QStringLiteral("I")};

// Checks the tags and answers the number of rows.
int tofCheck(const QString& H)
{
    QStringList open;
    int rows = 0;
    for (qsizetype i = 0; i < H.size(); ++i) {
        const QChar c = H[i];
        if (c == u'>' || c == u'"') std::abort(); // outside a tag: escaped
        if (c != u'<') continue;
        qsizetype j = i + 1;
        const bool closing = j < H.size() && H[j] == u'/';
        if (closing) ++j;
        qsizetype k = j;
        while (k < H.size() && H[k].isLetter()) ++k;
        const QString name = H.mid(j, k - j);
        if (!tofTags.contains(name)) std::abort();
        // Attributes: quoted values hold no '<', '>' or '"'.
        bool quoted = false;
        for (; k < H.size(); ++k) {
            if (H[k] == u'"') quoted = !quoted;
            else if (H[k] == u'<') std::abort();
            else if (H[k] == u'>' && !quoted) break;
            else if (H[k] == u'>') std::abort();
        }
        if (k >= H.size() || quoted) std::abort();
        if (closing) {
            if (open.isEmpty() || open.takeLast() != name) std::abort();
        } else {
            open << name;
            if (name == QStringLiteral("TR")) ++rows;
        }
        i = k;
    }
    if (!open.isEmpty()) std::abort();
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    static const bool registered = [] {
        IDEToDoTable::initialization();
        return true;
    }();
    (void)registered;
    const QByteArray value(reinterpret_cast<const char*>(Data), qsizetype(Size));
    THTMLTable table;
    const QByteArray before = table.WriteOptions();
    bool read = true;
    try {
        table.ReadOptions(value);
    } catch (const Exception&) {
        read = false;
    }
    if (!read && table.WriteOptions() != before) std::abort(); // ignored: nothing changed
    const QList<IPtr<INTAToDoItem>> items{
        IPtr<INTAToDoItem>(new TFixedItem(QStringLiteral("a <b> & \"c\" %s %%"), 2, false)),
        IPtr<INTAToDoItem>(new TFixedItem(QStringLiteral("</TD></TR></TABLE><script>x</script>"), 0, true)),
    };
    const QString html = table.GenerateTable(items);
    if (tofCheck(html) != 3) std::abort();
    if (read) {
        // What was read writes a stream that reads back to itself.
        const QByteArray written = table.WriteOptions();
        THTMLTable again;
        again.ReadOptions(written);
        if (again.WriteOptions() != written) std::abort();
    }
    return 0;
}
