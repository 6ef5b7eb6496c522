#pragma once

#include "core/util/ErrorSites.h"
#include "core/util/FsError.h"

namespace harbex {

// A failure on its way to the place that shows it: what went wrong (errno or
// one of Harbex's own numbers, and its text), and where, as the common error
// box names it: the site and the step (10, 20, ...) within it.
struct Failure {
    FsError error;
    ErrorSite site = ErrorSite::None;
    int line = 0;

    bool failed() const { return !error.ok(); }
    explicit operator bool() const { return failed(); }

    static Failure at(ErrorSite site, int line, FsError error) { return Failure{std::move(error), site, line}; }
};

// A result with the failure that spoilt it, if any. The value is what the
// operation gives in that case (an empty text, 0, a marker date), so callers
// that only show the failure can go on with it.
template <class T>
struct Outcome {
    T value{};
    Failure failure;

    bool ok() const { return !failure.failed(); }
};

} // namespace harbex
