#pragma once
// The window the schema upkeep shows after a login while it brings the
// company up to date (the first start after an update of the program): what
// it does now, step by step. It goes with the run.

#include <QDialog>
#include <QStringList>

class QLabel;

namespace shell {

class UpkeepProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit UpkeepProgressWindow(const QString& company, QWidget* parent = nullptr);
    ~UpkeepProgressWindow() override;
    // Shows `step` ("Filling the stock totals...") and paints the whole window
    // at once. The first call shows the window and runs the event loop until
    // the window system has put it on the screen: it comes before the upkeep
    // opens its transaction.
    void showStep(const QString& step);
    // The steps the last window showed, in order (kept after it closed).
    static QStringList lastSteps();

private:
    QLabel* m_step = nullptr;
};

} // namespace shell
