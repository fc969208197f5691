#pragma once
// A check list laid out in columns (items fill a column top to bottom, then the next). A click
// anywhere on an item toggles it; Space toggles the current item. `itemToggled` is raised only for
// the user's own toggles: changes made through setChecked raise nothing.

#include <QStringList>
#include <QWidget>

#include <vector>

namespace ui {

class CheckList : public QWidget {
    Q_OBJECT
public:
    CheckList(const QString& name, const QStringList& items, int columns, int itemHeight, QWidget* parent);

    int count() const { return int(m_items.size()); }
    QString itemText(int index) const { return m_items.value(index); }
    bool isChecked(int index) const;
    void setChecked(int index, bool checked);
    // Where item `index` is drawn, in widget coordinates.
    QRect itemRect(int index) const;
    int itemAt(const QPoint& pos) const;
    int currentIndex() const { return m_current; }

Q_SIGNALS:
    void itemToggled(int index, bool checked);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void toggleByUser(int index);
    int rows() const;

    QStringList m_items;
    std::vector<bool> m_checked;
    int m_columns;
    int m_itemHeight;
    int m_current = 0;
};

} // namespace ui
