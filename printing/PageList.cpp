/*
 * Turns typed page text into page numbers in one pass over the characters, holding the digits of
 * the unfinished number and a flag for an open range. ValidatePageList wraps the parser and
 * reports text that yields nothing.
 */
#include "printing/PageList.h"

#include "core/ui/Prompt.h"

namespace printing {

namespace {
// Page numbers beyond this are not pages anyone prints; it keeps a typed
// range such as 1-9999999999 from filling memory.
constexpr qint64 kLastPage = 99999;
} // namespace

QList<int> ParsePageList(const QString& text)
{
    QList<int> pages;
    QString current;
    bool rangeOpen = false;
    auto number = [&]() { return int(qMin<qint64>(current.toLongLong(), kLastPage)); };
    auto endNumber = [&]() {
        if (current.isEmpty()) return;
        const int e = number();
        if (rangeOpen && !pages.isEmpty()) {
            const int s = pages.last();
            // The start is already in the list, put there by the "-" branch: for "2-4" that stored
            // 2, the loop adds 3 and the line after it adds 4.
            for (int p = s + 1; p < e; ++p) pages << p;
            pages << e;
            rangeOpen = false;
        } else {
            pages << e;
        }
        current.clear();
    };
    for (const QChar ch : text) {
        if (ch >= u'0' && ch <= u'9') {
            // Twelve digits fit a qint64, so the value cannot overflow before number() clamps it.
            if (current.size() < 12) current += ch;
        } else if (ch == u',' || ch == u' ') {
            endNumber();
        } else if (ch == u'-') {
            if (!current.isEmpty()) {
                pages << number();
                current.clear();
            }
            rangeOpen = true;
        }
    }
    endNumber();
    return pages;
}

bool ValidatePageList(const QString& text, QList<int>* pages)
{
    pages->clear();
    if (text.isEmpty()) return true;
    *pages = ParsePageList(text);
    if (!pages->isEmpty()) return true;
    ui::msgBox(QStringLiteral("Selected page range invalid, please try again."), ui::Ok, ui::Icon::None,
               QStringLiteral("Selected Pages"));
    return false;
}

} // namespace printing
