// Any bytes as a model file: the first byte picks the file's extension
// (OBJ, DAE, 3DS, PLY or STL; the bytes themselves may still say
// otherwise), the rest is written to that file in a private folder and
// imported from there, as a person's file is.  The import refuses with
// EModelImport only; what it answers is meshes of finite points whose
// triangles index their own points, which a model takes and centres and
// which are drawn, with a picture where they have texture points.
#include "zuv/Model3D.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    static QTemporaryDir dir;
    static const char* const extensions[] = {"obj", "dae", "3ds", "ply", "stl"};
    const QString path = dir.filePath(QStringLiteral("model.") + QLatin1String(extensions[data[0] % 5]));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    QList<Zuv::TModelImportServices::TImportedMesh> meshes;
    try {
        meshes = Zuv::TModelImportServices::Import(path);
    } catch (const Zuv::EModelImport& e) {
        if (!e.Message().contains(path)) std::abort();
        QFile::remove(path);
        return 0;
    }
    QFile::remove(path);
    if (meshes.isEmpty()) std::abort();
    for (const auto& mesh : meshes) {
        if (mesh.Data.Indices.size() % 3 != 0) std::abort();
        for (int index : mesh.Data.Indices)
            if (index < 0 || size_t(index) >= mesh.Data.Vertices.size()) std::abort();
        for (const QVector3D& v : mesh.Data.Vertices)
            if (!std::isfinite(v.x()) || !std::isfinite(v.y()) || !std::isfinite(v.z())) std::abort();
        if (!mesh.Data.Normals.empty() && mesh.Data.Normals.size() != mesh.Data.Vertices.size()) std::abort();
        if (!mesh.Data.TexCoords.empty() && mesh.Data.TexCoords.size() != mesh.Data.Vertices.size()) std::abort();
        for (const QPointF& t : mesh.Data.TexCoords)
            if (!std::isfinite(t.x()) || !std::isfinite(t.y())) std::abort();
    }
    Zuv::TModel3D model;
    model.LoadFromMeshes(meshes);
    if (model.MeshCollection().size() != meshes.size()) std::abort();
    for (Zuv::TMesh* mesh : model.MeshCollection())
        if (!std::isfinite(mesh->Width) || !std::isfinite(mesh->Height) || !std::isfinite(mesh->Depth)
            || mesh->Width < 0)
            std::abort();
    // The meshes drawn as a viewport draws them, with a picture on them
    // where they have texture points.
    static const QImage picture = [] {
        QImage p(4, 4, QImage::Format_ARGB32);
        p.fill(0xFF336699);
        return p;
    }();
    QMatrix4x4 view;
    view.translate(0, 0, -5);
    Zuv::TContext3D context(32, 24, view, 45);
    for (Zuv::TMesh* mesh : model.MeshCollection()) {
        context.SetMatrix(mesh->AbsoluteMatrix());
        if (!mesh->Data.TexCoords.empty()) context.DrawTexturedMesh(mesh->Data, picture, 1);
        else mesh->Render(context);
    }
    QImage image;
    Zuv::RasterizeRecords(context, {}, image);
    model.Clear();
    return 0;
}
