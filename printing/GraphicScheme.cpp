/*
 * Keeps one print scheme in memory as record texts indexed by node number, and moves it between
 * its file, the built-in layouts and the settings store. A load picks a text from one of these
 * sources, checks that it is whole, upgrades older layouts and only then splits it into records;
 * saving joins the records again and writes file and settings. Company and scheme name must be set
 * by a load before the file path means anything. Window boxes are plain texts, turned into numbers
 * where a value is tested or stored.
 */
#include "printing/GraphicScheme.h"

#include "core/AppPaths.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlMain.h"
#include "core/ui/Prompt.h"
#include "printing/BuiltInLayouts.h"
#include "printing/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace printing {

QString keyNoOfItems(const QString& pfn) { return pfn + QStringLiteral("_NOOFITEMS"); }
QString keyCharLength(const QString& pfn) { return pfn + QStringLiteral("_NOOFCHARLENGTH"); }
QString keyLandscape(const QString& pfn) { return pfn + QStringLiteral("_WINPRINTBLNLANDSCAPE"); }
// Paper size is kept per scheme and kind, while margin, line thickness, logo and bottom characters
// depend on the kind alone, so a change to those reaches every scheme of that kind.
QString keyPaperHeight(const QString& pfn, const QString& kind) { return pfn + "HEIGHT" + kind; }
QString keyPaperWidth(const QString& pfn, const QString& kind) { return pfn + "WIDTH" + kind; }
QString keyLeftMargin(const QString& kind) { return "WINPRINTPAPERLEFTMARGIN" + kind; }
QString keyLineThickness(const QString& kind) { return "LINETHICKNESS" + kind; }
QString keyLogoPath(const QString& kind) { return "WINPRINTLOGOPATH" + kind; }
QString keyBottomChars(const QString& kind) { return "INTBottomLineChars" + kind; }

QString seedFolder()
{
    return AppPaths::resourcesFolder();
}

// Asking for a scheme path creates the folder as a side effect. The result of mkpath is not looked
// at; a folder that could not be made shows up when a file in it is opened.
QString schemeFolder()
{
    const QString folder = QDir(seedFolder()).filePath(QStringLiteral("PrintSch"));
    QDir().mkpath(folder);
    return folder;
}

bool isValidPrintFileName(const QString& name)
{
    if (name.trimmed().isEmpty() || name.size() > 200) return false;
    if (name.contains('/') || name.contains('\\') || name.contains(QLatin1String(".."))
        || name.contains(':'))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    return true;
}

QString schemeFilePath(const QString& companyDb, const QString& printFileName)
{
    // The added 'x' lets an empty company name through the emptiness test while its characters are
    // still checked; the file is then named "_<scheme>.txt".
    if (!isValidPrintFileName(printFileName) || !isValidPrintFileName(companyDb + 'x'))
        return {};
    const QString folder = QDir::cleanPath(schemeFolder());
    const QString path = QDir::cleanPath(folder + '/' + companyDb + '_' + printFileName + ".txt");
    // A second barrier behind the name check: after "." and ".." are resolved, the path must still
    // lie below the scheme folder. The added '/' keeps a sibling such as "PrintSch2" from
    // matching.
    if (!path.startsWith(folder + '/')) return {};
    return path;
}

QString seedNameFor(const QString& schemeFileName, const QString& kind)
{
    static const QStringList kOwnSeed = {"Purchase", "ServiceReceipt", "Receipt Note",
                                         "Delivery Note", "Sales Return", "Purchase Return",
                                         "Receipt", "Payment"};
    // The kind decides before the file name does, and WHOLESALE is tested before RETAIL, so a name
    // holding both words gets the wholesale seed.
    if (kOwnSeed.contains(kind)) return kind + ".txt";
    const QString up = schemeFileName.toUpper();
    if (up.contains(QLatin1String("WHOLESALE"))) return QStringLiteral("WHOLESALE-WINDOWS.txt");
    if (up.contains(QLatin1String("RETAIL"))) return QStringLiteral("RETAIL-WINDOWS.txt");
    return QStringLiteral("INVOICE-DEFAULT.txt");
}

bool readSchemeBytes(const QString& path, QByteArray* out, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString() + ": " + QDir::toNativeSeparators(path);
        return false;
    }
    *out = f.readAll();
    return true;
}

