// Import and export of image-list pictures: the name rule and grouping of
// multi-file imports, placing files into sources by scale, the one-file
// import with its split and scale questions, and the export grid.
#include "mdcontroleditors/ZuvImageListImport.h"
#include "mdcontroleditors/ZuvImageListTexts.h"

#include "rtl/Format.h"

#include "zuv/Graphics.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cmath>

namespace mdce {

using namespace Zuv;

namespace ilimport {

// Pictures larger than this in either direction are not placed by a
// multi-file import.
constexpr int MaxImportSide = 256;

// Rounding to four decimals lets quotients be compared for equality in DefaultScale; whole applies
// the same tolerance when testing for an integer.
double round4(double v) { return std::round(v * 10000) / 10000; }
bool whole(double v) { return std::abs(v - std::round(v)) < 0.0001; }

// Returns the extension in upper case with its dot, or an empty text. The dot must come after the
// last separator of either kind, so a dot in a folder name, as in dir.v2/icon, is not taken for
// one.
QString upperExtension(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const int slash = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    return dot > slash ? fileName.mid(dot).toUpper() : QString();
}

// The filter is read on first use and then kept, so codecs registered after that do not show up in
// it.
const QString& upperFilter()
{
    static const QString filter = TBitmapCodecManager::GetFilterString().toUpper();
    return filter;
}

bool isBmp(const QString& fileName) { return upperExtension(fileName) == QLatin1String(".BMP"); }

// Fills the item from its file: the decoded picture as it is when no
// colour is made transparent, else the item's own reading of its file.
void fillFromFile(TCustomBitmapItem& item, TBitmap& decoded)
{
    const TCustomMultiResBitmap* c = item.MultiResBitmap();
    if (c && c->TransparentColor != TTransparentColors::None) {
        if (auto b = item.CreateBitmapFromFile()) item.SetBitmap(*b);
        return;
    }
    item.SetBitmap(decoded);
}

// Appends a destination image with a single layer that shows rect of the named source. The rect is
// in unscaled units, so callers divide pixel sizes by the scale first.
void addImage(TCustomImageList& list, const QString& source, const TRectF& rect)
{
    TLayer* layer = list.Destination().Add()->Layers().Add();
    layer->SetName(source);
    layer->SetRect(rect);
}

// Pairs BeginUpdate with EndUpdate through its lifetime, so an early return or an exception during
// an import cannot leave the list locked in an update.
struct TUpdate {
    explicit TUpdate(TCustomImageList& l) : list(l) { list.BeginUpdate(); }
    ~TUpdate() { list.EndUpdate(); }
    TCustomImageList& list;
};

} // namespace ilimport
using namespace ilimport;

// Guesses the scale of a square picture from a nominal size. Scales go in steps of one half, so
// twice the ratio must be whole: with size 10, 15 by 15 gives 3 and scale 1.5, while 16 by 16
// gives 3.2 and fails. Sides under 8 fail as well, and every failure leaves scale at 1.
bool DefaultScale(int size, int width, int height, float& scale)
{
    scale = 1;
    if (width < 8 || height < 8 || size <= 0) return false;
    const double a = round4(2.0 * width / size);
    const double c = round4(2.0 * height / size);
    if (a != c || a != std::floor(a)) return false;
    scale = float(std::lround(a)) / 2;
    return true;
}

TFileNameParts SplitImageFileName(const QString& fileName)
{
    TFileNameParts r;
    const QString& n = fileName;
    int d = n.lastIndexOf(QLatin1Char('.'));
    if (d < 1) d = 0;
    const auto digit = [&](int i) { return n[i] >= u'0' && n[i] <= u'9'; };
    if (d >= 3) {
        int g = d - 1;
        while (g >= 1 && !digit(g)) --g;
        if (g >= 1) {
            r.Suffix = n.mid(g + 1, d - g - 1);
            int start = g;
            while (start > 0 && digit(start - 1)) --start;
            // The digits must follow at least two characters and be at most five long. A name such
            // as photo123456.png fails here and, being neither a number nor short, ends up
            // unrecognised.
            if (start - 1 >= 1 && g - start + 1 <= 5) {
                r.SourceName = n.left(start);
                r.Recognised = true;
            }
        } else {
            r.SourceName = n.left(d);
            r.Recognised = true;
        }
        if (r.Recognised) {
            if (r.SourceName.size() >= 3 && (r.SourceName.endsWith(u'@') || r.SourceName.endsWith(u'_')))
                r.SourceName.chop(1);
            return r;
        }
    }
    // Fallback for names the rule above did not settle: the whole base name becomes the source
    // name. It is accepted if it had a suffix, is a plain number such as 123, or has at most two
    // characters. The suffix is cleared, so these names belong to the pass without suffix.
    r.SourceName = (d > 0 ? n.left(d) : n).trimmed();
    if (!r.Suffix.isEmpty()) {
        r.Recognised = true;
    } else {
        bool integer = false;
        r.SourceName.toLongLong(&integer);
        r.Recognised = integer || r.SourceName.size() <= 2;
    }
    r.Suffix.clear();
    return r;
}

bool IsImageFileName(const QString& fileName)
{
    const QString ext = upperExtension(fileName);
    return !ext.isEmpty() && upperFilter().contains(QLatin1Char('*') + ext);
}

// Takes the files directly in the folder, hidden ones included, in name order; subfolders are not
// entered.
QStringList ImageFilesOfFolder(const QString& folder)
{
    QStringList files;
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        if (IsImageFileName(info.fileName())) files << info.filePath();
    return files;
}

// Puts the narrowest picture first. PlaceGroup depends on this, because the first picture placed
// in an empty source sets the base size the others are measured against. Equal widths fall back to
// the name without regard to case.
bool InfoLess(const TBitmapInfo& left, const TBitmapInfo& right)
{
    if (left.Width != right.Width) return left.Width < right.Width;
    return QString::localeAwareCompare(left.Name.toUpper(), right.Name.toUpper()) < 0;
}

// Moves the files whose suffix matches into groups and takes them out of the list, together with
// those whose size cannot be read. What stays behind is for the next pass, so the index advances
// only when a file is kept. Groups are keyed by upper-case name, and the first spelling met
// becomes the source name.
void TListGroups::AddNames(QStringList& files, const QString& suffix, TImportCounters& counters)
{
    for (int i = 0; i < files.size();) {
        const QString& file = files[i];
        const TFileNameParts parts = SplitImageFileName(QFileInfo(file).fileName());
        if (!IsImageFileName(file) || !parts.Recognised || parts.Suffix.compare(suffix, Qt::CaseInsensitive) != 0) {
            ++i;
            continue;
        }
        // Only the header is read here: the picture is decoded when placed.
        const TSizeF size = TBitmapCodecManager::GetImageSize(file);
        if (size.isEmpty()) {
            ++counters.Failed;
            files.removeAt(i);
            continue;
        }
        TBitmapGroup& group = (*this)[parts.SourceName.toUpper()];
        if (group.List.isEmpty()) group.SubName = parts.SourceName;
        group.List.append({file, int(size.width())});
        files.removeAt(i);
    }
}

// Loads each picture of a group into the source of that name, creating the source if needed. The
// counters count files: two sizes of a new icon give one added and one updated, because the second
// finds the source the first made.
void PlaceGroup(TCustomImageList& list, const TBitmapGroup& group, TTileSize tile, TImportCounters& counters)
{
    const QString& name = group.SubName;
    for (const TBitmapInfo& info : group.List) {
        // The header is checked first so that an oversized file is never decoded; the decoded size
        // is tested again below in case the two differ.
        const TSizeF header = TBitmapCodecManager::GetImageSize(info.Name);
        if (header.width() > MaxImportSide || header.height() > MaxImportSide) {
            ++counters.Skipped;
            continue;
        }
        TBitmap bitmap;
        try {
            TBitmapCodecManager::LoadFromFile(info.Name, bitmap);
        } catch (const std::exception&) {
            ++counters.Failed;
            continue;
        }
        if (bitmap.IsEmpty()) {
            ++counters.Failed;
            continue;
        }
        if (bitmap.Width() > MaxImportSide || bitmap.Height() > MaxImportSide) {
            ++counters.Skipped;
            continue;
        }
        int s = list.Source().IndexOf(name);
        const bool created = s < 0;
        TCustomSourceItem* source;
        if (created) {
            source = list.Source().Add();
            s = source->Index();
            try {
                source->SetName(name);
            } catch (const EArgumentException&) {
                // A name the library refuses can hold no pictures.
                list.Source().Delete(s);
                ++counters.Skipped;
                continue;
            }
            source->MultiResBitmap().Clear();
        } else {
            source = list.Source().Items(s);
        }
        TCustomMultiResBitmap& multiRes = source->MultiResBitmap();

        // Zero means that no fitting scale was found, and the file is then skipped.
        double scale = 0;
        if (multiRes.Count() == 0) {
            float f = 1;
            // A lone picture has nothing to be measured against, so its scale is guessed, first
            // for size 10 and then for 16: 32 by 32 fails the first and gets 2 from the second. In
            // a larger group the narrowest picture simply becomes scale 1.
            if (group.List.size() == 1 && !DefaultScale(10, bitmap.Width(), bitmap.Height(), f))
                DefaultScale(16, bitmap.Width(), bitmap.Height(), f);
            scale = group.List.size() == 1 ? f : 1;
        } else {
            for (int k = 0; k < multiRes.Count() && scale == 0; ++k) {
                const TCustomBitmapItem* item = multiRes.Items(k);
                if (item->Width() <= 0 || item->Height() <= 0 || item->Scale() <= 0) continue;
                // Dividing by the item's unscaled size gives the scale the new picture would need.
                // Next to a 16 by 16 item at scale 1, a 24 by 24 picture gives 1.5 in both
                // directions and fits; 24 by 16 gives 1.5 and 1 and does not.
                const double a = bitmap.Width() / (item->Width() / item->Scale());
                const double b = bitmap.Height() / (item->Height() / item->Scale());
                if (std::abs(a - b) < 0.0001 && whole(2 * a)) scale = double(std::lround(2 * a)) / 2;
            }
        }
        TCustomBitmapItem* item = nullptr;
        if (scale > 0 && scale <= MaxBitmapScale) {
            item = multiRes.ItemByScale(scale, true, true);
            if (!item) {
                item = multiRes.Add();
                item->SetScale(scale);
            }
        }
        if (!item) {
            // A source created for this file goes again, so a rejected picture leaves no empty
            // source behind.
            if (created) list.Source().Delete(s);
            ++counters.Skipped;
            continue;
        }
        multiRes.SizeKind = TSizeKind::Source;
        multiRes.TransparentColor = isBmp(info.Name) ? TTransparentColors::Default : TTransparentColors::None;
        item->FileName = info.Name;
        fillFromFile(*item, bitmap);
        item->SetDormant(true);
        // Destination images are made only along with a new source. A further scale of an existing
        // source is shown by the layers already using its name.
        if (!created) {
            ++counters.Updated;
            continue;
        }
        ++counters.Added;
        const double w = bitmap.Width() / scale, h = bitmap.Height() / scale;
        // A picture that divides evenly into tiles becomes one image per tile, row by row. At
        // scale 1 and with tiles of 16, a picture of 64 by 32 gives 4 columns and 2 rows, so 8
        // images; otherwise the whole picture is one image.
        if (tile.Usable() && whole(w / tile.Width) && whole(h / tile.Height)) {
            const int columns = int(std::lround(w / tile.Width)), rows = int(std::lround(h / tile.Height));
            for (int row = 0; row < rows; ++row)
                for (int column = 0; column < columns; ++column)
                    addImage(list, name, TRectF(column * tile.Width, row * tile.Height, tile.Width, tile.Height));
        } else {
            addImage(list, name, TRectF(0, 0, w, h));
        }
    }
}

TImportCounters ImportFiles(TCustomImageList& list, QStringList& files, TTileSize tile)
{
    TImportCounters counters;
    if (files.isEmpty()) return counters;
    TUpdate update(list);
    TListGroups groups;
    groups.AddNames(files, QString(), counters);
    groups.AddNames(files, QStringLiteral("x"), counters);
    if (!groups.empty()) {
        int position = 0;
        for (auto& [key, group] : groups) {
            std::sort(group.List.begin(), group.List.end(), InfoLess);
            PlaceGroup(list, group, tile, counters);
            group.List.clear();
            // Decoded pictures are let go every ten groups, so a folder of
            // thousands of files never holds them all at once.
            if (position % 10 == 0) list.SetDormant(true);
            ++position;
        }
        list.SetDormant(true);
    }
    counters.Unmatched = int(files.size());
    return counters;
}

QString ImportReport(const TImportCounters& c)
{
    return Format(SSourcesAdded, {c.Added, c.Updated, c.Added + c.Updated, c.Failed, c.Skipped, c.Unmatched});
}

// Asks only when a scale other than 1 is plausible. A refusal, a missing callback or a size that
// fits neither 10 nor 16 gives 1.
float AskedScale(int width, int height, const TImportQuestions& questions)
{
    float s = 1;
    if (!DefaultScale(10, width, height, s) && !DefaultScale(16, width, height, s)) return 1;
    if (s == 1) return 1;
    return questions.AskScale && questions.AskScale(width, height, s) ? s : 1;
}

// Imports one file as a new source and adds its images after the given index. Returns the index of
// the last image added, or -1 if the name question is refused, in which case the source is deleted
// again. Missing callbacks mean a plain new source, no questions, no splitting and scale 1.
int AddImageFile(TCustomImageList& list, const QString& fileName, int index, TTileSize tile,
                 const TImportQuestions& questions)
{
    TUpdate update(list);
    TCustomSourceItem* source = questions.InsertSource ? questions.InsertSource(list) : list.Source().Add();
    try {
        source->SetName(QFileInfo(fileName).completeBaseName());
    } catch (const EArgumentException&) {
        // The generated name stays.
    }
    TCustomMultiResBitmap& multiRes = source->MultiResBitmap();
    // Keeps at most the first item, counting down so that a deletion does not shift the indexes
    // still to come.
    for (int k = multiRes.Count() - 1; k >= 1; --k) multiRes.Delete(k);
    if (questions.AskName && !questions.AskName(*source)) {
        list.Source().Delete(source->Index());
        return -1;
    }
    TBitmap bitmap;
    TBitmapCodecManager::LoadFromFile(fileName, bitmap);
    const int w = bitmap.Width(), h = bitmap.Height();
    int n = 1;
    if (tile.Usable() && w % tile.Width == 0 && h % tile.Height == 0
        && upperExtension(fileName) != QLatin1String(".ICO")) {
        n = (w / tile.Width) * (h / tile.Height);
        // Splitting needs an explicit yes; without it the sheet stays one image.
        if (n > 1 && !(questions.AskDivide && questions.AskDivide(fileName, n))) n = 1;
    }
    // For a split sheet the scale is judged by the tile, since the sheet itself is often not
    // square. A sheet of 64 by 32 with tiles of 32 asks about scale 2; if accepted, the source
    // measures 32 by 16 and the second tile lies at 16, 0 with side 16.
    const float s = n == 1 ? AskedScale(w, h, questions) : AskedScale(tile.Width, tile.Height, questions);
    multiRes.SizeKind = TSizeKind::Custom;
    multiRes.Width = int(std::lround(w / s));
    multiRes.Height = int(std::lround(h / s));
    if (isBmp(fileName)) multiRes.TransparentColor = TTransparentColors::Default;
    TCustomBitmapItem* item = multiRes.Count() > 0 ? multiRes.Items(0) : multiRes.Add();
    item->SetScale(s);
    item->FileName = fileName;
    fillFromFile(*item, bitmap);

    const QString name = source->Name();
    int i = index;
    // Inserts behind image i while another image follows, else appends. Since i moves to the new
    // image each time, the tiles of one sheet stay together and in order. An index of -1 appends.
    const auto next = [&]() -> TCustomDestinationItem* {
        TDestinationCollection& images = list.Destination();
        if (i + 1 > 0 && i + 1 < images.Count()) {
            ++i;
            return images.Insert(i);
        }
        TCustomDestinationItem* added = images.Add();
        i = added->Index();
        return added;
    };
    const auto layer = [&](TCustomDestinationItem* image, const TRectF& rect) {
        TLayer* l = image->Layers().Add();
        l->SetName(name);
        l->SetRect(rect);
    };
    if (n == 1) {
        layer(next(), TRectF(0, 0, std::lround(w / s), std::lround(h / s)));
    } else {
        const int columns = w / tile.Width;
        for (int k = 0; k < n; ++k)
            layer(next(), TRectF(std::lround((k % columns) * tile.Width / double(s)),
                                 std::lround((k / columns) * tile.Height / double(s)),
                                 std::lround(tile.Width / double(s)), std::lround(tile.Height / double(s))));
    }
    return i;
}

// Looks for a row count near the square root that leaves the smallest remainder, trying up to five
// steps to either side and stopping at an exact divisor. 12 images give 4 columns by 3 rows. 53
// has no divisor in reach, so 4 rows with remainder 1 win and 14 columns leave three cells empty.
// No images give 0 columns and 1 row.
QSize ExportGrid(int count)
{
    const int n = std::max(count, 0);
    const int s = std::max(1, int(std::sqrt(double(n))));
    int rows = std::max(n, 1), best = INT_MAX;
    const auto test = [&](int candidate) {
        if (candidate <= 0) return false;
        // Only a strictly smaller remainder replaces the choice, so of equal candidates the one
        // tried first, nearer the root, stays.
        if (n % candidate < best) {
            rows = candidate;
            best = n % candidate;
        }
        return best == 0;
    };
    for (int i = 0; i <= 5; ++i) {
        if (test(s + i)) break;
        if (s > i && test(s - i)) break;
    }
    return {(n + rows - 1) / rows, rows};
}

// Draws the images row by row into one sheet, image j at column j modulo the columns. The sheet is
// cleared to transparent first, so unused cells and images without a picture stay transparent.
void ExportImages(TCustomImageList& list, TTileSize tile, const QString& fileName)
{
    const QSize grid = ExportGrid(list.Count());
    TBitmap sheet(tile.Width * grid.width(), tile.Height * grid.height());
    TCanvas& canvas = sheet.Canvas();
    if (canvas.BeginScene()) {
        canvas.Clear(TAlphaColors::Null);
        for (int j = 0; j < list.Count(); ++j) {
            const TBitmap* picture = list.Bitmap(TSizeF(tile.Width, tile.Height), j);
            if (!picture) continue;
            const TRectF cell((j % grid.width()) * tile.Width, (j / grid.width()) * tile.Height, tile.Width,
                              tile.Height);
            canvas.DrawBitmap(*picture, TRectF(0, 0, picture->Width(), picture->Height()), cell, 1, true);
        }
        canvas.EndScene();
    }
    sheet.SaveToFile(fileName);
}

} // namespace mdce
