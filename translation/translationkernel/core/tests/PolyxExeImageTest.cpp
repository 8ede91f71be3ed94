// The executable resource reader against real PE files: DLLs built by
// mingw-w64 (PE32 and PE32+) from one resource script with windres; the
// listing agrees with `wrestool -l` and python3-pefile, string tables and
// menus give their script lines, bitmaps, icons and cursors save as their
// source files; damaged files give EExeError.
#include "KernelTestSupport.h"

#include "translationkernel/PolyxExeImage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Both helpers copy the number's bytes as they lie in memory, so they give little-endian data on a
// little-endian host. The array makes its own copy, so the parameter may go out of scope.
QByteArray le16(quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); }
QByteArray le32(quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }

// The fields add up to the 40 bytes named in the first one: one plane, no compression, 2835 pixels
// per metre. Icons and cursors must pass twice their height, since the header there counts the
// colour rows and the mask rows together.
QByteArray infoHeader(qint32 w, qint32 h, quint16 bits, quint32 imageSize, quint32 used)
{
    return le32(40) + le32(w) + le32(h) + le16(1) + le16(bits) + le32(0) + le32(imageSize) + le32(2835) + le32(2835)
           + le32(used) + le32(0);
}

// Five pixels of one byte are padded to a multiple of four, so a row takes 8 bytes and three rows
// take 24. The pixels start at 14 + 40 + 1024 = 1078 and the file has 1102 bytes. The count of
// used colours is 0, which means the full 256, so a reader has to work out the palette size
// itself.
QByteArray bmp8()
{
    QByteArray pal;
    // Each entry is blue, green, red and a zero. The second operand is a byte array so that the
    // plus signs join bytes; with plain chars they would add numbers.
    for (int i = 0; i < 256; ++i) pal += char(i) + QByteArray(1, char(255 - i)) + char(i / 2) + char(0);
    QByteArray pix;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x) pix += char((x * 7 + y * 13) % 256);
    const quint32 off = 14 + 40 + pal.size();
    return "BM" + le32(off + pix.size()) + le32(0) + le32(off) + infoHeader(5, 3, 8, pix.size(), 0) + pal + pix;
}

// A row is 5 * 3 = 15 bytes padded to 16, so two rows give 32 bytes and the file has 54 + 32 = 86.
// There is no palette, so the pixels follow the headers directly.
QByteArray bmp24()
{
    QByteArray pix;
    for (int i = 0; i < 32; ++i) pix += char(i * 3);
    return "BM" + le32(54 + pix.size()) + le32(0) + le32(54) + infoHeader(5, 2, 24, pix.size(), 0) + pix;
}

// The colour part is 16 * 16 * 4 = 1024 bytes. The one-bit mask has 16 rows of 2 bytes, each
// padded to 4, hence 64. With the header the image has 1128 bytes and starts at 22, after the
// 6-byte file header and one 16-byte entry.
QByteArray iconFile()
{
    QByteArray xr;
    for (int i = 0; i < 16 * 16 * 4; ++i) xr += char(i * 5);
    const QByteArray img = infoHeader(16, 32, 32, xr.size() + 64, 0) + xr + QByteArray(64, '\0');
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    return le16(0) + le16(1) + le16(1) + QByteArray("\x10\x10\x00\x00", 4) + le16(1) + le16(32) + le32(img.size())
           + le32(22) + img;
}

// At one bit per pixel a row of 32 takes 4 bytes, so each of the two masks has 128. With the
// header and two palette colours the image has 40 + 8 + 256 = 304 bytes. In a cursor file the two
// fields that hold planes and bit depth for an icon hold the hot spot, here 3 and 5.
QByteArray cursorFile()
{
    QByteArray xr;
    for (int i = 0; i < 128; ++i) xr += char(i * 3);
    const QByteArray img = infoHeader(32, 64, 1, 256, 2) + le32(0) + le32(0xFFFFFF) + xr + QByteArray(128, '\0');
    return le16(0) + le16(2) + le16(1) + QByteArray("\x20\x20\x00\x00", 4) + le16(3) + le16(5) + le32(img.size())
           + le32(22) + img;
}

