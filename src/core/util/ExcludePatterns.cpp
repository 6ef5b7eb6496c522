/*
 * Decides whether a path is excluded by a list of wildcard patterns. parse() turns a text into
 * segments, one for each name between slashes, made of tokens, and picks an anchor that says
 * whether the last name, the relative path or the full path is compared. excludes() wraps the path
 * in one Entry and hands it to the patterns in order, the later ones able to overturn the earlier.
 * The Entry splits its paths on first need and keeps the names for the remaining patterns. Set
 * tokens hold an index into the pattern's own list of sets, so tokens mean nothing apart from
 * their pattern.
 */
#include "core/util/ExcludePatterns.h"

#include <QChar>

#include <array>

namespace harbex {

namespace {

using Token = ExcludePattern::Token;
using Segment = ExcludePattern::Segment;
using CharSet = ExcludePattern::CharSet;

constexpr char32_t kBackslash = U'\\';

// The character at i and how many UTF-16 units it takes: a surrogate pair is
// one character, a lone surrogate (a byte that is not UTF-8) another.
char32_t characterAt(QStringView text, qsizetype i, qsizetype* units)
{
    // The index must lie inside the text. The unit count is 1 or 2, so a loop that adds it moves
    // forward each time.
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    *units = 1;
    return c.unicode();
}

// The classes of "[[:name:]]", in the order of their numbers.
constexpr std::array<const char*, 12> kClassNames{"alnum", "alpha", "blank", "cntrl", "digit", "graph",
                                                  "lower", "print", "punct", "space", "upper", "xdigit"};

// The number is an index into kClassNames, "digit" being 4, so the array and these cases must be
// changed together.
bool inNamedClass(int named, char32_t ch)
{
    const bool ascii = ch < 0x80;
    switch (named) {
    case 0:
        return QChar::isLetterOrNumber(ch);
    case 1:
        return QChar::isLetter(ch);
    case 2:
        return ch == U' ' || ch == U'\t';
    case 3:
        return QChar::category(ch) == QChar::Other_Control;
    case 4:
        // Digits are the ASCII ones only, whereas class 0 above accepts digits and letters of any
        // script.
        return ch >= U'0' && ch <= U'9';
    case 5:
        return QChar::isPrint(ch) && !QChar::isSpace(ch);
    case 6:
        return QChar::isLower(ch);
    case 7:
        return QChar::isPrint(ch);
    case 8:
        // Unicode files "$", "+" and "<" under symbols, not punctuation, so the ASCII symbols are
        // added. A symbol beyond ASCII, such as the euro sign, does not match.
        return QChar::isPunct(ch) || (ascii && QChar::isSymbol(ch));
    case 9:
        return QChar::isSpace(ch);
    case 10:
        return QChar::isUpper(ch);
    case 11:
        return (ch >= U'0' && ch <= U'9') || (ch >= U'a' && ch <= U'f') || (ch >= U'A' && ch <= U'F');
    default:
        return false;
    }
}

// Reads "[...]" that begins at text[from] (the "["). The index after its
// "]", or -1 when it has none (or names an unknown class): the "[" then
// stands for itself.
qsizetype parseSet(QStringView text, qsizetype from, CharSet& set)
{
    // On -1 the set may already be partly filled, so the caller must throw it away.
    qsizetype i = from + 1;
    if (i < text.size() && (text[i] == QLatin1Char('!') || text[i] == QLatin1Char('^'))) {
        set.negated = true;
        ++i;
    }
    bool first = true;
    while (i < text.size()) {
        // A "]" in first place is a member, not the end: "[]a]" holds "]" and "a".
        if (text[i] == QLatin1Char(']') && !first)
            return i + 1;
        first = false;
        if (text[i] == QLatin1Char('[') && i + 1 < text.size() && text[i + 1] == QLatin1Char(':')) {
            // In "[[:digit:]x]" the inner "[" is at 1 and ":]" at 8, so the name is the 5
            // characters from 3, and reading goes on at 10 with the "x".
            const qsizetype end = text.indexOf(QLatin1String(":]"), i + 2);
            if (end < 0)
                return -1;
            const QStringView name = text.mid(i + 2, end - i - 2);
            int found = -1;
            for (int k = 0; k < int(kClassNames.size()); ++k) {
                if (name == QLatin1String(kClassNames[size_t(k)]))
                    found = k;
            }
            if (found < 0)
                return -1;
            set.named.append(found);
            i = end + 2;
            continue;
        }
        qsizetype units = 0;
        // A backslash makes the next character an ordinary member, so "[\]]" holds just "]".
        if (text[i].unicode() == kBackslash && i + 1 < text.size())
            ++i;
        const char32_t low = characterAt(text, i, &units);
        i += units;
        char32_t high = low;
        // A "-" forms a range only if something other than "]" follows it. In "[a-]" it is a
        // member of its own.
        if (i + 1 < text.size() && text[i] == QLatin1Char('-') && text[i + 1] != QLatin1Char(']')) {
            ++i;
            if (text[i].unicode() == kBackslash && i + 1 < text.size())
                ++i;
            high = characterAt(text, i, &units);
            i += units;
        }
        // A single character is stored as a range with equal ends. A reversed range such as
        // "[z-a]" is kept too, but no character falls into it.
        set.ranges.append({low, high});
    }
    return -1;
}

// A name of a pattern being read: its tokens, and whether it is "**".
struct NameReader {
    Segment segment;
    int stars = 0;      // unescaped "*" in a row, from the start
    bool other = false; // anything else was read
    bool empty() const { return segment.tokens.isEmpty(); }

