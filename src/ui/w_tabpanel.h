#pragma once
// A framed panel with tab-shaped captions on top (bold captions). Children are placed in the panel's
// own coordinates, the tab row included. A disabled panel disables everything inside it.
//
// Most panels have one caption and no pages: their controls are children of the panel itself and
// the panel takes no focus. A panel with several tabs shows, below the tabs, the page of the current
// tab; a click on a caption makes it current, and the keyboard reaches the tabs as on any desktop:
// the tab row is a Tab stop (Left/Right, Home/End switch while it has the focus), and Ctrl+Tab,
// Ctrl+Shift+Tab, Ctrl+PgDown and Ctrl+PgUp switch from anywhere inside the panel.

#include <QFrame>

#include <vector>

namespace ui {

class TabPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTabHeight = 24;

    TabPanel(const QString& name, const QString& caption, const QRect& geometry, QWidget* parent);

    // Another tab after the last; returns its index.
    int addTab(const QString& caption);
    // The widget shown in the body while tab `index` is current and hidden otherwise; the panel
    // places it over its whole body. Children that are no page are always shown.
    void setPage(int index, QWidget* page);
    QWidget* page(int index) const;

    int count() const { return static_cast<int>(m_tabs.size()); }
    QString caption(int index = 0) const;
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    // Where the caption of tab `index` is drawn, and the body below the tabs (pages' geometry).
    QRect tabRect(int index) const;
    QRect bodyRect() const;

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Tab {
        QString caption;
        QWidget* page = nullptr;
    };
    void step(int delta);
    void showCurrentPage();

    std::vector<Tab> m_tabs;
    int m_current = 0;
};

// A strip inside a panel: light grey with a border line on the side facing the panel's middle.
class PanelStrip : public QFrame {
    Q_OBJECT
public:
    enum Edge { Top, Bottom };
    PanelStrip(Edge border, const QRect& geometry, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Edge m_border;
};

} // namespace ui
