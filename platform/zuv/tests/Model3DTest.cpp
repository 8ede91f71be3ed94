// Models from files: every format of the fixtures loads with the mesh and
// point counts that assimp's own info tool reports, bad files name
// themselves and change nothing, and missing pictures are left out.
#include "zuv/Model3D.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Zuv {
namespace {

// The fixtures' directory comes from the environment. When the variable is unset this is an empty
// string, which QDir takes as the current directory, so model() would look for the fixtures there.
QString modelsDir() { return qEnvironmentVariable("ZUV_TEST_MODELS"); }
QString model(const QString& name) { return QDir(modelsDir()).filePath(name); }

// "Meshes:" and "Vertices:" of `assimp info -s`, which imports with the
// same post-processing steps as the library.
std::pair<int, int> assimpInfoCounts(const QString& file)
{
    QProcess info;
    info.start(QStringLiteral("assimp"), {QStringLiteral("info"), file, QStringLiteral("-s")});
    // False when the tool can't be started as well as when it runs for more than a minute. Both
    // give -1 for each count, which the caller's check for more than zero meshes turns into a
    // failure.
    if (!info.waitForFinished(60000)) return {-1, -1};
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    auto count = [&](const char* key) {
        // With MultilineOption the ^ matches at the start of each line of the report, not just at
        // its beginning. A line "Meshes:   2" gives 2; a report without such a line gives -1.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^%1:\\s+(\\d+)").arg(QLatin1String(key)),
                                                             QRegularExpression::MultilineOption)
                                              .match(out);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    return {count("Meshes"), count("Vertices")};
}

TEST(ModelImport, EachFormatLoadsWithTheCountsAssimpInfoReports)
{
    ASSERT_FALSE(modelsDir().isEmpty());
    for (const char* name : {"two.obj", "two.dae", "two.3ds", "two.ply", "two.stl"}) {
        SCOPED_TRACE(name);
        const auto [meshes, vertices] = assimpInfoCounts(model(QString::fromLatin1(name)));
        // Stops here when the tool gave no counts, as the comparisons below would otherwise run
        // against -1.
        ASSERT_GT(meshes, 0);
        TModel3D m;
        m.LoadFromFile(model(QString::fromLatin1(name)));
        const QList<TMesh*> collection = m.MeshCollection();
        EXPECT_EQ(collection.size(), meshes);
        int points = 0, triangles = 0;
        for (TMesh* mesh : collection) {
            EXPECT_EQ(mesh->Parent(), &m);
            points += int(mesh->Data.Vertices.size());
            // Three indices make one triangle, so the index count of each mesh is divided before
            // it is added up.
            triangles += int(mesh->Data.Indices.size()) / 3;
            // The cast makes a negative index a huge unsigned number, so this one comparison
            // catches indices below zero as well as those past the end.
            for (int index : mesh->Data.Indices) EXPECT_LT(size_t(index), mesh->Data.Vertices.size());
        }
        EXPECT_EQ(points, vertices);
        // Twelve triangles of the box and the flag's one.
        EXPECT_EQ(triangles, 13);
    }
}

TEST(ModelImport, MeshesAreCentredOnTheirPositionWithTheirColours)
{
    TModel3D m;
    m.LoadFromFile(model(QStringLiteral("two.obj")));
    const QList<TMesh*> meshes = m.MeshCollection();
    ASSERT_EQ(meshes.size(), 2);
    // The order of the meshes in the collection is not relied on: the box is the one both wide and
    // deep, while the flag has no depth.
    TMesh* box = meshes[0]->Width > 0.9 && meshes[0]->Depth > 0.9 ? meshes[0] : meshes[1];
    TMesh* flag = box == meshes[0] ? meshes[1] : meshes[0];
    EXPECT_EQ(box->Position, QVector3D(0, 0, 0));
    EXPECT_FLOAT_EQ(float(box->Width), 1);
    EXPECT_FLOAT_EQ(float(box->Height), 1);
    EXPECT_FLOAT_EQ(float(box->Depth), 1);
    // Opaque alpha, then the channels scaled to 255: 0.8 gives 204, which is CC, and 0.1 gives
    // 25.5, rounded up to 26, which is 1A.
    EXPECT_EQ(box->MaterialColor, 0xFFCC1A1Au); // Kd 0.8 0.1 0.1
    // The flag stands away from the origin, so its offset has to show up in Position.
    EXPECT_EQ(flag->Position, QVector3D(1.5f, 0.5f, 0));
    EXPECT_FLOAT_EQ(float(flag->Depth), 0);
    EXPECT_EQ(flag->MaterialColor, 0xFFFFFFFFu);
    // The flag's picture is not there: it loads without it.
    EXPECT_TRUE(flag->TextureFileName.isEmpty());
    // One normal for each vertex, so that both lists can be read with the same index.
    EXPECT_EQ(flag->Data.Normals.size(), flag->Data.Vertices.size());
}

TEST(ModelImport, APictureThatIsThereIsKept)
{
    QTemporaryDir dir;
    // The model is copied into a fresh directory together with its material file, so that the
    // picture can be put beside it without changing the fixtures, which the test above needs
    // without a picture.
    for (const char* f : {"two.obj", "two.mtl"})
        ASSERT_TRUE(QFile::copy(model(QString::fromLatin1(f)), dir.filePath(QString::fromLatin1(f))));
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("missing_picture.png"))));
    TModel3D m;
    m.LoadFromFile(dir.filePath(QStringLiteral("two.obj")));
    QStringList textures;
    for (TMesh* mesh : m.MeshCollection())
        if (!mesh->TextureFileName.isEmpty()) textures << mesh->TextureFileName;
    // The whole list is compared: exactly one mesh may carry a texture, and its name has to be the
    // absolute path of the picture.
    EXPECT_EQ(textures, QStringList{QFileInfo(dir.filePath(QStringLiteral("missing_picture.png"))).absoluteFilePath()});
}

