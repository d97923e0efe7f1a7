/*
 * Runs a pocket calculator that works strictly from left to right, either modally for an edit box
 * or as a window of its own. Button clicks and typed characters end in the same key methods, which
 * read and rewrite the readout text; that text is itself the number being entered. LastInput tells
 * a key whether to continue that number or start another, and m_numOps counts the operands on
 * hand, so that Operator() computes when the second arrives. The key methods save the state before
 * they change it, for CE and the error paths to go back to. In box mode "=" also writes the result
 * to the box and closes the window.
 */
#include "core/ui/Calculator.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Prompt.h"
#include "core/ui/Twips.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace {

// The limit is compared with the length of the readout text, where the point and a minus sign
// count too; see displayFull().
constexpr int kMaxDigits = 15;
// Values of LastInput: a digit, the decimal point, an operator or memory key, and a minus taken as
// the sign of the next number. The "NONE" and "CE" set further down match none of these, so the
// next digit starts a new number.
const char* kNums = "NUMS";
const char* kDigi = "DIGI";
const char* kOps = "OPS";
const char* kNeg = "NEG";

QString numberText(double v)
{
    // As the readout shows a result: up to 15 significant digits.
    QString s = QString::number(v, 'g', 15);
    // A negative zero would otherwise show its sign.
    if (s == "-0") s = "0";
    return s;
}

} // namespace

frmCalculator::frmCalculator(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmCalculator");
    setWindowTitle("Nok Calculator");
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* grid = new QGridLayout(this);
    grid->setSpacing(4);

    m_readout = new QLabel("0.", this);
    m_readout->setObjectName("Readout");
    m_readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_readout->setAutoFillBackground(true);
    m_readout->setMinimumHeight(32);
    {
        QPalette p = m_readout->palette();
        p.setColor(QPalette::Window, Qt::black);
        p.setColor(QPalette::WindowText, QColor(0xE1, 0xF2, 0xBD));   // &H00BDF2E1&
        m_readout->setPalette(p);
        QFont f = m_readout->font();
        f.setPointSize(14);
        f.setBold(true);
        m_readout->setFont(f);
    }
    m_memoFlag = new QLabel(" ", this);
    m_memoFlag->setObjectName("lblMemoFlag");
    m_memoFlag->setAlignment(Qt::AlignCenter);
    m_close = new QLabel("X", this);
    m_close->setObjectName("lblClose");
    m_close->setAlignment(Qt::AlignCenter);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setToolTip("Close");

    grid->addWidget(m_memoFlag, 0, 0);
    grid->addWidget(m_readout, 0, 1, 1, 3);
    grid->addWidget(m_close, 0, 4);

    auto button = [this](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Enter must not press whichever button has the focus; it stands for "=".
        b->setAutoDefault(false);
        b->setMinimumWidth(40);
        return b;
    };

    // The position in this list is the index MemoKey() switches on, so the two must keep the same
    // order.
    const char* memo[4] = {"M+", "M-", "MR", "MC"};
    for (int i = 0; i < 4; ++i) {
        auto* b = button(memo[i], QString("MemoKey%1").arg(i));
        connect(b, &QPushButton::clicked, this, [this, i] { MemoKey(i); });
        grid->addWidget(b, 1, i);
    }
    auto* copy = button("<>", "CopyButton");
    connect(copy, &QPushButton::clicked, this, &frmCalculator::CopyKey);
    grid->addWidget(copy, 1, 4);

    // The same order as the captions in Operator() and the indexes handleKey() passes; index 4 is
    // "=" throughout.
    const char* ops[5] = {"+", "-", "*", "/", "="};
    for (int i = 0; i < 5; ++i) {
        m_ops[i] = button(ops[i], QString("Operator%1").arg(i));
        connect(m_ops[i], &QPushButton::clicked, this, [this, i] { Operator(i); });
    }
    m_ops[4]->setDefault(true);

    // 7 8 9 / C
    // 4 5 6 * CE
    // 1 2 3 -
    // 0 . = +
    const int digitPos[10][2] = {{5, 0}, {4, 0}, {4, 1}, {4, 2}, {3, 0}, {3, 1}, {3, 2}, {2, 0}, {2, 1}, {2, 2}};
    // digitPos is indexed by the digit and holds row and column: 7 is at row 2, column 0, and 0 at
    // row 5, column 0.
    for (int d = 0; d < 10; ++d) {
        auto* b = button(QString::number(d), QString("NumKey%1").arg(d));
        connect(b, &QPushButton::clicked, this, [this, d] { NumKey(d); });
        grid->addWidget(b, digitPos[d][0], digitPos[d][1]);
    }
    auto* dec = button(".", "Decimal");
    connect(dec, &QPushButton::clicked, this, &frmCalculator::DecimalKey);
    grid->addWidget(dec, 5, 1);
    grid->addWidget(m_ops[4], 5, 2);
    grid->addWidget(m_ops[3], 2, 3);
    grid->addWidget(m_ops[2], 3, 3);
    grid->addWidget(m_ops[1], 4, 3);
    grid->addWidget(m_ops[0], 5, 3);
    auto* clear = button("C", "Cancel");
    connect(clear, &QPushButton::clicked, this, &frmCalculator::CancelKey);
    grid->addWidget(clear, 2, 4);
    auto* ce = button("CE", "CancelEntry");
    connect(ce, &QPushButton::clicked, this, &frmCalculator::CancelEntryKey);
    grid->addWidget(ce, 3, 4);

    // This and the filter loop come after all widgets are made, because findChildren() returns
    // only those that exist by now; a button added later would not pass its keys to handleKey().
    mdlControlManager::SetFormStyle(this, false);

    // Key preview: the window sees every key first.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    // Gives restore() a complete state to go back to even before the first key.
    m_saved = current();
}

