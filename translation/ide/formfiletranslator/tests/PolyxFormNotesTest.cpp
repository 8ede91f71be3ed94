// The form-type registry and the names it gives notes files, the form notes
// item in both storage forms, and the sort into walk order.
#include "formfiletranslator/PolyxFormNotes.h"
#include "formfiletranslator/PolyxFormType.h"
#include "formfiletranslator/PolyxOFMCommon.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

// Checks how form types and form notes behave: a registry of extensions turns form file names into
// notes file names and back, and notes items carry walk order, class, localize flag and markers
// through the old text form, a saved notes file and a sort. Items are handled through the base
// notes interface, and a query on the same object reaches the form fields. The registry is shared
// by the whole process, so the test that changes it takes the package's own type out first and
// puts it back at the end. Initialize has to return null before the registry or a saved notes file
// is used.
extern "C" const char* Initialize();

namespace {

// Supplies a pair of extensions and little else. The dispatch methods answer E_NOTIMPL and no
// designer form is made, so it serves lookups by extension and not the opening of a form.
class StubFormType : public TInterfacedObject, public IPolyxFormType {
public:
    StubFormType(QString formExt, QString notesExt) : formExt_(std::move(formExt)), notesExt_(std::move(notesExt)) {}
    KX_INTERFACES(IPolyxFormType)
    IPtr<IPolyxDesignerForm> CreateDesignerForm(bool) override { return {}; }
    QString GetFormExt() override { return formExt_; }
    QString GetNotesExt() override { return notesExt_; }
    bool IsLocalizable(const QString&, const QString&, const QString&) override { return true; }
    HResult GetTypeInfoCount(int*) override { return E_NOTIMPL; }
    HResult GetTypeInfo(int, std::uint32_t, void**) override { return E_NOTIMPL; }
    HResult GetIDsOfNames(const TGUID&, const QStringList&, std::uint32_t, std::int32_t*) override { return E_NOTIMPL; }
    HResult Invoke(std::int32_t, const TGUID&, std::uint32_t, std::uint16_t, void*, void*, void*,
                   std::uint32_t*) override
    {
        return E_NOTIMPL;
    }

private:
    QString formExt_;
    QString notesExt_;
};

// Registers a type for the life of the object.
struct Registered {
    // Held so that the destructor unregisters the very object the constructor registered, and so
    // that a test can compare a lookup's result with it by pointer.
    IPtr<IPolyxFormType> type;
    Registered(const char* formExt, const char* notesExt)
        : type(new StubFormType(QString::fromLatin1(formExt), QString::fromLatin1(notesExt)))
    {
        PolyxFormTypes()->RegisterFormType(type);
    }
    ~Registered() { PolyxFormTypes()->UnregisterFormType(type); }
};

// Gives a second interface on the same object, so an order or marker set through the result is
// part of the item that is later saved or sorted.
IPtr<IPolyxFormNotesItem> formItem(const IPtr<IPolyxNotesItem>& item) { return Supports<IPolyxFormNotesItem>(item); }

TEST(PolyxFormTypes, RegistryAndNames)
{
    ASSERT_EQ(Initialize(), nullptr); // the package's units
    ASSERT_NE(PolyxFormTypes(), nullptr);
    // The package registers its own type; it is taken out for these checks.
    EXPECT_EQ(PolyxFormTypes()->GetExts(), QStringLiteral(".ofm"));
    // This reference keeps the package's type alive while it is out of the registry, so that the
    // same object can be registered again at the end.
    const IPtr<IPolyxFormType> own = PolyxFormTypes()->Get(0);
    EXPECT_EQ(own->GetNotesExt(), QStringLiteral(".ofn"));
    PolyxFormTypes()->UnregisterFormType(own);
    EXPECT_EQ(PolyxFormTypes()->GetExts(), QString());
    // With no type registered the extension has no partner, but it is still put in lower case; the
    // directory and base name keep their case.
    EXPECT_EQ(FileNameToNoteName(QStringLiteral("/p/Form1.XFM")), QStringLiteral("/p/Form1.xfm"));
    {
        // The inner scope ends both registrations at its closing brace, which is what brings the
        // count back to 0 below.
        Registered ofm(".ofm", ".ofn");
        EXPECT_EQ(PolyxFormTypes()->GetExts(), QStringLiteral(".ofm"));
        PolyxFormTypes()->RegisterFormType(IPtr<IPolyxFormType>()); // nil is ignored
        EXPECT_EQ(PolyxFormTypes()->Count(), 1);
        Registered xfm(".xfm", ".xfn");
        EXPECT_EQ(PolyxFormTypes()->GetExts(), QStringLiteral(".ofm;.xfm"));
        // Lookup ignores case: .OFM finds the type registered as .ofm, and the name gets that
        // type's notes extension.
        EXPECT_EQ(FileNameToNoteName(QStringLiteral("/p/Form1.OFM")), QStringLiteral("/p/Form1.ofn"));
        EXPECT_EQ(FileNameToNoteName(QStringLiteral("Form2.xfm")), QStringLiteral("Form2.xfn"));
        EXPECT_EQ(NoteExtToFileExt(QStringLiteral(".OFN")), QStringLiteral(".ofm"));
        // An extension that no type claims comes back as itself in lower case, in this direction
        // and in the other.
        EXPECT_EQ(FileExtToNoteExt(QStringLiteral(".DFX")), QStringLiteral(".dfx"));
        EXPECT_EQ(NoteExtToFileExt(QStringLiteral(".ABC")), QStringLiteral(".abc"));
        EXPECT_EQ(PolyxFormTypes()->IndexOfNotesExt(QStringLiteral(".xfn")).get(), xfm.type.get());
        // Form and notes extensions are looked up apart, so a registered notes extension is not
        // found as a form extension.
        EXPECT_FALSE(PolyxFormTypes()->IndexOfExt(QStringLiteral(".ofn")));
    }
    EXPECT_EQ(PolyxFormTypes()->Count(), 0);
    // Without this, later tests in the same process would find the registry empty.
    PolyxFormTypes()->RegisterFormType(own);
}

TEST(PolyxFormNotes, OldTextFormCarriesTheFiveFields)
{
    const IPtr<IPolyxNotesItem> item = NewPolyxFormNotesItem(1252, 1252);
    item->SetID(QStringLiteral("O:Form1.Caption"));
    item->SetOrigText(QStringLiteral("'Hello'"));
    const IPtr<IPolyxFormNotesItem> form = formItem(item);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->GetOrder(), 0);
    form->SetOrder(7);
    form->SetClassType(QStringLiteral("C:TListView"));
    form->SetLocalize(true);
    form->SetOpen(QStringLiteral("<item"));
    form->SetClose(QStringLiteral("end>"));
    const QByteArray text = item->GetText(1252, 1252, true);
    // The literal is split before Close because C is a hex digit: written in one piece, the escape
    // would swallow it and give the single character 0x4C. The Type value holds a colon of its
    // own, so a reader must take just the first colon as the end of the field name.
    EXPECT_TRUE(text.endsWith("\x04Order:7\x04Type:C:TListView\x04Localize:1\x04Open:<item\x04"
                              "Close:end>\x04"))
        << text.toStdString();
    // One separator stands between the base fields and Order; two would leave an empty field
    // there.
    EXPECT_FALSE(text.contains("\x04\x04Order:"));

