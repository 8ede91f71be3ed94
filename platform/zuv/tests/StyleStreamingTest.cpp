// Style files in their formats: a style written as text, in the indexed
// binary format and as a bare component stream reads back to the same
// tree and writes the same bytes again; the index names the top-level
// styles; damaged, cut and foreign bytes give the library's errors and
// nothing else; the supported-platform hook decides which platforms' styles
// load.
#include "zuv/Registration.h"
#include "zuv/Shapes.h"
#include "zuv/Styles.h"

#include "rtl/ObjectStream.h"
#include "rtl/PackageResources.h"

#include <gtest/gtest.h>

#include "kxtest/FpcForms.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>

using namespace Zuv;

namespace {

// Gives an empty array when the file cannot be opened, so a wrong fixture path does not fail here.
// It shows up at the caller, since loading empty bytes raises "Invalid style stream".
QByteArray fixture(const char* name)
{
    // ZUV_STYLE_FIXTURES has to be a macro that expands to a string literal, because it is joined
    // to "/" at compile time.
    QFile file(QStringLiteral(ZUV_STYLE_FIXTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The hook as a test sets it, put back at the end of the test.
class HookScope {
public:
    // The old hook is read in the initialiser list, before the body replaces it; the other way
    // round the destructor would put back the new one. Scopes may be nested, because C++ destroys
    // them in reverse order and each returns to the hook it found.
    explicit HookScope(TSupportedPlatformHook hook) : before_(TStyleStreaming::SupportedPlatformHook())
    {
        TStyleStreaming::SetSupportedPlatformHook(std::move(hook));
    }
    ~HookScope() { TStyleStreaming::SetSupportedPlatformHook(before_); }

private:
    TSupportedPlatformHook before_;
};

// Google Test makes a new object of this class for each test, so everyPlatform_ is set before
// SetUp runs and undone after the test body. A test that wants a stricter hook lays its own
// HookScope on top.
class StyleStreamingTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterZuvClasses(); }
    static QByteArray text(TZuvObject& style) { return TStyleStreaming::SaveToStream(style, TStyleFormat::Text); }
    // Styles for every platform load while a test runs.
    HookScope everyPlatform_{[](int) { return true; }};
};

// The text written from the first load is the yardstick: each format is saved from that tree,
// loaded again, and compared both in its own bytes and as text.
TEST_F(StyleStreamingTest, EachFormatReadsBackToTheSameTreeAndWritesTheSameBytesAgain)
{
    for (const char* name : {"phone.style", "plain.style"}) {
        SCOPED_TRACE(name);
        const QByteArray source = fixture(name);
        ASSERT_FALSE(source.isEmpty());
        std::unique_ptr<TZuvObject> fromSource = TStyleStreaming::LoadFromStream(source);
        const QByteArray written = text(*fromSource);
        // Only the written side loses its carriage returns, so the fixture files must be stored
        // with plain LF line ends. A checkout that turns them into CRLF fails here although the
        // styles are right.
        EXPECT_EQ(QString::fromUtf8(written).remove(QLatin1Char('\r')), QString::fromUtf8(source));
        for (TStyleFormat format : {TStyleFormat::Indexed, TStyleFormat::Binary, TStyleFormat::Text}) {
            SCOPED_TRACE(int(format));
            const QByteArray saved = TStyleStreaming::SaveToStream(*fromSource, format);
            EXPECT_EQ(TStyleStreaming::DetectFormat(saved), format);
            std::unique_ptr<TZuvObject> loaded = TStyleStreaming::LoadFromStream(saved);
            // Equal bytes alone would not catch a format that drops a property both when saving
            // and when loading. The text comparison after it does, as it goes back to the tree
            // read from the source.
            EXPECT_EQ(TStyleStreaming::SaveToStream(*loaded, format), saved);
            EXPECT_EQ(text(*loaded), written);
        }
    }
}

TEST_F(StyleStreamingTest, TheIndexedFormatStartsWithItsHeaderAndIndexesTheTopLevelStyles)
{
    std::unique_ptr<TZuvObject> style = TStyleStreaming::LoadFromStream(fixture("phone.style"));
    const QByteArray indexed = TStyleStreaming::SaveToStream(*style, TStyleFormat::Indexed);
    // "ZUV_STYLE 2.5" is 13 characters and the zero byte after it belongs to the header, which
    // makes 14. The length is passed explicitly because a QByteArray made from a plain C string
    // would end before the zero.
    EXPECT_TRUE(indexed.startsWith(QByteArray("ZUV_STYLE 2.5\0", 14)));
    const QList<TStyleIndexEntry> index = TStyleStreaming::ReadIndex(indexed);
    QStringList names;
    for (const TStyleIndexEntry& e : index) {
        names << e.StyleName;
        // Each entry is one component stream of its own.
        EXPECT_TRUE(indexed.mid(e.Offset, e.Size).startsWith("TPF0"));
    }
    // The first entry has no style name, so the list begins with an empty string; the order is
    // that of the entries in the index.
    EXPECT_EQ(names, (QStringList{QString(), "buttonstyle", "editstyle", "labelstyle"}));
    // The last entry must end exactly where the data ends, so no bytes trail behind the streams.
    EXPECT_EQ(index.last().Offset + index.last().Size, quint32(indexed.size()));
    // The description tells the platform.
    TStyleDescription* description = FindStyleDescription(style.get());
    ASSERT_NE(description, nullptr);
    EXPECT_TRUE(description->MobilePlatform);
    // A platform matches whatever its case and with or without the square brackets.
    EXPECT_TRUE(description->SupportsPlatform(QStringLiteral("android")));
    EXPECT_TRUE(description->SupportsPlatform(QStringLiteral("[ANDROID]")));
    EXPECT_FALSE(description->SupportsPlatform(QStringLiteral("iOS")));
    // The positions agree with the platform numbers listed in the resource test below: Windows 0,
    // iOS 2, Android 3. Reordering the names would break that match.
    EXPECT_EQ(TStyleDescription::PlatformNames(), (QStringList{"Windows", "OSX", "iOS", "Android"}));
    ASSERT_NE(style->FindStyleResource(QStringLiteral("labelstyle")), nullptr);
    auto* label = dynamic_cast<TText*>(style->FindStyleResource(QStringLiteral("labelstyle"))->Children(0));
    ASSERT_NE(label, nullptr);
    // The two letters outside ASCII show that the label's text survives the indexed test's source,
    // where they are written as #246 and #223.
    EXPECT_EQ(label->Text, QStringLiteral("Größe"));
}

// Patches a 32-bit little-endian value into a copy.
QByteArray patched(QByteArray data, qsizetype pos, quint32 value)
{
    // The array came in by value and data() detaches it from the caller's, so the good bytes stay
    // whole for the next case. Four bytes from pos on must lie inside the array; nothing checks
    // this.
    qToLittleEndian(value, reinterpret_cast<uchar*>(data.data() + pos));
    return data;
}

// Most cases change one spot of a good indexed style, so the error can only come from that spot;
// the others are small streams written by hand.
TEST_F(StyleStreamingTest, DamagedCutAndForeignBytesGiveTheLibrarysErrors)
{
    std::unique_ptr<TZuvObject> style = TStyleStreaming::LoadFromStream(fixture("phone.style"));
    const QByteArray good = TStyleStreaming::SaveToStream(*style, TStyleFormat::Indexed);
    const QList<TStyleIndexEntry> index = TStyleStreaming::ReadIndex(good);
    // After the 14 header bytes come two 32-bit values, the root's offset at 14 and the number of
    // entries at 18, so the entries start at 22. An entry begins with its offset, and its size
    // follows 4 bytes later. The patches below rely on these positions.
    const qsizetype firstEntry = 14 + 8;
    struct Case {
        const char* what;
        // Streams with zero bytes need their exact length. For the first bad name that is 4 for
        // TPF0, 1 + 15 for the class, 1 + 4 for the name and 2 closing zeros, 27 in all. The
        // literals are split after \x04 and \x02 because the "a" or "1" that follows would
        // otherwise be read as a further hex digit.
        QByteArray data;
        const char* error; // the start of the message
    } cases[] = {
        {"nothing", QByteArray(), "Invalid style stream"},
        {"a cut header", good.left(10), "Unsupported style version"},
        {"a header without its end", good.left(13), "Unsupported style version"},
        {"a newer version", QByteArray("ZUV_STYLE 2.6\0", 14) + good.mid(14), "Unsupported style version"},
        {"the fixed part cut", good.left(16), "Damaged style index: the header is cut short"},
        {"entries beyond the bytes", patched(good, 18, 0x7FFFFFFF), "Damaged style index: 2147483647 entries"},
        {"an entry past the end", patched(good, firstEntry, quint32(good.size())),
         "Damaged style index: entry 0 points past the end"},
        {"an entry into the index", patched(good, firstEntry, 3), "Damaged style index: entry 0 points past the end"},
        {"a root past the end", patched(good, 14, 0xFFFFFF00), "Damaged style index: the root lies past the end"},
        {"the file cut in the last style", good.left(good.size() - 3),
         "Damaged style index: entry 3 points past the end"},
        {"a size too short", patched(good, firstEntry + 4, index[0].Size - 1), ""},
        {"garbage", QByteArray("\x01\x02\x03garbage", 10), "Invalid style stream"},
        {"an unknown class", "object TStyleContainer\n  object TNoSuchStyle\n  end\nend\n",
         "Class TNoSuchStyle not found"},
        {"text after the end", fixture("plain.style") + "object", "Text after the style's end"},
        {"a root of Loom's", "object X: TStringList\nend\n", "Class TStringList not found"},
        // A binary stream carries any bytes as a name; the text format
        // could not hold them.
        {"a name of no identifier",
         QByteArray("TPF0\x0fTStyleContainer\x04"
                    "a b!\x00\x00",
                    27),
         "Component name \"a b!\" is not a valid identifier"},
        {"a style object's name of no identifier",
         QByteArray("TPF0\x0fTStyleContainer\x00\x00\x07TLayout\x02"
                    "1x\x00\x00\x00",
                    36),
         "Component name \"1x\" is not a valid identifier"},
        // A size that is no number: read from binary, but its text could
        // never be read back.
        {"a size that is no number",
         QByteArray("TPF0\x0fTStyleContainer\x00\x0aSize.Width\x05"
                    "\x00\x00\x00\x00\x00\x00\x00\xc0\xff\x7f\x00\x00",
                    45),
         "Error reading Size.Width: Invalid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The catch takes the library's base class, as the errors come from several layers. An
        // exception of another kind leaves the test body and fails the test, which is how foreign
        // errors are noticed.
        try {
            std::unique_ptr<TZuvObject> loaded = TStyleStreaming::LoadFromStream(c.data);
            ADD_FAILURE() << "loaded";
        } catch (const Exception& e) {
            // Only the beginning is compared, and an empty expectation accepts whatever message
            // comes: the shortened size just has to raise an error of the library.
            EXPECT_TRUE(e.Message().startsWith(QLatin1String(c.error))) << qPrintable(e.Message());
        }
    }
}

TEST_F(StyleStreamingTest, TheHookDecidesWhichPlatformsStylesLoadAndAFilesErrorNamesTheFile)
{
    const QByteArray phone = fixture("phone.style");
    // An empty hook falls back to the platform the program runs on. That case expects a refusal,
    // so it holds only where the tests do not run on Android.
    struct Case {
        const char* what;
        TSupportedPlatformHook hook;
        bool loads;
    } cases[] = {
        {"no hook: the platform the program runs on", {}, false},
        {"Android supported", [](int p) { return p == ospAndroid; }, true},
        {"only iOS supported", [](int p) { return p == ospiOS; }, false},
        {"every platform", [](int) { return true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HookScope scope(c.hook);
        for (TStyleFormat format : {TStyleFormat::Text, TStyleFormat::Indexed}) {
            QByteArray data;
            {
                // The source has to load before it can be saved in the wanted format, and the
                // case's own hook may refuse it. The inner block ends before the load under test,
                // which brings the case's hook back.
                HookScope all([](int) { return true; });
                std::unique_ptr<TZuvObject> style = TStyleStreaming::LoadFromStream(phone);
                data = TStyleStreaming::SaveToStream(*style, format);
            }
            try {
                std::unique_ptr<TZuvObject> loaded = TStyleStreaming::LoadFromStream(data);
                EXPECT_TRUE(c.loads);
            } catch (const EStyleStreamError& e) {
                EXPECT_FALSE(c.loads) << qPrintable(e.Message());
                // The platform is quoted as the style's description spells it, brackets and
                // capitals included.
                EXPECT_EQ(e.Message(), QStringLiteral("The style is made for [ANDROID], which is not supported here"));
            }
        }
        // A style for no operating-system platform loads everywhere.
        EXPECT_NE(TStyleStreaming::LoadFromStream(fixture("plain.style")), nullptr);
    }

    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("cut.fsf"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The literal holds 13 characters and two written zeros, and its own terminator is the 16th
    // byte. That is a full 14-byte header with 2 of the 8 bytes that must follow, the same damage
    // as the case cut to 16 bytes above.
    file.write(QByteArray("ZUV_STYLE 2.5\0\0", 16));
    // Closing writes out the buffered bytes; without it the load could find a shorter file and
    // report another error.
    file.close();
    try {
        (void)TStyleStreaming::LoadFromFile(damaged);
        ADD_FAILURE() << "loaded";
    } catch (const EStyleStreamError& e) {
        EXPECT_EQ(e.Message(), damaged + QStringLiteral(": Damaged style index: the header is cut short"));
    }
    // A file that cannot be opened raises the file error, not the style stream's error.
    EXPECT_THROW((void)TStyleStreaming::LoadFromFile(dir.filePath(QStringLiteral("none.style"))), EFOpenError);
}

TEST_F(StyleStreamingTest, RegisteredStyleResourcesAreEnumeratedInOrderAndLoadedFromThePackages)
{
    // The variable names a compiled Qt resource file. When it is unset the name is empty, the open
    // fails and the test stops here.
    QFile rcc(qEnvironmentVariable("ZUV_STYLE_TEST_RCC"));
    ASSERT_TRUE(rcc.open(QIODevice::ReadOnly)) << qPrintable(rcc.fileName());
    // Being static, the bytes also outlive an early return from a failed ASSERT, when the package
    // is still registered. They are assigned in a separate statement because a static's
    // initialiser runs only once, while a repeated test reads the file again.
    static QByteArray data; // stays while registered
    data = rcc.readAll();
    ASSERT_TRUE(kx::registerPackageResources(QStringLiteral("zuvstyletests"),
                                             reinterpret_cast<const uchar*>(data.constData())));
    TStyleManager::RegisterPlatformStyleResource(ospAndroid, QStringLiteral("PHONESTYLE"));
    TStyleManager::RegisterPlatformStyleResource(ospWindows, QStringLiteral("PLAINSTYLE"));
    TStyleManager::RegisterPlatformStyleResource(ospiOS, QStringLiteral("NOSTYLE"));
    // Lists "name platform" pairs through the callback, whose false return ends the enumeration.
    // The name is added before the check, so listed(1) gives one name: after it the size is 1, and
    // 1 < 1 is false. 99 is simply more than are registered.
    auto listed = [](int stopAfter) {
        QStringList out;
        TStyleManager::EnumStyleResources([&](const QString& name, int platform) {
            out << QStringLiteral("%1 %2").arg(name).arg(platform);
            return out.size() < stopAfter;
        });
        return out;
    };
    EXPECT_EQ(listed(99), (QStringList{"PHONESTYLE 3", "PLAINSTYLE 0", "NOSTYLE 2"}));
    EXPECT_EQ(listed(1), QStringList{"PHONESTYLE 3"});
    // Registered again: at the end, with its new platform.
    TStyleManager::RegisterPlatformStyleResource(ospLinux, QStringLiteral("phonestyle"));
    // Names are matched without regard to case, so this is one entry moved and not a second one;
    // it also takes over the new spelling.
    EXPECT_EQ(listed(99), (QStringList{"PLAINSTYLE 0", "NOSTYLE 2", "phonestyle 5"}));

    // Each request reads a new copy from the package.
    std::unique_ptr<TZuvObject> first = TStyleManager::GetStyleResource(QStringLiteral("phonestyle"));
    std::unique_ptr<TZuvObject> second = TStyleManager::GetStyleResource(QStringLiteral("PHONESTYLE"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(text(*first), text(*second));
    auto* description = dynamic_cast<TStyleDescription*>(TStyleManager::FindStyleDescriptor(first.get()));
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->PlatformTarget, QStringLiteral("[ANDROID]"));
    std::unique_ptr<TZuvObject> plain = TStyleManager::GetStyleResource(QStringLiteral("PLAINSTYLE"));
    // A style without a description answers null, which callers have to expect.
    EXPECT_EQ(TStyleManager::FindStyleDescriptor(plain.get()), nullptr);
    // A registered name no package holds, and one the package is gone with.
    for (const char* name : {"NOSTYLE", "PLAINSTYLE"}) {
        // PLAINSTYLE must come second, as this removes the package for good. It was loaded
        // successfully just above, so its failure now shows that a request reads the package and
        // not a kept copy.
        if (QByteArrayView(name) == "PLAINSTYLE") kx::unregisterPackageResources(QStringLiteral("zuvstyletests"));
        try {
            (void)TStyleManager::GetStyleResource(QString::fromLatin1(name));
            ADD_FAILURE() << name;
        } catch (const EStyleStreamError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Style resource %1 not found").arg(QLatin1String(name)));
        }
    }
    // The registrations are shared by the whole process and would otherwise be seen by later
    // tests. The spellings differ from the registered ones on purpose, and an unknown name has to
    // pass without an error.
    for (const char* name : {"PLAINSTYLE", "nostyle", "PhoneStyle", "unknown"})
        TStyleManager::UnregisterPlatformStyleResource(QString::fromLatin1(name));
    EXPECT_TRUE(listed(99).isEmpty());
}

// An item holds its style twice, as stream bytes and as a live tree. The steps below follow when
// one is brought up to date from the other.
TEST_F(StyleStreamingTest, AStyleBookKeepsAStylePerPlatformAndCopiesItsItemsThroughTheirStreams)
{
    TStyleBook book;
    EXPECT_EQ(book.CurrentItemIndex(), -1);
    EXPECT_EQ(book.Style(), nullptr);
    TStyleCollectionItem* base = book.AddStyleItem();
    // An item with no platform set is shown as "Default".
    EXPECT_EQ(base->DisplayName(), QStringLiteral("Default"));
    // The first item added becomes the current one by itself; until then the index is -1.
    EXPECT_EQ(book.CurrentItemIndex(), 0);
    base->LoadFromStream(fixture("plain.style"));
    TStyleCollectionItem* android = book.AddStyleItem();
    android->Platform = QStringLiteral("Android");
    android->LoadFromStream(fixture("phone.style"));
    EXPECT_EQ(android->DisplayName(), QStringLiteral("Android"));
    EXPECT_EQ(android->Index(), 1);
    // An index beyond the end is brought down to the last item, so 7 becomes 1 here.
    book.SetCurrentItemIndex(7);
    EXPECT_EQ(book.CurrentItem(), android);
    EXPECT_NE(book.CustomFindStyleResource(QStringLiteral("editstyle")), nullptr);
    EXPECT_EQ(book.CustomFindStyleResource(QStringLiteral("backgroundstyle")), nullptr);

    // An edit reaches the stream when the item writes it; a copy assigned
    // from the stream reads the edited style.
    book.Style()->FindStyleResource(QStringLiteral("labelstyle"))->StyleName = QStringLiteral("captionstyle");
    TStyleBook copy;
    TStyleCollectionItem* before = copy.AddStyleItem();
    // Assign copies the stream bytes, and the renaming above touched only the live tree. The copy
    // therefore does not know captionstyle yet.
    before->Assign(*android);
    EXPECT_EQ(before->Style()->FindStyleResource(QStringLiteral("captionstyle")), nullptr);
    // Writes the live tree back into the item's bytes. Without this step the second Assign would
    // copy the unedited style again.
    android->SaveToBinary();
    before->Assign(*android);
    EXPECT_EQ(before->Platform, QStringLiteral("Android"));
    EXPECT_NE(before->Style()->FindStyleResource(QStringLiteral("captionstyle")), nullptr);
    EXPECT_NE(before->Style(), android->Style());
    EXPECT_EQ(text(*before->Style()), text(*android->Style()));

    // A stream that does not read leaves the item as it was.
    const QByteArray kept = android->Binary();
    // A header with nothing after it passes the version check and then fails. Both the bytes and
    // the tree are checked afterwards, since neither may be replaced before the new stream has
    // been read.
    EXPECT_THROW(android->LoadFromStream(QByteArray("ZUV_STYLE 2.5\0", 14)), EStyleStreamError);
    EXPECT_EQ(android->Binary(), kept);
    EXPECT_NE(android->Style()->FindStyleResource(QStringLiteral("captionstyle")), nullptr);

    // Deleting: the current index follows its item, or goes to the one
    // before a deleted current one.
    book.AddStyleItem()->Platform = QStringLiteral("iOS");
    // The items are now Default, Android and iOS. Deleting 0 moves the current iOS from 2 to 1;
    // deleting 1, the current one, goes back to Android at 0; deleting that leaves none, so the
    // index is -1.
    book.SetCurrentItemIndex(2);
    book.DeleteStyleItem(0);
    EXPECT_EQ(book.CurrentItem()->Platform, QStringLiteral("iOS"));
    book.DeleteStyleItem(1);
    EXPECT_EQ(book.CurrentItem(), android);
    book.DeleteStyleItem(0);
    EXPECT_EQ(book.CurrentItemIndex(), -1);
    EXPECT_EQ(book.CurrentItem(), nullptr);
}

TEST_F(StyleStreamingTest, AStyleResourceIsFoundAsItStandsOrCopied)
{
    std::unique_ptr<TZuvObject> style = TStyleStreaming::LoadFromStream(fixture("phone.style"));
    // The result is still part of the loaded tree and goes with it; only the clone below belongs
    // to the caller.
    TZuvObject* button = FindStyleResource(style.get(), QStringLiteral("buttonstyle"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Parent(), style.get());
    std::unique_ptr<TZuvObject> copy = CloneStyleResource(style.get(), QStringLiteral("buttonstyle"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), button);
    EXPECT_EQ(copy->Parent(), nullptr);
    EXPECT_EQ(copy->Owner(), nullptr);
    ASSERT_EQ(copy->ChildrenCount(), button->ChildrenCount());
    // The copy is the same tree, and its own.
    EXPECT_EQ(ObjectBinaryToText(WriteRootComponent(*copy)), ObjectBinaryToText(WriteRootComponent(*button)));
    // Renaming a nested object in the copy must not be seen in the original, which proves that the
    // children were copied too and are not shared.
    copy->FindStyleResource(QStringLiteral("text"))->StyleName = QStringLiteral("caption");
    EXPECT_NE(button->FindStyleResource(QStringLiteral("text")), nullptr);
    // A nested style is found too; no name, no style: nothing.
    EXPECT_NE(CloneStyleResource(style.get(), QStringLiteral("background")), nullptr);
    EXPECT_EQ(CloneStyleResource(style.get(), QStringLiteral("nosuchstyle")), nullptr);
    // A null root is allowed and finds nothing.
    EXPECT_EQ(FindStyleResource(nullptr, QStringLiteral("buttonstyle")), nullptr);
}

TEST_F(StyleStreamingTest, FpcConvertsOurStyleTextToTheSameStreamAndBack)
{
    // The converter is an optional outside program, so its absence skips the test and does not
    // fail it.
    if (kxtest::fpcFormsPeer().isEmpty()) GTEST_SKIP() << "fpcforms (fpc) is not built";
    // fpc makes wide strings of characters above 127 written as #nnn, where
    // our writer keeps 8-bit ones, so the label is ASCII here.
    for (const QByteArray& source :
         {fixture("plain.style"), fixture("phone.style").replace("'Gr'#246#223'e'", "'Sizes'")}) {
        std::unique_ptr<TZuvObject> style = TStyleStreaming::LoadFromStream(source);
        // The bare component stream is used because it is what the converter makes from form text;
        // the indexed format has a header and index of its own.
        const QByteArray binary = TStyleStreaming::SaveToStream(*style, TStyleFormat::Binary);
        const QByteArray written = text(*style);
        QString error;
        EXPECT_EQ(kxtest::fpcFormsConvert(QStringLiteral("t2b"), written, &error), binary) << error.toStdString();
        // fpc writes its line breaks as the system does (LF here).
        EXPECT_EQ(kxtest::fpcFormsConvert(QStringLiteral("b2t"), binary, &error),
                  QByteArray(written).replace("\r\n", "\n"))
            << error.toStdString();
    }
}

} // namespace

// This stands outside the unnamed namespace but can still use the fixture class, as names from
// there are visible in the rest of the file.
TEST_F(StyleStreamingTest, AStyleBooksItemsGoWithItsFormAndDamagedItemsChangeNothing)
{
    TStyleBook book;
    book.SetName(QStringLiteral("StyleBook1"));
    book.AddStyleItem()->LoadFromStream(fixture("plain.style"));
    TStyleCollectionItem* phone = book.AddStyleItem();
    phone->Platform = QStringLiteral("Android");
    phone->LoadFromStream(fixture("phone.style"));
    // The first item would be current by default, so only another index shows that the value
    // travels through the stream.
    book.SetCurrentItemIndex(1);
    const QByteArray written = WriteRootComponent(book);

    // Read back: the items, their platforms, styles and the current one.
    TStyleBook read;
    // Passing the book as root fills this object and creates no new one.
    ReadRootComponent(written, 0, &read);
    ASSERT_EQ(read.StyleCount(), 2);
    EXPECT_EQ(read.StyleItem(0)->DisplayName(), QStringLiteral("Default"));
    EXPECT_EQ(read.StyleItem(1)->Platform, QStringLiteral("Android"));
    EXPECT_EQ(read.CurrentItemIndex(), 1);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(TStyleStreaming::SaveToStream(*read.StyleItem(i)->Style(), TStyleFormat::Text),
                  TStyleStreaming::SaveToStream(*book.StyleItem(i)->Style(), TStyleFormat::Text));
    // Through the form text too, byte for byte.
    EXPECT_EQ(WriteRootComponent(read), written);
    // The converter takes the position by reference, so it needs a variable, set to the place
    // where the text begins.
    qsizetype pos = 0;
    EXPECT_EQ(ObjectTextToBinary(ObjectBinaryToText(written), pos), written);

    // A book without items writes no items.
    TStyleBook empty;
    empty.SetName(QStringLiteral("StyleBook2"));
    EXPECT_FALSE(ObjectBinaryToText(WriteRootComponent(empty)).contains("StyleItems"));

    // Damaged items: the reader's error, the book keeps what it had.
    const QByteArray text = ObjectBinaryToText(written);
    // Confirms that the items are really written as a binary block under this name; the damaged
    // forms below imitate that spelling.
    const qsizetype at = text.indexOf("StyleItems = {");
    ASSERT_GE(at, 0);
    const struct {
        const char* what;
        // Hex digits of the block, with numbers in 32-bit little-endian order: FFFFFF0F asks for
        // 268435455 items while only four more bytes follow. In the last case the lengths fit, but
        // its four style bytes are just the TPF0 signature with no component behind it.
        QByteArray items;
    } cases[] = {
        {"too short", "0100"},
        {"more items than bytes", "FFFFFF0F00000000"},
        {"a length past the end", "0100000000000000FFFFFF7F"},
        {"bytes after the last item", "000000000000000000"},
        {"a style that does not read", "01000000000000000000000004000000"
                                       "54504630"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray damaged = "object StyleBook1: TStyleBook\r\n  StyleItems = {" + c.items + "}\r\nend\r\n";
        qsizetype p = 0;
        // The damage sits inside a well-formed block, so this conversion succeeds and the error
        // must come from reading the component.
        const QByteArray binary = ObjectTextToBinary(damaged, p);
        TStyleBook target;
        target.AddStyleItem()->Platform = QStringLiteral("Kept");
        EXPECT_ANY_THROW(ReadRootComponent(binary, 0, &target));
        // The item count and the platform set beforehand must both survive. The last case is
        // noticed only once the style itself is read, so existing items may not be dropped before
        // all the new ones have been read.
        ASSERT_EQ(target.StyleCount(), 1);
        EXPECT_EQ(target.StyleItem(0)->Platform, QStringLiteral("Kept"));
    }
}
