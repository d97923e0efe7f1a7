/*
 * Reads an INSERT or UPDATE text with two patterns and a small scanner, and lists the column
 * behind each placeholder. paramColumnsOf cuts the text into single values, and addValue appends
 * one entry per "?" in reading order, so an index in the list is the parameter's position. Quotes
 * and brackets are tracked so that commas and question marks inside them do not mislead it. Text
 * that does not fit gives an empty result, table name included, rather than a partial mapping.
 */
#include "core/db/ParamColumns.h"

#include <QRegularExpression>

namespace db {

namespace {

// Splits at commas outside brackets and quotes.
QStringList splitTopLevel(const QString& text) {
    QStringList parts;
    QString cur;
    int depth = 0;
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            // A doubled quote inside a literal closes it and opens it again at once, so 'it''s' is
            // still skipped as a whole.
            if (c == quote) quote = QChar();
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ',' && depth == 0) {
            parts << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    // The last part has no comma after it. An empty text thus gives one empty part, not none.
    parts << cur;
    return parts;
}

// Number of "?" outside quotes.
int countParams(const QString& text) {
    int n = 0;
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '?') {
            ++n;
        }
    }
    return n;
}

// Adds the parameters of one value: a bare "?" belongs to the column.
void addValue(const QString& value, const QString& column, QStringList& out) {
    if (value.trimmed() == "?") {
        out << column;
        return;
    }
    // Every placeholder needs its entry or later ones would shift: "COALESCE(?, ?)" adds two empty
    // names, and a constant such as "5" adds nothing.
    for (int i = countParams(value); i > 0; --i) out << QString();
}

} // namespace

ParamColumns paramColumnsOf(const QString& sql) {
    // The table must be a single word, and the column list is required. An INSERT ... SELECT
    // matches neither pattern and leaves `table` empty.
    static const QRegularExpression insertRe(
        "^\\s*INSERT\\s+INTO\\s+(\\w+)\\s*\\(([^)]*)\\)\\s*VALUES\\s*(.*)$",
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression updateRe(
        "^\\s*UPDATE\\s+(\\w+)\\s+SET\\s+(.*)$",
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression whereRe("\\s+WHERE\\s", QRegularExpression::CaseInsensitiveOption);
    ParamColumns pc;
    if (const auto m = insertRe.match(sql); m.hasMatch()) {
        QStringList cols;
        for (const QString& c : m.captured(2).split(',')) cols << c.trimmed();
        // The row tuples: "(…), (…)"; anything after them (ON CONFLICT …) maps to "".
        const QString rest = m.captured(3);
        // `pos` outlives the loop, as the text after the tuples is counted from where it stopped.
        int depth = 0, start = -1, pos = 0;
        QChar quote;
        for (; pos < rest.size(); ++pos) {
            const QChar c = rest[pos];
            if (!quote.isNull()) {
                if (c == quote) quote = QChar();
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == '(') {
                // Only the outermost bracket starts a tuple; those of a function call inside a
                // value just change the depth.
                if (depth++ == 0) start = pos + 1;
            } else if (c == ')') {
                if (--depth == 0) {
                    const QStringList values = splitTopLevel(rest.mid(start, pos - start));
                    // With a value too many or too few, columns and values cannot be paired, so
                    // whatever earlier tuples added is discarded too.
                    if (values.size() != cols.size()) return {};
                    for (int i = 0; i < values.size(); ++i) addValue(values[i], cols[i], pc.columns);
                }
            } else if (depth == 0 && c != ',' && !c.isSpace()) {
                break;
            }
        }
        // Empty when the tuples ran to the end of the text; otherwise it starts at the first other
        // character, such as the O of ON CONFLICT.
        for (int i = countParams(rest.mid(pos)); i > 0; --i) pc.columns << QString();
        pc.table = m.captured(1);
        return pc;
    }
    if (const auto m = updateRe.match(sql); m.hasMatch()) {
        QString sets = m.captured(2);
        // The WHERE at bracket depth 0 ends the assignments.
        int cut = -1;
        for (auto it = whereRe.globalMatch(sets); it.hasNext();) {
            const auto w = it.next();
            const QString before = sets.left(w.capturedStart());
            // Unequal brackets or an odd number of single quotes before a WHERE mean it lies in a
            // subquery or a literal. In "a = (SELECT b FROM u WHERE c = ?)" one bracket is still
            // open, so that WHERE is passed over.
            if (before.count('(') == before.count(')') && before.count('\'') % 2 == 0) {
                cut = int(w.capturedStart());
                break;
            }
        }
        const QString tail = cut < 0 ? QString() : sets.mid(cut);
        if (cut >= 0) sets = sets.left(cut);
        for (const QString& a : splitTopLevel(sets)) {
            // The first "=" separates column and value, so a comparison further right stays in the
            // value.
            const int eq = a.indexOf('=');
            if (eq < 0) return {};
            addValue(a.mid(eq + 1), a.left(eq).trimmed(), pc.columns);
        }
        // "SET a = ?, b = COALESCE(?, 0) WHERE c = ?" has given "a" and "" so far; the WHERE adds
        // another "".
        for (int i = countParams(tail); i > 0; --i) pc.columns << QString();
        pc.table = m.captured(1);
        return pc;
    }
    return pc;
}

} // namespace db