// Script text and the line the reader gives for each string.
struct ScriptString {
    int id;
    const char* script;
    const char* line;
};
// A string resource holds a block of sixteen ids, so 1, 2 and 5 share one table and 20 falls into
// the next. Keep the ids ascending, because the expected lines are compared in this order. The
// script doubles a quote inside a string, while the reader gives it back with a backslash.
const ScriptString kStrings[] = {
    {1, "\"First string\"", "1,  \"First string\""},
    {2, "\"Say \"\"hi\"\" \\\\ back\"", "2,  \"Say \\\"hi\\\" \\\\ back\""},
    {5, "\"Tab\\there\\r\\n\"", "5,  \"Tab\\there\\r\\n\""},
    {20, "\"Block two\"", "20,  \"Block two\""},
};

// Types and styles are written so that windres needs no header. The image names must match the
// files that buildDll writes, and the last resource has a name in place of a number to cover that
// kind of entry.
const char* const kMenu = R"(1 MENU
BEGIN
  POPUP "&File"
  BEGIN
    MENUITEM "&Open", 101
    MENUITEM SEPARATOR
    POPUP "Recent"
    BEGIN
      MENUITEM "One", 102
    END
    MENUITEM "E&xit", 103
  END
  MENUITEM "&Help", 104
END
100 DIALOG 0, 0, 100, 50
STYLE 0x80C80000
CAPTION "Dlg"
BEGIN
  LTEXT "Hello", 1, 5, 5, 50, 10
END
200 BITMAP "a.bmp"
201 BITMAP "b.bmp"
300 ICON "i.ico"
400 CURSOR "c.cur"
NAMEDRES RCDATA { 1, 2, 3 }
)";

bool runTool(const QString& program, const QStringList& args, const QString& dir, QByteArray* out = nullptr)
{
    QProcess p;
    p.setWorkingDirectory(dir); // the child's only
    p.start(program, args);
    // The wait fails both when the program cannot be started and when it runs longer than two
    // minutes. The failure is recorded here with the tool's error text, so callers need only stop.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ": " << p.readAllStandardError().toStdString();
        return false;
    }
    if (out) *out = p.readAllStandardOutput();
    return true;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A fatal assertion needs a void function and leaves only this helper, not the calling test.
    // The file is closed at the end of the scope, so its bytes are on disk before a tool opens it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, which then fails the comparison with the
    // expected bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds the DLL for one target ("i686" or "x86_64"); empty when the
// tools are missing.
QString buildDll(const QTemporaryDir& dir, const QString& arch)
{
    const QString gcc = QStandardPaths::findExecutable(arch + QStringLiteral("-w64-mingw32-gcc"));
    const QString windres = QStandardPaths::findExecutable(arch + QStringLiteral("-w64-mingw32-windres"));
    // This is checked before any file is written; the caller takes the empty name as the sign to
    // skip.
    if (gcc.isEmpty() || windres.isEmpty()) return QString();
    writeBytes(dir.filePath(QStringLiteral("a.bmp")), bmp8());
    writeBytes(dir.filePath(QStringLiteral("b.bmp")), bmp24());
    writeBytes(dir.filePath(QStringLiteral("i.ico")), iconFile());
    writeBytes(dir.filePath(QStringLiteral("c.cur")), cursorFile());
    // The script is generated from the same table as the expected lines, so a string added there
    // is both compiled and checked.
    QByteArray rc = "STRINGTABLE\nBEGIN\n";
    for (const ScriptString& s : kStrings) rc += "  " + QByteArray::number(s.id) + ", " + s.script + "\n";
    rc += QByteArray("END\n") + kMenu;
    writeBytes(dir.filePath(QStringLiteral("res.rc")), rc);
    writeBytes(dir.filePath(QStringLiteral("stub.c")), "int kx_stub(void) { return 0; }\n");
    const QString obj = dir.filePath(arch + QStringLiteral(".o"));
    const QString dll = dir.filePath(arch + QStringLiteral(".dll"));
    // The tool runs inside the folder because the script names its images without a path. A failed
    // run also returns an empty name, but runTool has recorded a failure by then, so the test
    // counts as failed even though the caller goes on to skip.
    if (!runTool(windres, {QStringLiteral("-i"), dir.filePath(QStringLiteral("res.rc")), QStringLiteral("-o"), obj},
                 dir.path()))
        return QString();
    if (!runTool(gcc,
                 {QStringLiteral("-shared"), QStringLiteral("-o"), dll, dir.filePath(QStringLiteral("stub.c")), obj},
                 dir.path()))
        return QString();
    return dll;
}

// Numbered types have display names such as "Bitmap", while the other tools print the number, so
// the number is used whenever there is one.
QString typeKey(TResourceItem* t) { return t->Id() >= 0 ? QString::number(t->Id()) : t->GetName(); }

