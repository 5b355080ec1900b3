#include "text/BookFile.h"

#include "text/FileBytes.h"
#include "text/TextCodec.h"

#include <QMimeDatabase>

namespace bookfile {

bool isPlainText(const QString &path)
{
    return QMimeDatabase().mimeTypeForFile(path).name() == u"text/plain";
}

QString load(const QString &path)
{
    return textcodec::decodeBook(filebytes::read(path));
}

void save(const QString &path, QStringView text)
{
    filebytes::write(path, textcodec::encodeBook(text));
}

} // namespace bookfile
