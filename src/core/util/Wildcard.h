#pragma once

#include <QString>

namespace harbex {

// Wildcard match ignoring letter case: "*" any run of characters (also none),
// "?" exactly one character. Keywords and patterns ("*.hxl", "VB*.*") use it;
// path identity does not.
bool wildcardMatch(QStringView text, QStringView pattern);

// Case-insensitive "starts with", for header keys and switches.
bool startsWithNoCase(QStringView text, QStringView prefix);

} // namespace harbex