// "type name language offset size" for every resource, hidden images
// included, sorted.
QStringList ourListing(TExeImage& image)
{
    QStringList lines;
    // The size is that of the data as stored in the file. For a.bmp the line begins with 2 200 and
    // ends with 1088, which is the 1102 bytes of the source less the 14-byte file header that a
    // bitmap resource leaves out.
    const auto add = [&](const QString& type, TResourceItem* item) {
        const QByteArray data = item->DirectoryData();
        lines << QStringLiteral("%1 %2 %3 %4").arg(type, item->GetName()).arg(item->Language()).arg(data.size());
    };
    TResourceList* top = image.Resources();
    for (int i = 0; i < top->Count(); ++i) {
        TResourceItem* type = top->GetResourceItem(i);
        TResourceList* names = type->List();
        for (int k = 0; k < names->Count(); ++k) {
            TResourceItem* item = names->GetResourceItem(k);
            // Named items show their number as a name; items of a group type
            // are lists of their images, listed as their stored data here.
            add(typeKey(type), item);
        }
    }
    // The single icon and cursor images are not in the top list but in these two, either of which
    // may be null. The other tools list them as types of their own, so they are added under their
    // list's type number.
    for (TResourceList* hidden : {image.iconResources(), image.cursorResources()}) {
        if (!hidden) continue;
        for (int k = 0; k < hidden->Count(); ++k) add(QString::number(hidden->ResType()), hidden->GetResourceItem(k));
    }
    // Sorting takes the order out of the comparison, as the tools walk the directory in their own
    // way.
    lines.sort();
    return lines;
}

class ExeImagePeers : public ::testing::TestWithParam<const char*> {};