// Runs modally on the box and returns true only when "=" wrote a result; Esc, the X and closing
// the window return false and leave the box's text alone.
bool frmCalculator::OpenOn(QLineEdit* box)
{
    if (!box) return false;
    // The box may be destroyed while exec() runs its event loop; the guard then becomes null and
    // the focus is not handed back.
    QPointer<QLineEdit> guard(box);
    frmCalculator calc(box->window());
    calc.objCtrl = box;
    calc.setReadoutValue(Numbers::Val(box->text()));
    // The box's value counts as a number just typed, so an operator pressed first takes it as the
    // first operand: a box with 12, then + 3 =, gives 15.
    calc.LastInput = kNums;
    calc.adjustSize();
    if (QScreen* s = box->screen()) {
        const QRect avail = s->availableGeometry();
        calc.move(avail.x() + (avail.width() - calc.width()) / 2, avail.y() + ui::pxFromTwips(1000));
    }
    calc.m_ops[4]->setFocus();
    const bool written = calc.exec() == QDialog::Accepted;
    if (guard) {
        guard->window()->activateWindow();
        guard->setFocus(Qt::OtherFocusReason);
    }
    return written;
}

// Shows the parent's existing standalone calculator again, with its memory and pending sum, or
// makes one. It deletes itself when closed, so callers should not keep the pointer beyond that.
// Without a parent there is nothing to search, and each call makes a new one.
frmCalculator* frmCalculator::OpenStandalone(QWidget* parent)
{
    frmCalculator* calc = parent ? parent->findChild<frmCalculator*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!calc || !calc->isStandalone()) {
        calc = new frmCalculator(parent);
        calc->m_standalone = true;
        calc->setAttribute(Qt::WA_DeleteOnClose);
        calc->adjustSize();
        if (QScreen* s = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
            const QRect avail = s->availableGeometry();
            calc->move(avail.x() + (avail.width() - calc->width()) / 2, avail.y() + ui::pxFromTwips(1000));
        }
    }
    calc->show();
    calc->raise();
    calc->activateWindow();
    calc->m_ops[4]->setFocus(Qt::ActiveWindowFocusReason);
    return calc;
}

