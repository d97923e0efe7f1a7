/*
 * Turns typed names into the form that is stored and compared, and refuses those that cannot be
 * kept. A store first calls checkName, which throws the text nameRefusal gives. Inside its
 * transaction it then calls refuseTakenName, and wraps the write itself in writeUnique, so a clash
 * ends as NameTaken whichever step meets it.
 */
#include "masters/MasterText.h"

#include "core/posting/DocumentStamp.h"

#include <algorithm>

namespace masters {

QString cleanName(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Format) continue;   // zero-width spaces and joiners, marks
        const bool blank = c.isSpace() && c.category() != QChar::Other_Control;
        // Looks at the output, not the input, so a zero-width character between two blanks does
        // not split the run.
        if (blank && out.endsWith(u' ')) continue;             // a run of blanks is one
        out += blank ? QChar(u' ') : c;
    }
    return out.trimmed();
}

QString nameRefusal(const QString& field, const QString& text, int maxLength, bool required)
{
    // Tested on the raw text, because cleanName trims a line break at either end and would hide
    // it.
    const bool control = std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
    QString kept = text;
    // Blanks of every kind, the invisible ones (zero-width spaces, marks) among them.
    kept.removeIf([](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || c.isSpace();
    });
    if (required && kept.isEmpty()) return QStringLiteral("Please enter the %1.").arg(field);
    if (control) return QStringLiteral("The %1 holds a control character, which cannot be stored. Please type it again.").arg(field);
    // Measured as stored: 102 characters with two leading blanks lose both or all but 100, and fit
    // a limit of 100.
    if (cleanName(text).size() > maxLength)
        return QStringLiteral("The %1 is too long: it can hold at most %2 characters.").arg(field).arg(maxLength);
    return {};
}

void checkName(const QString& field, const QString& text, int maxLength, bool required)
{
    const QString no = nameRefusal(field, text, maxLength, required);
    if (!no.isEmpty()) throw BadName(no);
}

void refuseTakenName(const db::Database& db, const QString& table, const std::function<bool()>& taken,
                     const QString& message)
{
    db.lockForNewId(table);
    if (taken()) throw NameTaken(message);
}

void writeUnique(const std::function<void()>& write, const QString& message)
{
    try {
        write();
    } catch (const BadName&) {
        // BadName is itself a DbError, so it must be caught first to pass through unchanged.
        throw;
    } catch (const db::DbError& e) {
        if (e.isUniqueViolation()) throw NameTaken(message);
        throw;
    }
}

bool isRefusal(const db::DbError& e)
{
    return dynamic_cast<const BadName*>(&e) || dynamic_cast<const posting::ChangedElsewhere*>(&e);
}

} // namespace masters