    const IPtr<IPolyxNotesItem> back = NewPolyxFormNotesItem(1252, 1252);
    back->SetText(1252, 1252, text);
    const IPtr<IPolyxFormNotesItem> b = formItem(back);
    EXPECT_EQ(back->GetID(), QStringLiteral("O:Form1.Caption"));
    EXPECT_EQ(back->GetOrigText(), QStringLiteral("'Hello'"));
    EXPECT_EQ(b->GetOrder(), 7);
    EXPECT_EQ(b->GetClassType(), QStringLiteral("C:TListView"));
    EXPECT_TRUE(b->GetLocalize());
    EXPECT_EQ(b->GetOpen(), QStringLiteral("<item"));
    EXPECT_EQ(b->GetClose(), QStringLiteral("end>"));

    // Assign copies the fields from a form item, and only the base from another.
    const IPtr<IPolyxNotesItem> copy = NewPolyxFormNotesItem(1252, 1252);
    copy->Assign(item);
    EXPECT_EQ(formItem(copy)->GetClose(), QStringLiteral("end>"));
    EXPECT_EQ(copy->GetID(), QStringLiteral("O:Form1.Caption"));
    // Assigning an item to itself must keep its fields, which would fail if the target were
    // cleared before the copy.
    copy->Assign(copy);
    EXPECT_EQ(formItem(copy)->GetOrder(), 7);

    // An old-format Order that is no integer ends the load.
    QByteArray bad = text;
    bad.replace("Order:7", "Order:x");
    EXPECT_THROW(back->SetText(1252, 1252, bad), EConvertError);
}

