// Lights, meshes and models; model files are read by libassimp.
#include "zuv/Model3D.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Zuv {

TLight::TLight(TComponent* owner) : TControl3D(owner)
{
    // Lights take no part in hit tests.
    HitTest = false;
}

void TCustomMesh::Render(TContext3D& Context)
{
    if (!Data.Vertices.empty() && !Data.Indices.empty()) Context.DrawMesh(Data, AbsoluteOpacity(), MaterialColor);
    TShape3D::Render(Context);
}

const QImage& TMesh::Texture()
{
    if (!textureTried_ || textureRead_ != TextureFileName) {
        textureTried_ = true;
        textureRead_ = TextureFileName;
        texture_ = QImage();
        if (!TextureFileName.isEmpty()) {
            // A picture that cannot be read leaves the mesh in its colour.
            try {
                TBitmap picture;
                picture.LoadFromFile(TextureFileName);
                texture_ = picture.Image();
            } catch (const Exception&) {
            }
        }
    }
    return texture_;
}

void TMesh::Render(TContext3D& Context)
{
    if (Data.Vertices.empty() || Data.Indices.empty()) {
        TShape3D::Render(Context);
        return;
    }
    const QImage& picture = Texture();
    if (!picture.isNull() && Data.TexCoords.size() == Data.Vertices.size())
        Context.DrawTexturedMesh(Data, picture, AbsoluteOpacity());
    else Context.DrawMesh(Data, AbsoluteOpacity(), MaterialColor);
    TShape3D::Render(Context);
}

TMesh* TMesh::Clone(TComponent* owner) const
{
    auto* mesh = new TMesh(owner);
    mesh->Data = Data;
    mesh->MaterialColor = MaterialColor;
    mesh->TextureFileName = TextureFileName;
    mesh->Position = Position;
    mesh->RotationAngle = RotationAngle;
    mesh->Scale = Scale;
    mesh->Width = Width;
    mesh->Height = Height;
    mesh->Depth = Depth;
    return mesh;
}

void TMesh::CentreOnData()
{
    if (Data.Vertices.empty()) return;
    QVector3D lo = Data.Vertices.front(), hi = lo;
    for (const QVector3D& v : Data.Vertices)
        for (int axis = 0; axis < 3; ++axis) {
            lo[axis] = std::min(lo[axis], v[axis]);
            hi[axis] = std::max(hi[axis], v[axis]);
        }
    const QVector3D centre = (lo + hi) / 2;
    for (QVector3D& v : Data.Vertices) v -= centre;
    Position = centre;
    Width = hi.x() - lo.x();
    Height = hi.y() - lo.y();
    Depth = hi.z() - lo.z();
}

// ---- import -------------------------------------------------------------------------------------------------

namespace {

// The steps a model goes through after reading: triangles only, shared
// points joined, normals made where the file has none, and the scene's
// structure checked (indices inside their meshes) before we read it.  The
// search for degenerate faces is left out: together with the sort by
// primitive type it reads beyond its meshes on some broken PLY files
// (libassimp 5.2.5), and degenerate triangles draw nothing anyway.
constexpr unsigned kImportSteps = aiProcessPreset_TargetRealtime_MaxQuality & ~unsigned(aiProcess_FindDegenerates);

quint32 toColor(const aiColor4D& c)
{
    auto channel = [](float v) {
        return quint32(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255));
    };
    return (channel(c.a) << 24) | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

QVector3D toVector(const aiVector3D& v)
{
    const auto finite = [](float x) { return std::isfinite(x) ? x : 0.0f; };
    return {finite(v.x), finite(v.y), finite(v.z)};
}

// The transform of the first node that shows each mesh.
void collectTransforms(const aiNode* node, const aiMatrix4x4& parent, std::vector<aiMatrix4x4>& transforms,
                       std::vector<bool>& seen, int depth)
{
    if (!node || depth > 256) return;
    const aiMatrix4x4 world = parent * node->mTransformation;
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
        const unsigned m = node->mMeshes[i];
        if (m < transforms.size() && !seen[m]) {
            transforms[m] = world;
            seen[m] = true;
        }
    }
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        collectTransforms(node->mChildren[i], world, transforms, seen, depth + 1);
}

