#pragma once
// The pop-up calculator of the numeric boxes. A letter typed into a numeric box
// opens it on that box (NumKeyPress); "=" writes the result, in the amount
// format, back into the box and closes it; Esc and the close area write nothing.
//
// Controls (object names): Readout, NumKey0..NumKey9, Operator0..Operator4
// ("+", "-", "*", "/", "="), Decimal, Cancel ("C"), CancelEntry ("CE"),
// MemoKey0..MemoKey3 ("M+", "M-", "MR", "MC"), CopyButton ("<>"), lblMemoFlag,
// lblClose. Each opening starts with a fresh calculator.

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class frmCalculator : public QDialog {
    Q_OBJECT
public:
    explicit frmCalculator(QWidget* parent = nullptr);

    // Opens the calculator on a numeric box, as the numeric key filter does: the
    // readout shows the box's value, the window sits centred across the screen
    // 1000 twips from the top, modal; the focus goes back to the box afterwards.
    // True when "=" wrote a result; Esc and the close area write nothing.
    static bool OpenOn(QLineEdit* box);
    // Opens the calculator on its own (the Tools menu): "=" and Enter show the
    // result and the window stays; Esc closes it. It takes the keyboard focus.
    // One such calculator at a time: a second call brings it to the front.
    static frmCalculator* OpenStandalone(QWidget* parent);
    bool isStandalone() const { return m_standalone; }

    QPointer<QLineEdit> objCtrl;   // the box the result is written back to
    QString LastInput = "NONE";    // NONE, NUMS, DIGI, OPS, NEG, CE

    QString readout() const;
    void setReadout(const QString& text);
    // Shows a number in the readout with its decimal point ("250.", "12.5").
    void setReadoutValue(double value);
    bool memoryFlag() const;

    // The keys, as the buttons and the keyboard run them.
    void NumKey(int digit);
    void Operator(int index);      // 0 "+", 1 "-", 2 "*", 3 "/", 4 "="
    void DecimalKey();
    void CancelKey();              // "C"
    void CancelEntryKey();         // "CE"
    void MemoKey(int index);       // 0 "M+", 1 "M-", 2 "MR", 3 "MC"
    void CopyKey();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // The free area drags the window, as its caption would.
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    struct State {
        QString display, memoFlag, lastInput, pending;
        int numOps = 0;
        double first = 0, second = 0, memory = 0;
        bool decimalFlag = false;
    };
    State current() const;
    void restore(const State& s);
    void saveState() { m_saved = current(); }
    bool handleKey(QKeyEvent* e);
    bool startDrag(QMouseEvent* e);
    void focusEquals();
    void maxDigits(const QString& second);
    bool displayFull() const;
    void writeBack();

    QLabel* m_readout = nullptr;
    QLabel* m_memoFlag = nullptr;
    QLabel* m_close = nullptr;
    QPushButton* m_ops[5] = {};
    int m_numOps = 0;
    double m_first = 0, m_second = 0, m_memory = 0;
    bool m_decimalFlag = false;
    QString m_pending = " ";
    State m_saved;
    QPoint m_dragFrom;
    bool m_dragging = false;
    bool m_standalone = false;
};
