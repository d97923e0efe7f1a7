#include "core/document/DocumentSave.h"

#include "core/Globals.h"

#include "core/posting/BatchGiveBack.h"
#include "core/posting/DocumentLock.h"
#include "core/posting/DocumentStamp.h"
#include "core/posting/mdlAccounts.h"
#include "core/posting/YearSeam.h"

namespace document {

void Refusal::show() const
{
    if (!message.isEmpty()) ui::msgBox(message, ui::Ok, icon);
}

DocumentSave::DocumentSave(const db::Database& db, QString lockKind, QString noun)
    : m_db(db), m_lockKind(std::move(lockKind)), m_noun(std::move(noun))
{
}

QString DocumentSave::changedText() const { return posting::changedElsewhereText(m_noun); }

std::optional<Refusal> DocumentSave::run(const std::function<void()>& body) const
{
    // A save inside the caller's transaction is stored by the caller's commit.
    const bool outer = m_db.inTransaction();
    if (!outer) posting::dropRolledOverNotice();
    try {
        // A deadlock or lock time-out is tried once more (unless an outer
        // transaction is open); the body starts afresh each time.
        posting::retryOnLockConflict(m_db, [&] {
            if (!outer) posting::dropRolledOverNotice();
            db::Transaction t(m_db);
            body();
            t.commit();
        });
    } catch (const Refused& r) {
        return r.refusal;
    } catch (const mdlAccounts::PostingError&) {
        return Refusal{};   // shown by the posting
    } catch (const posting::ChangedElsewhere& e) {
        return Refusal{e.text()};
    } catch (const db::DbError& e) {
        // Two stations that met on a lock: the save is not stored, said in
        // plain words (never the server's own text).
        if (posting::isLockConflict(e)) return Refusal{posting::serverBusyText(), ui::Icon::Information};
        if (e.isUniqueViolation() ||
            e.text().contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive))
            return Refusal{e.text() + QStringLiteral("\n") + posting::serverBusyText(), ui::Icon::Information};
        return Refusal{e.text()};
    }
    if (!outer) tellStoredNotices();
    return std::nullopt;
}

void tellStoredNotices()
{
    // Stored into a year that was rolled over already: said once a session.
    if (const std::optional<QString> notice = posting::takeRolledOverNotice())
        ui::msgBox(*notice, ui::Ok, ui::Icon::Warning);
}

std::optional<Refusal> DocumentSave::runDelete(const std::function<void()>& body) const
{
    return run([&] {
        try {
            body();
        } catch (const posting::ChangedElsewhere&) {
            throw;
        } catch (const mdlAccounts::PostingError&) {
            throw;
        } catch (const db::DbError& e) {
            if (posting::isLockConflict(e) || e.text() == posting::yearEndBusyText()) throw;
            refuse(QStringLiteral("Entry deletion terminated abnormally"), ui::Icon::Critical);
        }
    });
}

void DocumentSave::reopen(qint64 id, const QByteArray& opened, const std::function<QByteArray()>& storedNow,
                          bool strict) const
{
    if (id < 1) refuse(QStringLiteral("An error occurred while saving, try saving again."), ui::Icon::Information);
    lock(id);
    const QByteArray now = storedNow();
    if (now.isEmpty() || (opened.isEmpty() && strict) || (!opened.isEmpty() && now != opened)) changed();
}

void DocumentSave::lock(qint64 id) const { posting::lockDocument(m_db, m_lockKind, id); }

void DocumentSave::changed() const { throw posting::ChangedElsewhere(m_noun); }

void DocumentSave::giveBack(const QString& vchType, qint64 id) const
{
    posting::giveBackBatchQuantities(m_db, vchType, id);
}

qint64 DocumentSave::newDocument(const QString& idTable, const std::function<qint64()>& nextId) const
{
    m_db.lockForNewId(idTable);
    const qint64 id = nextId();
    if (id < 1) refuse(QStringLiteral("An error occurred while saving, try saving again."), ui::Icon::Information);
    // A new id: nobody else can hold its lock; taken for the rows written below.
    posting::lockDocument(m_db, m_lockKind, id);
    return id;
}

QString DocumentSave::number(const QString& proposed, const std::function<bool(const QString&)>& taken,
                             const std::function<QString()>& next) const
{
    const QString p = proposed.trimmed();
    if (!p.isEmpty() && !taken(p)) return p;
    QString n = next().trimmed();
    // Numbers typed ahead of the series stand in its way: pass over them.
    for (int tries = 0; !n.isEmpty() && taken(n); ++tries) {
        if (tries >= 10000) {
            n.clear();
            break;
        }
        n = followingNumber(n);
    }
    if (n.isEmpty())
        refuse(QStringLiteral("No free number follows the %1 numbers stored. Please type the number of this %1.")
                   .arg(m_noun),
               ui::Icon::Warning);
    return n;
}

QString followingNumber(const QString& number)
{
    const QString s = number.trimmed();
    qsizetype start = s.size();
    while (start > 0 && s.at(start - 1).isDigit() && s.at(start - 1).unicode() < 128) --start;
    if (start == s.size()) return {};
    QString digits = s.mid(start);
    // Count on by one, as on paper: carries to the left, one digit more at the top.
    qsizetype i = digits.size() - 1;
    for (; i >= 0; --i) {
        if (digits.at(i) != QLatin1Char('9')) {
            digits[i] = QChar(digits.at(i).unicode() + 1);
            break;
        }
        digits[i] = QLatin1Char('0');
    }
    if (i < 0) digits.prepend(QLatin1Char('1'));
    return s.left(start) + digits;
}

QString savedLogLine(bool stored, const QString& kind, const QString& number)
{
    return stored ? QStringLiteral("Existing ") + kind + QStringLiteral(" with VoucherNo : ") + number +
                        QStringLiteral(" Updated")
                  : QStringLiteral("New ") + kind + QStringLiteral(" with VoucherNo : ") + number +
                        QStringLiteral("  created");
}

bool logsWithSave(const db::Database& db) { return companyDb().impl() && companyDb().impl() == db.impl(); }

} // namespace document