QString textureOf(const aiMaterial* material, const QString& modelDir)
{
    aiString path;
    if (!material || material->GetTexture(aiTextureType_DIFFUSE, 0, &path) != AI_SUCCESS) return {};
    const QString name = QString::fromUtf8(path.C_Str());
    // Embedded pictures ("*0") and pictures that are not there are left out.
    if (name.isEmpty() || name.startsWith(QLatin1Char('*')) || modelDir.isEmpty()) return {};
    const QFileInfo file(QDir(modelDir), QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
    return file.isFile() ? file.absoluteFilePath() : QString();
}

QList<TModelImportServices::TImportedMesh> convert(const aiScene* scene, const QString& modelDir, const QString& name)
{
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || scene->mNumMeshes == 0)
        throw EModelImport(QStringLiteral("Cannot load the model file \"%1\": it holds no mesh").arg(name));
    std::vector<aiMatrix4x4> transforms(scene->mNumMeshes);
    std::vector<bool> seen(scene->mNumMeshes, false);
    collectTransforms(scene->mRootNode, aiMatrix4x4(), transforms, seen, 0);

    QList<TModelImportServices::TImportedMesh> out;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        if (!mesh) continue;
        TModelImportServices::TImportedMesh imported;
        imported.Name = QString::fromUtf8(mesh->mName.C_Str());
        const aiMatrix4x4& t = transforms[m];
        aiMatrix3x3 normalMatrix(t);
        normalMatrix.Inverse().Transpose();
        imported.Data.Vertices.reserve(mesh->mNumVertices);
        for (unsigned v = 0; v < mesh->mNumVertices; ++v)
            imported.Data.Vertices.push_back(toVector(t * mesh->mVertices[v]));
        if (mesh->mNormals) {
            imported.Data.Normals.reserve(mesh->mNumVertices);
            for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
                aiVector3D n = normalMatrix * mesh->mNormals[v];
                n.Normalize();
                imported.Data.Normals.push_back(toVector(n));
            }
        }
        if (mesh->HasTextureCoords(0)) {
            // Pictures run from their top left here, from their bottom
            // left in model files.
            imported.Data.TexCoords.reserve(mesh->mNumVertices);
            for (unsigned v = 0; v < mesh->mNumVertices; ++v)
                imported.Data.TexCoords.emplace_back(mesh->mTextureCoords[0][v].x, 1.0 - mesh->mTextureCoords[0][v].y);
        }
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            // Points and lines have no surface to show.
            if (face.mNumIndices != 3 || !face.mIndices) continue;
            if (face.mIndices[0] >= mesh->mNumVertices || face.mIndices[1] >= mesh->mNumVertices
                || face.mIndices[2] >= mesh->mNumVertices)
                continue;
            for (int k = 0; k < 3; ++k) imported.Data.Indices.push_back(int(face.mIndices[k]));
        }
        if (mesh->mMaterialIndex < scene->mNumMaterials) {
            const aiMaterial* material = scene->mMaterials[mesh->mMaterialIndex];
            aiColor4D diffuse;
            if (material && material->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) == AI_SUCCESS)
                imported.Color = toColor(diffuse);
            imported.TextureFileName = textureOf(material, modelDir);
        }
        out << std::move(imported);
    }
    if (out.isEmpty())
        throw EModelImport(QStringLiteral("Cannot load the model file \"%1\": it holds no mesh").arg(name));
    return out;
}

// Refuses files that send the import into an endless loop: a PLY header
// that never ends (assimp's PLY reader then never stops looking for its
// end).  Empty when the file may go to the import.
QString knownTrap(const QByteArray& head, const QString& extension)
{
    const QByteArray start = head.left(16).trimmed().toLower();
    if (start.startsWith("ply") || extension.compare(QLatin1String("ply"), Qt::CaseInsensitive) == 0) {
        if (!start.startsWith("ply")) return QStringLiteral("not a PLY file");
        if (!head.contains("end_header")) return QStringLiteral("the PLY header has no end");
    }
    return {};
}

// The part of a file the checks above read.
constexpr qsizetype kHeadBytes = 1 << 16;

QString importError(const Assimp::Importer& importer)
{
    const QString error = QString::fromUtf8(importer.GetErrorString());
    return error.isEmpty() ? QStringLiteral("not a model file") : error;
}

} // namespace