QString frmCalculator::readout() const { return m_readout->text(); }
void frmCalculator::setReadout(const QString& text) { m_readout->setText(text); }
bool frmCalculator::memoryFlag() const { return m_memoFlag->text() == "M"; }

// Whole numbers get a trailing point, since NumKey() inserts digits in front of it: 12 shows as
// "12." and 2.5 stays as it is.
void frmCalculator::setReadoutValue(double value)
{
    QString s = numberText(value);
    if (!s.contains('.')) s += '.';
    setReadout(s);
}

// Must list the same fields as restore(); a new field left out of either would survive CE and the
// error paths unchanged.
frmCalculator::State frmCalculator::current() const
{
    State s;
    s.display = readout();
    s.memoFlag = m_memoFlag->text();
    s.lastInput = LastInput;
    s.pending = m_pending;
    s.numOps = m_numOps;
    s.first = m_first;
    s.second = m_second;
    s.memory = m_memory;
    s.decimalFlag = m_decimalFlag;
    return s;
}

void frmCalculator::restore(const State& s)
{
    setReadout(s.display);
    m_memoFlag->setText(s.memoFlag);
    LastInput = s.lastInput;
    m_pending = s.pending;
    m_numOps = s.numOps;
    m_first = s.first;
    m_second = s.second;
    m_memory = s.memory;
    m_decimalFlag = s.decimalFlag;
}

void frmCalculator::focusEquals() { m_ops[4]->setFocus(); }

// Fifteen digits and the point make 16 characters, which is full. With a minus sign the limit is
// reached at 14 digits.
bool frmCalculator::displayFull() const { return readout().size() > kMaxDigits; }

void frmCalculator::maxDigits(const QString& second)
{
    ui::msgBox("Maximum digits " + QString(" %1").arg(kMaxDigits) + "\n" + second, ui::Ok,
               ui::Icon::Information);
    focusEquals();
}

void frmCalculator::NumKey(int digit)
{
    // The limit applies only while a number is being continued; after an operator the digit
    // replaces the readout, however long it is.
    if ((LastInput == kNums || LastInput == kDigi) && displayFull()) {
        maxDigits("Cannot add another digit");
        return;
    }
    saveState();
    QString d = readout();
    // A new number starts from a bare point, so the insertion below turns a 5 into "5.". The
    // decimal flag is cleared here because it may still be set from the previous number.
    if (LastInput != kNums && LastInput != kDigi) {
        d = ".";
        m_decimalFlag = false;
    }
    const QString ch = QString::number(digit);
    // After the decimal key digits go to the end, otherwise in front of the point: "12." and 3
    // give "123.", or "12.3" with the flag set.
    if (m_decimalFlag) {
        d += ch;
    } else {
        int p = d.indexOf('.');
        if (p < 0) p = d.size();
        const QString whole = d.left(p);
        // A lone leading zero gives way to the first digit ("0." then 5 is "5.").
        if (whole == "0") d = ch + d.mid(p);
        else if (whole == "-0") d = "-" + ch + d.mid(p);
        else d.insert(p, ch);
    }
    // The sign is added once only, as LastInput becomes NUMS right after: 5 gives "-5.", and a
    // following 2 gives "-52.".
    if (LastInput == kNeg) d = "-" + d;
    setReadout(d);
    LastInput = kNums;
    focusEquals();
}

void frmCalculator::DecimalKey()
{
    if (LastInput == kNums || LastInput == kDigi) {
        // The point is already in the readout, so the key only sends the following digits behind
        // it.
        if (readout().contains('.')) {
            m_decimalFlag = true;
            focusEquals();
            return;
        }
        if (readout().size() == kMaxDigits + 1) {
            maxDigits("Cannot add another digit");
            return;
        }
        saveState();
        setReadout(readout() + ".");
    } else {
        // A new number that starts with its point: the digits go after it.
        saveState();
        setReadout(LastInput == kNeg ? "-0." : "0.");
    }
    m_decimalFlag = true;
    LastInput = kDigi;
    if (displayFull()) {
        maxDigits("Result overflowed");
        restore(m_saved);
        return;
    }
    focusEquals();
}