bool writeSchemeBytes(const QString& path, const QByteArray& bytes, QString* error)
{
    // Written beside the file and renamed over it, so that a failed write never
    // leaves half a scheme behind.
    const QString tmp = path + QStringLiteral(".tmp");
    QFile f(tmp);
    // The flush belongs to the test because write may only fill a buffer; a full disk can show
    // itself first when the buffer goes out, and the old file must not be replaced then.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()
        || !f.flush()) {
        if (error) *error = f.errorString() + ": " + QDir::toNativeSeparators(path);
        f.close();
        QFile::remove(tmp);
        return false;
    }
    f.close();
    // QFile::rename refuses a target that already exists, so it could not replace the scheme. The
    // temporary file sits in the same folder, which keeps the rename within one file system.
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
        if (error) *error = QStringLiteral("The file could not be replaced: ") + QDir::toNativeSeparators(path);
        QFile::remove(tmp);
        return false;
    }
    return true;
}

bool isWholeSchemeText(const QString& text, bool allRecords)
{
    // Files written before the seller's GSTIN joined the tree hold one record fewer.
    if (allRecords && text.count(QChar(kRecordSep)) < kNodeCount - 1) return false;
    const QStringList pieces = text.split(QChar(kRecordSep));
    // Splitting "aÜbÜ" gives "a", "b" and an empty tail, so a whole text always ends in a blank
    // piece. Text after the last separator means that a record was cut off.
    if (pieces.size() < 2 || !pieces.last().trimmed().isEmpty()) return false;   // cut inside a record
    for (const QString& piece : pieces) {
        // An empty piece is a node without a record, which schemeText writes as a bare separator;
        // it is no sign of damage.
        if (piece.isEmpty()) continue;
        const QStringList f = NodeRecord::fields(piece);
        if (f.size() < 14 || f[0].trimmed().isEmpty()) return false;
    }
    return true;
}

QString GraphicScheme::damagedMessage() const
{
    // Both values go into one arg call, so a "%2" inside the path is not taken for the second
    // placeholder.
    return QStringLiteral("The print layout file \"%1\" of the print scheme \"%2\" is damaged. "
                          "Nothing was printed; restore the built-in layout in the print designer.")
        .arg(QDir::toNativeSeparators(m_damagedFile), m_printFileName);
}

// One slot more than there are nodes, so that node numbers, which start at 1, index directly; slot
// 0 stays unused.
GraphicScheme::GraphicScheme() : m_records(kNodeCount + 1), m_ticked(kNodeCount + 1) {}

void GraphicScheme::clearNodes()
{
    m_records.fill(QString());
    m_ticked.fill(false);
}

void GraphicScheme::setRecord(int node, const QString& text)
{
    if (node >= 1 && node <= kNodeCount) m_records[node] = text;
}

// Changes the flag only. The tick field inside the record text stays as it was, and schemeText
// writes record texts, so a tick that is to be saved must also be put into the record.
void GraphicScheme::setTicked(int node, bool on)
{
    if (node >= 1 && node <= kNodeCount) m_ticked[node] = on;
}

void GraphicScheme::readWindowSettings(const QString& pfn)
{
    const QString kind = kindOf(pfn);
    using mdlMain::SystemSetting;
    paperHeight = SystemSetting(keyPaperHeight(pfn, kind), false, "11");
    // A missing setting gives 11, but a stored height whose value is 0 gives 11.75.
    if (Numbers::Val(paperHeight) == 0) paperHeight = QStringLiteral("11.75");
    paperWidth = SystemSetting(keyPaperWidth(pfn, kind), false, "8.25");
    if (Numbers::Val(paperWidth) == 0) paperWidth = QStringLiteral("8.25");
    leftMargin = SystemSetting(keyLeftMargin(kind), false, "0");
    logoPath = SystemSetting(keyLogoPath(kind), false, "");
    bottomChars = SystemSetting(keyBottomChars(kind), false, "30");
    if (Numbers::Val(bottomChars) <= 0) bottomChars = QStringLiteral("30");
    lineThickness = SystemSetting(keyLineThickness(kind), false, "1");
}

