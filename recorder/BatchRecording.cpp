#include "recorder/BatchRecording.h"

namespace recorder {

int runBatch(const std::function<int()> &bookCount, const std::function<bool(int index)> &recordBook)
{
    int index = 0;
    while (index < bookCount()) {
        const bool encoderMissing = recordBook(index);
        ++index;
        if (encoderMissing)
            break;
    }
    return index;
}

} // namespace recorder
