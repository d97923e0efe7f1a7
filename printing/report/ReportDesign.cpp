/*
 * Turns bundled JSON into report designs and answers look-ups on them. loadDesign finds the
 * resource by name and passes its bytes to parseDesign, which builds the sections in array order
 * and has readControl fill each control. Missing entries take defaults, and an unknown kind falls
 * back to a plain one instead of failing the load. The look-ups return pointers into the design's
 * own lists, so a pointer is good only until those lists change.
 */
#include "printing/report/ReportDesign.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace printing::report {

// One point is 20 twips, so size 8 becomes 160 pixels; the painter's scale later brings twips to
// device units. The floor of 1 is there because Qt rejects a pixel size of zero or less.
QFont ReportControl::font() const
{
    QFont f(fontName);
    f.setPixelSize(qMax(1, qRound(fontSize * 20)));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

// Levels count from 0, so the deepest level plus one is the depth: a group header on level 0 with
// a detail on level 1 gives 2. Page, report and continued headers add no level.
int ReportDesign::depth() const
{
    int d = 1;
    for (const auto& s : sections)
        if (s.kind == SectionKind::GroupHeader || s.kind == SectionKind::GroupFooter || s.kind == SectionKind::Detail)
            d = qMax(d, s.level + 1);
    return d;
}

// Numbers outside 1 to the section count, 0 included, give nullptr.
ReportSection* ReportDesign::section(int number)
{
    return number >= 1 && number <= sections.size() ? &sections[number - 1] : nullptr;
}

const ReportSection* ReportDesign::section(int number) const
{
    return number >= 1 && number <= sections.size() ? &sections[number - 1] : nullptr;
}

// Number 0 searches the sections in order and returns the first match, so a name used twice is
// reached in a later section only by giving that section's number.
ReportControl* ReportDesign::control(const QString& name, int number)
{
    for (int i = 0; i < sections.size(); ++i) {
        if (number && i + 1 != number) continue;
        for (auto& c : sections[i].controls)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    }
    return nullptr;
}

// Borrows the search above; the result is const again, so callers cannot edit the design through
// it.
const ReportControl* ReportDesign::control(const QString& name, int number) const
{
    return const_cast<ReportDesign*>(this)->control(name, number);
}

namespace {

// Case does not matter; a missing or unknown kind becomes a detail section.
SectionKind sectionKind(const QString& s)
{
    const QString k = s.toLower();
    if (k == "reportheader") return SectionKind::ReportHeader;
    if (k == "pageheader") return SectionKind::PageHeader;
    if (k == "groupheader") return SectionKind::GroupHeader;
    if (k == "continuedheader") return SectionKind::ContinuedHeader;
    if (k == "groupfooter") return SectionKind::GroupFooter;
    if (k == "pagefooter") return SectionKind::PageFooter;
    if (k == "reportfooter") return SectionKind::ReportFooter;
    return SectionKind::Detail;
}

// A missing or unknown type becomes a label, which prints its caption.
ControlKind controlKind(const QString& s)
{
    const QString k = s.toLower();
    if (k == "text") return ControlKind::Text;
    if (k == "function") return ControlKind::Function;
    if (k == "line") return ControlKind::Line;
    if (k == "image") return ControlKind::Image;
    if (k == "box") return ControlKind::Box;
    return ControlKind::Label;
}

Aggregate aggregate(const QString& s)
{
    const QString k = s.toLower();
    if (k == "sum") return Aggregate::Sum;
    if (k == "avg") return Aggregate::Avg;
    if (k == "count") return Aggregate::Count;
    if (k == "min") return Aggregate::Min;
    if (k == "max") return Aggregate::Max;
    return Aggregate::None;
}

// Accepts the numeric code as it stands or a word: "right" gives 1, "center" 2, and a missing
// entry 0 for left.
int alignment(const QJsonValue& v)
{
    if (v.isDouble()) return v.toInt();
    const QString a = v.toString().toLower();
    if (a == "right") return 1;
    if (a == "center" || a == "centre") return 2;
    return 0;
}

ReportControl readControl(const QJsonObject& o)
{
    ReportControl c;
    c.name = o.value("name").toString();
    c.kind = controlKind(o.value("type").toString());
    // Without a height a control is 240 twips, or 12 points, high.
    c.rect = QRectF(o.value("x").toDouble(), o.value("y").toDouble(), o.value("w").toDouble(), o.value("h").toDouble(240));
    c.caption = o.value("caption").toString();
    c.field = o.value("field").toString();
    c.level = o.value("level").toInt(-1);
    // A function box with no aggregate entry sums. An entry that is present but unknown gives
    // None, even for a function box.
    c.aggregate = aggregate(o.value("aggregate").toString(c.kind == ControlKind::Function ? "Sum" : ""));
    c.format = o.value("format").toString();
    c.align = alignment(o.value("align"));
    c.fontName = o.value("font").toString("Arial");
    c.fontSize = o.value("size").toDouble(8);
    c.bold = o.value("bold").toBool();
    c.italic = o.value("italic").toBool();
    c.underline = o.value("underline").toBool();
    c.canGrow = o.value("canGrow").toBool();
    c.visible = o.value("visible").toBool(true);
    c.lineWidth = o.value("lineWidth").toDouble(10);
    c.picturePath = o.value("picture").toString();
    return c;
}

} // namespace

std::optional<ReportDesign> parseDesign(const QByteArray& json, QString* error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (!doc.isObject()) {
        if (error) *error = pe.errorString();
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    ReportDesign d;
    d.name = o.value("name").toString();
    // The caption falls back to the name, so the name has to be read first.
    d.caption = o.value("caption").toString(d.name);
    d.maximized = o.value("maximized").toBool();
    d.landscape = o.value("landscape").toBool();
    d.width = o.value("width").toDouble(11000);
    d.dataMember = o.value("dataMember").toString();
    d.closeFocus = o.value("closeFocus").toString();
    d.unloadOnError = o.value("unloadOnError").toBool();
    d.loadHandler = o.value("load").toString();
    // Array order is both the print order and the section numbering that section() and control()
    // use.
    for (const QJsonValue& sv : o.value("sections").toArray()) {
        const QJsonObject so = sv.toObject();
        ReportSection s;
        s.kind = sectionKind(so.value("kind").toString());
        // An unnamed section takes its kind as written in the JSON for a name.
        s.name = so.value("name").toString(so.value("kind").toString());
        s.level = so.value("level").toInt(0);
        s.height = so.value("height").toDouble();
        s.visible = so.value("visible").toBool(true);
        for (const QJsonValue& cv : so.value("controls").toArray()) s.controls << readControl(cv.toObject());
        d.sections << s;
    }
    return d;
}

std::optional<ReportDesign> loadDesign(const QString& name, QString* error)
{
    // Goes through the list of names because resource paths are case-sensitive: asking for "SALES"
    // still opens a file stored as "Sales.json".
    for (const QString& n : designNames()) {
        if (n.compare(name, Qt::CaseInsensitive) != 0) continue;
        QFile f(":/reports/" + n + ".json");
        // A resource that will not open ends in the same message as an unknown name.
        if (!f.open(QIODevice::ReadOnly)) break;
        auto d = parseDesign(f.readAll(), error);
        // A design without a name of its own takes that of its file.
        if (d && d->name.isEmpty()) d->name = n;
        return d;
    }
    if (error) *error = QStringLiteral("The printed report %1 is not available.").arg(name);
    return std::nullopt;
}

QStringList designNames()
{
    QStringList names;
    // Dropping five characters removes ".json".
    for (const QString& f : QDir(":/reports").entryList({"*.json"}, QDir::Files, QDir::Name))
        names << f.chopped(5);
    return names;
}

} // namespace printing::report