// The same checks run for both targets. The listing is compared with each outside tool that is
// installed, and the contents are then compared with the bytes the DLL was built from.
TEST_P(ExeImagePeers, ListingAndRenderings)
{
    QTemporaryDir dir;
    const QString dll = buildDll(dir, QString::fromLatin1(GetParam()));
    if (dll.isEmpty()) GTEST_SKIP() << "mingw-w64 gcc and windres for " << GetParam() << " are not installed";

    TExeImage image(nullptr, dll);
    EXPECT_EQ(image.IsPE32Plus(), QByteArray(GetParam()) == "x86_64");
    const QStringList ours = ourListing(image);

    const QString wrestool = QStandardPaths::findExecutable(QStringLiteral("wrestool"));
    // A missing tool drops its comparison alone; the rest of the test still runs.
    if (!wrestool.isEmpty()) {
        QByteArray out;
        ASSERT_TRUE(runTool(wrestool, {QStringLiteral("-l"), dll}, dir.path(), &out));
        QStringList theirs;
        // The offset is passed over, because only type, name, language and size are compared.
        const QRegularExpression re(QStringLiteral("--type=(\\S+) --name=(\\S+) --language=(\\d+) .*size=(\\d+)"));
        for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const auto m = re.match(line);
            ASSERT_TRUE(m.hasMatch()) << line.toStdString();
            QString name = m.captured(2);
            // wrestool puts quotes around names that are text, which our listing does not have.
            name.remove(QLatin1Char('\''));
            theirs << QStringLiteral("%1 %2 %3 %4").arg(m.captured(1), name, m.captured(3), m.captured(4));
        }
        theirs.sort();
        EXPECT_EQ(ours, theirs);
    }
    QByteArray pefileOut;
    // Python may be there without the module, so a trial import decides whether this comparison
    // runs.
    if (QFile::exists(QStringLiteral("/usr/bin/python3"))
        && QProcess::execute(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"), QStringLiteral("import pefile")})
               == 0) {
        // Only the first language of each resource is printed, with an id where there is one and
        // the name otherwise, in the same four-part form as our lines.
        const QString script = QStringLiteral("import pefile,sys\n"
                                              "pe=pefile.PE(sys.argv[1])\n"
                                              "for t in pe.DIRECTORY_ENTRY_RESOURCE.entries:\n"
                                              "  for n in t.directory.entries:\n"
                                              "    for l in n.directory.entries[:1]:\n"
                                              "      print(t.id if t.id is not None else t.name, n.id if n.id is not "
                                              "None else n.name, l.id, l.data.struct.Size)\n");
        ASSERT_TRUE(
            runTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, dll}, dir.path(), &pefileOut));
        QStringList theirs = QString::fromUtf8(pefileOut).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        theirs.sort();
        EXPECT_EQ(ours, theirs);
    }

    // Top-level names, the group lists, renderings.
    TResourceList* top = image.Resources();
    QStringList typeNames;
    for (int i = 0; i < top->Count(); ++i) typeNames << top->GetResourceItem(i)->GetName();
    // The group types come last, under the plain names Cursor and Icon. The separate image types
    // do not appear here, since they are kept in the hidden lists.
    EXPECT_EQ(typeNames, (QStringList{"Bitmap", "Menu", "Dialog", "String", "RCData", "Cursor", "Icon"}));
    // The cast gives both return statements the same type, which the lambda needs. An unknown name
    // gives null.
    const auto typeItem = [&](const QString& name) {
        for (int i = 0; i < top->Count(); ++i)
            if (top->GetResourceItem(i)->GetName() == name) return top->GetResourceItem(i)->List();
        return static_cast<TResourceList*>(nullptr);
    };

    TStringList lines;
    QStringList strings;
    TResourceList* tables = typeItem(QStringLiteral("String"));
    for (int i = 0; i < tables->Count(); ++i) {
        // Each call replaces the lines of the one before; if it added to them, the strings of the
        // first block would turn up twice. Unused ids within a block give no line.
        tables->GetResourceItem(i)->AssignTo(lines);
        strings << lines.toQStringList();
    }
    QStringList expectedStrings;
    for (const ScriptString& s : kStrings) expectedStrings << QString::fromLatin1(s.line);
    EXPECT_EQ(strings, expectedStrings);

    // Every level is indented by two blanks. There is one ENDPOPUP more than there are POPUP
    // lines, because the end of the menu itself gives one too.
    typeItem(QStringLiteral("Menu"))->GetResourceItem(0)->AssignTo(lines);
    EXPECT_EQ(lines.toQStringList(),
              (QStringList{"POPUP \"&File\"", "  MENUITEM \"&Open\",  101", "  MENUITEM SEPARATOR",
                           "  POPUP \"Recent\"", "    MENUITEM \"One\",  102", "  ENDPOPUP",
                           "  MENUITEM \"E&xit\",  103", "ENDPOPUP", "MENUITEM \"&Help\",  104", "ENDPOPUP"}));

    TResourceList* bitmaps = typeItem(QStringLiteral("Bitmap"));
    ASSERT_EQ(bitmaps->Count(), 2);
    const QByteArray sources[] = {bmp8(), bmp24()};
    for (int i = 0; i < 2; ++i) {
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        // Saving has to rebuild the 14-byte file header, including the pixel offset, which for the
        // first bitmap depends on reading a colour count of 0 as 256. Comparing as hex makes a
        // mismatch readable.
        bitmaps->GetResourceItem(i)->SaveToStream(buf);
        EXPECT_EQ(buf.data().toHex(), sources[i].toHex()) << i;
        TPicture picture;
        bitmaps->GetResourceItem(i)->AssignTo(picture);
        EXPECT_EQ(picture.Graphic(), TPicture::pkBitmap);
        EXPECT_EQ(picture.Bitmap().Image(), QImage::fromData(sources[i], "BMP")) << i;
    }

    // The icon entry is a group: it reports no size of its own and holds its images as a list,
    // here just one.
    TResourceItem* group = typeItem(QStringLiteral("Icon"))->GetResourceItem(0);
    EXPECT_TRUE(group->IsList());
    EXPECT_EQ(group->Size(), 0u);
    ASSERT_EQ(group->List()->Count(), 1);
    TResourceItem* icon = group->List()->GetResourceItem(0);
    // The colour count is the byte from the group's entry, which is 0 for this 32-bit image.
    EXPECT_EQ(icon->GetName(), QStringLiteral("16 X 16 0 Colors"));
    const QString icoPath = dir.filePath(QStringLiteral("out.ico"));
    // The saved file needs its 22 bytes of header and entry rebuilt, since the image resource
    // alone does not contain them.
    icon->SaveToFile(icoPath);
    EXPECT_EQ(readBytes(icoPath).toHex(), iconFile().toHex());
    TPicture picture;
    icon->AssignTo(picture);
    ASSERT_EQ(picture.Graphic(), TPicture::pkIcon);
    EXPECT_FALSE(picture.Icon().IsCursor());
    EXPECT_EQ(picture.Icon().Image(), QImage::fromData(iconFile(), "ICO"));

    TResourceItem* cursors = typeItem(QStringLiteral("Cursor"))->GetResourceItem(0);
    ASSERT_EQ(cursors->List()->Count(), 1);
    TResourceItem* cursor = cursors->List()->GetResourceItem(0);
    EXPECT_EQ(cursor->GetName(), QStringLiteral("32 X 32 1 Bit(s)"));
    QBuffer cur;
    cur.open(QIODevice::WriteOnly);
    // In the resource the hot spot stands in front of the image, while in a file it belongs in the
    // directory entry, so saving has to move it there.
    cursor->SaveToStream(cur);
    EXPECT_EQ(cur.data().toHex(), cursorFile().toHex());
    // The picture still holds the icon from above, so this also shows that a new assignment
    // replaces it.
    cursor->AssignTo(picture);
    EXPECT_TRUE(picture.Icon().IsCursor());
    EXPECT_EQ(picture.Icon().HotSpot(), QPoint(3, 5));
    // The header says 64 rows, of which half are the mask, so the visible cursor has 32.
    EXPECT_EQ(picture.Icon().Image().size(), QSize(32, 32));
    EXPECT_EQ(picture.Icon().Image(), QImage::fromData(cursorFile(), "ICO"));

    TResourceItem* raw = typeItem(QStringLiteral("RCData"))->GetResourceItem(0);
    EXPECT_EQ(raw->GetName(), QStringLiteral("NAMEDRES"));
    // The script's numbers are stored as 16-bit words with the low byte first, so three of them
    // make six bytes.
    EXPECT_EQ(raw->Data(), QByteArray("\x01\x00\x02\x00\x03\x00", 6));
    EXPECT_FALSE(raw->IsList());
    EXPECT_THROW(raw->AssignTo(picture), EConvertError);
    // The exception is caught by hand because its text is checked as well as its type.
    try {
        raw->GetResourceList();
        FAIL();
    } catch (const EExeError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ResourceItem is not a list"));
    }
}

