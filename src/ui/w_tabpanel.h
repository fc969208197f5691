#pragma once
// A framed panel with one tab-shaped caption on top (bold caption). Children are placed in the
// panel's own coordinates, the tab included. A disabled panel disables everything inside it.

#include <QFrame>

namespace ui {

class TabPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTabHeight = 24;

    TabPanel(const QString& name, const QString& caption, const QRect& geometry, QWidget* parent);
    QString caption() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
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