QString GraphicScheme::builtInText(const QString& seedName)
{
    const BuiltInLayout l = builtInLayout(m_kind, seedName);
    // The line count goes to the settings because loadPrintTemplate reads it back from there at
    // its end. The paper size goes only into the members, so a later readWindowSettings replaces
    // it with the stored one.
    if (l.linesPerPage > 0)
        mdlMain::SystemSetting(keyNoOfItems(m_printFileName), true,
                               QString::number(l.linesPerPage));
    if (l.paperHeight > 0) {
        paperHeight = numberText(l.paperHeight);
        paperWidth = numberText(l.paperWidth);
    }
    return l.text;
}

bool GraphicScheme::loadPrintTemplate(const QString& pfn, bool blnRestore,
                                      const QString& externalFileName)
{
    // These names come first because filePath and builtInText work from them. The records are
    // cleared before anything can fail, so a stopped load leaves an empty tree and not the
    // previous scheme's.
    m_companyDb = gLogin().gCompanyDb;
    m_printFileName = pfn;
    m_kind = kindOf(pfn);
    m_schemeName = schemeOf(pfn);
    clearNodes();

    const QString path = filePath();
    if (path.isEmpty()) {
        ui::warn(QStringLiteral("The print scheme name \"%1\" cannot be used as a file name.")
                     .arg(pfn));
        return false;
    }
    const QString seedPath =
        QDir(seedFolder()).filePath(seedNameFor(QFileInfo(path).fileName(), m_kind));
    const LoginState& L = gLogin();

    QString text;
    QString error;
    bool fromFile = false;
    // Restoring changes the seed file at most, never the company's scheme file; that one is
    // replaced when saveTemplateFile runs.
    if (blnRestore) {
        const QString builtIn = builtInText(QFileInfo(seedPath).fileName());
        if (!builtIn.isEmpty()) {
            // Restore gives this release's layout of the kind. The seed is
            // shared by every company and keeps the placeholders; one an
            // earlier release wrote holds that release's layout and is
            // written afresh.
            const QByteArray bytes = cp1252::encode(builtIn);
            QByteArray seed;
            if ((!QFileInfo::exists(seedPath) || !readSchemeBytes(seedPath, &seed, &error) || seed != bytes)
                && !writeSchemeBytes(seedPath, bytes, &error)) {
                ui::warn(error);
                return false;
            }
            text = fillCompanyPlaceholders(builtIn, L.gCompanyName, L.gCompanyAddress);
        } else if (!QFileInfo::exists(seedPath)) {
            // A kind without a built-in layout restores an empty one.
            text.clear();
        } else {
            QByteArray bytes;
            if (!readSchemeBytes(seedPath, &bytes, &error)) {
                ui::warn(error);
                return false;
            }
            text = fillCompanyPlaceholders(cp1252::decode(bytes), L.gCompanyName,
                                           L.gCompanyAddress);
        }
    } else {
        if (QFileInfo::exists(path)) {
            QByteArray bytes;
            if (!readSchemeBytes(path, &bytes, &error)) {
                ui::warn(error);
                return false;
            }
            text = cp1252::decode(bytes);
            fromFile = true;
        }
        // An existing file of zero length counts like a missing one and gets the built-in layout.
        if (text.isEmpty())
            text = fillCompanyPlaceholders(builtInText(QFileInfo(seedPath).fileName()),
                                           L.gCompanyName, L.gCompanyAddress);
    }
    // An external file overrides whatever was chosen above, yet those steps still run and an error
    // there stops the import. Its text is taken as it is, without filling company placeholders.
    if (!externalFileName.isEmpty()) {
        QByteArray bytes;
        if (!readSchemeBytes(externalFileName, &bytes, &error)) {
            ui::warn(error);
            return false;
        }
        text = cp1252::decode(bytes);
    }
    // Emptiness is settled first, since isWholeSchemeText also refuses an empty text and would
    // report a kind without a layout as damaged.
    m_emptyScheme = text.trimmed().isEmpty();
    m_damaged = false;
    if (!m_emptyScheme && !isWholeSchemeText(text, externalFileName.isEmpty())) {
        m_damaged = true;
        m_damagedFile = !externalFileName.isEmpty() ? externalFileName
                        : blnRestore ? seedPath : path;
        ui::error(damagedMessage());
        return false;
    }
    // A layout saved before the footer block printed every figure: its own
    // footer figures are taken off once, so that the page shows one set.
    // A return or note layout saved from an earlier release's built-in one is
    // first given what a GST note names, then its footer as a sales layout's.
    bool changed = !m_emptyScheme && upgradeEarlierNoteLayout(m_kind, &text);
    // The upgrade call stands left of "|| changed" so that it runs even when the note upgrade has
    // already changed the text; the other way round it would be skipped.
    changed = (!m_emptyScheme && upgradeSavedFooter(m_kind, &text)) || changed;
    // Only a text that came from the scheme file is written back. When that fails, the load goes
    // on with the upgraded text in memory.
    if (changed && fromFile && externalFileName.isEmpty() && !writeSchemeBytes(path, cp1252::encode(text), &error))
        ui::warn(error);
    setSchemeText(text);

    noOfItems = QString::number(Numbers::Val(mdlMain::SystemSetting(keyNoOfItems(pfn), false, "35")));
    itemLength = QString::number(Numbers::Val(mdlMain::SystemSetting(keyCharLength(pfn), false, "20")));
    landscape = Numbers::Val(mdlMain::SystemSetting(keyLandscape(pfn), false, "0")) == 1;
    return true;
}