// Each value is both the prefix of the tool names and the source of the expected PE32 or PE32+
// answer.
INSTANTIATE_TEST_SUITE_P(BothTargets, ExeImagePeers, ::testing::Values("i686", "x86_64"));

// The file offset of the resource section's data and its size.
bool findResources(const QByteArray& pe, quint32* base, quint32* header)
{
    // The offset of the NT headers is stored at byte 60. The section count lies 6 bytes into them,
    // and the optional header starts after the 4-byte signature and the 20-byte file header.
    const quint32 nt = *reinterpret_cast<const quint32*>(pe.constData() + 60);
    const quint16 magic = *reinterpret_cast<const quint16*>(pe.constData() + nt + 24);
    const quint16 count = *reinterpret_cast<const quint16*>(pe.constData() + nt + 6);
    // The section table follows the optional header, which has 240 bytes in PE32+ and 224 in PE32,
    // so it starts 264 or 248 bytes after the signature.
    const quint32 table = nt + (magic == 0x20B ? 264 : 248);
    for (int i = 0; i < count; ++i) {
        const char* s = pe.constData() + table + 40 * i;
        // A section name is a field of eight bytes filled up with zeros, so the comparison is
        // limited to that length. Each table entry has 40 bytes, with the file offset of the data
        // at byte 20.
        if (std::strncmp(s, ".rsrc", 8) == 0) {
            *base = *reinterpret_cast<const quint32*>(s + 20);
            *header = table + 40 * i;
            return true;
        }
    }
    return false;
}

// Walks everything the reader offers; EExeError is the only allowed failure.
void walkAll(const QString& file)
{
    TExeImage image(nullptr, file);
    TResourceList* top = image.Resources();
    for (int i = 0; i < top->Count(); ++i) {
        TResourceItem* t = top->GetResourceItem(i);
        // The result is dropped on purpose; the call is there to make the reader parse the name.
        t->GetName();
        if (!t->IsList()) continue;
        for (int k = 0; k < t->List()->Count(); ++k) {
            TResourceItem* item = t->List()->GetResourceItem(k);
            item->GetName();
            QBuffer buf;
            buf.open(QIODevice::WriteOnly);
            // Only bitmaps and icon or cursor images make pictures.
            TPicture picture;
            // Most resources are no pictures, and EConvertError says just that, so it is
            // swallowed. EExeError is passed on, because it reports damage that the caller is
            // waiting for.
            const auto asPicture = [&](TResourceItem* it) {
                try {
                    it->AssignTo(picture);
                } catch (const EExeError&) {
                    throw;
                } catch (const EConvertError&) {
                }
            };
            if (item->IsList()) {
                for (int j = 0; j < item->List()->Count(); ++j) {
                    item->List()->GetResourceItem(j)->SaveToStream(buf);
                    asPicture(item->List()->GetResourceItem(j));
                }
            } else {
                item->SaveToStream(buf);
                TStringList lines;
                // The text form has no such filter, so an EConvertError from here would leave the
                // walk and fail the test.
                item->AssignTo(lines);
                asPicture(item);
            }
        }
    }
}

