#pragma once

#include <QString>

#include <utility>

namespace harbex {

// A failed file operation, carried as a value up to the place that shows it:
// the system's errno (or one of Harbex's own numbers) and its description.
struct FsError {
    // Where a copy failed, when the operation can tell: reading its source or
    // writing its target. Other operations leave it Unknown.
    enum class Side : unsigned char { Unknown, Source, Target };

    int code = 0;
    QString text;
    Side side = Side::Unknown;

    bool ok() const { return code == 0; }
    explicit operator bool() const { return code != 0; } // true when it failed

    static FsError none() { return {}; }
    static FsError fromErrno(int errnoValue);
    static FsError make(int code, QString text) { return FsError{code, std::move(text)}; }
    // The same error, noted as met on one side of a copy.
    FsError on(Side where) const
    {
        FsError e = *this;
        e.side = where;
        return e;
    }
};

// A value or the error that kept it from being produced.
template <class T>
struct FsResult {
    T value{};
    FsError error;

    bool ok() const { return error.ok(); }
};

} // namespace harbex
