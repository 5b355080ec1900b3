#include "text/ReaderLoader.h"

#include "base/AppError.h"
#include "text/DocumentFormats.h"
#include "text/DocumentReaders.h"
#include "text/FileBytes.h"
#include "text/TextCodec.h"

#include <QFile>

// A form feed or an escape sequence here and there is text still.
bool looksLikeText(QByteArrayView head)
{
    switch (textcodec::detect(head)) {
    case textcodec::Encoding::Utf16LE:
    case textcodec::Encoding::Utf16BE:
    case textcodec::Encoding::Utf16LENoBom:
    case textcodec::Encoding::Utf16BENoBom:
        return true;
    default:
        break;
    }
    qsizetype controls = 0;
    for (const char c : head) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0)
            return false;
        controls += b < 0x20 && b != '\t' && b != '\n' && b != '\r';
    }
    return controls <= 4 || controls * 10 <= head.size();
}

std::unique_ptr<DocumentReader> loadDocumentReader(const QString &path)
{
    const std::unique_ptr<QFile> file = filebytes::openRegular(path, true);
    if (!file)
        return nullptr;
    FileProbe probe(path, file->read(4096));
    file->close();

    Evidence evidence = Evidence::None;
    const DocumentFormat *format = documentFormatOf(probe, &evidence);
    if (evidence >= Evidence::Signature)
        return format->reader(path);
    // Encrypted Word, Excel and PowerPoint documents of the ZIP-based formats
    // are OLE containers; the old binary formats are too, and have no reader.
    if (probe.head().startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return probe.nameEndsWith({u"docx"_qs, u"docm"_qs, u"dotx"_qs, u"xlsx"_qs, u"pptx"_qs})
            ? makeUnreadableDocument(ReadOutcome::Password)
            : nullptr;
    // A name that promises a binary format the content does not bear out is
    // a broken or mislabelled document, not text to be read as it is: one
    // of a format with a signature, or of one the program does not read.
    QStringList promised{u"fb2.zip"_qs, u"doc"_qs, u"xlsx"_qs, u"pptx"_qs, u"zip"_qs};
    for (const DocumentFormat &f : documentFormats())
        if (f.signedContent)
            promised += f.suffixes;
    if (probe.nameEndsWith(promised))
        return makeUnreadableDocument(ReadOutcome::Damaged);
    return format ? format->reader(path) : nullptr;
}