    // Stars are counted apart from the tokens because runs of them collapse into one token. The
    // count is what still tells "**" (2) from "*" (1) and "***" (3) in take().
    void add(Token token)
    {
        const bool star = token.kind == Token::Kind::AnyRun;
        if (star && !other)
            ++stars;
        else
            other = true;
        // "**" inside a name is a plain "*".
        if (star && !segment.tokens.isEmpty() && segment.tokens.back().kind == Token::Kind::AnyRun)
            return;
        segment.tokens.append(token);
    }
    Segment take()
    {
        // The flag must be worked out before the reader is reset for the next name.
        Segment out = std::move(segment);
        out.anyFolders = !other && stars == 2;
        *this = NameReader();
        return out;
    }
};

Segment anyName()
{
    Segment s;
    s.tokens.append(Token{Token::Kind::AnyRun, 0, -1});
    return s;
}

// The names of a path, without empty ones.
void splitNames(QStringView path, ExcludePattern::Entry::Names& names)
{
    // The names are views into the path, so its text must outlive them. Doubled, leading and
    // trailing slashes leave no names: "/a//b/" gives "a" and "b".
    qsizetype start = 0;
    while (start <= path.size()) {
        qsizetype end = path.indexOf(QLatin1Char('/'), start);
        if (end < 0)
            end = path.size();
        if (end > start)
            names.append(path.mid(start, end - start));
        start = end + 1;
    }
}

// The shape of a name whose tokens are literals around at most one "*" at
// either end; General for any other.
void findShape(Segment& segment)
{
    const QList<Token>& tokens = segment.tokens;
    // A lone "*" counts as a star in front only. It becomes a suffix with an empty literal, which
    // every name ends with.
    const bool starFirst = !tokens.isEmpty() && tokens.front().kind == Token::Kind::AnyRun;
    const bool starLast = tokens.size() > 1 && tokens.back().kind == Token::Kind::AnyRun;
    if (starFirst && starLast)
        return;
    QString literal;
    for (qsizetype i = starFirst ? 1 : 0; i < tokens.size() - (starLast ? 1 : 0); ++i) {
        // A "?", a set or a star in the middle, as in "a*b", needs the token by token match.
        // "*.log" gets through as the suffix ".log".
        if (tokens.at(i).kind != Token::Kind::Literal)
            return;
        const char32_t ch = tokens.at(i).ch;
        // Names are compared as UTF-16, so a character above U+FFFF goes back to its two units.
        if (QChar::requiresSurrogates(ch)) {
            literal += QChar(QChar::highSurrogate(ch));
            literal += QChar(QChar::lowSurrogate(ch));
        } else {
            literal += QChar(char16_t(ch));
        }
    }
    segment.literal = literal;
    segment.shape = starFirst ? Segment::Shape::Suffix : starLast ? Segment::Shape::Prefix : Segment::Shape::Exact;
}

} // namespace

std::optional<ExcludePattern> ExcludePattern::parse(QStringView text)
{
    ExcludePattern p;
    p.m_text = text.toString();
    qsizetype i = 0;
    if (i < text.size() && text[i] == QLatin1Char('!')) {
        p.m_negated = true;
        ++i;
    }
    bool leadingSlash = false;
    bool trailingSlash = false;
    NameReader name;
    while (i < text.size()) {
        const QChar c = text[i];
        trailingSlash = false;
        if (c == QLatin1Char('/')) {
            // Only a "/" ahead of the first name anchors the pattern, and "!/a" counts as such
            // since the "!" is already consumed.
            if (p.m_segments.isEmpty() && name.empty())
                leadingSlash = true;
            if (!name.empty())
                p.m_segments.append(name.take());
            // Cleared again by the next character that is not a slash, so the flag survives only
            // for a slash at the very end.
            trailingSlash = true;
            ++i;
            continue;
        }
        if (c == QLatin1Char('*') || c == QLatin1Char('?')) {
            name.add(Token{c == QLatin1Char('*') ? Token::Kind::AnyRun : Token::Kind::AnyOne, 0, -1});
            ++i;
            continue;
        }
        if (c == QLatin1Char('[')) {
            CharSet set;
            const qsizetype after = parseSet(text, i, set);
            // If the set has no proper end, control falls through and the "[" is added as a
            // literal.
            if (after > 0) {
                p.m_sets.append(set);
                name.add(Token{Token::Kind::Set, 0, int(p.m_sets.size() - 1)});
                i = after;
                continue;
            }
        }
        if (c.unicode() == kBackslash) {
            if (i + 1 == text.size())
                return std::nullopt; // a lone "\" at the end escapes nothing
            ++i;
        }
        qsizetype units = 0;
        const char32_t ch = characterAt(text, i, &units);
        name.add(Token{Token::Kind::Literal, ch, -1});
        i += units;
    }
    if (!name.empty())
        p.m_segments.append(name.take());
    // A text without a single name, such as "", "!" or "/", is no pattern.
    if (p.m_segments.isEmpty())
        return std::nullopt;
    p.m_foldersOnly = trailingSlash;
    // A "/" only at the end leaves a name pattern, matched at any depth.
    const bool slashInside = leadingSlash || p.m_segments.size() > 1;
    // "/home/a" is compared with the full path, "src/tmp" with the relative path, and "*.o" or
    // "build/" with the last name alone.
    p.m_anchor = leadingSlash ? Anchor::Absolute : slashInside ? Anchor::Relative : Anchor::Name;
    if (p.m_anchor == Anchor::Name) {
        if (p.m_segments.front().anyFolders)
            p.m_segments.front() = anyName(); // "**" alone is a plain "*"
    } else if (p.m_segments.back().anyFolders) {
        // "dir/**" matches what lies inside dir, at least one name more.
        p.m_segments.insert(p.m_segments.size() - 1, anyName());
    }
    // Shapes come last so that the segments put in just above get theirs too.
    for (Segment& segment : p.m_segments) {
        if (!segment.anyFolders)
            findShape(segment);
    }
    return p;
}

bool ExcludePattern::tokenMatches(const Token& token, char32_t ch) const
{
    switch (token.kind) {
    case Token::Kind::Literal:
        return token.ch == ch;
    case Token::Kind::AnyOne:
        return true;
    case Token::Kind::AnyRun:
        // A star is no single character. matchesName() deals with it before it asks here.
        return false;
    case Token::Kind::Set: {
        const CharSet& set = m_sets.at(token.set);
        bool in = false;
        for (const auto& [low, high] : set.ranges)
            in = in || (ch >= low && ch <= high);
        for (const int named : set.named)
            in = in || inNamedClass(named, ch);
        // Membership is gathered from ranges and classes first, then turned round for a negated
        // set.
        return in != set.negated;
    }
    }
    return false;
}

// The usual match of one "*" at a time: on a mismatch the last "*" takes one
// character more. Linear in the name for each "*", never exponential.
bool ExcludePattern::matchesName(const Segment& segment, QStringView name) const
{
    // A prefix or a suffix matches on a boundary of characters only, never
    // within a surrogate pair.
    const auto splitsAPair = [name](qsizetype at) {
        return at > 0 && at < name.size() && name[at - 1].isHighSurrogate() && name[at].isLowSurrogate();
    };
    switch (segment.shape) {
    case Segment::Shape::Exact:
        return name == segment.literal;
    case Segment::Shape::Prefix:
        return name.startsWith(segment.literal) && !splitsAPair(segment.literal.size());
    case Segment::Shape::Suffix:
        return name.endsWith(segment.literal) && !splitsAPair(name.size() - segment.literal.size());
    case Segment::Shape::General:
        break;
    }
    const QList<Token>& tokens = segment.tokens;
    qsizetype t = 0;
    qsizetype n = 0;
    qsizetype starT = -1;
    qsizetype starN = 0;
    while (n < name.size()) {
        if (t < tokens.size() && tokens.at(t).kind == Token::Kind::AnyRun) {
            // The star first takes nothing. Its place and the start of its run are noted for a
            // retry, and a later star replaces them, since an earlier one never needs to grow
            // again.
            starT = t++;
            starN = n;
            continue;
        }
        qsizetype units = 0;
        const char32_t ch = characterAt(name, n, &units);
        if (t < tokens.size() && tokenMatches(tokens.at(t), ch)) {
            ++t;
            n += units;
            continue;
        }
        if (starT < 0)
            return false;
        // The run grows by a whole character and matching restarts after the star. With "a*bc" on
        // "abbc", the star first takes nothing and "c" fails on the second "b". It then takes the
        // first "b", and "bc" fits the rest.
        characterAt(name, starN, &units);
        starN += units;
        t = starT + 1;
        n = starN;
    }
    // Stars left over at the end match nothing at all, but any other token left over means the
    // name was too short.
    while (t < tokens.size() && tokens.at(t).kind == Token::Kind::AnyRun)
        ++t;
    return t == tokens.size();
}

// The same over the names of a path, "**" standing for any run of names.
bool ExcludePattern::matchesNames(const Entry::Names& names) const
{
    qsizetype s = 0;
    qsizetype n = 0;
    qsizetype starS = -1;
    qsizetype starN = 0;
    while (n < names.size()) {
        if (s < m_segments.size() && m_segments.at(s).anyFolders) {
            starS = s++;
            starN = n;
            continue;
        }
        if (s < m_segments.size() && matchesName(m_segments.at(s), names.at(n))) {
            ++s;
            ++n;
            continue;
        }
        if (starS < 0)
            return false;
        s = starS + 1;
        n = ++starN;
    }
    while (s < m_segments.size() && m_segments.at(s).anyFolders)
        ++s;
    return s == m_segments.size();
}

QStringView ExcludePattern::Entry::name() const
{
    // Without a slash lastIndexOf() gives -1, so the whole path is the name.
    return m_relPath.mid(m_relPath.lastIndexOf(QLatin1Char('/')) + 1);
}

const ExcludePattern::Entry::Names& ExcludePattern::Entry::pathNames()
{
    // Split once at most for each entry, however many patterns ask. This caching is why matches()
    // takes an entry it can change.
    if (!m_pathNames)
        splitNames(m_path, m_pathNames.emplace());
    return *m_pathNames;
}

const ExcludePattern::Entry::Names& ExcludePattern::Entry::relNames()
{
    if (!m_relNames)
        splitNames(m_relPath, m_relNames.emplace());
    return *m_relNames;
}

bool ExcludePattern::matches(Entry& entry) const
{
    switch (m_anchor) {
    case Anchor::Name:
        return matchesName(m_segments.front(), entry.name());
    case Anchor::Relative:
        return matchesNames(entry.relNames());
    case Anchor::Absolute:
        return matchesNames(entry.pathNames());
    }
    return false;
}

ExcludePatterns::ExcludePatterns(const QStringList& texts)
{
    // A text that does not parse is left out without notice here. A caller that has to know uses
    // add() and its result.
    for (const QString& text : texts)
        add(text);
}

bool ExcludePatterns::add(QStringView text)
{
    std::optional<ExcludePattern> pattern = ExcludePattern::parse(text);
    if (!pattern)
        return false;
    m_patterns.append(std::move(*pattern));
    return true;
}

bool ExcludePatterns::excludes(QStringView path, QStringView relPath, bool isFolder) const
{
    // The last pattern that matches decides. With "*.log" and then "!keep.log", keep.log is kept;
    // in the reverse order it is excluded. Only the entry itself is judged: "build/" excludes the
    // folder build, but not build/x when that is asked about.
    ExcludePattern::Entry entry(path, relPath);
    bool out = false;
    for (const ExcludePattern& p : m_patterns) {
        // Only a pattern that would turn the verdict is worth its match.
        if (p.negated() != out || (p.foldersOnly() && !isFolder))
            continue;
        if (p.matches(entry))
            out = !p.negated();
    }
    return out;
}

QString escapedForPattern(QStringView text)
{
    QString out;
    out.reserve(text.size() + 4);
    // Ends up just past the last character that is not a blank, so blanks from there on are
    // trailing ones. In a text of blanks alone it is 0 and all of them are escaped.
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == QLatin1Char(' ') || text[end - 1] == QLatin1Char('\t')))
        --end;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // "]", "^" and "-" have a meaning only inside a set, which cannot open once "[" is
        // escaped. A "!" matters only in first place. Slashes stay as they are and go on
        // separating names.
        const bool special = c == QLatin1Char('\\') || c == QLatin1Char('*') || c == QLatin1Char('?')
            || c == QLatin1Char('[') || (i == 0 && c == QLatin1Char('!'));
        const bool edgeBlank = (c == QLatin1Char(' ') || c == QLatin1Char('\t')) && (i == 0 || i >= end);
        if (special || edgeBlank)
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace harbex