TEST(ExeImage, DamagedFilesGiveExeErrors)
{
    QTemporaryDir dir;
    const QString dll = buildDll(dir, QStringLiteral("x86_64"));
    if (dll.isEmpty()) GTEST_SKIP() << "mingw-w64 for x86_64 is not installed";
    const QByteArray good = readBytes(dll);
    quint32 base = 0;
    quint32 header = 0;
    // The patches below are placed by these offsets, so the test cannot go on without them.
    ASSERT_TRUE(findResources(good, &base, &header));
    const QString bad = dir.filePath(QStringLiteral("bad.dll"));
    const QString unable = QStringLiteral("Unable to decompile resources in %1.").arg(bad);

    // Each case overwrites the same file, and opening it for writing cuts off the old contents. An
    // exception of another type is not caught here and fails the test.
    const auto expectError = [&](const QByteArray& bytes, const QString& message, const char* what) {
        writeBytes(bad, bytes);
        try {
            walkAll(bad);
            ADD_FAILURE() << what << ": no error";
        } catch (const EExeError& e) {
            EXPECT_EQ(e.Message(), message) << what;
        }
    };
    // As many bytes are replaced as are given, so everything behind the patch keeps its offset.
    // The good image is copied and stays unchanged.
    const auto patched = [&](quint32 at, const QByteArray& bytes) {
        QByteArray b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    const quint32 nt = *reinterpret_cast<const quint32*>(good.constData() + 60);
    expectError("not a program", unable, "short file");
    expectError(QByteArray(4096, 'x'), unable, "no MZ");
    // The value is neither 0x10B nor 0x20B, the two that mark PE32 and PE32+.
    expectError(patched(nt + 24, le16(0x10C)), unable, "magic");
    expectError(patched(60, le32(0x7FFFFFF0)), unable, "NT headers beyond the file");
    expectError(patched(nt, "XX"), unable, "signature");
    // The text ends at its first zero when it becomes a byte array, so five bytes replace the five
    // of .rsrc. The file stays well formed but has no resource section, which has a message of its
    // own.
    expectError(patched(header, ".data\0\0\0"), QStringLiteral("No resources in %1.").arg(bad), "no .rsrc");
    expectError(patched(header + 20, le32(0x7FFF0000)), unable, "section data beyond the file");
    // In the 16-byte directory header the number of named entries is at byte 12 and that of
    // numbered ones at byte 14.
    expectError(patched(base + 14, le16(0xFFFF)), unable, "entry count beyond the data");
    // The first type's sub-directory points back at the root: a cycle.
    const quint32 firstEntry = base + 16 + 8 * *reinterpret_cast<const quint16*>(good.constData() + base + 12);
    // The second half of an entry has its top bit set for a sub-directory, and the rest is an
    // offset from the section's start. An offset of 0 is therefore the root itself, and following
    // it without a check would never end.
    expectError(patched(firstEntry + 4, le32(0x80000000)), unable, "directory cycle");
    expectError(patched(firstEntry + 4, le32(0x8FFFFFF0)), unable, "sub-directory beyond the section");
    // A name offset and a data size beyond the section.
    expectError(patched(base + 16, le32(0xFFFFFFF0)), unable, "name beyond the section");
    // Every cut of the file: an error or a walk, never a read outside it.
    for (int n : {64, 200, 1000, static_cast<int>(base) + 8, static_cast<int>(base) + 100,
                  static_cast<int>(good.size()) - 200}) {
        // The first cut keeps no more than the DOS header, and one ends 8 bytes into the root
        // directory's 16-byte header. Not every cut must fail, so no message is expected.
        writeBytes(bad, good.left(n));
        try {
            walkAll(bad);
        } catch (const EExeError&) {
        }
    }
}

TEST(ExeImage, ResourceTypeNames)
{
    EXPECT_EQ(ResTypeName(rtBitmap), QStringLiteral("Bitmap"));
    EXPECT_EQ(ResTypeName(rtUnknown13), QStringLiteral("Unknown13"));
    // A type number without a name of its own is given as its decimal digits.
    EXPECT_EQ(ResTypeName(24), QStringLiteral("24"));
}

} // namespace