TEST(ModelImport, BadFilesNameThemselvesAndLeaveTheModelAsItWas)
{
    QTemporaryDir dir;
    QFile good(model(QStringLiteral("two.3ds")));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray threeDs = good.readAll();
    struct Case {
        const char* file;
        // The contents with an explicit length hold zero bytes, at which a QByteArray made from a
        // plain string literal would end.
        QByteArray contents;
    } cases[] = {
        {"truncated.3ds", threeDs.left(40)},
        {"garbage.obj", QByteArray("\x01\x02\xff\xfe garbage \x00\x7f", 14).repeated(20)},
        {"words.dae", QByteArray("this is a letter, not a model\n")},
        {"empty.stl", QByteArray()},
        {"picture.ply", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        // A header that never ends: the import would look for its end forever.
        {"endless.ply", QByteArray("ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                                   "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                                   "end_hNeader\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n")},
    };
    TModel3D m;
    // A good model is loaded first, so that "unchanged" is checked on a filled collection. The
    // list holds pointers, so even an equal set of newly made meshes would count as a change.
    m.LoadFromFile(model(QStringLiteral("two.obj")));
    const QList<TMesh*> before = m.MeshCollection();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.contents);
        // Closing writes out the buffered bytes; without it the import could read an incomplete
        // file.
        f.close();
        try {
            m.LoadFromFile(path);
            // Reached when no exception came. An exception of another type is not caught below and
            // fails the test too.
            ADD_FAILURE() << "loaded";
        } catch (const EModelImport& e) {
            EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
        }
        EXPECT_EQ(m.MeshCollection(), before);
    }
    // No case writes this name, so the file does not exist.
    EXPECT_THROW(m.LoadFromFile(dir.filePath(QStringLiteral("none.obj"))), EModelImport);
    EXPECT_EQ(m.MeshCollection(), before);
    // A file on which the import itself stops (a failed assertion inside
    // libassimp): refused, and this process goes on.
    const QString stops = model(QStringLiteral("stops_the_import.ply"));
    try {
        m.LoadFromFile(stops);
        ADD_FAILURE() << "loaded";
    } catch (const EModelImport& e) {
        EXPECT_TRUE(e.Message().contains(stops)) << e.Message().toStdString();
        // The message has to tell an import that stopped from other failures, besides naming the
        // file.
        EXPECT_TRUE(e.Message().contains(QLatin1String("stopped"))) << e.Message().toStdString();
    }
    EXPECT_EQ(m.MeshCollection(), before);
}

