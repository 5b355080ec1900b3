/*
 * Walks the book list by index and counts each book before looking at its outcome, so an encoder
 * missing at index 0 returns 1.
 */
#include "recorder/BatchRecording.h"

namespace recorder {

int runBatch(const std::function<int()> &bookCount, const std::function<bool(int index)> &recordBook,
             const std::function<bool()> &cancelled)
{
    int index = 0;
    while (index < bookCount() && !(cancelled && cancelled())) {
        const bool encoderMissing = recordBook(index);
        ++index;
        if (encoderMissing)
            break;
    }
    return index;
}

} // namespace recorder
