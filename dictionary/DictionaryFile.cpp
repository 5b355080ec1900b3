/*
 * Reads and writes dictionary files as raw cp1251 bytes, without decoding the entries. Reading
 * returns the file's lines; writing puts the fixed header in front of the given lines and replaces
 * the file. Both turn a failed file operation into AppError with the system's message. The header
 * is encoded once and then reused.
 */
#include "dictionary/DictionaryFile.h"

#include "app/AppError.h"
#include "text/Cp1251.h"
#include "text/TextCodec.h"

#include <QFile>

namespace dictionary {
namespace {

// The voice's documentation of its exception grammar, for whoever edits the
// file by hand. The trailing spaces are part of the file as the voice's
// tools wrote it; keep them.
constexpr const char16_t *kHeaderLines[] = {
    u"// cp1251",
    u"// Ограничения:",
    u"// Максимальная длинна словаря зависит от доступной оперативной памяти.",
    u"// Исключение и его произношение должны находится на одной строке      ",
    u"// и не превышать 256 символов.",
    u"// Слова должны быть только целиком, обобщающие символы не допускаются,",
    u"// поэтому желательно сразу вносить все грамматические формы слова и   ",
    u"// характерные словосочетания с этим словом, отличающиеся пороизношением.",
    u"// Исключение может содержать до пяти слов, необходимо что бы            ",
    u"// и в области произношения было столько же слов.                        ",
    u"// Запрещается использование знаков препинания в области исключения.     ",
    u"// Поэтому невозможно добавить в словарь исключений сокращение           ",
    u"// (аббревиатуру) - для этого есть словарь аббревиатур abb_rus.txt       ",
    u"// Обратите внимание: После модификаций, словарь исключения должен       ",
    u"// быть перезагружен в память.                                           ",
    u"// Vilmeru  ",
    u"/////////////////////////////////////////////////////////////////        ",
    u"// Coding : ",
    u"//    :   end of exception word - разделитель области исключения и произношения",
    u"//    []  phonetic codes                                                       ",
    u"//    <>  orthographic codes                                                   ",
    u"//    ##  word boundary - обозначают пробел в области произношения             ",
    u"//    /i  to ignore case - игнорировать регистр                                ",
    u"//    //  comment - комментарий                                                ",
    u"//    ()  word tag - ???                                                       ",
    u"//",
    u"/////////////////////////////////////////////////////////////////              ",
};

// Ends each line with a lone LF, unlike the CR LF after the dictionary lines, so the two parts of
// a written file differ in their line ends.
QByteArray buildHeader()
{
    QByteArray header;
    for (const char16_t *line : kHeaderLines) {
        header += cp1251::encode(QStringView(line));
        header += '\n';
    }
    return header;
}

} // namespace

const QByteArray &dictionaryHeader()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QByteArray header = buildHeader();
    return header;
}

// The header lines come back with the rest. They start with "//", so RemoveCommentLines can drop
// them; if they were written back, the file would hold the header twice.
QList<QByteArray> readDictionaryFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(file.errorString());
    // readAll returns whatever it got before a failure, so error() has to be asked to notice a
    // partial read.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError(file.errorString());
    return textcodec::splitListLines(bytes);
}

void writeDictionaryFile(const QString &path, const QList<QByteArray> &lines)
{
    // A copy, so appending leaves the shared header unchanged.
    QByteArray bytes = dictionaryHeader();
    bytes += textcodec::joinListLines(lines);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(file.errorString());
    if (file.write(bytes) != bytes.size())
        throw AppError(file.errorString());
    // close flushes what is still buffered, so an error such as a full disk may show only after
    // it.
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw AppError(file.errorString());
}

} // namespace dictionary