// Takes the operand in the readout, carries out the operator that was waiting and makes this one
// wait in its place. There is no precedence: 2 + 3 * 4 = shows 5 at the * and 20 at the end.
void frmCalculator::Operator(int index)
{
    static const char* captions[5] = {"+", "-", "*", "/", "="};
    if (index < 0 || index > 4) return;
    m_ops[index]->setFocus();
    saveState();
    const QString typed = readout();
    const bool number = LastInput == kNums || LastInput == kDigi;
    // Only a number entered since the last operator counts as an operand. Pressing another
    // operator straight away just replaces the waiting one: 5 + * 3 = gives 15.
    if (number) ++m_numOps;
    switch (m_numOps) {
    case 0:
        if (index == 1 && LastInput != kNeg && Numbers::Val(readout()) != 0) {
            setReadout("-" + readout());
            LastInput = kNeg;
        }
        break;
    case 1:
        m_first = Numbers::Val(readout());
        // A minus right after another operator is the sign of the next number: in 5 * - 2 = the *
        // keeps waiting, the 2 becomes "-2." and the result is -10. After "=" it is a subtraction
        // from the result, so 8 = - 3 = gives 5.
        if (index == 1 && !number && m_pending != "=" && Numbers::Val(readout()) != 0) {
            setReadout("-");
            LastInput = kNeg;
        }
        break;
    default: {
        m_second = Numbers::Val(typed);
        if (m_pending == "+") m_first += m_second;
        else if (m_pending == "-") m_first -= m_second;
        else if (m_pending == "*") m_first *= m_second;
        else if (m_pending == "/") {
            // Goes back to the state before the key, including the operand count raised above. The
            // early return also skips writeBack(), so the window stays open and the box is
            // untouched.
            if (m_second == 0) {
                ui::msgBox("Can't divide by zero", ui::Ok, ui::Icon::Warning, "Calculator");
                restore(m_saved);
                focusEquals();
                return;
            }
            m_first /= m_second;
        } else if (m_pending == "=") m_first = m_second;
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
        setReadout(numberText(m_first));
        // The result is the first operand of whatever comes next. If a new number is typed after
        // "=", it replaces the result through the "=" branch above and starts a fresh calculation.
        m_numOps = 1;
        break;
    }
    }
    // A minus taken as a sign must not replace the operator still waiting for its second operand.
    if (LastInput != kNeg) {
        LastInput = kOps;
        m_pending = captions[index];
    }
    if (!readout().contains('.')) setReadout(Numbers::Val(readout()) != 0 ? readout() + "." : "0.");
    focusEquals();
    if (index == 4 && !m_standalone) writeBack();
}

void frmCalculator::writeBack()
{
    // The box gets the number in the program's amount format, not the text of the readout. The
    // accept() that follows is what makes OpenOn() return true.
    if (objCtrl) objCtrl->setText(Numbers::Format(Numbers::Val(readout()), gSettings().gAmtFormat));
    accept();
}

void frmCalculator::MemoKey(int index)
{
    saveState();
    const double v = Numbers::Val(readout());
    switch (index) {
    case 0: m_memory += v; break;
    case 1: m_memory -= v; break;
    case 2: {
        QString s = numberText(m_memory);
        if (!s.contains('.')) s += '.';
        setReadout(s);
        break;
    }
    case 3: m_memory = 0; break;
    default: return;
    }
    // The flag follows the value and not the key: M+ and then M- of the same 5 leaves it blank.
    m_memoFlag->setText(m_memory != 0 ? "M" : " ");
    // The number shown is now a finished operand and the next digit starts another: with 12 shown
    // after "=", M+ * 2 = gives 24.
    LastInput = kOps;
    m_numOps = 1;
    m_first = Numbers::Val(readout());
    m_second = 0;
    focusEquals();
}

