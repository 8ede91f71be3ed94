// Lights, meshes and models of the 3D library: TLight, the shape bases
// (TShape3D, TCustomMesh), TMesh, TModel3D with its mesh collection, and
// the model import services that read 3D model files (libassimp).
#pragma once

#include "zuv/Objects3D.h"

#include "rtl/Exceptions.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>

namespace Zuv {

// A model file the import could not read: the message names the file.
class ZUV_EXPORT EModelImport : public Exception {
public:
    explicit EModelImport(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EModelImport"); }
};

enum class TLightType { Directional, Point, Spot };

// A light of the scene.  A directional or spot light shines along its own
// -Z, as a camera looks; a point light shines from its position.
class ZUV_EXPORT TLight : public TControl3D {
public:
    explicit TLight(TComponent* owner = nullptr);
    TLightType LightType = TLightType::Directional;
    quint32 Color = 0xFFFFFFFF; // $AARRGGBB
    bool Enabled = true;
    // In world coordinates.
    QVector3D Direction() const { return LocalToAbsoluteDirection({0, 0, -1}).normalized(); }
};

// A 3D shape drawn with a colour material.
class ZUV_EXPORT TShape3D : public TControl3D {
public:
    explicit TShape3D(TComponent* owner = nullptr) : TControl3D(owner) {}
    quint32 MaterialColor = 0xFF808080;
};

// A shape drawn from mesh data in its own coordinates.
class ZUV_EXPORT TCustomMesh : public TShape3D {
public:
    explicit TCustomMesh(TComponent* owner = nullptr) : TShape3D(owner) {}
    TMeshData3D Data;
    void Render(TContext3D& Context) override;
};

// A mesh of a model: its data, colour and texture file.  Mesh data is
// kept about the mesh's position; its box is the data's bounds.
class ZUV_EXPORT TMesh : public TCustomMesh {
public:
    explicit TMesh(TComponent* owner = nullptr) : TCustomMesh(owner) {}
    // The picture file the mesh is textured with; empty without one.
    QString TextureFileName;
    // The picture of the texture file, read on first use (again when the
    // name changes); empty without a file or when the file is no picture
    // the codecs read.
    const QImage& Texture();
    // With a picture, and a texture point for every point of its data,
    // the mesh shows the picture; otherwise its colour.
    void Render(TContext3D& Context) override;
    // A new mesh of the same data, place, size, colour and texture, owned
    // by the owner given and outside any tree.
    TMesh* Clone(TComponent* owner) const;
    // Moves the data so that its bounds are centred on the origin and takes
    // that centre as the position and the bounds as the size.
    void CentreOnData();

private:
    QString textureRead_;
    bool textureTried_ = false;
    QImage texture_;
};

// The supported model files and their loading.
class ZUV_EXPORT TModelImportServices {
public:
    // The extensions of every file type the import reads, lower-case and
    // without a dot ("obj", "dae", ...), each once, in the import's order.
    static QStringList GetSupportedFileTypes();
    // One mesh of a model file, in the model's coordinates.
    struct TImportedMesh {
        QString Name;
        TMeshData3D Data;
        quint32 Color = 0xFF808080;
        QString TextureFileName;
    };
    // The meshes of the file.  EModelImport (naming the file) when it
    // cannot be read, is not a model, or holds no mesh.  Textures that are
    // not there are left out.
    static QList<TImportedMesh> Import(const QString& fileName);
};

// A model: the meshes loaded from a model file, children of the model.
class ZUV_EXPORT TModel3D : public TControl3D {
public:
    explicit TModel3D(TComponent* owner = nullptr);
    ~TModel3D() override;
    // The meshes the last load made that are still there.
    QList<TMesh*> MeshCollection() const;
    // Replaces the mesh collection with the file's meshes.  On any failure
    // (EModelImport) the model is left as it was.
    void LoadFromFile(const QString& fileName);
    // Replaces the mesh collection with meshes the import read.
    void LoadFromMeshes(const QList<TModelImportServices::TImportedMesh>& meshes);
    // Frees the meshes of the collection and empties it.
    void Clear();

private:
    QList<QPointer<TMesh>> meshes_;
};

} // namespace Zuv
