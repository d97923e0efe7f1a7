#pragma once
// The frame of the GST return windows: the period, the ticked kinds, one grid
// per section on its own tab, Show (every section, all or nothing) and Export
// (the sections into a workbook for the government's offline tool). A return
// window gives its sections, its kinds and its file name; the rest is here.

#include "returns/Section.h"

#include <QDate>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QKeyEvent;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableView;

namespace returns {

class SectionModel;

class ReturnWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReturnWindow(QWidget* parent = nullptr);

    // Fills the kind list and sets both dates to the working date.
    void LoadWindow();

    // Show: every section of the period for the ticked kinds. Nothing changes
    // in the grids unless every section was made.
    void cmdShow_Click();
    // Export: the shown sections (or the one in front) into the workbook.
    // Returns the workbook's path, empty when nothing was written.
    QString cmdExport_Click();

    // The sections shown now (the headings only before the first Show).
    const QVector<Section>& shownSections() const { return m_sections; }
    QTableView* grid(const QString& objectName) const;
    QStringList tickedKinds() const;
    void setTickedKinds(const QStringList& kinds);
    void setPeriod(const QDate& from, const QDate& to);

    void openDownloadPage();
    void openLoginPage();

protected:
    struct Request {
        QDate from, to;
        QStringList kinds;
        int hsnDigits = 4;
    };
    // The return's own parts.
    virtual QStringList offeredKinds() = 0;
    virtual QVector<Section> layout(const QDate& to) const = 0;
    virtual QVector<Section> compute(const Request& request) = 0;   // throws SectionError
    virtual QString filePrefix() const = 0;
    // Whether a kind of the list starts ticked (all of them unless told).
    virtual bool tickedAtLoad(int index, const QString& kind) const;
    // The grid whose tab is in front at opening and after Show; empty: as it was.
    virtual QString frontAtLoad() const { return {}; }
    virtual QString frontAfterShow() const { return {}; }
    // Whether the return asks for the HSN digits.
    virtual bool usesHsnDigits() const { return true; }
    // What the shown return must be told after Show (warning icon); empty: nothing.
    virtual QString noticeAfterShow() const { return {}; }
    // Why the shown return must not be exported; empty: it may.
    virtual QString exportRefusal() const { return {}; }

    // Builds the controls; derived windows call it from their constructor.
    void buildForm(const QString& caption);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showSections(const QVector<Section>& sections);
    void bringToFront(const QString& gridName);
    void setBusy(bool busy);

    QVector<Section> m_sections;
    QDate m_shownFrom, m_shownTo;
    QVector<SectionModel*> m_models;
    QVector<QTableView*> m_grids;

    QDateEdit *dtpFrom = nullptr, *dtpTo = nullptr;
    QListWidget* cboVchtype = nullptr;
    QComboBox* cboHSNDigits = nullptr;
    QTabWidget* sstMain = nullptr;
    QPushButton *cmdShowb2b = nullptr, *cmdExport = nullptr;
    QCheckBox* chkkExportSelected = nullptr;
    QLabel *lblDownloadGSTTools = nullptr, *lblGSTLogin = nullptr, *lblHSNDigits = nullptr;
};

} // namespace returns