TEST(ModelImport, TheSupportedTypesAreLowerCaseExtensionsOnce)
{
    const QStringList types = TModelImportServices::GetSupportedFileTypes();
    for (const char* ext : {"obj", "dae", "3ds", "ply", "stl"}) EXPECT_TRUE(types.contains(QLatin1String(ext))) << ext;
    for (const QString& t : types) {
        EXPECT_EQ(t, t.toLower());
        // Bare extensions are wanted: "obj", not ".obj" or "*.obj".
        EXPECT_FALSE(t.startsWith(QLatin1Char('.')) || t.contains(QLatin1Char('*'))) << t.toStdString();
        EXPECT_EQ(types.count(t), 1) << t.toStdString();
    }
}

TEST(ModelImport, ClearFreesTheMeshesAndAMeshFreedElsewhereLeavesTheCollection)
{
    TModel3D m;
    m.LoadFromFile(model(QStringLiteral("two.dae")));
    QList<TMesh*> meshes = m.MeshCollection();
    ASSERT_EQ(meshes.size(), 2);
    // The local list is a copy and keeps the dangling pointer in its first place, so just its
    // second entry may be used from here on.
    delete meshes[0];
    EXPECT_EQ(m.MeshCollection(), QList<TMesh*>{meshes[1]});
    // The freed mesh has to leave the model's children as well as its mesh collection.
    EXPECT_EQ(m.ChildrenCount(), 1);
    // Both lists have to be empty afterwards. The pointers taken earlier must not be followed any
    // more.
    m.Clear();
    EXPECT_TRUE(m.MeshCollection().isEmpty());
    EXPECT_EQ(m.ChildrenCount(), 0);
}

TEST(ModelImport, AMeshRendersItsDataInItsColourAndACloneIsAlike)
{
    TModel3D m;
    m.LoadFromFile(model(QStringLiteral("two.obj")));
    TMesh* mesh = m.MeshCollection().front();
    // An identity view is enough here, because the test reads the context's draw records and no
    // projected points.
    TContext3D context(100, 100, QMatrix4x4(), 45);
    mesh->Render(context);
    // Checked with ASSERT because front() on an empty list is undefined.
    ASSERT_EQ(context.Records().size(), 1u);
    const TDrawRecord3D& r = context.Records().front();
    EXPECT_EQ(r.Kind, TDrawRecord3D::Mesh);
    EXPECT_EQ(r.Color, mesh->MaterialColor);
    ASSERT_TRUE(r.Data);
    EXPECT_EQ(r.Data->Vertices, mesh->Data.Vertices);
    TZuvObject owner;
    // Declared after the owner, so the clone is destroyed before it. In the other order the owner
    // could free the clone before the unique_ptr does.
    std::unique_ptr<TMesh> clone(mesh->Clone(&owner));
    EXPECT_EQ(clone->Data.Indices, mesh->Data.Indices);
    EXPECT_EQ(clone->Position, mesh->Position);
    EXPECT_EQ(clone->MaterialColor, mesh->MaterialColor);
    // The owner passed to Clone does not become the parent; a caller who wants the clone in a tree
    // has to set the parent itself.
    EXPECT_EQ(clone->Parent(), nullptr);
}

} // namespace
} // namespace Zuv