QStringList TModelImportServices::GetSupportedFileTypes()
{
    Assimp::Importer importer;
    std::string list; // "*.3ds;*.obj;..."
    importer.GetExtensionList(list);
    QStringList out;
    for (QString pattern : QString::fromStdString(list).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        pattern = pattern.trimmed().toLower();
        if (pattern.startsWith(QLatin1String("*."))) pattern = pattern.mid(2);
        if (!pattern.isEmpty() && !out.contains(pattern)) out << pattern;
    }
    return out;
}

namespace {

QString refusal(const QString& fileName, const QString& why)
{
    return QStringLiteral("Cannot load the model file \"%1\": %2").arg(fileName, why);
}

// The import itself, in the process that runs it.
QList<TModelImportServices::TImportedMesh> importHere(const QFileInfo& file, const QString& fileName)
{
    Assimp::Importer importer;
    const aiScene* scene = nullptr;
    try {
        scene = importer.ReadFile(QFile::encodeName(file.absoluteFilePath()).constData(), kImportSteps);
    } catch (const std::exception& e) {
        throw EModelImport(refusal(fileName, QString::fromUtf8(e.what())));
    }
    if (!scene) throw EModelImport(refusal(fileName, importError(importer)));
    return convert(scene, file.absolutePath(), fileName);
}

// What the importing process hands back: a refusal or the meshes.
QByteArray packResult(const QList<TModelImportServices::TImportedMesh>* meshes, const QString& error)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_0);
    stream << quint32(0x5A4D4931) << bool(meshes);
    if (!meshes) {
        stream << error;
        return out;
    }
    stream << quint32(meshes->size());
    for (const auto& m : *meshes) {
        stream << m.Name << m.Color << m.TextureFileName << quint32(m.Data.Vertices.size());
        for (const QVector3D& v : m.Data.Vertices) stream << v;
        stream << quint32(m.Data.Normals.size());
        for (const QVector3D& n : m.Data.Normals) stream << n;
        stream << quint32(m.Data.Indices.size());
        for (int i : m.Data.Indices) stream << qint32(i);
        stream << quint32(m.Data.TexCoords.size());
        for (const QPointF& t : m.Data.TexCoords) stream << t;
    }
    return out;
}

// The meshes of a packed result, checked again: a count beyond what the
// bytes can hold, an index outside its mesh or a point that is not finite
// makes the whole result unreadable.
QList<TModelImportServices::TImportedMesh> unpackResult(const QByteArray& bytes, const QString& fileName)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    bool ok = false;
    stream >> magic >> ok;
    const QString broken = refusal(fileName, QStringLiteral("the import gave no readable answer"));
    if (stream.status() != QDataStream::Ok || magic != 0x5A4D4931) throw EModelImport(broken);
    if (!ok) {
        QString error;
        stream >> error;
        throw EModelImport(stream.status() == QDataStream::Ok ? error : broken);
    }
    auto count = [&](qint64 itemBytes) {
        quint32 n = 0;
        stream >> n;
        if (stream.status() != QDataStream::Ok || qint64(n) * itemBytes > qint64(bytes.size()))
            throw EModelImport(broken);
        return n;
    };
    QList<TModelImportServices::TImportedMesh> meshes;
    for (quint32 k = count(16); k > 0; --k) {
        TModelImportServices::TImportedMesh m;
        stream >> m.Name >> m.Color >> m.TextureFileName;
        for (quint32 n = count(12); n > 0; --n) {
            QVector3D v;
            stream >> v;
            if (!std::isfinite(v.x()) || !std::isfinite(v.y()) || !std::isfinite(v.z())) throw EModelImport(broken);
            m.Data.Vertices.push_back(v);
        }
        for (quint32 n = count(12); n > 0; --n) {
            QVector3D v;
            stream >> v;
            m.Data.Normals.push_back(v);
        }
        for (quint32 n = count(4); n > 0; --n) {
            qint32 i = -1;
            stream >> i;
            if (i < 0 || size_t(i) >= m.Data.Vertices.size()) throw EModelImport(broken);
            m.Data.Indices.push_back(i);
        }
        for (quint32 n = count(16); n > 0; --n) {
            QPointF t;
            stream >> t;
            if (!std::isfinite(t.x()) || !std::isfinite(t.y())) throw EModelImport(broken);
            m.Data.TexCoords.push_back(t);
        }
        if (stream.status() != QDataStream::Ok || m.Data.Indices.size() % 3 != 0
            || (!m.Data.Normals.empty() && m.Data.Normals.size() != m.Data.Vertices.size())
            || (!m.Data.TexCoords.empty() && m.Data.TexCoords.size() != m.Data.Vertices.size()))
            throw EModelImport(broken);
        meshes << std::move(m);
    }
    if (meshes.isEmpty()) throw EModelImport(broken);
    return meshes;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// How long an import may take before it counts as stuck.