// Records are placed by the key in their first field, not by position; of two pieces naming the
// same node the later wins, and nodes not named end up empty.
void GraphicScheme::setSchemeText(const QString& text)
{
    clearNodes();
    const QStringList pieces = text.split(QChar(kRecordSep));
    for (const QString& piece : pieces) {
        const QStringList f = NodeRecord::fields(piece);
        if (f.size() < 2 || f[0].trimmed().isEmpty()) continue;
        const int n = nodeNumber(f[0].trimmed());
        if (n == 0) continue;
        m_records[n] = piece;
        m_ticked[n] = f.size() > 9 && Numbers::Val(f[9]) != 0;
    }
}

QString GraphicScheme::schemeText() const
{
    QString out;
    // Nodes without a record still get their separator. With 138 nodes the text holds 138 of them,
    // which meets the count isWholeSchemeText asks of a scheme file.
    for (int n = 1; n <= kNodeCount; ++n) out += m_records[n] + QChar(kRecordSep);
    return out;
}

bool GraphicScheme::saveTemplateFile(const QString& path)
{
    const QString target = path.isEmpty() ? filePath() : path;
    if (target.isEmpty()) {
        ui::warn(QStringLiteral("The print scheme name \"%1\" cannot be used as a file name.")
                     .arg(m_printFileName));
        return false;
    }
    QString error;
    if (!writeSchemeBytes(target, cp1252::encode(schemeText()), &error)) {
        ui::warn(error);
        return false;
    }
    // Settings follow only after the file was written, so a failed write leaves them alone. They
    // are stored under the scheme's own name even when another path was given.
    mdlMain::SystemSetting(keyNoOfItems(m_printFileName), true,
                           QString::number(Numbers::Val(noOfItems)));
    mdlMain::SystemSetting(keyCharLength(m_printFileName), true,
                           QString::number(Numbers::Val(itemLength)));
    mdlMain::SystemSetting(keyLandscape(m_printFileName), true, landscape ? "1" : "0");
    return true;
}

bool GraphicScheme::restoreDefault()
{
    if (!loadPrintTemplate(m_printFileName, true)) return false;
    // Set after the load, because builtInText may have put the layout's own paper size into these
    // members.
    paperHeight = QStringLiteral("11.6");
    paperWidth = QStringLiteral("8.25");
    return true;
}

bool GraphicScheme::cmdRestore()
{
    if (!ui::askYesNo(QStringLiteral(
            "This will clear all current schemes and default scheme will be loaded")))
        return false;
    return restoreDefault();
}

void GraphicScheme::checkScheme()
{
    if (!m_emptyScheme) return;
    cmdRestore();
    saveTemplateFile();
}

double GraphicScheme::itemTop() const
{
    const QStringList f = NodeRecord::fields(record(kItemDetails));
    // The default of 2 inches applies only when the node has no record; an existing record's sixth
    // field is used even if it is 0. The pitch below follows the same rule with the thirteenth
    // field.
    return f.size() >= 2 ? Numbers::Val(f.value(5)) : 2.0;
}

double GraphicScheme::itemPitch() const
{
    const QStringList f = NodeRecord::fields(record(kItemDetails));
    return f.size() >= 2 ? Numbers::Val(f.value(12)) : 0.2;
}

} // namespace printing
