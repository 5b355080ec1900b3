#pragma once
// The batch loop without the window: the list may change while it runs, so
// its size is asked anew before every book. The batch ends at the first book
// for which the recording reports a missing encoder: the person has seen the
// message once, and every further book would only show it again.

#include <functional>

namespace recorder {

// recordBook(index) loads, prepares and records one book and returns true
// when it recorded nothing because the encoder is missing. cancelled() is
// asked before every book (the window was closed). Returns how many books
// were handed to it.
int runBatch(const std::function<int()> &bookCount, const std::function<bool(int index)> &recordBook,
             const std::function<bool()> &cancelled = {});

} // namespace recorder