constexpr int kImportSeconds = 60;

} // namespace

// The import runs in a child process: libassimp stops the process on some
// broken files (failed assertions, faults) and loops on others, and a
// model file must never take the IDE with it.  The child hands back the
// meshes through a pipe and ends; one that dies or takes too long is a
// refusal.
QList<TModelImportServices::TImportedMesh> TModelImportServices::Import(const QString& fileName)
{
    const QFileInfo file(fileName);
    if (!file.isFile()) throw EModelImport(refusal(fileName, QStringLiteral("there is no such file")));
    QFile source(file.absoluteFilePath());
    if (!source.open(QIODevice::ReadOnly)) throw EModelImport(refusal(fileName, source.errorString()));
    if (const QString trap = knownTrap(source.read(kHeadBytes), file.suffix()); !trap.isEmpty())
        throw EModelImport(refusal(fileName, trap));
    source.close();

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw EModelImport(refusal(fileName, QString::fromLocal8Bit(std::strerror(errno))));
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw EModelImport(refusal(fileName, QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (child == 0) {
        ::close(fds[0]);
        // A fault in the import ends the child plainly: the parent's crash
        // handlers (reports, dumps) are not for it.
        for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP}) std::signal(sig, SIG_DFL);
        QByteArray answer;
        try {
            const QList<TImportedMesh> meshes = importHere(file, fileName);
            answer = packResult(&meshes, {});
        } catch (const EModelImport& e) {
            answer = packResult(nullptr, e.Message());
        } catch (const std::exception& e) {
            answer = packResult(nullptr, refusal(fileName, QString::fromUtf8(e.what())));
        }
        const bool written = writeAll(fds[1], answer);
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    QByteArray answer;
    QDeadlineTimer deadline{std::chrono::seconds(kImportSeconds)};
    bool stuck = false;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::min<qint64>(deadline.remainingTime(), 1000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            if (deadline.hasExpired()) {
                stuck = true;
                break;
            }
            continue;
        }
        char buffer[65536];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answer.append(buffer, n);
    }
    ::close(fds[0]);
    if (stuck) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (stuck)
        throw EModelImport(
            refusal(fileName, QStringLiteral("the import did not end within %1 seconds").arg(kImportSeconds)));
    if (WIFSIGNALED(status))
        throw EModelImport(
            refusal(fileName, QStringLiteral("the import stopped on it (signal %1)").arg(WTERMSIG(status))));
    return unpackResult(answer, fileName);
}

// ---- the model ----------------------------------------------------------------------------------------------

TModel3D::TModel3D(TComponent* owner) : TControl3D(owner) {}

TModel3D::~TModel3D() = default;

QList<TMesh*> TModel3D::MeshCollection() const
{
    QList<TMesh*> out;
    for (const QPointer<TMesh>& mesh : meshes_)
        if (mesh) out << mesh.data();
    return out;
}

void TModel3D::LoadFromFile(const QString& fileName)
{
    // Read everything first: a file that fails leaves the model as it was.
    LoadFromMeshes(TModelImportServices::Import(fileName));
}

void TModel3D::LoadFromMeshes(const QList<TModelImportServices::TImportedMesh>& meshes)
{
    Clear();
    for (const TModelImportServices::TImportedMesh& part : meshes) {
        auto* mesh = new TMesh(this);
        mesh->Data = part.Data;
        mesh->MaterialColor = part.Color;
        mesh->TextureFileName = part.TextureFileName;
        mesh->CentreOnData();
        // The meshes come with the model file, not with the form.
        mesh->Stored = false;
        mesh->HitTest = false;
        mesh->Locked = true;
        mesh->SetParent(this);
        meshes_ << mesh;
    }
}

void TModel3D::Clear()
{
    const QList<TMesh*> meshes = MeshCollection();
    meshes_.clear();
    for (TMesh* mesh : meshes) delete mesh;
}

} // namespace Zuv
