#pragma once
// The preview page of the print window, with the move-and-size box that stands
// for the selected layout object. Positions are reported in twips at 100 %.

#include <QImage>
#include <QPicture>
#include <QRectF>
#include <QWidget>

namespace printing {

class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

    void setPage(const QPicture* page);
    // Page size in inches (8.5 x 12.5 portrait; 12.5 x 8.5 landscape; 8.5 x 25.5 variable).
    void setPageInches(const QSizeF& inches);
    QSizeF pageInches() const { return m_inches; }

    void setBox(const QRectF& twips, const QString& text, bool visible);
    void hideBox();
    bool boxVisible() const { return m_boxVisible; }
    QRectF box() const { return m_box; }

    // Screen pixels to twips and back (1440 twips an inch).
    double twipsPerPixel() const;
    QPointF toTwips(const QPointF& px) const { return px * twipsPerPixel(); }

signals:
    // The user moved or sized the box; twips at 100 %.
    void boxChanged(const QRectF& twips);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    QSize sizeHint() const override;

private:
    const QPicture* m_page = nullptr;
    QImage m_image;
    QSizeF m_inches{8.5, 12.5};
    QRectF m_box;
    QString m_text;
    bool m_boxVisible = false;
    bool m_down = false, m_dragging = false, m_resizeW = false, m_resizeH = false;
    QPointF m_offset;
};

} // namespace printing