// Clears everything, the memory included. The blank operator matches no branch in Operator().
void frmCalculator::CancelKey()
{
    setReadout("0.");
    m_first = m_second = m_memory = 0;
    m_decimalFlag = false;
    m_numOps = 0;
    LastInput = "NONE";
    m_pending = " ";
    m_memoFlag->setText(" ");
    focusEquals();
}

// Goes back to the whole saved state, not just the display, so the waiting operator survives:
// after 12 + 34 the readout is "3." again, and 5 = then gives 17. The saved state itself is not
// changed, so a second CE shows the same number.
void frmCalculator::CancelEntryKey()
{
    restore(m_saved);
    LastInput = "CE";
    focusEquals();
}

void frmCalculator::CopyKey()
{
    // The text is copied as shown, with the trailing point of a whole number.
    if (QClipboard* cb = QGuiApplication::clipboard()) cb->setText(readout());
}

// Returns true when the key is used up. Arrows, Tab, Backspace and function keys return false and
// keep their usual effect. Printable characters are consumed even when they mean nothing here,
// otherwise a space would press the focused "=" button.
bool frmCalculator::handleKey(QKeyEvent* e)
{
    // Esc leaves: the box it was opened on keeps what it had.
    if (e->key() == Qt::Key_Escape) {
        if (m_standalone) close();
        else reject();
        return true;
    }
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const QString t = e->text();
    if (!enter && (t.isEmpty() || t.at(0).unicode() < 32)) return false;   // not a character
    saveState();
    const QChar c = enter ? QChar('=') : t.at(0);
    // isDigit() also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // number; the range test drops them.
    if (c.isDigit() && c.unicode() < 128) NumKey(c.unicode() - '0');
    else if (c == '.') DecimalKey();
    else if (c == '+') Operator(0);
    else if (c == '-') Operator(1);
    else if (c == '*') Operator(2);
    else if (c == '/') Operator(3);
    else if (c == '=') Operator(4);
    return true;   // every other character is dropped
}

void frmCalculator::keyPressEvent(QKeyEvent* e)
{
    // Reached when the dialog itself gets the key, since the filter sits on its children only. A
    // key a child passed on gets the same answer here and goes to QDialog.
    if (!handleKey(e)) QDialog::keyPressEvent(e);
}

bool frmCalculator::eventFilter(QObject* o, QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
        return handleKey(static_cast<QKeyEvent*>(e));
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() != Qt::LeftButton) break;
        if (o == m_close) {
            reject();   // closing writes nothing back
            return true;
        }
        // The readout serves as a handle for moving the window.
        if (o == m_readout) return startDrag(me);
        break;
    }
    case QEvent::MouseMove:
        if (o == m_readout && m_dragging) {
            move(static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - m_dragFrom);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (o == m_readout) m_dragging = false;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(o, e);
}

bool frmCalculator::startDrag(QMouseEvent* e)
{
    // The window system does the move where it can, and m_dragging then stays false. Otherwise the
    // pointer's offset from the frame's corner is kept: pressed at (500, 300) with the frame at
    // (420, 280) it is (80, 20), so a pointer at (510, 305) moves the window to (430, 285).
    if (windowHandle() && windowHandle()->startSystemMove()) return true;
    m_dragging = true;
    m_dragFrom = e->globalPosition().toPoint() - frameGeometry().topLeft();
    return true;
}

// Empty parts of the window drag it too; presses on the readout arrive through eventFilter().
void frmCalculator::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) startDrag(e);
    else QDialog::mousePressEvent(e);
}

void frmCalculator::mouseMoveEvent(QMouseEvent* e)
{
    if (m_dragging) move(e->globalPosition().toPoint() - m_dragFrom);
    else QDialog::mouseMoveEvent(e);
}

void frmCalculator::mouseReleaseEvent(QMouseEvent* e)
{
    // Ends a drag begun on the window itself; eventFilter() does this for one begun on the
    // readout.
    m_dragging = false;
    QDialog::mouseReleaseEvent(e);
}
