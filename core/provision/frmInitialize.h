#pragma once
// The small progress window: a bold caption and a progress bar, borderless,
// topmost, centred at the bottom edge of the screen. The first-run provisioning
// and long list fillings show it; callers set the caption and the bar and close
// it when done.

#include <QWidget>

class QLabel;
class QProgressBar;

class frmInitialize : public QWidget {
    Q_OBJECT
public:
    explicit frmInitialize(QWidget* parent = nullptr);

    QLabel* lblCAption() const { return m_caption; }
    QProgressBar* prg() const { return m_bar; }

    // Caption and bar value (0..maximum, 100 unless setMaximum was called),
    // shown at once.
    void setStep(int value, const QString& caption);
    void setCaption(const QString& caption);
    void setMaximum(int maximum);
    void setValue(int value);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void refresh();
    QLabel* m_caption;
    QProgressBar* m_bar;
};
