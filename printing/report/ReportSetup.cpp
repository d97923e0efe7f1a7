/*
 * Fills a loaded report design with everything that depends on the company and its settings.
 * runLoadHandler runs the common step InitDataReport first and then the extra steps picked by the
 * design's lower-cased name, so the later steps overwrite captions, fonts and margins set before
 * them. applyRequest is a separate step that lays an opener's own sections, captions, visibility
 * and formats over the design. The values come from the application settings, the registry section
 * "Settings" and the login state, and they are written straight into the ReportDesign passed in.
 */
#include "printing/report/ReportSetup.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlMain.h"
#include "core/ui/Registry.h"
#include "printing/report/ReportFormat.h"

#include <QFileInfo>

namespace printing::report {

namespace {

QString setting(const QString& key, const QString& def)
{
    // The default answers while no company database is open, because the setting itself is kept
    // there.
    if (!companyDb().isOpen()) return def;
    return mdlMain::AppSetting(key, false, def);
}

// The registry value of the company (section "Settings"), trimmed; "" when absent.
QString registryValue(const QString& key)
{
    return ui::Registry::get(gLogin().gApp, "Settings", key).trimmed();
}

double whole(const QString& text) { return double(qint64(Numbers::Val(text))); }

// A design that lacks the control is left unchanged, which lets one handler serve designs with
// different controls.
void setCaption(ReportDesign& d, const QString& name, const QString& text, int section = 1)
{
    if (auto* c = d.control(name, section)) c->caption = text;
}

// The company header and tax lines of the stock-journal designs.
void billHeader(ReportDesign& d, bool topHoldsName)
{
    if (topHoldsName) {
        // The name moves up to lblTop, and lblCompanyName then takes the address in place of the
        // company name InitDataReport wrote there. This only works when InitDataReport has run
        // before.
        setCaption(d, "lblTop", gLogin().gCompanyName, 0);
        setCaption(d, "lblCompanyName", gLogin().gCompanyAddress);
    }
    if (auto* h = d.control("lblHeading")) {
        h->caption = "Purchase Return";
        h->visible = true;
    }
    bool shown = false;
    const QString tax = taxLabel(registryValue("KGST"), registryValue("CST"), &shown);
    if (auto* t = d.control("lblTax")) {
        t->caption = tax;
        // Without either tax number the label is hidden, even if the design shows it.
        t->visible = shown;
    }
    // Nothing maintains EMAIL; the licence number prints when it is empty.
    QString dl = registryValue("EMAIL");
    if (dl.isEmpty()) dl = registryValue("LICENCENO");
    setCaption(d, "lblDlNos", dl, 0);
}

} // namespace

QStringList exportFormatList()
{
    return {"Excel [*.xlsx]", "OpenDocument [*.odt]", "PDF [*.pdf]"};
}

// Adds only the formats the design does not list yet, so a second call adds nothing and the
// design's own entries stay in front.
void AddExportFormats(ReportDesign& design)
{
    for (const QString& f : exportFormatList())
        if (!design.exportFormats.contains(f)) design.exportFormats << f;
}

void InitDataReport(ReportDesign& d)
{
    AddExportFormats(d);
    // The margins of the design are replaced on every load. A handler that needs other margins
    // must set them after this call.
    d.leftMargin = whole(setting("INTREPORT_LEFT", "100"));
    d.rightMargin = whole(setting("INTREPORT_RIGHT", "100"));
    d.topMargin = whole(setting("INTREPORT_TOP", "100"));
    d.bottomMargin = whole(setting("INTREPORT_BOTTOM", "100"));
    ReportControl* name = d.control("lblCompanyName", 1);
    ReportControl* address = d.control("lblAddress", 1);
    // These settings can only hide a control: any value other than 0 keeps the visibility the
    // design has. A hidden control still gets its caption and font below.
    if (name && Numbers::Val(setting("BLNSHOWCOMPANYNAME", "1")) == 0) name->visible = false;
    if (address && Numbers::Val(setting("BLNSHOWCOMPANYADDRESS", "1")) == 0) address->visible = false;
    if (name) {
        name->caption = gLogin().gCompanyName;
        // A box lower than 200 is raised to 200, and a taller one keeps its height.
        name->rect.setHeight(qMax(200.0, name->rect.height()));
        name->fontName = "BankGothic Md BT";
        name->fontSize = 12;
        name->bold = true;
        // A long name wraps onto a second line instead of running off its box.
        name->canGrow = true;
    }
    if (auto* logo = d.control("ImgLogo", 1)) {
        const QString path = setting("REPORTLOGOPATH", "");
        // An empty or unreadable path clears the picture path, replacing whatever the design held.
        logo->picturePath = !path.isEmpty() && QFileInfo(path).isReadable() ? path : QString();
    }
    if (address) {
        address->caption = gLogin().gCompanyAddress + "\r\n";
        address->fontName = "Times New Roman";
        address->fontSize = 12;
        address->bold = false;
    }
    if (auto* h = d.control("lblHeading", 1)) {
        h->fontName = "Times New Roman";
        h->fontSize = 12;
        h->bold = true;
    }
    // The name belongs in section 1. A control of the same name in section 2 is blanked so that
    // its design text does not print.
    if (auto* n2 = d.control("lblCompanyName", 2)) n2->caption.clear();
    const QString qty = gSettings().gQtyFormat, amt = gSettings().gAmtFormat;
    // The loop starts at 1, so the controls of the first section in the list keep their alignment
    // and format here.
    for (int i = 1; i < d.sections.size(); ++i)
        for (ReportControl& c : d.sections[i].controls) {
            // Function controls get alignment 1 whatever the design says, while Text controls keep
            // their own.
            if (c.kind == ControlKind::Function) c.align = 1;
            if (c.kind != ControlKind::Text && c.kind != ControlKind::Function) continue;
            c.format = resolveFormatTag(c.format, qty, amt);
        }
}

QString taxLabel(const QString& kgst, const QString& cst, bool* visible)
{
    const QString k = kgst.trimmed(), c = cst.trimmed();
    // A caller that needs just the text may pass null. For "A" and "B" the result is "A", a line
    // break and "B"; with cst empty the line break after "A" stays.
    if (visible) *visible = !(c + k).isEmpty();
    return (k.isEmpty() ? QString() : k + "\r\n") + (c.isEmpty() ? QString() : c);
}

void runLoadHandler(ReportDesign& d)
{
    const QString n = d.name.toLower();
    // These two designs return before the landscape test below, so their loadHandler text plays no
    // part.
    if (n == "rptpurchasebill" || n == "rptphysicalstock") {
        InitDataReport(d);
        billHeader(d, false);
        return;
    }
    // The common set-up has to come first, because several branches below replace the margins and
    // fonts it sets.
    InitDataReport(d);
    if (d.loadHandler == "landscape") d.landscape = true;
    if (n == "rptexpiredstock" || n == "rptreturns") {
        billHeader(d, true);
    } else if (n == "rptcreditnote") {
        setCaption(d, "lblCompanyName", gLogin().gCompanyName);
        if (auto* a = d.control("LBLheadinG", 1)) {
            a->caption = gLogin().gCompanyAddress;
            a->visible = true;
        }
        d.bottomMargin = 0;
        d.topMargin = 0;
        // The registry value counts in steps of 50 and its fraction is not cut: 8 gives 400 and
        // 2.5 gives 125.
        d.leftMargin = Numbers::Val(registryValue("LMargin")) * 50;
        setCaption(d, "lblGrandTotal", gLogin().gCompanyName.contains("Paints") ? "TOTAL:" : "Total:", 0);
    } else if (n == "rptorders") {
        if (auto* t = d.control("lblTop", 1)) {
            t->caption = gLogin().gCompanyAddress;
            t->fontSize = 18;
        }
        setCaption(d, "lblCompanyName", gLogin().gCompanyName);
        setCaption(d, "lblDlNos", registryValue("LICENCENO"));
        // Unlike taxLabel, this puts both numbers on one line, two blanks apart, and leaves the
        // label's visibility alone.
        setCaption(d, "lblTax", registryValue("KGST") + "  " + registryValue("CST"));
    } else if (n == "rptorderform") {
        if (auto* c = d.control("lblCompanyName", 1)) {
            c->fontName = "Arial Black";
            c->fontSize = 25;
        }
        if (auto* a = d.control("lblAddress", 1)) {
            a->fontSize = 13;
            a->bold = true;
        }
        // Three fixed margins replace the ones from the settings; the right margin keeps its
        // setting.
        d.leftMargin = 800;
        d.bottomMargin = 900;
        d.topMargin = 600;
    } else if (n == "rptpresumptivedaybook") {
        // Registry::get is called directly because registryValue takes no default, and here 1000
        // is to stand in for a missing entry.
        const QString top = ui::Registry::get(gLogin().gApp, "Settings", "TOPMARGIN", "1000");
        const QString bottom = ui::Registry::get(gLogin().gApp, "Settings", "BOTTOMMARGIN", "1000");
        d.topMargin = whole(top);
        d.bottomMargin = whole(bottom);
    }
}

void applyRequest(ReportDesign& d, const ReportRequest& r)
{
    for (auto it = r.sectionVisible.constBegin(); it != r.sectionVisible.constEnd(); ++it)
        if (auto* s = d.section(it.key())) s->visible = it.value();
    const QString qty = gSettings().gQtyFormat, amt = gSettings().gAmtFormat;
    for (const ControlSetting& cs : r.controls) {
        for (int i = 0; i < d.sections.size(); ++i) {
            // The request counts sections from 1 and the list from 0, so a request for section 2
            // reaches sections[1].
            if (cs.section && cs.section != i + 1) continue;
            for (ReportControl& c : d.sections[i].controls) {
                if (c.name.compare(cs.control, Qt::CaseInsensitive) != 0) continue;
                // Each part is optional, and an absent one leaves what the design has. A caption
                // that is present but empty does clear the text. When two settings name the same
                // control, the later one wins.
                if (cs.caption) c.caption = *cs.caption;
                if (cs.visible) c.visible = *cs.visible;
                if (cs.format) c.format = resolveFormatTag(*cs.format, qty, amt);
            }
        }
    }
}

} // namespace printing::report
