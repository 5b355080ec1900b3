#pragma once
// The three-call protocol by which a document hands out its text: Init once,
// then GetChunk for each chunk and GetText until the chunk's text is used up.
// The result codes keep the values of the Windows filter interface so that a
// result from any filter reads the same everywhere.

#include "text/DocumentInfo.h"

#include <QtGlobal>

#include <cstdint>

using FilterResult = std::int32_t;

namespace filter_result {
constexpr FilterResult S_OK = 0;
constexpr FilterResult FILTER_E_END_OF_CHUNKS = FilterResult(0x80041700u);
constexpr FilterResult FILTER_E_NO_MORE_TEXT = FilterResult(0x80041701u);
constexpr FilterResult FILTER_E_ACCESS = FilterResult(0x80041703u);
constexpr FilterResult FILTER_E_NO_TEXT = FilterResult(0x80041705u);
constexpr FilterResult FILTER_E_EMBEDDING_UNAVAILABLE = FilterResult(0x80041707u);
constexpr FilterResult FILTER_E_LINK_UNAVAILABLE = FilterResult(0x80041708u);
constexpr FilterResult FILTER_S_LAST_TEXT = FilterResult(0x00041709);
constexpr FilterResult FILTER_E_PASSWORD = FilterResult(0x8004170Bu);
constexpr FilterResult FILTER_E_UNKNOWNFORMAT = FilterResult(0x8004170Cu);
constexpr FilterResult E_FAIL = FilterResult(0x80004005u);
} // namespace filter_result

// IFILTER_INIT_CANON_PARAGRAPHS | CANON_HYPHENS | CANON_SPACES |
// APPLY_INDEX_ATTRIBUTES | APPLY_OTHER_ATTRIBUTES | INDEXING_ONLY | SEARCH_LINKS
constexpr quint32 kExtractInitFlags = 253;

class DocumentFilter
{
public:
    virtual ~DocumentFilter() = default;

    virtual FilterResult Init(quint32 flags) = 0;
    // Moves to the next chunk. Chunk descriptions are of no use to a reader
    // and are therefore not handed out.
    virtual FilterResult GetChunk() = 0;
    // *count holds the buffer's capacity on entry and the number of UTF-16
    // characters written on return.
    virtual FilterResult GetText(qsizetype *count, char16_t *buffer) = 0;
    // What the document says about itself, known once Init has succeeded.
    virtual DocumentInfo info() const { return {}; }
};
