#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

#include <optional>

namespace harbex {

// One exclusion of a backup list (an "Exclude:" line), in the shapes a
// .gitignore file uses:
//  - within a name, "*" matches any run of characters, "?" one character,
//    "[abc]", "[a-z]", "[[:digit:]]" one of a set and "[!abc]" ("[^abc]") one
//    character outside it; "\" takes the next character as it stands, and a
//    "[" without its "]" stands for itself;
//  - a pattern without "/" ("*.tmp") matches a name at any depth;
//  - a trailing "/" ("build/") matches folders only;
//  - a leading "/" makes it an absolute path ("/home/me/Projects/big/"); a "/"
//    elsewhere ("src/generated") a path from the top of the listed folder;
//  - "**" as a whole name matches any number of folders: "**/cache" a cache
//    at any depth, "a/**/b" b anywhere below a, "cache/**" everything inside
//    cache (not cache itself);
//  - a leading "!" brings back what the patterns before it left out.
// Letter case counts, as it does in Linux names. A character is a Unicode
// character; a byte of a name that is not UTF-8 (a lone surrogate, see
// PathBytes.h) is one character of its own.
class ExcludePattern {
public:
    // nullopt for a text that names nothing ("", "/", "!") or ends in a lone
    // "\".
    static std::optional<ExcludePattern> parse(QStringView text);

    const QString& text() const { return m_text; }
    bool negated() const { return m_negated; }
    bool foldersOnly() const { return m_foldersOnly; }

    // An entry as the patterns look at it: its absolute path and its path
    // from the top of the listed folder (never empty: the listed folder itself
    // is never matched), each split into names once, when a pattern first
    // asks.
    class Entry {
    public:
        using Names = QVarLengthArray<QStringView, 24>;
        Entry(QStringView path, QStringView relPath) : m_path(path), m_relPath(relPath) {}
        QStringView name() const;
        const Names& pathNames();
        const Names& relNames();

    private:
        QStringView m_path;
        QStringView m_relPath;
        std::optional<Names> m_pathNames;
        std::optional<Names> m_relNames;
    };

    // Whether the pattern matches the entry; foldersOnly() is the caller's
    // to check.
    bool matches(Entry& entry) const;
    bool matches(QStringView path, QStringView relPath) const
    {
        Entry entry(path, relPath);
        return matches(entry);
    }

    // Parsing state and the compiled form; public for the parser's helpers.
    struct CharSet {
        bool negated = false;
        QList<std::pair<char32_t, char32_t>> ranges;
        QList<int> named; // classes of [[:name:]], as the parser numbers them
    };
    struct Token {
        enum class Kind { Literal, AnyOne, AnyRun, Set };
        Kind kind = Kind::Literal;
        char32_t ch = 0; // Literal
        int set = -1;    // Set: index into sets
    };
    struct Segment {
        bool anyFolders = false; // "**": any number of names
        QList<Token> tokens;
        // The shapes most names take, matched without the general walk:
        // "name", "prefix*", "*suffix" (literal holds the characters).
        enum class Shape { General, Exact, Prefix, Suffix };
        Shape shape = Shape::General;
        QString literal;
    };

private:
    enum class Anchor { Name, Relative, Absolute };

    bool matchesName(const Segment& segment, QStringView name) const;
    bool matchesNames(const Entry::Names& names) const;
    bool tokenMatches(const Token& token, char32_t ch) const;

    QString m_text;
    bool m_negated = false;
    bool m_foldersOnly = false;
    Anchor m_anchor = Anchor::Name;
    QList<Segment> m_segments;
    QList<CharSet> m_sets;
};

// The exclusions of a list, in their order: the last pattern that matches an
// entry decides whether it is left out ("!" patterns bring it back). A folder
// that is left out is not entered, so no pattern brings back what lies in it.
class ExcludePatterns {
public:
    ExcludePatterns() = default;
    // The usable patterns of the texts; the others are passed over.
    explicit ExcludePatterns(const QStringList& texts);

    // Adds a pattern below the others; false (and nothing added) for a text
    // that is no usable pattern.
    bool add(QStringView text);
    bool isEmpty() const { return m_patterns.isEmpty(); }
    qsizetype size() const { return m_patterns.size(); }

    // Whether an entry below a listed folder is left out: its absolute path,
    // its path from the top of the listed folder, and whether it is a folder
    // (a link is not, whatever it points to).
    bool excludes(QStringView path, QStringView relPath, bool isFolder) const;

private:
    QList<ExcludePattern> m_patterns;
};

// A pattern that matches exactly the given name or path: every character
// that patterns read otherwise ("\", "*", "?", "[", a leading "!", blanks at
// either end) is preceded by a "\". A "/" stays a separator.
QString escapedForPattern(QStringView text);

} // namespace harbex
