#include "text/DocumentInfo.h"

#include "text/FilterLoader.h"

#include <QFileInfo>
#include <QMimeDatabase>

DocumentInfo completedInfo(DocumentInfo info, const QString &path)
{
    for (QString *text : {&info.title, &info.author, &info.year})
        *text = text->simplified().left(kMaxInfoChars);
    // The content decides the type: what a book declares is often wrong,
    // and what is no picture is no cover.
    const QString type = info.cover.size() > kMaxCoverBytes
        ? QString()
        : QMimeDatabase().mimeTypeForData(info.cover).name();
    if (type.startsWith(u"image/"_qs)) {
        info.coverMimeType = type;
    } else {
        info.cover.clear();
        info.coverMimeType.clear();
    }
    if (info.title.isEmpty()) {
        QString name = QFileInfo(path).completeBaseName();
        if (name.endsWith(u".fb2"_qs, Qt::CaseInsensitive))
            name.chop(4);
        info.title = name.left(kMaxInfoChars);
    }
    return info;
}

DocumentInfo documentInfoForFile(const QString &path)
{
    DocumentInfo info;
    if (const std::unique_ptr<DocumentFilter> filter = loadDocumentFilter(path))
        if (filter->Init(kExtractInitFlags) == filter_result::S_OK)
            info = filter->info();
    return completedInfo(std::move(info), path);
}
