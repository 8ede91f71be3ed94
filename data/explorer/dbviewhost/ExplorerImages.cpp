/*
 * Keeps the single list of 16 by 16 icons that explorer nodes refer to by index. The list is built
 * on the first call of DataExplorerImages(), beginning with fixed pictures from the application's
 * style; the Add methods append behind them, so an index already given out keeps its picture.
 * finalization() drops the list, and a later call would build a fresh one holding just the fixed
 * pictures.
 */
#include "dbviewhost/ExplorerImages.h"

#include "hostdesign/DataExplorerAPI.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <memory>

namespace {

std::unique_ptr<TDataExplorerImages> gImages;

// A picture of 16 by 16 pixels drawn from an icon.
QIcon picture(const QIcon& source)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    source.paint(&painter, QRect(0, 0, 16, 16));
    painter.end();
    return QIcon(p);
}

} // namespace

TDataExplorerImages::TDataExplorerImages()
{
    // Closed and open folder, connection, database, fields, indexes, no
    // connection, packages, stored procedure, synonyms, (spare), tables,
    // views, server methods.
    static const QStyle::StandardPixmap kPictures[kFixedImages] = {
        QStyle::SP_DirClosedIcon,      QStyle::SP_DirOpenIcon,
        QStyle::SP_DriveNetIcon,       QStyle::SP_DriveHDIcon,
        QStyle::SP_FileDialogListView, QStyle::SP_FileDialogContentsView,
        QStyle::SP_BrowserStop,        QStyle::SP_DirIcon,
        QStyle::SP_MediaPlay,          QStyle::SP_FileLinkIcon,
        QStyle::SP_FileIcon,           QStyle::SP_FileDialogDetailedView,
        QStyle::SP_FileDialogInfoView, QStyle::SP_ComputerIcon,
    };
    // Without an application object there is no style to ask; empty icons then fill the places, so
    // the pi numbers below still fit.
    for (QStyle::StandardPixmap p : kPictures) FImages << (qApp ? picture(qApp->style()->standardIcon(p)) : QIcon());
    piClosedFolder = 0;
    piOpenFolder = 1;
    piConnection = 2;
    piDatabase = 3;
    piFields = 4;
    piIndexes = 5;
    piNoConnection = 6;
    piPackages = 7;
    piStoredProc = 8;
    piSynonyms = 9;
    // Position 10 is the spare picture, so the numbering jumps from 9 to 11.
    piTables = 11;
    piViews = 12;
    piServerMethods = 13;
}

TDataExplorerImages::~TDataExplorerImages() = default;

int TDataExplorerImages::AddImages(const QList<QIcon>& AImages)
{
    // Read before appending: with 14 pictures held, three new icons take 14 to 16 and 14 is
    // returned.
    const int first = Count();
    for (const QIcon& i : AImages) FImages << picture(i);
    return first;
}

int TDataExplorerImages::AddSystemImage(int ASystemIndex)
{
    // A system icon is drawn once; asking again gives the index from the first time.
    const auto known = FAddedIndexes.constFind(ASystemIndex);
    if (known != FAddedIndexes.constEnd()) return *known;
    QFileIconProvider provider;
    const int index = Count();
    FImages << picture(provider.icon(QAbstractFileIconProvider::IconType(ASystemIndex)));
    FAddedIndexes.insert(ASystemIndex, index);
    return index;
}

TDataExplorerImages* DataExplorerImages()
{
    if (!gImages) gImages = std::make_unique<TDataExplorerImages>();
    return gImages.get();
}

namespace ExplorerImages {

void initialization() { DataExplorerImages(); }

void finalization() { gImages.reset(); }

} // namespace ExplorerImages
