#pragma once

#include "core/util/Wildcard.h"

#include <QLatin1String>
#include <QStringView>

namespace harbex {

// How Harbex spells the names of its own files and the end of a rule entry.
// Every part of the code takes them from here.

// A backup list file: "*.hxl", letter case ignored.
inline constexpr QStringView kListFilePattern = u"*.hxl";
inline bool isListFileName(QStringView path)
{
    return wildcardMatch(path, kListFilePattern);
}

// The comment file beside a stored copy: the copy's name + ".hxc".
inline constexpr QLatin1String kCommentSuffix(".hxc");
inline constexpr QStringView kCommentFilePattern = u"*.hxc";

// A rule entry of a list: a folder followed by "/*", for the files lying
// directly in it.
inline constexpr QLatin1String kRuleSuffix("/*");
inline bool isRulePath(QStringView path)
{
    return path.endsWith(kRuleSuffix);
}
// The folder of a rule entry (the path without "/*"); another path as it is.
inline QString withoutRuleSuffix(const QString& path)
{
    return isRulePath(path) ? path.chopped(kRuleSuffix.size()) : path;
}

} // namespace harbex