TEST(PolyxFormNotes, XliffKeepsTheFields)
{
    // Called here as well because a test can be run by itself; a second call in one process must
    // give null too.
    ASSERT_EQ(Initialize(), nullptr); // the package's units and the language table
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Unit1.ofn"));
    {
        IPtr<IPolyxNotesFile> f(new TPolyxFormNotesFile);
        EXPECT_EQ(f->GetType(), QStringLiteral("ornithform"));
        f->GetStats()->SetOrigLCID(0x409);
        f->GetStats()->SetXlatLCID(0x40C);
        const auto items = f->GetItems();
        // The rows cover a first item without markers, a list element with both markers and
        // localize off, and an item with order -1 and no class.
        const struct {
            const char* id;
            int order;
            const char* type;
            bool localize;
            const char* open;
            const char* close;
        } rows[] = {{"O:Form1.Caption", 0, "TForm1", true, "", ""},
                    {"O:Form1.O:L.Items.Strings[0]", 1, "TListBox", false, "(", ")"},
                    {"O:Form1.Gone", -1, "", false, "", ""}};
        for (const auto& r : rows) {
            const IPtr<IPolyxNotesItem> item = f->CreateNotesItem();
            item->SetID(QString::fromLatin1(r.id));
            item->SetOrigText(QStringLiteral("'x'"));
            const auto fi = formItem(item);
            fi->SetOrder(r.order);
            fi->SetClassType(QString::fromLatin1(r.type));
            fi->SetLocalize(r.localize);
            fi->SetOpen(QString::fromLatin1(r.open));
            fi->SetClose(QString::fromLatin1(r.close));
            items->Add(item);
        }
        f->SaveAs(path);
    }
    IPtr<IPolyxNotesFile> g(new TPolyxFormNotesFile);
    g->Open(path);
    const auto items = g->GetItems();
    ASSERT_EQ(items->GetCount(), 3);
    const auto a = formItem(items->GetI(0));
    const auto b = formItem(items->GetI(1));
    const auto c = formItem(items->GetI(2));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->GetOrder(), 0);
    EXPECT_TRUE(a->GetLocalize());
    EXPECT_EQ(a->GetClassType(), QStringLiteral("TForm1"));
    EXPECT_EQ(b->GetOpen(), QStringLiteral("("));
    EXPECT_EQ(b->GetClose(), QStringLiteral(")"));
    EXPECT_FALSE(b->GetLocalize());
    // Order -1 has to come back as itself and not as 0, the order of a new item.
    EXPECT_EQ(c->GetOrder(), -1);
    EXPECT_EQ(c->GetClassType(), QString());
    EXPECT_EQ(c->GetOpen(), QString());
    EXPECT_EQ(c->GetClose(), QString());
}

TEST(PolyxFormNotes, QuickSortReOrder)
{
    IPtr<IPolyxNotesFile> f(new TPolyxFormNotesFile);
    const auto items = f->GetItems();
    // Unsorted, with a negative value and a duplicate. The ID repeats the order, so the sorted
    // sequence can be read from the IDs.
    const int orders[] = {3, 1, 2, 9, -1, 5, 5, 0};
    for (const int o : orders) {
        const IPtr<IPolyxNotesItem> item = f->CreateNotesItem();
        item->SetID(QString::number(o));
        formItem(item)->SetOrder(o);
        items->Add(item);
    }
    // Both bounds are inclusive, hence the count less one.
    QuickSortReOrder(items, 0, items->GetCount() - 1);
    QStringList got;
    for (int i = 0; i < items->GetCount(); ++i) got << items->GetI(i)->GetID();
    EXPECT_EQ(got.join(QLatin1Char(',')), QStringLiteral("-1,0,1,2,3,5,5,9"));

    // Only a part.
    formItem(items->GetI(0))->SetOrder(100);
    QuickSortReOrder(items, 1, 3);
    EXPECT_EQ(items->GetI(0)->GetID(), QStringLiteral("-1"));
}

TEST(PolyxFormNotes, ColumnsOfTheFormEditor)
{
    EXPECT_EQ(PolyxColInfo()[idColOrig].Caption, QStringLiteral("Original value"));
    EXPECT_EQ(PolyxColInfo()[idColPrevOrig].Caption, QStringLiteral("Previous original Value"));
    // The search text has the shape of a field in the old text form: separator, name, colon.
    EXPECT_EQ(PolyxColInfo()[idColOrig].Search, QStringLiteral("\x04Orig:"));
    // The default list is indexed by position and holds column ids, whereas the column table above
    // is indexed by the id itself.
    EXPECT_EQ(DefColIds()[5], idColPrevOrig);
    EXPECT_EQ(DefColIds()[7], idColCreated);
}

} // namespace
