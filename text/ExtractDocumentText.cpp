#include "text/ExtractDocumentText.h"

#include "text/Cp1251.h"
#include "text/FilterLoader.h"

#include <memory>

namespace extraction {

using namespace filter_result;

namespace {

bool isKnownChunkResult(FilterResult r)
{
    return r == S_OK || r == FILTER_E_END_OF_CHUNKS || r == FILTER_E_EMBEDDING_UNAVAILABLE
        || r == FILTER_E_LINK_UNAVAILABLE || r == FILTER_E_ACCESS || r == FILTER_E_PASSWORD;
}

bool isKnownTextResult(FilterResult r)
{
    return r == S_OK || r == FILTER_E_NO_TEXT || r == FILTER_E_NO_MORE_TEXT
        || r == FILTER_S_LAST_TEXT;
}

} // namespace

QString windowPiece(QStringView piece)
{
    const qsizetype nul = piece.indexOf(QChar(u'\0'));
    if (nul >= 0)
        piece = piece.first(nul);
    return cp1251::decode(cp1251::encode(piece));
}

void extractFromFilter(DocumentFilter &filter, const AppendLine &appendLine,
                       const ProcessEvents &processEvents)
{
    if (filter.Init(kExtractInitFlags) != S_OK)
        return;

    // One buffer for the whole extraction: pieces are copied out once each.
    QString buffer(kPieceCapacity, Qt::Uninitialized);
    char16_t *data = reinterpret_cast<char16_t *>(buffer.data());
    int unknownChunks = 0;

    for (;;) {
        const FilterResult chunk = filter.GetChunk();
        processEvents();
        if (chunk == FILTER_E_END_OF_CHUNKS || chunk == FILTER_E_ACCESS
            || chunk == FILTER_E_PASSWORD)
            return;
        if (chunk == FILTER_E_EMBEDDING_UNAVAILABLE || chunk == FILTER_E_LINK_UNAVAILABLE) {
            unknownChunks = 0;
            continue;
        }
        if (isKnownChunkResult(chunk))
            unknownChunks = 0;
        else if (++unknownChunks > kMaxUnknownInARow)
            return;

        int unknownTexts = 0;
        for (;;) {
            processEvents();
            qsizetype count = kPieceCapacity;
            const FilterResult text = filter.GetText(&count, data);
            count = qBound<qsizetype>(0, count, kPieceCapacity);
            appendLine(windowPiece(QStringView(data, count)));
            if (text == FILTER_E_NO_TEXT || text == FILTER_E_NO_MORE_TEXT
                || text == FILTER_S_LAST_TEXT)
                break;
            if (isKnownTextResult(text))
                unknownTexts = 0;
            else if (++unknownTexts > kMaxUnknownInARow)
                return;
        }
    }
}

void ExtractDocumentText(const QString &path, const AppendLine &appendLine,
                         const ProcessEvents &processEvents, DocumentInfo *info)
{
    const std::unique_ptr<DocumentFilter> filter = loadDocumentFilter(path);
    if (filter)
        extractFromFilter(*filter, appendLine, processEvents);
    if (info)
        *info = completedInfo(filter ? filter->info() : DocumentInfo(), path);
}

} // namespace extraction
